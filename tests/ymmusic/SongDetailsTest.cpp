// ymMusicGetSongDetails and ymMusicGetVersion through the exported interface:
// the details of each kind of song, no song, and callers with older, smaller
// structs.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

using namespace playertest;
using namespace songbuilder;

namespace {

// The table leaves expected.size at 0; the test's loop fills it in just before the comparison, so
// a row only spells out what the song itself decides.
struct DetailsCase {
    const char* name;
    Bytes song;
    YmSongDetails expected;
};

std::vector<Frame14> frames14(std::size_t count) { return patternFrames<14>(count); }

TEST(SongDetails, EachKindTellsItsDetails) {
    RegisterDump ym2;
    ym2.tag = "YM2!";
    ym2.frames = frames14(30);
    RegisterDump ym3b;
    ym3b.tag = "YM3b";
    ym3b.frames = frames14(40);
    ym3b.loopFrame = 12;

    // loopFrame 69 is the last of the 70 frames, so it must be reported as it stands. The YM6 song
    // below has 25 frames and loopFrame 25, one past its last frame 24, and must be reported as 0.
    HeaderDump ym5;
    ym5.tag = "YM5!";
    ym5.frames = patternFrames<16>(70);
    ym5.attributes = kInterleaved | kFourBitDrums;
    ym5.drums = {Bytes(10, 3), Bytes(20, 7), Bytes(5, 1)};
    ym5.clock = 1773400;
    ym5.frameRate = 60;
    ym5.loopFrame = 69;
    HeaderDump ym6;
    ym6.frames = patternFrames<16>(25);
    ym6.attributes = kSignedSamples;  // stored frame by frame
    ym6.frameRate = 300;
    ym6.loopFrame = 25;  // past the end: loops to the start

    // A digi-mix has no frames, so its row expects 0 for frame count, rate, loop and clock, and
    // only the two blocks are counted.
    MixSong mix;
    mix.flags = 0;  // unsigned samples
    mix.samples = Bytes(300, 0x80);
    mix.blocks = {{0, 100, 1, 8000}, {100, 200, 2, 11025}};

    TrackerSong tracker;
    tracker.voiceCount = 5;
    tracker.frameRate = 25;
    tracker.loopFrame = 3;
    // The shift bits travel in the same word as the attributes but must not reach the caller: the
    // YMT2 row expects YM_SONG_ATTR_INTERLEAVED alone.
    tracker.attributes = kInterleaved | (3u << 28);  // the top four bits are the frequency shift
    tracker.samples = {trackerSample(Bytes(64, 0x90), 16), trackerSample(Bytes(32, 0x70), 0)};
    // Each line holds one cell per voice, so the inner size has to equal voiceCount. The nine
    // lines come back as frameCount 9, and the two samples above as drumCount 2.
    tracker.lines.assign(9, std::vector<TrackerCell>(5, TrackerCell{0, 40, false, 2000}));

    const DetailsCase cases[] = {
        {"YM2",
         ym2.build(),
         {0, YM_SONG_KIND_YM2, 30, 50, 0, 2000000, YM_SONG_ATTR_INTERLEAVED, 0, 0, 0, YM_CHECK_TEXT_NONE}},
        {"YM3b",
         ym3b.build(),
         {0, YM_SONG_KIND_YM3, 40, 50, 12, 2000000, YM_SONG_ATTR_INTERLEAVED, 0, 0, 0, YM_CHECK_TEXT_NONE}},
        {"YM5",
         ym5.build(),
         {0, YM_SONG_KIND_YM5, 70, 60, 69, 1773400, YM_SONG_ATTR_INTERLEAVED | YM_SONG_ATTR_FOUR_BIT_DRUMS, 3, 0, 0,
          YM_CHECK_TEXT_STANDARD}},
        {"YM6",
         ym6.build(),
         {0, YM_SONG_KIND_YM6, 25, 300, 0, 2000000, YM_SONG_ATTR_SIGNED_SAMPLES, 0, 0, 0, YM_CHECK_TEXT_STANDARD}},
        {"MIX1", mix.build(), {0, YM_SONG_KIND_DIGIMIX, 0, 0, 0, 0, 0, 0, 2, 0, YM_CHECK_TEXT_STANDARD}},
        {"YMT2",
         tracker.build(),
         {0, YM_SONG_KIND_TRACKER, 9, 25, 3, 2000000, YM_SONG_ATTR_INTERLEAVED, 2, 0, 5, YM_CHECK_TEXT_STANDARD}},
    };
    for (const DetailsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MusicPtr music = loadSong(c.song);
        YmSongDetails details;
        // Filling with 0xEE first makes a field that the library leaves unwritten differ from the
        // expected value, even where that value is 0. The size must be set after the fill, because
        // the library reads it to learn how much it may write.
        std::memset(&details, 0xEE, sizeof details);
        details.size = sizeof details;
        ASSERT_EQ(ymMusicGetSongDetails(music.get(), &details), 1);
        YmSongDetails expected = c.expected;
        expected.size = sizeof expected;
        // Comparing the bytes covers the whole struct in one check; the message then prints the
        // fields, since memcmp does not tell which one differs.
        EXPECT_EQ(std::memcmp(&details, &expected, sizeof details), 0)
            << "kind " << details.kind << ", frames " << details.frameCount << ", rate " << details.frameRate
            << ", loop " << details.loopFrame << ", clock " << details.chipClock << ", attributes "
            << details.attributes << ", drums " << details.drumCount << ", blocks " << details.mixBlockCount
            << ", voices " << details.trackerVoiceCount << ", check text " << details.checkText;
    }
}

// Without a song the call returns 0 yet still clears the struct, keeping only its size, so a
// caller that ignores the result reads zeros and not old values.
TEST(SongDetails, NoSongGivesZeroAndNoStructNothing) {
    MusicPtr music = newMusic();
    YmSongDetails details;
    std::memset(&details, 0xEE, sizeof details);
    details.size = sizeof details;
    EXPECT_EQ(ymMusicGetSongDetails(music.get(), &details), 0);
    YmSongDetails zero{};
    zero.size = sizeof zero;
    EXPECT_EQ(std::memcmp(&details, &zero, sizeof details), 0);

    EXPECT_EQ(ymMusicGetSongDetails(music.get(), nullptr), 0);
    // A failed load leaves no song behind.
    ymMusicLoadMemory(music.get(), "nothing", 7);
    details.size = sizeof details;
    EXPECT_EQ(ymMusicGetSongDetails(music.get(), &details), 0);
    // Three bytes cannot even hold the size field, so the library must write nothing at all: both
    // the 3 and the 99 have to survive, unlike the zeroing above.
    details.size = 3;
    details.kind = 99;
    EXPECT_EQ(ymMusicGetSongDetails(music.get(), &details), 0);
    EXPECT_EQ(details.size, 3u);
    EXPECT_EQ(details.kind, 99u);
}

// A caller built against an older header passes a smaller struct: the
// library writes only what lies within it, and says how much that was.
TEST(SongDetails, SmallerAndLargerStructsOfOtherVersions) {
    TrackerSong tracker;
    tracker.voiceCount = 4;
    tracker.lines.assign(6, std::vector<TrackerCell>(4));
    MusicPtr music = loadSong(tracker.build());
    // The size a caller passes in, and the size it must find in the struct afterwards. Only whole
    // fields count: a size ending three bytes into frameCount comes back as the offset of
    // frameCount, and one 12 bytes too large comes back as sizeof(YmSongDetails).
    struct Case {
        std::size_t size;
        std::size_t filled;
    };
    const Case cases[] = {
        {offsetof(YmSongDetails, trackerVoiceCount), offsetof(YmSongDetails, trackerVoiceCount)},
        {offsetof(YmSongDetails, checkText), offsetof(YmSongDetails, checkText)},
        {offsetof(YmSongDetails, frameCount) + 3, offsetof(YmSongDetails, frameCount)},
        {sizeof(YmU32), sizeof(YmU32)},
        {sizeof(YmSongDetails) + 12, sizeof(YmSongDetails)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The 16 spare bytes keep the largest case, 12 bytes past the struct, inside the buffer,
        // with 4 more behind it to catch a write beyond the announced size.
        unsigned char buffer[sizeof(YmSongDetails) + 16];
        std::memset(buffer, 0xEE, sizeof buffer);
        YmSongDetails details;
        details.size = static_cast<YmU32>(c.size);
        std::memcpy(buffer, &details.size, sizeof details.size);
        ASSERT_EQ(ymMusicGetSongDetails(music.get(), reinterpret_cast<YmSongDetails*>(buffer)), 1);
        // This copies the full struct even when less was filled, so later fields may hold 0xEE
        // bytes. The conditions below therefore look at a field only when the filled part reaches
        // past its start.
        std::memcpy(&details, buffer, sizeof details);
        EXPECT_EQ(details.size, c.filled);
        if (c.filled > offsetof(YmSongDetails, kind)) {
            EXPECT_EQ(details.kind, unsigned{YM_SONG_KIND_TRACKER});
        }
        if (c.filled > offsetof(YmSongDetails, frameCount)) {
            EXPECT_EQ(details.frameCount, 6u);
        }
        if (c.filled == sizeof(YmSongDetails)) {
            EXPECT_EQ(details.trackerVoiceCount, 4u);
        }
        // Everything from the filled size on must still be 0xEE. In the frameCount case that
        // includes the three bytes the caller did offer, so a partly written field fails here.
        for (std::size_t i = c.filled; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;
    }
}

TEST(SongDetails, VersionMatchesTheHeader) {
    const std::string expected = std::to_string(YMMUSIC_VERSION_MAJOR) + "." + std::to_string(YMMUSIC_VERSION_MINOR) +
                                 "." + std::to_string(YMMUSIC_VERSION_PATCH);
    EXPECT_EQ(ymMusicGetVersion(), expected);
    EXPECT_STREQ(ymMusicGetVersion(), YMMUSIC_VERSION_STRING);
}

}  // namespace
