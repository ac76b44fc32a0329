/*
 * Exercises the two load flags against songs built in memory: one flag accepts a foreign check
 * text, the other makes the loader verify the CRC of a packed member. The tables pair a name with
 * a builder, and the tests load the built bytes first without the flag, then with it, on the same
 * music object. Flags are state of that object and outlast a load, so the order of the calls
 * matters within a test.
 */
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace formats_test;
using namespace songbuilder;

// Eight bytes of no other program: a song made elsewhere carries its own.
constexpr char kOtherCheckText[] = "Q7xW2pLm";

// The check text is a parameter so that the same song can be built with a foreign text and with
// the standard one, leaving that text as the sole difference between the two loads.
struct TaggedSong {
    const char* name;
    std::function<Bytes(const std::string& check)> build;
};

const TaggedSong kSongsWithACheckText[] = {
    {"YM5",
     [](const std::string& check) {
         HeaderDump s;
         s.tag = "YM5!";
         s.check = check;
         s.frames = patternFrames<16>(4);
         return s.build();
     }},
    {"YM6",
     [](const std::string& check) {
         HeaderDump s;
         s.check = check;
         s.frames = patternFrames<16>(4);
         s.drums = {{1, 2, 3}};
         return s.build();
     }},
    {"MIX1",
     [](const std::string& check) {
         MixSong s;
         s.check = check;
         s.samples = {1, 2, 3, 4};
         s.blocks = {{0, 4, 1, 8000}};
         return s.build();
     }},
    {"YMT1",
     [](const std::string& check) {
         TrackerSong s;
         s.tag = "YMT1";
         s.check = check;
         s.lines = {{TrackerCell{0, 63, false, 440}}};
         return s.build();
     }},
    {"YMT2",
     [](const std::string& check) {
         TrackerSong s;
         s.check = check;
         s.lines = {{TrackerCell{0, 63, false, 440}}};
         return s.build();
     }},
};

YmU32 checkTextOf(YmMusic* music) {
    YmSongDetails details{};
    // The caller states the size of its struct before the call; the zeroed fields keep the rest
    // defined whatever the call fills in.
    details.size = sizeof details;
    ymMusicGetSongDetails(music, &details);
    return details.checkText;
}

TEST(LoadFlags, AnyCheckTextLoadsSongsThatTheDefaultRefuses) {
    for (const TaggedSong& song : kSongsWithACheckText) {
        SCOPED_TRACE(song.name);
        const Bytes other = song.build(kOtherCheckText);
        auto music = newMusic();
        EXPECT_FALSE(loadBytes(music.get(), other));
        expectEmpty(*music, "Not a valid YM format !");

        // Set once here, the flag also governs the loads further down, including the two that must
        // still fail.
        ASSERT_EQ(ymMusicSetLoadFlags(music.get(), YM_LOAD_ANY_CHECK_TEXT), 1);
        ASSERT_TRUE(loadBytes(music.get(), other)) << ymMusicGetLastError(music.get());
        EXPECT_EQ(checkTextOf(music.get()), YM_CHECK_TEXT_OTHER);
        const Bytes standard = song.build("ZiRfOnK!");
        ASSERT_TRUE(loadBytes(music.get(), standard));
        EXPECT_EQ(checkTextOf(music.get()), YM_CHECK_TEXT_STANDARD);

        // Only the eight bytes go unchecked: the tag and a song cut short
        // are refused as before.
        Bytes wrongTag = other;
        // The fourth character completes the tag, so "YMT1" becomes "YMT?". The foreign check text
        // stays in place, which shows that the tag is still judged under the flag.
        wrongTag[3] = '?';
        EXPECT_FALSE(loadBytes(music.get(), wrongTag));
        EXPECT_STREQ(ymMusicGetLastError(music.get()), "Unknow YM format !");
        EXPECT_FALSE(loadBytes(music.get(), Bytes(other.begin(), other.begin() + 20)));
        EXPECT_STREQ(ymMusicGetLastError(music.get()), "File is corrupted.");
    }
}

TEST(LoadFlags, SongsWithoutACheckTextSayNone) {
    RegisterDump ym3;
    ym3.frames = patternFrames<14>(3);
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), ym3.build()));
    EXPECT_EQ(checkTextOf(music.get()), YM_CHECK_TEXT_NONE);
}

TEST(LoadFlags, UnknownBitsAreRefusedAndChangeNothing) {
    auto music = newMusic();
    ASSERT_EQ(ymMusicSetLoadFlags(music.get(), YM_LOAD_ANY_CHECK_TEXT), 1);
    // 4 and 8 are unknown alone, while -1 and the last value mix known bits with unknown ones;
    // such a mix must be refused whole, not applied in part.
    for (const YmS32 flags : {4, 8, -1, YM_LOAD_ANY_CHECK_TEXT | 16})
        EXPECT_EQ(ymMusicSetLoadFlags(music.get(), flags), 0);
    // Loading the foreign YM6 song proves that the flag set before the refusals is still in force;
    // setting 0 afterwards must bring the default refusal back.
    EXPECT_TRUE(loadBytes(music.get(), kSongsWithACheckText[1].build(kOtherCheckText)));
    ASSERT_EQ(ymMusicSetLoadFlags(music.get(), 0), 1);
    EXPECT_FALSE(loadBytes(music.get(), kSongsWithACheckText[1].build(kOtherCheckText)));
}

Bytes unpackedSong() {
    HeaderDump song;
    song.frames = patternFrames<16>(40);
    return song.build();
}

Bytes packedSong() {
    ArchiveMember member;
    member.song = unpackedSong();
    return member.build();
}

// Offsets in a member of a level-0 header named "song.ym".
constexpr std::size_t kCrcOffset = 22 + 7;
// 22 header bytes and the 7 of the name put the CRC at 29; it takes two bytes, so the packed data
// starts at 31.
constexpr std::size_t kDataOffset = kCrcOffset + 2;

struct DamagedMember {
    const char* name;
    std::function<Bytes()> archive;
    const char* verifiedError;
};

const DamagedMember kDamagedMembers[] = {
    {"cut short",
     [] {
         const Bytes whole = packedSong();
         // The cut is made after the build, so the header still describes the whole member.
         return Bytes(whole.begin(), whole.end() - 9);
     },
     "LH5 data cut short !"},
    {"one packed bit flipped",
     [] {
         // The low bit of the last run's byte, a register of the last frame:
         // each run is a block of 52 bits whose byte ends at bit 43.
         const Bytes song = unpackedSong();
         std::size_t runs = 1;
         for (std::size_t i = 1; i < song.size(); ++i) runs += song[i] != song[i - 1];
         // With 3 runs the bit is 52 * 2 + 43 = 147: byte 18 of the data, mask 0x80 >> 3 = 0x10,
         // as bits count from the top of a byte. The run count must come from the same song that
         // packedSong packs.
         const std::size_t bit = 52 * (runs - 1) + 43;
         Bytes a = packedSong();
         a[kDataOffset + bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
         return a;
     },
     "LH5 CRC-16 mismatch !"},
    {"stored CRC changed",
     [] {
         Bytes a = packedSong();
         a[kCrcOffset] ^= 0x01;
         return a;
     },
     "LH5 CRC-16 mismatch !"},
};

TEST(LoadFlags, VerifyCrcRefusesDamagedMembersThatTheDefaultLoads) {
    for (const DamagedMember& c : kDamagedMembers) {
        SCOPED_TRACE(c.name);
        const Bytes archive = c.archive();
        auto music = newMusic();
        EXPECT_TRUE(loadBytes(music.get(), archive)) << ymMusicGetLastError(music.get());
        // The damaged song has just been loaded, so the refusal that follows must also clear that
        // song and its player, which expectEmpty checks.
        ASSERT_EQ(ymMusicSetLoadFlags(music.get(), YM_LOAD_VERIFY_CRC), 1);
        EXPECT_FALSE(loadBytes(music.get(), archive));
        expectEmpty(*music, c.verifiedError);
    }
    // An undamaged member must pass with both flags set, or a verification that refuses everything
    // would satisfy the loop above.
    auto music = newMusic();
    ASSERT_EQ(ymMusicSetLoadFlags(music.get(), YM_LOAD_VERIFY_CRC | YM_LOAD_ANY_CHECK_TEXT), 1);
    EXPECT_TRUE(loadBytes(music.get(), packedSong())) << ymMusicGetLastError(music.get());
}

TEST(LoadFlags, TheGamesSongLoadsWithBothFlagsFromAFile) {
    auto music = newMusic();
    ASSERT_EQ(ymMusicSetLoadFlags(music.get(), YM_LOAD_VERIFY_CRC | YM_LOAD_ANY_CHECK_TEXT), 1);
    // The path is joined from string literals, so the build must define VORNEXA_SOURCE_DIR as one.
    // Unlike the other tests this one goes through ymMusicLoad and the file system.
    ASSERT_EQ(ymMusicLoad(music.get(), VORNEXA_SOURCE_DIR "/game/assets/song.lzh"), 1)
        << ymMusicGetLastError(music.get());
    EXPECT_EQ(checkTextOf(music.get()), YM_CHECK_TEXT_STANDARD);
}

}  // namespace
