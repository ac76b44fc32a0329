/*
 * Feeds broken songs of each format to the loader and checks that it refuses them with a fixed
 * message and leaves the music object empty. Small valid songs come from the builder functions;
 * each case damages one, mostly by overriding a single header value so that it disagrees with the
 * data stored behind it. The parameterized test loads a good song first, then the broken one, then
 * another good one, so leftovers and a stuck error state both show. Two further tests cut valid
 * songs at each length and pass the size limit by one byte.
 */
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace formats_test;
using namespace songbuilder;

// Must itself load without error, because the parameterized test uses it as the song that a
// refused one has to clear away.
HeaderDump headerSong() {
    HeaderDump song;
    song.frames = patternFrames<16>(4);
    song.drums = {{1, 2, 3}, {4, 5}};
    return song;
}

// The two blocks use up the eight samples exactly, so moving either one's end by a single sample
// puts it out of range.
MixSong mixSong() {
    MixSong song;
    song.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    song.blocks = {{0, 4, 1, 8000}, {4, 4, 2, 8000}};
    return song;
}

TrackerSong trackerSong(const char* tag = "YMT2") {
    TrackerSong song;
    song.tag = tag;
    song.samples = {{{1, 2, 3}, 3, {}}, {{4, 5}, 1, {}}};
    song.lines = {{TrackerCell{0, 63, false, 440}}, {TrackerCell{1, 20, true, 880}}, {}};
    return song;
}

ArchiveMember memberOf(const HeaderDump& song) {
    ArchiveMember member;
    member.song = song.build();
    return member;
}

// Overwrites the first four bytes of a finished song and leaves the rest in its old layout. Both
// the tag and the song must have at least four bytes.
Bytes withTag(const char* tag, Bytes song) {
    std::copy(tag, tag + 4, song.begin());
    return song;
}

// The song is a function, so its bytes are built when the test runs and not while the table is set
// up. The message is compared letter by letter, odd spelling included.
struct FailureCase {
    const char* name;
    std::function<Bytes()> song;
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LoadFailureTest : public testing::TestWithParam<FailureCase> {};

// Each refused song leaves the object empty even when a song was loaded
// before, and reports its fixed message.
TEST_P(LoadFailureTest, LeavesTheObjectEmptyWithItsMessage) {
    const FailureCase& c = GetParam();
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), headerSong().build()));
    // Builds the song twice, once for the pointer and once for the size. Both temporaries live
    // until the call returns, so the pointer stays valid, but a case must build the same bytes
    // each time.
    EXPECT_EQ(ymMusicLoadMemory(music.get(), c.song().data(), static_cast<YmU32>(c.song().size())), 0);
    expectEmpty(*music, c.message);
    EXPECT_EQ(ymMusicIsSeekable(music.get()), 0);
    SongInfo info{};
    ymMusicGetInfo(music.get(), &info);
    EXPECT_EQ(info.durationMs, 0);

    // A refusal must not stick: the same object then takes a song of another kind, and the error
    // text is empty again.
    ASSERT_TRUE(loadBytes(music.get(), mixSong().build()));
    EXPECT_STREQ(ymMusicGetLastError(music.get()), "");
}

const FailureCase kFailures[] = {
    {"UnknownTag", [] { return withTag("YM7!", headerSong().build()); }, "Unknow YM format !"},
    {"LowerCaseTag", [] { return withTag("ym6!", headerSong().build()); }, "Unknow YM format !"},
    {"Ym4", [] { return withTag("YM4!", headerSong().build()); }, "No more YM4! support. Use YM5! format."},
    {"Ym4Short",
     [] {
         // The tag alone decides here. Four bytes with no header behind them get the YM4! message,
         // not the one for corrupted data.
         return Bytes{'Y', 'M', '4', '!'};
     },
     "No more YM4! support. Use YM5! format."},
    {"Empty", [] { return Bytes{}; }, "File is corrupted."},
    {"ShorterThanATag",
     [] {
         return Bytes{'Y', 'M', '3'};
     },
     "File is corrupted."},
    {"Ym5CheckText",
     [] {
         auto s = headerSong();
         s.tag = "YM5!";
         s.check = "ZiRfOnK?";
         return s.build();
     },
     "Not a valid YM format !"},
    {"Ym6CheckText",
     [] {
         auto s = headerSong();
         s.check = "zIrFoNk!";
         return s.build();
     },
     "Not a valid YM format !"},
    {"Mix1CheckText",
     [] {
         auto s = mixSong();
         s.check = "Q7xW2pLm";
         return s.build();
     },
     "Not a valid YM format !"},
    {"Ymt1CheckText",
     [] {
         auto s = trackerSong("YMT1");
         s.check = "ZiRfOnK";
         return s.build();
     },
     "Not a valid YM format !"},
    {"Ymt2CheckText",
     [] {
         auto s = trackerSong();
         s.check = "ZIRFONK!";
         return s.build();
     },
     "Not a valid YM format !"},

    // Header values that playback would divide by or index with.
    {"Ym3NoFrames",
     [] {
         RegisterDump s;
         // A frame takes 14 bytes, so 13 bytes after the tag hold no whole frame.
         s.trailing.assign(13, 0);
         return s.build();
     },
     "Song has no frames."},
    {"Ym3bNoFrames",
     [] {
         RegisterDump s;
         s.tag = "YM3b";
         return s.build();
     },
     "Song has no frames."},
    {"Ym6NoFrames",
     [] {
         auto s = headerSong();
         // The four frames are still stored; only the count in the header says there are none.
         s.frameCount = 0;
         return s.build();
     },
     "Song has no frames."},
    {"Ym6RateZero",
     [] {
         auto s = headerSong();
         s.frameRate = 0;
         return s.build();
     },
     "Frame rate out of range."},
    {"Ym5RateAboveOutput",
     [] {
         auto s = headerSong();
         s.tag = "YM5!";
         // One above the output rate of 44100, so a frame would last less than one output sample.
         s.frameRate = 44101;
         return s.build();
     },
     "Frame rate out of range."},
    {"MixNoBlocks",
     [] {
         auto s = mixSong();
         s.blocks.clear();
         return s.build();
     },
     "Song has no sample blocks."},
    {"MixTooManyBlocks",
     [] {
         auto s = mixSong();
         // The limit on the count is checked before the stored data: only two blocks are there,
         // yet the message is not the one for a corrupted file. The case with 60000 blocks further
         // down passes this limit and fails on the missing data.
         s.blockCount = 65537;
         return s.build();
     },
     "Too many sample blocks."},
    {"MixRateZero",
     [] {
         auto s = mixSong();
         // The first block stays valid, so the check has to reach the blocks after it.
         s.blocks[1].blockRate = 0;
         return s.build();
     },
     "Sample block rate out of range."},
    // Slower than 11 Hz a block would never advance.
    {"MixRateTen",
     [] {
         auto s = mixSong();
         // 10 * 4096 / 44100 = 0.93 is cut to a step of 0; 11 Hz gives 1.02 and a step of 1.
         s.blocks[0].blockRate = 10;
         return s.build();
     },
     "Sample block rate out of range."},
    {"MixLengthZero",
     [] {
         auto s = mixSong();
         s.blocks[0].sampleLength = 0;
         return s.build();
     },
     "Sample block out of range."},
    {"MixBlockPastSamples",
     [] {
         auto s = mixSong();
         // Samples 5 to 8 are asked for, but the last one stored is 7: 5 + 4 = 9 is one more than
         // the eight there are.
         s.blocks[1].sampleStart = 5;
         return s.build();
     },
     "Sample block out of range."},
    {"MixBlockRangeWraps",
     [] {
         auto s = mixSong();
         // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which looks like an end well inside the eight
         // samples. The range check must not be fooled by that sum.
         s.blocks[1] = {0xFFFFFFFFu, 2, 1, 8000};
         return s.build();
     },
     "Sample block out of range."},
    {"TrackerNoVoices",
     [] {
         auto s = trackerSong();
         s.voiceCount = 0;
         return s.build();
     },
     "Tracker voice count out of range."},
    {"TrackerNineVoices",
     [] {
         auto s = trackerSong("YMT1");
         s.voiceCount = 9;
         return s.build();
     },
     "Tracker voice count out of range."},
    {"TrackerNoLines",
     [] {
         auto s = trackerSong();
         s.lines.clear();
         return s.build();
     },
     "Song has no frames."},
    {"TrackerRateZero",
     [] {
         auto s = trackerSong();
         s.frameRate = 0;
         return s.build();
     },
     "Frame rate out of range."},

    // Counts and sizes larger than the data.
    {"Ym6MoreFramesThanStored",
     [] {
         auto s = headerSong();
         s.frameCount = 5;
         // Without the marker the data stops right after the fourth frame.
         s.endMarker = false;
         return s.build();
     },
     "File is corrupted."},
    {"Ym6HugeFrameCount",
     [] {
         auto s = headerSong();
         s.frameCount = 0xFFFFFFFFu;
         return s.build();
     },
     "File is corrupted."},
    {"Ym6HugeDrumCount",
     [] {
         auto s = headerSong();
         s.drumCount = 0xFFFF;
         return s.build();
     },
     "File is corrupted."},
    {"Ym6HugeDrum",
     [] {
         auto s = headerSong();
         s.drums = {Bytes(3, 0)};
         auto b = s.build();
         // The first drum's size follows the 34 header bytes: 4 tag, 8 check text, 4 frame count,
         // 4 attributes, 2 drum count, 4 clock, 2 rate, 4 loop frame and 2 extra size. It is
         // stored high byte first, so 3 becomes 0xFF000003.
         b[34] = 0xFF;
         return b;
     },
     "File is corrupted."},
    {"Ym6HugeExtra",
     [] {
         auto s = headerSong();
         s.extraSize = 0xFFFF;
         return s.build();
     },
     "File is corrupted."},
    {"MixHugeSampleSize",
     [] {
         auto s = mixSong();
         s.sampleSize = 0xFFFFFFFFu;
         return s.build();
     },
     "File is corrupted."},
    {"MixMoreBlocksThanStored",
     [] {
         auto s = mixSong();
         // Stays under the limit on the block count, so it is the missing data that gets the song
         // refused.
         s.blockCount = 60000;
         return s.build();
     },
     "File is corrupted."},
    {"TrackerHugeSampleCount",
     [] {
         auto s = trackerSong();
         s.sampleCount = 0xFFFF;
         return s.build();
     },
     "File is corrupted."},
    {"TrackerSampleLongerThanData",
     [] {
         auto s = trackerSong("YMT1");
         // Declares 65535 bytes for the second sample, which has two.
         s.samples[1].size = 0xFFFF;
         return s.build();
     },
     "File is corrupted."},
    {"TrackerMoreLinesThanStored",
     [] {
         auto s = trackerSong();
         s.frameCount = 4;
         return s.build();
     },
     "File is corrupted."},

    // Archive members: the unpacker's refusals, then the decoder on what it unpacked.
    {"PackedLevel1",
     [] {
         auto a = memberOf(headerSong());
         a.level = 1;
         return a.build();
     },
     "LHARC Header must be 0 !"},
    {"PackedTooLarge",
     [] {
         auto a = memberOf(headerSong());
         // Only the declared size is too large, the packed data stays small: the refusal rests on
         // the header of the member.
         a.unpackedSize = YM_MAX_SONG_BYTES + 1;
         return a.build();
     },
     "MALLOC Failed !"},
    // One code of length 1 is no complete code.
    {"PackedIncompleteCode",
     [] {
         auto a = memberOf(headerSong());
         a.packed = Bytes{0x00, 0x01, 0x09, 0x00};
         return a.build();
     },
     "LH5 Depacking Error !"},
    {"PackedEmpty", [] { return ArchiveMember{}.build(); }, "File is corrupted."},
    {"PackedUnknownTag",
     [] {
         ArchiveMember a;
         // The member unpacks without error, so the message comes from the song decoder behind the
         // unpacker.
         a.song = withTag("YM9!", headerSong().build());
         return a.build();
     },
     "Unknow YM format !"},
    {"PackedTruncatedSong",
     [] {
         auto a = memberOf(headerSong());
         // Ends inside the first drum: 34 header bytes and 4 size bytes leave room for two of its
         // three bytes.
         a.song.resize(40);
         return a.build();
     },
     "File is corrupted."},
};

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Songs, LoadFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Cutting a song anywhere before the end of what its header declares fails
// cleanly; only the unread "End!" of YM5!/YM6! may be missing.
TEST(LoadFailure, EveryTruncationOfASongWithAHeaderIsCorrupted) {
    struct Song {
        const char* name;
        Bytes bytes;
        // Bytes at the end that the loader doesn't read, so a song without them still loads: 4 for
        // the end marker, 0 where the last byte counts.
        std::size_t unread;
    };
    auto ym5 = headerSong();
    ym5.tag = "YM5!";
    ym5.attributes = kFourBitDrums;
    const Song songs[] = {{"YM6!", headerSong().build(), 4},
                          {"YM5!", ym5.build(), 4},
                          {"MIX1", mixSong().build(), 0},
                          {"YMT1", trackerSong("YMT1").build(), 0},
                          {"YMT2", trackerSong().build(), 0}};
    auto music = newMusic();
    for (const Song& song : songs) {
        // Starts with an empty song and stops one byte short of the shortest length that loads.
        // The assertions end the test at the first wrong length, which the message names.
        for (std::size_t length = 0; length < song.bytes.size() - song.unread; ++length) {
            const Bytes cut(song.bytes.begin(), song.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_FALSE(loadBytes(music.get(), cut)) << song.name << " cut to " << length;
            ASSERT_STREQ(music->lastError, "File is corrupted.") << song.name << " cut to " << length;
            ASSERT_FALSE(music->loaded());
        }
        // The counterpart to the loop: with just one more byte than the longest refused cut the
        // song must load, so the loop's bound is exact. It also shows that the object still works
        // after all those failures.
        const Bytes cut(song.bytes.begin(), song.bytes.end() - static_cast<std::ptrdiff_t>(song.unread));
        EXPECT_TRUE(loadBytes(music.get(), cut)) << song.name << ": " << music->lastError;
    }
}

TEST(LoadFailure, SongsAboveTheSizeLimitAreRefused) {
    // A valid song followed by zeros, one byte over the limit. Its start would decode, so only the
    // size can be the reason for the refusal, and the message differs from that for a packed
    // member that declares too much.
    Bytes huge(YM_MAX_SONG_BYTES + 1, 0);
    const Bytes song = headerSong().build();
    std::copy(song.begin(), song.end(), huge.begin());
    auto music = newMusic();
    EXPECT_EQ(ymMusicLoadMemory(music.get(), huge.data(), static_cast<YmU32>(huge.size())), 0);
    expectEmpty(*music, "MALLOC Error");
}

}  // namespace
