// The band-limited mode through the exported interface: the setting, muted
// voices of sampled songs, and that what plays (how long, the position,
// seeking and looping) is the exact mode's for every song kind, while the
// samples differ.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace playertest;
using namespace songbuilder;

namespace {

// 120 frames last 2.4 s at 50 frames a second, so the seek to 700 ms further down lands inside
// this song.
Bytes registerSong() {
    HeaderDump song;
    song.frames = patternFrames<16>(120);
    return song.build();
}

// A block gives start, length, repeats and rate: 1,500 bytes twice at 8,000 Hz and 2,500 bytes
// once at 22,050 Hz, about 490 ms in all. The bytes form a sawtooth that steps by 7 and wraps
// below 200.
Bytes mixSong() {
    MixSong song;
    song.samples.resize(4000);
    for (std::size_t i = 0; i < song.samples.size(); ++i) song.samples[i] = static_cast<uint8_t>((i * 7) % 200);
    song.blocks = {{0, 1500, 2, 8000}, {1500, 2500, 1, 22050}};
    return song.build();
}

// Voice 0 plays sample 0, voice 1 sample 1; byte 128 is silence.
Bytes trackerSong(uint8_t firstSample = 90) {
    TrackerSong song;
    song.samples = {trackerSample(Bytes(600, firstSample), 300), trackerSample(Bytes(400, 200), 0)};
    for (int l = 0; l < 100; ++l)
        song.lines.push_back({TrackerCell{static_cast<uint8_t>(l % 10 == 0 ? 0 : 0xFF), 50, true, 9000},
                              TrackerCell{static_cast<uint8_t>(l % 7 == 0 ? 1 : 0xFF), 40, false, 30000}});
    return song.build();
}

struct SongCase {
    const char* name;
    std::function<Bytes()> build;
};

// The lambda is needed because a default argument does not survive conversion to std::function, so
// trackerSong itself would not fit a build without parameters.
const SongCase kSongs[] = {{"YM6", registerSong}, {"digi-mix", mixSong}, {"tracker", [] { return trackerSong(); }}};

// A plain sum of squares, not a mean, so two results compare only over equally many samples.
// Summing in double avoids the overflow that a few full-scale squares would cause in 32 bits.
double energy(const Samples& samples) {
    double sum = 0.0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return sum;
}

TEST(BandLimitedPlayback, TheSettingTakesOnlyTheTwoQualities) {
    const Bytes song = registerSong();
    auto exact = loadSong(song);
    auto band = loadSong(song);
    auto unchanged = loadSong(song);
    EXPECT_EQ(ymMusicSetQuality(exact.get(), YM_QUALITY_EXACT), 1);
    EXPECT_EQ(ymMusicSetQuality(band.get(), YM_QUALITY_BANDLIMITED), 1);
    EXPECT_EQ(ymMusicSetQuality(unchanged.get(), YM_QUALITY_BANDLIMITED), 1);
    // A refused value must return 0 and also leave the earlier choice in force, which the
    // comparison of the rendered samples below shows.
    for (YmS32 other : {2, -1, 1000}) EXPECT_EQ(ymMusicSetQuality(unchanged.get(), other), 0);
    for (auto* music : {exact.get(), band.get(), unchanged.get()}) ymMusicPlay(music);
    const Samples bandLimited = pull(band.get(), 20000, 1000);
    EXPECT_EQ(pull(unchanged.get(), 20000, 1000), bandLimited);
    EXPECT_NE(pull(exact.get(), 20000, 1000), bandLimited);
}

TEST(BandLimitedPlayback, TheSettingStaysAcrossLoads) {
    const Bytes song = registerSong();
    auto fresh = loadSong(song);
    ymMusicSetQuality(fresh.get(), YM_QUALITY_BANDLIMITED);
    auto reloaded = loadSong(trackerSong());
    ymMusicSetQuality(reloaded.get(), YM_QUALITY_BANDLIMITED);
    // The object already holds a tracker song in band-limited mode. After the load it must match
    // an object that only ever had the YM6 song, so nothing of the tracker may linger either.
    ASSERT_EQ(ymMusicLoadMemory(reloaded.get(), song.data(), static_cast<YmU32>(song.size())), 1);
    ymMusicPlay(fresh.get());
    ymMusicPlay(reloaded.get());
    EXPECT_EQ(pull(reloaded.get(), 20000, 882), pull(fresh.get(), 20000, 882));
}

TEST(BandLimitedPlayback, MutedVoicesOfSampledSongsAreSilent) {
    const auto bandLimited = [](const Bytes& song, YmS32 mask) {
        auto music = loadSong(song);
        ymMusicSetQuality(music.get(), YM_QUALITY_BANDLIMITED);
        ymMusicSetVoiceMask(music.get(), mask);
        ymMusicPlay(music.get());
        return pull(music.get(), 30000, 1000);
    };
    // Bit v of the mask lets voice v play, so 0b10 mutes voice 0. That must equal playing both
    // voices with voice 0's sample made of silence; the next check shows that voice 0 is otherwise
    // heard.
    EXPECT_EQ(bandLimited(trackerSong(), 0b10), bandLimited(trackerSong(128), 0b11));
    EXPECT_NE(bandLimited(trackerSong(), 0b10), bandLimited(trackerSong(), 0b11));
    EXPECT_EQ(bandLimited(mixSong(), 0), Samples(30000, 0));
}

// Two objects of the same song, one per mode, pulled and controlled alike.
struct Pair {
    MusicPtr exact;
    MusicPtr band;
    Pair(const Bytes& song, bool loop) : exact(loadSong(song, loop)), band(loadSong(song, loop)) {
        // Only this object is given a quality; the other keeps the mode a new object starts in.
        ymMusicSetQuality(band.get(), YM_QUALITY_BANDLIMITED);
        ymMusicPlay(exact.get());
        ymMusicPlay(band.get());
    }
};

TEST(BandLimitedPlayback, EverySongKindPlaysForAsLongAndSeeksAlike) {
    for (const SongCase& c : kSongs) {
        SCOPED_TRACE(c.name);
        Pair pair(c.build(), false);
        Samples exact(1000), band(1000);
        double exactEnergy = 0.0, bandEnergy = 0.0;
        for (int request = 0; request < 400; ++request) {
            const YmBool exactPlays = ymMusicCompute(pair.exact.get(), exact.data(), 1000);
            // Both objects get requests of the same size in the same order, so the first
            // difference in playing state or position stops the test at its request.
            ASSERT_EQ(ymMusicCompute(pair.band.get(), band.data(), 1000), exactPlays) << "request " << request;
            ASSERT_EQ(ymMusicGetPos(pair.band.get()), ymMusicGetPos(pair.exact.get())) << "request " << request;
            exactEnergy += energy(exact);
            bandEnergy += energy(band);
            if (request == 20) {
                // The digi-mix ends before 700 ms, so this also covers a seek past the end; what
                // counts is that both modes give the same answer.
                ASSERT_EQ(ymMusicSeek(pair.band.get(), 700), ymMusicSeek(pair.exact.get(), 700));
            }
            if (!exactPlays) break;
        }
        // Fails as well if the song has not ended within the 400 requests.
        EXPECT_EQ(ymMusicCompute(pair.band.get(), band.data(), 10), 0);
        // One decibel either way allows an energy ratio from about 0.79 to 1.26.
        EXPECT_NEAR(10.0 * std::log10(bandEnergy / exactEnergy), 0.0, 1.0);
    }
}

TEST(BandLimitedPlayback, EverySongKindLoopsAlike) {
    for (const SongCase& c : kSongs) {
        SCOPED_TRACE(c.name);
        Pair pair(c.build(), true);
        Samples exact(5000), band(5000);
        for (int request = 0; request < 60; ++request) {
            // A looping song must report that it plays on for each of the 300,000 samples
            // requested.
            ASSERT_EQ(ymMusicCompute(pair.exact.get(), exact.data(), 5000), 1);
            ASSERT_EQ(ymMusicCompute(pair.band.get(), band.data(), 5000), 1) << "request " << request;
            ASSERT_EQ(ymMusicGetPos(pair.band.get()), ymMusicGetPos(pair.exact.get())) << "request " << request;
        }
    }
}

}  // namespace
