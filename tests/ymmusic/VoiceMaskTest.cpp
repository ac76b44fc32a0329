// ymMusicSetVoiceMask: a muted voice adds silence and nothing else changes,
// for the chip with and without its effects, tracker and digi-mix songs.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace playertest;
using namespace songbuilder;

namespace {

constexpr int32_t kSamples = 3 * 44100;
// The DC ring and the low-pass carry a muted stretch into this many later
// samples; afterwards the output is the song's own again.
constexpr std::size_t kFilterMemory = 512 + 2;

// Three voices with tone, noise and the envelope, and in YM6 effect slots a
// timer SID, a sinus SID and the sync-buzzer on voice A and a digidrum on
// voice B, so every path of the mixer runs.
Bytes busySong(bool effects) {
    HeaderDump song;
    song.drums = {Bytes(600, 0), Bytes(900, 0)};
    for (std::size_t i = 0; i < 600; ++i) song.drums[0][i] = static_cast<uint8_t>(128 + (i * 37) % 100 - 50);
    for (std::size_t i = 0; i < 900; ++i) song.drums[1][i] = static_cast<uint8_t>(128 + (i * 11) % 80 - 40);
    for (std::size_t f = 0; f < 150; ++f) {
        const auto b = [](std::size_t v) { return static_cast<uint8_t>(v); };
        Frame16 p = {b(0x50 + f % 40),
                     1,
                     b(0xA0 - f % 30),
                     0,
                     b(0x30 + f % 20),
                     2,
                     b(4 + f % 9),
                     b(f % 5 == 0 ? 0x18 : 0x38),
                     0x0E,
                     0x0C,
                     b(f % 4 < 2 ? 0x10 : 0x0B),
                     b(0x30 + f % 50),
                     1,
                     b(f % 7 == 0 ? 0x0E : 0xFF),
                     0,
                     0};
        if (effects) {
            const uint8_t type = static_cast<uint8_t>((f / 10) % 3 == 0 ? 0 : (f / 10) % 3 == 1 ? 2 : 3);
            p[1] |= static_cast<uint8_t>((type << 6) | 0x10);
            p[6] |= 0x40;
            p[14] = b(30 + (f * 7) % 90);
            if (f % 3 == 0) {
                p[3] |= 0x60;
                p[8] |= 0x20;
                p[9] = b((f / 3) % 2);
                p[15] = b(40 + (f / 3) % 30);
            }
        }
        song.frames.push_back(p);
    }
    return song.build();
}

Bytes trackerSong() {
    TrackerSong song;
    song.voiceCount = 4;
    Bytes wave(500);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<uint8_t>(128 + (i * 29) % 120 - 60);
    song.samples = {trackerSample(wave, 200), trackerSample(Bytes(wave.rbegin(), wave.rend()), 0)};
    for (int l = 0; l < 150; ++l) {
        song.lines.push_back({TrackerCell{static_cast<uint8_t>(l % 5 == 0 ? 0 : 0xFF), 50, true, 3000},
                              TrackerCell{static_cast<uint8_t>(l % 9 == 0 ? 1 : 0xFF), 63, false, 7000},
                              TrackerCell{0, static_cast<uint8_t>(l % 64), true, static_cast<uint16_t>(2000 + 30 * l)},
                              TrackerCell{static_cast<uint8_t>(l % 2), 40, true, 5000}});
    }
    return song.build();
}

Bytes mixSong() {
    MixSong song;
    song.samples.resize(3000);
    for (std::size_t i = 0; i < song.samples.size(); ++i) song.samples[i] = static_cast<uint8_t>(i * 7);
    song.blocks = {{0, 2000, 3, 11025}, {2000, 1000, 2, 8000}};
    return song.build();
}

Samples render(const Bytes& song, int32_t mask) {
    MusicPtr music = loadSong(song, true);
    if (mask >= 0) {
        EXPECT_EQ(ymMusicSetVoiceMask(music.get(), mask), 1);
    }
    return pull(music.get(), kSamples, 1000);
}

TEST(VoiceMask, MaskOfEveryVoiceRendersAsBefore) {
    for (const Bytes& song : {busySong(false), busySong(true), trackerSong(), mixSong()}) {
        const Samples plain = render(song, -1);
        EXPECT_EQ(render(song, 255), plain);
        // 7 covers every voice of chip and digi-mix songs.
        if (song != trackerSong()) {
            EXPECT_EQ(render(song, 7), plain);
        }
    }
}

// The output is linear in the voices up to the rounding of the DC removal
// and the low-pass, so the renders of the voices alone add up to the full
// render: muting takes out that voice and leaves the rest as it was.
TEST(VoiceMask, ChipVoicesAddUpToTheFullRender) {
    for (const bool effects : {false, true}) {
        SCOPED_TRACE(effects ? "with effects" : "plain");
        const Bytes song = busySong(effects);
        const Samples all = render(song, 7);
        const Samples a = render(song, 1), b = render(song, 2), c = render(song, 4);
        int worst = 0;
        for (std::size_t i = 0; i < all.size(); ++i) worst = std::max(worst, std::abs(all[i] - (a[i] + b[i] + c[i])));
        EXPECT_LE(worst, 8);
        for (const Samples* voice : {&a, &b, &c}) EXPECT_NE(*voice, Samples(all.size(), 0)) << "a voice is silent";
        EXPECT_EQ(render(song, 0), Samples(all.size(), 0));
        // Two voices together equal the full render less the third.
        const Samples ab = render(song, 3);
        worst = 0;
        for (std::size_t i = 0; i < all.size(); ++i) worst = std::max(worst, std::abs(ab[i] - (all[i] - c[i])));
        EXPECT_LE(worst, 8);
    }
}

// Tracker voices add in integers without any filter: exactly.
TEST(VoiceMask, TrackerVoicesAddUpExactly) {
    const Bytes song = trackerSong();
    const Samples all = render(song, -1);
    Samples sum(all.size(), 0);
    for (int v = 0; v < 4; ++v) {
        const Samples alone = render(song, 1 << v);
        EXPECT_NE(alone, Samples(all.size(), 0)) << "voice " << v;
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = static_cast<int16_t>(sum[i] + alone[i]);
    }
    EXPECT_EQ(sum, all);
    EXPECT_EQ(render(song, 0xF0), Samples(all.size(), 0));
}

TEST(VoiceMask, DigiMixHasOneVoice) {
    const Bytes song = mixSong();
    EXPECT_EQ(render(song, 0xFE), Samples(kSamples, 0));
    EXPECT_EQ(render(song, 1), render(song, -1));
}

// Muting part of the way through changes nothing that comes after it: the
// song plays on at the same place and every voice keeps its state.
TEST(VoiceMask, MutingOnTheWayLeavesTheRestOfTheSongAsItWas) {
    for (const Bytes& song : {busySong(true), trackerSong(), mixSong()}) {
        SCOPED_TRACE(song.size());
        const Samples plain = render(song, -1);
        MusicPtr music = loadSong(song, true);
        const Samples head = pull(music.get(), 30000, 1000);
        ymMusicSetVoiceMask(music.get(), 0);
        const Samples muted = pull(music.get(), 20000, 1000);
        EXPECT_TRUE(std::all_of(muted.begin() + kFilterMemory, muted.end(), [](int16_t s) { return s == 0; }));
        ymMusicSetVoiceMask(music.get(), 255);
        const Samples tail = pull(music.get(), kSamples - 50000, 1000);
        EXPECT_TRUE(std::equal(head.begin(), head.end(), plain.begin()));
        EXPECT_TRUE(std::equal(tail.begin() + kFilterMemory, tail.end(), plain.begin() + 50000 + kFilterMemory));
    }
}

TEST(VoiceMask, RejectsMasksOutsideEightBitsAndKeepsTheLastOne) {
    MusicPtr music = loadSong(busySong(false), true);
    EXPECT_EQ(ymMusicSetVoiceMask(music.get(), 0), 1);
    for (const YmS32 mask : {-1, 256, 0x7FFFFFFF, static_cast<YmS32>(0x80000007u)})
        EXPECT_EQ(ymMusicSetVoiceMask(music.get(), mask), 0) << mask;
    EXPECT_EQ(pull(music.get(), 5000, 1000), Samples(5000, 0));
    // The mask stays across loads.
    ASSERT_EQ(ymMusicLoadMemory(music.get(), busySong(true).data(), static_cast<YmU32>(busySong(true).size())), 1);
    EXPECT_EQ(pull(music.get(), 5000, 1000), Samples(5000, 0));
}

}  // namespace
