/*
 * Checks how a loaded buffer is either handed back untouched, replaced by its unpacked song, or
 * refused with a null result and an error text. Small archives are built byte by byte or read from
 * fixtures, then copied to the heap and given to unpackArchivedSong through the test class. The
 * class keeps the returned pointer and frees it after the test, so a test that unpacks more than
 * once must free and clear a non-null result itself.
 */
#include "Fixtures.h"
#include "YmMusic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds a 22-byte fixed header, the name, two filler bytes, the packed data and a closing 0. The
// first byte counts the header without its first two bytes: for "song.ym" it is 22 + 7 = 29, and
// the data start at 29 + 2 = 31.
std::vector<uint8_t> member(const char* method, uint8_t level, const std::string& name, uint32_t unpackedSize,
                            const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(22);
    out[0] = static_cast<uint8_t>(22 + name.size());
    std::memcpy(&out[2], method, 5);
    // Both sizes are stored low byte first, the packed one at 7 to 10 and the unpacked one at 11
    // to 14.
    for (int i = 0; i < 4; ++i) {
        out[7 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
        out[11 + i] = static_cast<uint8_t>(unpackedSize >> (8 * i));
    }
    out[20] = level;
    out[21] = static_cast<uint8_t>(name.size());
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {0x12, 0x34});
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0);
    return out;
}

std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

class SongUnpack : public ::testing::Test {
protected:
    // The check takes ownership of a malloc'd buffer, as a load hands it over.
    uint8_t* unpack(const std::vector<uint8_t>& bytes) {
        // The extra byte keeps the request above zero even for an empty vector.
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
        std::memcpy(buffer, bytes.data(), bytes.size());
        // Kept for comparing addresses; once the call has replaced the buffer, this pointer must
        // not be read or freed.
        passedIn = buffer;
        return result = music->unpackArchivedSong(buffer, static_cast<uint32_t>(bytes.size()));
    }
    // After a refusal the result is null, which free accepts.
    void TearDown() override { std::free(result); }

    std::unique_ptr<YmMusic> music = std::make_unique<YmMusic>();
    uint8_t* passedIn = nullptr;
    uint8_t* result = nullptr;
};

TEST_F(SongUnpack, PassesOtherDataThroughUnchanged) {
    std::vector<uint8_t> ym6(64, 0);
    std::memcpy(ym6.data(), "YM6!LeOnArD!", 12);
    // Still a complete member apart from its first byte, so that byte alone has to turn unpacking
    // off.
    std::vector<uint8_t> zeroFirst = member("-lh5-", 0, "song.ym", 10, {1, 2, 3});
    zeroFirst[0] = 0;
    const std::vector<uint8_t> nameBeyondData = member("-lh5-", 0, std::string(40, 'n'), 10, {});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"plain YM6 song", ym6},
        {"header size byte 0", zeroFirst},
        {"other method", member("-lh0-", 0, "song.ym", 3, {1, 2, 3})},
        {"shorter than the fixed header", prefix(member("-lh5-", 0, "", 10, {}), 21)},
        {"name running past the data", prefix(nameBeyondData, 22 + 40 + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1234 matches no size used in these cases, so a write to songDataSize would show.
        music->songDataSize = 1234;
        EXPECT_EQ(unpack(c.bytes), passedIn);
        EXPECT_EQ(0, std::memcmp(result, c.bytes.data(), c.bytes.size()));
        EXPECT_STREQ(music->lastError, "");
        EXPECT_EQ(music->songDataSize, 1234);
        std::free(result);
        // Without this reset TearDown would free the last buffer a second time.
        result = nullptr;
    }
}

TEST_F(SongUnpack, UnpacksAJlhaMember) {
    const std::vector<uint8_t> original = readFixture("binary.bin");
    ASSERT_NE(unpack(readFixture("binary.lzh")), nullptr);
    EXPECT_EQ(music->songDataSize, static_cast<int32_t>(original.size()));
    EXPECT_EQ(0, std::memcmp(result, original.data(), original.size()));
    EXPECT_STREQ(music->lastError, "");
}

TEST_F(SongUnpack, MissingPackedBytesReadAsZeros) {
    // The header announces all packed bytes but only a third follow; the
    // declared size still comes out, its start decoded from what is there.
    const std::vector<uint8_t> archive = readFixture("text.lzh");
    const std::vector<uint8_t> original = readFixture("text.txt");
    ASSERT_NE(unpack(prefix(archive, memberDataOffset(archive) + memberPackedSize(archive) / 3)), nullptr);
    EXPECT_EQ(music->songDataSize, static_cast<int32_t>(original.size()));
    // The comparison stops at 4000 bytes because output decoded after the packed bytes run out
    // need not match the original.
    EXPECT_EQ(0, std::memcmp(result, original.data(), 4000));
}

TEST_F(SongUnpack, RefusesHeaderLevelsAbove0) {
    for (uint8_t level : {1, 2}) {
        EXPECT_EQ(unpack(member("-lh5-", level, "song.ym", 3, {1, 2, 3})), nullptr);
        EXPECT_STREQ(music->lastError, "LHARC Header must be 0 !");
    }
}

TEST_F(SongUnpack, RefusesUnpackedSizesBeyondTheSongLimit) {
    // One byte over the limit is refused on the declared size, although just three packed bytes
    // follow.
    EXPECT_EQ(unpack(member("-lh5-", 0, "song.ym", kMaxSongBytes + 1, {1, 2, 3})), nullptr);
    EXPECT_STREQ(music->lastError, "MALLOC Failed !");
}

TEST_F(SongUnpack, ReportsInconsistentCodeLengths) {
    // One block whose code-length set has a single code of length 1.
    EXPECT_EQ(unpack(member("-lh5-", 0, "song.ym", 100, {0x00, 0x01, 0x09, 0x00})), nullptr);
    EXPECT_STREQ(music->lastError, "LH5 Depacking Error !");
}

TEST_F(SongUnpack, EmptyMemberGivesAnEmptySong) {
    // A size of zero is no failure: the pointer must be non-null, since null is what a refusal
    // returns.
    EXPECT_NE(unpack(member("-lh5-", 0, "song.ym", 0, {})), nullptr);
    EXPECT_EQ(music->songDataSize, 0);
    EXPECT_STREQ(music->lastError, "");
}

}  // namespace
