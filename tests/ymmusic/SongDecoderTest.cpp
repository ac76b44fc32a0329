/*
 * Builds small songs in memory, loads them through the exported interface and compares the decoded
 * song with values worked out by hand. Parameterised tests cover the register dumps, the dumps
 * with a header and the tracker songs, each case pairing stored fields with what must remain after
 * decoding; separate tests cover digi-mix timing and the tracker volume table. The last group goes
 * one step further and renders samples, to show that a song's clock reaches the chip and does not
 * leak into the next song loaded on the same object.
 */
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace formats_test;
using namespace songbuilder;

struct DumpCase {
    const char* tag;
    std::size_t frames;
    std::size_t strayBytes;  // bytes beyond the last whole frame
    // Loop frame as written to the song; the field loop below holds what the decoder must make of
    // it, which is 0 when the stored frame is not inside the song.
    uint32_t storedLoop;
    int32_t kind;
    uint32_t loop;
    const char* format;
    const char* comment;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.tag << ", " << c.frames << " frames"; }

class RegisterDumpTest : public testing::TestWithParam<DumpCase> {};

TEST_P(RegisterDumpTest, DecodesFramesTextsAndLabels) {
    const DumpCase& c = GetParam();
    RegisterDump song;
    song.tag = c.tag;
    song.frames = patternFrames<14>(c.frames, 3);
    song.trailing.assign(c.strayBytes, 0xEE);
    song.loopFrame = c.storedLoop;

    auto music = newMusic();
    // Set before loading, so the later check shows that a load leaves the caller's loop mode
    // alone.
    music->loopMode = 1;
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    const YmMusic& m = *music;
    EXPECT_STREQ(m.lastError, "");
    EXPECT_TRUE(m.loaded());
    EXPECT_EQ(m.paused, 0);
    EXPECT_EQ(m.loopMode, 1);
    EXPECT_EQ(m.song->kind, c.kind);
    // Stray bytes do not count as a frame: 4 frames plus 13 bytes, one short of a fifth frame,
    // still decode as 4.
    EXPECT_EQ(m.song->frameCount, static_cast<int32_t>(c.frames));
    EXPECT_EQ(m.song->loopStartFrame, c.loop);
    EXPECT_EQ(m.song->frameRate, 50u);
    EXPECT_EQ(m.song->bytesPerFrame, 14);
    EXPECT_EQ(m.song->attributes, uint32_t{AttrSeekable});
    EXPECT_EQ(m.song->drumCount(), 0);
    EXPECT_EQ(m.song->frameOffset, 0u);  // frames in an ordered copy of their own
    // The builder's frames are compared in playing order, so this also proves that the decoder
    // gathered each frame's registers back together.
    EXPECT_EQ(frameBytes(m), flatten(song.frames));
    EXPECT_EQ(m.song->title, "Unknown");
    EXPECT_EQ(m.song->author, "Unknown");
    EXPECT_EQ(m.song->comment, c.comment);
    EXPECT_EQ(m.song->formatName, c.format);
    EXPECT_EQ(m.song->playerName, "YM-Chip driver");
}

// The loop cases sit on both sides of the limit: in a song of 6 frames, 4 is kept, while 6, one
// past the last frame, becomes 0. The largest 32-bit value checks that the comparison is not made
// on a negative number.
INSTANTIATE_TEST_SUITE_P(Tags, RegisterDumpTest,
                         testing::Values(DumpCase{"YM2!", 3, 0, 0, KindYm2, 0, "YM 2", "Converted by Zirfonk."},
                                         DumpCase{"YM3!", 5, 0, 0, KindYm3, 0, "YM 3", ""},
                                         // The planes are located with the truncated frame count.
                                         DumpCase{"YM3!", 4, 13, 0, KindYm3, 0, "YM 3", ""},
                                         DumpCase{"YM3b", 6, 0, 4, KindYm3, 4, "YM 3b (loop)", ""},
                                         DumpCase{"YM3b", 6, 0, 6, KindYm3, 0, "YM 3b (loop)", ""},
                                         DumpCase{"YM3b", 2, 0, 0xFFFFFFFF, KindYm3, 0, "YM 3b (loop)", ""}));

struct HeaderCase {
    const char* tag;
    uint32_t attributes;
    std::vector<Bytes> drums;
    std::size_t extra;
    uint32_t storedLoop;
    uint16_t frameRate;
    // Expected flags once decoding is done. The interleave bit is gone because the frames are in
    // order by then, and the 4-bit flag is gone once drums were converted; the seekable flag is
    // added.
    uint32_t attributesAfter;
    std::vector<Bytes> drumsAfter;
    uint32_t loop;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.tag << ", attributes " << c.attributes; }

class HeaderDumpTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDumpTest, DecodesHeaderDrumsTextsAndFrames) {
    const HeaderCase& c = GetParam();
    HeaderDump song;
    song.tag = c.tag;
    song.frames = patternFrames<16>(7, 9);
    song.attributes = c.attributes;
    song.drums = c.drums;
    // Filler between header and data that the decoder has to skip; if it did not, the drums, texts
    // and frames after it would be read from the wrong place.
    song.extra.assign(c.extra, 0x5A);
    song.loopFrame = c.storedLoop;
    song.frameRate = c.frameRate;
    song.title = "Song";
    song.author = "Someone";
    song.comment = "";

    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    const YmMusic& m = *music;
    const bool ym6 = std::strcmp(c.tag, "YM6!") == 0;
    EXPECT_EQ(m.song->kind, ym6 ? KindYm6 : KindYm5);
    EXPECT_EQ(m.song->formatName, ym6 ? "YM 6" : "YM 5");
    EXPECT_EQ(m.song->playerName, "YM-Chip driver");
    EXPECT_EQ(m.song->frameCount, 7);
    EXPECT_EQ(m.song->frameRate, c.frameRate);
    EXPECT_EQ(m.song->loopStartFrame, c.loop);
    EXPECT_EQ(m.song->bytesPerFrame, 16);
    EXPECT_EQ(m.song->attributes, c.attributesAfter);
    // The same comparison serves interleaved and frame-by-frame songs, since both must end up in
    // one layout.
    EXPECT_EQ(frameBytes(m), flatten(song.frames));
    EXPECT_EQ(m.song->title, "Song");
    EXPECT_EQ(m.song->author, "Someone");
    EXPECT_EQ(m.song->comment, "");

    // Stops the test on a wrong count, because the loop below indexes the decoded drums by the
    // expected number.
    ASSERT_EQ(m.song->drumCount(), static_cast<int32_t>(c.drumsAfter.size()));
    for (std::size_t i = 0; i < c.drumsAfter.size(); ++i) {
        const DigiDrum& drum = m.song->drums[i];
        EXPECT_EQ(drum.samples, c.drumsAfter[i]) << "drum " << i;
    }
}

// The two 4-bit drums together use all sixteen low nibbles, so the whole conversion table is
// checked. Their byte 0xF3 must give the level of nibble 3, which is 2. The empty drum must keep
// its place, or later drum numbers would shift.
INSTANTIATE_TEST_SUITE_P(Layouts, HeaderDumpTest,
                         testing::Values(
                             // Interleaved, no drums, a loop frame inside the song.
                             HeaderCase{"YM6!", kInterleaved, {}, 0, 3, 50, AttrSeekable, {}, 3},
                             // Frame by frame, with extra header bytes; a loop frame past the end loops to 0.
                             HeaderCase{"YM5!", 0, {}, 5, 7, 60, AttrSeekable, {}, 0},
                             // The signed-samples bit is carried; 4-bit drums stay flagged when there are no drums.
                             HeaderCase{"YM6!",
                                        kSignedSamples | kFourBitDrums,
                                        {},
                                        0,
                                        0,
                                        44100,
                                        AttrSignedSamples | AttrFourBitDrums | AttrSeekable,
                                        {},
                                        0},
                             // 8-bit drums, one of size 0 between two others.
                             HeaderCase{"YM5!",
                                        kInterleaved,
                                        {{1, 2, 3}, {}, {0x80, 0xFF}},
                                        2,
                                        0,
                                        50,
                                        AttrSeekable,
                                        {{1, 2, 3}, {}, {0x80, 0xFF}},
                                        0},
                             // 4-bit drums become 8-bit levels; the high nibble is ignored.
                             HeaderCase{"YM6!",
                                        kInterleaved | kFourBitDrums,
                                        {{0x00, 0x0F, 0x07, 0xF3},
                                         {0x0C, 0x0D, 0x0E, 0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0B}},
                                        0,
                                        0,
                                        50,
                                        AttrSeekable,
                                        {{0, 255, 12, 2}, {72, 103, 165, 1, 2, 4, 6, 9, 17, 24, 35, 48}},
                                        0}));

TEST(DigiMixDecode, ConvertsSamplesAndBuildsTimeKeys) {
    MixSong song;
    song.flags = 0;  // unsigned samples
    // Converting to signed flips the top bit, so 0x80 becomes 0x00, 0x00 becomes 0x80 and 0x10
    // becomes 0x90.
    song.samples = {0x80, 0x00, 0xFF, 0x7F, 0x81, 0x10, 0x20, 0x30, 0x40, 0x50};
    song.blocks = {{0, 4, 2, 1000},    // 4 ms per play
                   {4, 6, 0, 2000},    // no plays: no key
                   {2, 8, 40, 3000}};  // 8000 / 3000 = 2 ms per play, 40 plays clamped to 32

    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    const YmMusic& m = *music;
    EXPECT_EQ(m.song->kind, KindDigiMix);
    EXPECT_EQ(m.song->attributes, uint32_t{AttrSignedSamples | AttrSeekable});
    EXPECT_EQ(m.song->formatName, "MIX1");
    EXPECT_EQ(m.song->playerName, "Digi-Mix driver");
    EXPECT_EQ(m.song->title, "Title");
    EXPECT_EQ(m.song->comment, "Comment");
    // No block has been started right after a load.
    EXPECT_EQ(m.digiMixPlayer.currentBlock(), -1);
    const Bytes signedSamples{0x00, 0x80, 0x7F, 0xFF, 0x01, 0x90, 0xA0, 0xB0, 0xC0, 0xD0};
    EXPECT_EQ(m.song->mixSamples, signedSamples);

    // The block without plays stays in the list although it gets no time key, so block indexes in
    // the keys still match the stored order.
    ASSERT_EQ(m.song->mixBlocks.size(), 3);
    EXPECT_EQ(m.song->mixBlocks[1].sampleStart, 4u);
    EXPECT_EQ(m.song->mixBlocks[1].sampleLength, 6u);
    EXPECT_EQ(m.song->mixBlocks[1].blockRate, 2000u);
    EXPECT_EQ(m.song->mixBlocks[2].repeatCount, 32u);

    // One key for each play: 2 + 0 + 32 = 34. The repeat count is clamped before the keys are
    // built, otherwise there would be 42.
    ASSERT_EQ(m.song->timeKeys.size(), 34);
    const MixTimeKey& first = m.song->timeKeys[0];
    EXPECT_EQ(first.startMs, 0u);
    EXPECT_EQ(first.repeatsLeft, 2u);
    EXPECT_EQ(first.blockIndex, 0u);
    EXPECT_EQ(m.song->timeKeys[1].startMs, 4u);
    EXPECT_EQ(m.song->timeKeys[1].repeatsLeft, 1u);
    EXPECT_EQ(m.song->timeKeys[2].startMs, 8u);
    EXPECT_EQ(m.song->timeKeys[2].repeatsLeft, 32u);
    // The key after block 0 points straight to block 2 and starts at 8 ms, the end of the two 4 ms
    // plays.
    EXPECT_EQ(m.song->timeKeys[2].blockIndex, 2u);
    // The last of the 32 plays starts after 31 plays of 2 ms, at 70 ms, and ends at 72, the length
    // of the mix.
    EXPECT_EQ(m.song->timeKeys[33].startMs, 8u + 31 * 2);
    EXPECT_EQ(m.song->timeKeys[33].repeatsLeft, 1u);
    EXPECT_EQ(m.song->mixLengthMs, 8u + 32 * 2);

    SongInfo info{};
    ymMusicGetInfo(music.get(), &info);
    EXPECT_EQ(info.durationMs, 72);
}

TEST(DigiMixDecode, KeepsSignedSamples) {
    MixSong song;
    song.flags = 1;
    song.samples = {0x80, 0x00, 0x7F};
    song.blocks = {{0, 3, 1, 44100}};
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    EXPECT_EQ(music->song->mixSamples, song.samples);
    EXPECT_EQ(music->song->attributes, uint32_t{AttrSignedSamples | AttrSeekable});
    // The key exists even though its play rounds down to 0 ms.
    EXPECT_EQ(music->song->timeKeys.size(), 1);
    EXPECT_EQ(music->song->mixLengthMs, 0u);  // 3000 / 44100 truncates
}

struct TrackerCase {
    const char* tag;
    uint16_t voices;
    uint32_t attributes;
    uint32_t attributesAfter;
    // Expected pitch shift. YMT2 songs carry it in the top four bits of the attributes, so
    // 0xA0000000 gives 10 and the bits are removed; YMT1 songs keep those bits as attributes and
    // have shift 0.
    int32_t freqShift;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.tag << ", " << c.voices << " voices"; }

class TrackerDecodeTest : public testing::TestWithParam<TrackerCase> {};

TEST_P(TrackerDecodeTest, DecodesSamplesLinesAndVolumeTable) {
    const TrackerCase& c = GetParam();
    const bool ymt2 = std::strcmp(c.tag, "YMT2") == 0;
    TrackerSong song;
    song.tag = c.tag;
    song.voiceCount = c.voices;
    song.frameRate = 60;
    song.loopFrame = 2;
    song.attributes = c.attributes;
    // An ordinary sample with a repeat shorter than its data, one whose repeat of 5 exceeds its 3
    // bytes, and an empty one.
    song.samples = {{{1, 2, 3, 4}, 2, {}, 0xBEEF}, {{9, 8, 7}, 5, {}, 0}, {{}, 0, {}, 0xFFFF}};
    // Cell values depend on both line and voice, so a swapped line or voice shows up in the byte
    // comparison.
    for (int line = 0; line < 5; ++line) {
        std::vector<TrackerCell> cells;
        for (int v = 0; v < c.voices; ++v)
            cells.push_back({static_cast<uint8_t>(line == 4 ? 7 : v % 3), static_cast<uint8_t>(line * 9 + v),
                             (line + v) % 2 == 0, static_cast<uint16_t>(100 * line + v)});
        song.lines.push_back(cells);
    }

    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    const YmMusic& m = *music;
    EXPECT_EQ(m.song->kind, KindTracker);
    EXPECT_EQ(m.song->formatName, ymt2 ? "YM-T2" : "YM-T1");
    EXPECT_EQ(m.song->playerName, "Universal Tracker");
    EXPECT_EQ(m.song->author, "Author");
    EXPECT_EQ(m.song->voiceCount, c.voices);
    EXPECT_EQ(m.song->frameRate, 60u);
    EXPECT_EQ(m.song->frameCount, 5);
    EXPECT_EQ(m.song->loopStartFrame, 2u);
    EXPECT_EQ(m.song->bytesPerFrame, 16);
    EXPECT_EQ(m.song->attributes, c.attributesAfter);
    EXPECT_EQ(m.song->trackerFreqShift, c.freqShift);
    // Loading must leave the player at rest: no samples pending in a frame and no voice sounding.
    EXPECT_EQ(m.trackerPlayer.samplesLeftInFrame(), 0);
    for (int v = 0; v < TrackerPlayer::kMaxVoices; ++v) EXPECT_EQ(m.trackerPlayer.voice(v).active, 0);

    // The line table in line order; line 4 names a sample the song lacks
    // and is kept as stored, for the player to ignore.
    const Bytes lines = song.lineBytes();
    EXPECT_EQ(Bytes(m.song->frames(), m.song->frames() + lines.size()), lines);

    // The empty sample still counts, which keeps sample numbers in the lines valid.
    ASSERT_EQ(m.song->drumCount(), 3);
    EXPECT_EQ(m.song->drums[0].samples, (Bytes{1, 2, 3, 4}));
    // YMT1 ignores the stored repeat and repeats the whole sample, hence 4 instead of 2.
    EXPECT_EQ(m.song->drums[0].repeatLength, ymt2 ? 2u : 4u);
    EXPECT_EQ(m.song->drums[1].size(), 3u);
    EXPECT_EQ(m.song->drums[1].repeatLength, 3u);  // longer than the sample: clamped (YMT2)
    EXPECT_TRUE(m.song->drums[2].samples.empty());
}

// The interleave bit is set in two cases and clear in the others; the line table must come out the
// same way for both.
INSTANTIATE_TEST_SUITE_P(Tags, TrackerDecodeTest,
                         testing::Values(TrackerCase{"YMT1", 1, 0, AttrSeekable, 0},
                                         TrackerCase{"YMT1", 3, kInterleaved | 0xF0000000u, 0xF0000000u | AttrSeekable,
                                                     0},
                                         TrackerCase{"YMT2", 8, kInterleaved | kSignedSamples | 0xA0000000u,
                                                     AttrSignedSamples | AttrSeekable, 10},
                                         TrackerCase{"YMT2", 2, 0x10000010u, 0x10u | AttrSeekable, 1}));

// An entry is volume * (sample - 128) * scale / 64, with the scale 255 / 3 = 85 for three voices.
// For volume 1 and sample 127 that is -85 / 64, which truncates to -1, where a right shift would
// give -2. The extremes are 63 * -128 * 85 / 64 = -10710 and 63 * 127 * 85 / 64 = 10626.
TEST(TrackerDecode, VolumeTableTruncatesTowardZero) {
    TrackerSong song;
    song.voiceCount = 3;  // scale 85
    song.lines = {{}};
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song.build())) << music->lastError;
    EXPECT_EQ(music->trackerPlayer.volume(1, 127), -1);  // -85 / 64
    EXPECT_EQ(music->trackerPlayer.volume(1, 129), 1);
    EXPECT_EQ(music->trackerPlayer.volume(63, 0), -10710);
    EXPECT_EQ(music->trackerPlayer.volume(63, 255), 10626);
}

}  // namespace

namespace {

// A steady tone on voice A with the given period; noise and envelope off.
template <std::size_t N>
std::vector<std::array<uint8_t, N>> toneFrames(uint16_t period) {
    std::array<uint8_t, N> frame{};
    frame[0] = static_cast<uint8_t>(period);
    // Period 300 is stored as 0x2C here in register 0 and 1 in register 1.
    frame[1] = static_cast<uint8_t>(period >> 8);
    // Only bit 0 is clear: tone on voice A, with the other tones and all noise disabled.
    frame[7] = 0x3E;
    frame[8] = 0x0F;
    frame[13] = 0xFF;
    return std::vector<std::array<uint8_t, N>>(4, frame);
}

std::vector<int16_t> render(YmMusic* music) {
    // Three frames of 882 samples, 44100 / 50, so the render ends before the four-frame song does.
    std::vector<int16_t> samples(882 * 3);
    ymMusicCompute(music, samples.data(), static_cast<YmS32>(samples.size()));
    return samples;
}

std::vector<int16_t> renderYm6(YmMusic* music, uint32_t clock, uint16_t period) {
    HeaderDump song;
    song.attributes = 0;
    song.clock = clock;
    song.frames = toneFrames<16>(period);
    // Loads into the caller's object rather than a new one, so whatever a previous song left
    // behind could still affect this render.
    EXPECT_TRUE(loadBytes(music, song.build())) << music->lastError;
    return render(music);
}

std::vector<int16_t> renderYm3(YmMusic* music, uint16_t period) {
    RegisterDump song;
    song.frames = toneFrames<14>(period);
    EXPECT_TRUE(loadBytes(music, song.build())) << music->lastError;
    return render(music);
}

// The chip's tone step is clock / period, so halving the clock and the period
// together must give the same samples.
TEST(SongClock, HeaderClockReachesTheChipAndDumpsRestoreTheirs) {
    auto music = newMusic();
    // 1000000 / 150 and 2000000 / 300 are the same ratio. Both renders use one object, so equality
    // also requires the second load to start from a clean chip state.
    const auto slowClock = renderYm6(music.get(), 1000000, 150);
    const auto normalClock = renderYm6(music.get(), 2000000, 300);
    EXPECT_EQ(slowClock, normalClock);
    // Guards against a hollow match: two silent or constant renders would be equal as well.
    EXPECT_NE(slowClock, std::vector<int16_t>(slowClock.size(), slowClock[0]));

    auto fresh = newMusic();
    // The expected samples come from an object that has never seen another clock.
    const auto expected = renderYm3(fresh.get(), 300);
    // Leaves the slow clock on the shared object just before the dump is loaded; if it stayed in
    // force, the same period would sound an octave lower than on the fresh object.
    renderYm6(music.get(), 1000000, 300);
    EXPECT_EQ(renderYm3(music.get(), 300), expected);
}

}  // namespace
