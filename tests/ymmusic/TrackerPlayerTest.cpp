// Tracker playback: line timing and the end of the song, what a line does to
// a voice, sample ends and loops, and the frequency shift of "YMT2" songs.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace playertest;
using songbuilder::TrackerCell;
using songbuilder::TrackerSong;

namespace {

// At the 44,100 Hz output rate, 882 samples are 20 ms. A cell frequency of 44100 therefore moves a
// voice on by one byte per sample, or 882 bytes per line.
constexpr int32_t kLine = 882;

// The bytes wrap modulo 256 and differ from their neighbours, so a voice reading at a wrong
// position shows up in the output. With factor 37 the first bytes are 3, 40, 77.
songbuilder::Bytes ramp(std::size_t size, int factor) {
    songbuilder::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * factor + 3);
    return bytes;
}

// Takes the scaled value from the loaded player itself. The expectations here therefore check
// which byte plays, at which volume and when, but not the volume scaling. The song must be loaded
// before this is called.
int16_t contribution(const YmMusic& music, int volume, uint8_t byte) {
    return music.trackerPlayer.volume(volume, byte);
}

TEST(Tracker, LinesLast882SamplesAndTheLastLineIsNeverHeard) {
    TrackerSong song;
    song.voiceCount = 2;
    song.samples = {trackerSample(ramp(1000, 37), 1000), trackerSample(ramp(500, 11), 0)};
    for (int l = 0; l < 10; ++l) {
        const uint8_t first = l == 0 ? 0 : 0xFF;
        song.lines.push_back({TrackerCell{first, static_cast<uint8_t>(20 + 3 * l), true, 44100},
                              TrackerCell{static_cast<uint8_t>(l == 0 ? 1 : 0xFF), 40, false, 44100}});
    }
    auto music = loadSong(song.build());
    // The buffer reaches 100 samples past all ten lines and is filled with 1, so the silence at
    // the end must really be written by the player. The call in which the song ends still returns
    // 1; only the next one returns 0.
    Samples got(10 * kLine + 100, 1);
    EXPECT_EQ(ymMusicCompute(music.get(), got.data(), static_cast<int32_t>(got.size())), 1);

    Samples expected(got.size(), 0);
    for (int32_t k = 0; k < 9 * kLine; ++k) {
        int32_t sum = contribution(*music, 20 + 3 * (k / kLine), song.samples[0].data[k % 1000]);
        if (k < 500) sum += contribution(*music, 40, song.samples[1].data[k]);
        expected[k] = static_cast<int16_t>(sum);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 10), 0);
}

// Whatever frame rate a song declares, its lines last 882 samples, 20 ms,
// and its length, position and seek count them so: a 100-line song lasts
// 2,000 ms and seeks land on the line that plays then.
TEST(Tracker, LengthPositionAndSeekFollowTheLinesAsTheyPlay) {
    for (const uint16_t rate : {25, 50, 100, 300}) {
        SCOPED_TRACE(rate);
        TrackerSong song;
        song.voiceCount = 1;
        song.frameRate = rate;
        // A single byte that loops onto itself gives a constant level, so a whole line is one
        // repeated value that depends on its volume alone.
        song.samples = {trackerSample(songbuilder::Bytes(1, 250), 1)};
        // Each pair of lines at its own volume, so the sound tells the line.
        for (int l = 0; l < 100; ++l) song.lines.push_back({TrackerCell{0, static_cast<uint8_t>(l / 2), true, 1000}});
        auto music = loadSong(song.build());
        const auto lineSound = [&](int l) { return Samples(kLine, contribution(*music, l / 2, 250)); };
        SongInfo info{};
        ymMusicGetInfo(music.get(), &info);
        EXPECT_EQ(info.durationMs, 2000);

        // Twenty lines of 20 ms make 400 ms at each of the declared rates.
        pull(music.get(), 20 * kLine, 1000);
        EXPECT_EQ(ymMusicGetPos(music.get()), 400u);
        EXPECT_EQ(ymMusicSeek(music.get(), 1519), 1519u);
        EXPECT_EQ(ymMusicGetPos(music.get()), 1500u);
        EXPECT_EQ(pull(music.get(), kLine, kLine), lineSound(75));
        // Lines 76 to 98 play on; line 99 ends the song at 2,000 ms.
        const Samples rest = pull(music.get(), 23 * kLine, kLine);
        EXPECT_EQ(Samples(rest.end() - kLine, rest.end()), lineSound(98));
        EXPECT_EQ(ymMusicGetPos(music.get()), 1980u);
        Samples after(kLine, 1);
        EXPECT_EQ(ymMusicCompute(music.get(), after.data(), kLine), 1);
        EXPECT_EQ(after, Samples(kLine, 0));
        EXPECT_EQ(ymMusicCompute(music.get(), after.data(), kLine), 0);
        EXPECT_EQ(ymMusicSeek(music.get(), 2000), 0u) << "a seek to the end starts over";
    }
}

// One row of the table below. The expected output is a function because it needs the volume
// scaling of a loaded song; the length of what it returns also sets how many samples the test
// pulls.
struct VoiceCase {
    const char* name;
    std::vector<TrackerSong::Sample> samples;
    std::vector<TrackerCell> lines;  // one voice
    std::function<Samples(const YmMusic&)> expected;
};

TEST(Tracker, LinesDriveTheVoice) {
    const songbuilder::Bytes four = {130, 140, 150, 160};
    const auto repeat = [](const YmMusic& m, std::size_t n,
                           const std::function<int16_t(const YmMusic&, std::size_t)>& f) {
        Samples out(n);
        for (std::size_t k = 0; k < n; ++k) out[k] = f(m, k);
        return out;
    };
    const VoiceCase cases[] = {
        {"frequency 0 silences a named sample, and a later line without one leaves it silent",
         {trackerSample(ramp(2000, 5), 0)},
         {{0, 63, false, 0}, {0xFF, 63, false, 44100}},
         [](const YmMusic&) { return Samples(2 * kLine, 0); }},
        {"a line without a sample changes volume and pitch without a restart",
         {trackerSample(ramp(2000, 5), 0)},
         {{0, 63, false, 44100}, {0xFF, 30, false, 22050}},
         [&](const YmMusic& m) {
             return repeat(m, 2 * kLine, [](const YmMusic& m, std::size_t k) {
                 // The first line uses 882 bytes. The second moves half a byte per sample from
                 // there, so sample 884 plays byte 882 + 2 / 2 = 883; a restart would play from
                 // byte 0 instead.
                 const uint8_t byte = static_cast<uint8_t>(k < kLine ? k * 5 + 3 : (kLine + (k - kLine) / 2) * 5 + 3);
                 return contribution(m, k < kLine ? 63 : 30, byte);
             });
         }},
        {"a voice without loop stops where its position passes the end",
         {trackerSample(songbuilder::Bytes(10, 200), 0)},
         {{0, 50, false, 22050}},
         [](const YmMusic& m) {
             // At 22050 each byte lasts two samples, so ten bytes fill 20 samples and the rest of
             // the line is silent.
             Samples out(kLine, 0);
             for (int k = 0; k < 20; ++k) out[k] = contribution(m, 50, 200);
             return out;
         }},
        {"a looping voice jumps back by the repeat length and keeps its fraction",
         {trackerSample(four, 2)},
         {{0, 63, true, 33075}},  // three quarters of a byte per sample
         [&](const YmMusic& m) {
             // The positions run 0, 0.75, 1.5, 2.25, 3, 3.75, and then 4.5 passes the end at 4 and
             // goes back by 2 to 2.5. Dropping the fraction there would give 2, and the later
             // indexes would differ.
             const int index[] = {0, 0, 1, 2, 3, 3, 2, 3, 2, 2, 3, 2, 3};
             Samples out;
             for (int i : index) out.push_back(contribution(m, 63, four[i]));
             return out;
         }},
        {"a repeat shorter than the step keeps the voice inside its loop",
         {trackerSample(four, 1)},
         {{0, 63, true, 65535}},
         [&](const YmMusic& m) {
             // The step is about 1.49 bytes but the loop is only 1 long. From 3.94 the voice
             // reaches 5.43, and going back once leaves 4.43, still past the end at 4. The output
             // must nevertheless stay on the last byte, 160.
             Samples out = {contribution(m, 63, 130), contribution(m, 63, 140), contribution(m, 63, 150)};
             out.resize(kLine, contribution(m, 63, 160));
             return out;
         }},
        {"a looping sample with repeat length 0 ends like one without loop",
         {trackerSample(four, 0)},
         {{0, 63, true, 44100}},
         [&](const YmMusic& m) {
             Samples out;
             for (uint8_t b : four) out.push_back(contribution(m, 63, b));
             out.resize(kLine, 0);
             return out;
         }},
        {"a sample number past the song's samples starts nothing",
         {trackerSample(ramp(2000, 5), 2000)},
         {{0, 63, true, 44100}, {7, 63, true, 44100}},
         [&](const YmMusic& m) {
             return repeat(m, 2 * kLine, [](const YmMusic& m, std::size_t k) {
                 return contribution(m, 63, static_cast<uint8_t>(k * 5 + 3));
             });
         }},
        {"an empty sample plays nothing",
         {trackerSample(ramp(100, 5), 0), trackerSample({}, 0)},
         {{1, 63, false, 44100}},
         [](const YmMusic&) { return Samples(kLine, 0); }},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerSong song;
        song.voiceCount = 1;
        song.samples = c.samples;
        for (const TrackerCell& cell : c.lines) song.lines.push_back({cell});
        // The last line of a song is never heard, so an empty one is added to let every line of
        // the case sound.
        song.lines.push_back({TrackerCell{}});
        auto music = loadSong(song.build());
        const Samples expected = c.expected(*music);
        const Samples got = pull(music.get(), static_cast<int32_t>(expected.size()), 300);
        EXPECT_EQ(got, expected);
        const TrackerVoice& voice = music->trackerPlayer.voice(0);
        if (voice.active) {
            // Positions carry 16 fraction bits: a sample of 4 bytes ends at 4 * 65536 = 262,144,
            // and a voice that is still active must stay below that.
            EXPECT_LT(voice.position, voice.size * 65536u);
        }
    }
}

TEST(Tracker, FrequencyShiftRaisesEveryVoiceByOctaves) {
    const auto render = [](uint16_t frequency, uint32_t shift) {
        TrackerSong song;
        song.voiceCount = 2;
        // The shift sits in the attributes from bit 28 upwards, and the loaded song must give the
        // same number back.
        song.attributes = shift << 28;
        song.samples = {trackerSample(ramp(3000, 13), 3000), trackerSample(ramp(2000, 7), 2000)};
        song.lines = {
            {TrackerCell{0, 63, true, frequency}, TrackerCell{1, 40, true, static_cast<uint16_t>(frequency / 2)}},
            {TrackerCell{}, TrackerCell{}}};
        auto music = loadSong(song.build());
        EXPECT_EQ(music->song->trackerFreqShift, static_cast<int32_t>(shift));
        return pull(music.get(), kLine, kLine);
    };
    // A shift of 1 doubles both voices, 5000 to 10000 and 2500 to 5000, and a shift of 2 does the
    // same from 2500 and 1250. The inequality makes sure that the shift is heard at all, since a
    // player ignoring it would render both songs alike.
    const Samples shifted = render(5000, 1);
    EXPECT_EQ(shifted, render(10000, 0));
    EXPECT_NE(shifted, render(5000, 0));
    EXPECT_EQ(render(2500, 2), render(10000, 0));
}

}  // namespace
