/*
 * Runs unpackArchivedSong on archives built byte by byte and on fixture files, and checks both its
 * return value and what it leaves in the buffer. A null return covers two outcomes, a member
 * unpacked or data passed through as no archive, so the tests of those outcomes look at the bytes
 * as well. Failures are told apart by their exact text. Most cases start from a valid header and
 * change one thing: a byte, a declared size or the point where the data is cut.
 */
#include "Fixtures.h"
#include "SongUnpacker.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds an archive with one member behind a level 0 header. The first byte counts the header
// without itself and the checksum byte: a 7-letter name gives 29, and the packed data starts at
// 31. Byte 1 stays 0 and the two bytes after the name are the same for any data, yet
// EmptyMemberGivesAnEmptySong expects success with them.
std::vector<uint8_t> member(const char* method, uint8_t level, const std::string& name, uint32_t unpackedSize,
                            const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(22);
    out[0] = static_cast<uint8_t>(22 + name.size());
    std::memcpy(&out[2], method, 5);
    // Both sizes are stored low byte first: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) {
        out[7 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
        out[11 + i] = static_cast<uint8_t>(unpackedSize >> (8 * i));
    }
    out[20] = level;
    out[21] = static_cast<uint8_t>(name.size());
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {0x12, 0x34});
    out.insert(out.end(), data.begin(), data.end());
    // A header size of 0 marks the end of the archive.
    out.push_back(0);
    return out;
}

std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

// The archive check of every load: null and the bytes replaced by the
// member's, or unchanged for other data, or the fixed text of the failure.
struct Unpacked {
    const char* error;
    std::vector<uint8_t> bytes;
};

// Takes a copy, so a caller can still compare the result with its own input.
Unpacked unpack(std::vector<uint8_t> bytes) {
    const char* error = unpackArchivedSong(bytes);
    return {error, std::move(bytes)};
}

TEST(SongUnpack, PassesOtherDataThroughUnchanged) {
    std::vector<uint8_t> ym6(64, 0);
    std::memcpy(ym6.data(), "YM6!Hv3kT9sB", 12);
    std::vector<uint8_t> zeroFirst = member("-lh5-", 0, "song.ym", 10, {1, 2, 3});
    zeroFirst[0] = 0;
    // The full header takes 22 + 40 + 2 = 64 bytes; the case below cuts it at 63, one short.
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
        const Unpacked result = unpack(c.bytes);
        EXPECT_EQ(result.error, nullptr);
        EXPECT_EQ(result.bytes, c.bytes);
    }
}

TEST(SongUnpack, UnpacksAJlhaMember) {
    const Unpacked result = unpack(readFixture("binary.lzh"));
    EXPECT_EQ(result.error, nullptr);
    EXPECT_EQ(result.bytes, readFixture("binary.bin"));
}

TEST(SongUnpack, MissingPackedBytesReadAsZeros) {
    // The header announces all packed bytes but only a third follow; the
    // declared size still comes out, its start decoded from what is there.
    const std::vector<uint8_t> archive = readFixture("text.lzh");
    const std::vector<uint8_t> original = readFixture("text.txt");
    const Unpacked result = unpack(prefix(archive, memberDataOffset(archive) + memberPackedSize(archive) / 3));
    EXPECT_EQ(result.error, nullptr);
    ASSERT_EQ(result.bytes.size(), original.size());
    // Only the start is compared, because what follows the point where the packed bytes run out is
    // decoded from zeros.
    EXPECT_EQ(0, std::memcmp(result.bytes.data(), original.data(), 4000));
}

TEST(SongUnpack, RefusesHeaderLevelsAbove0) {
    for (uint8_t level : {1, 2}) {
        EXPECT_STREQ(unpack(member("-lh5-", level, "song.ym", 3, {1, 2, 3})).error, "LHARC Header must be 0 !");
    }
}

TEST(SongUnpack, RefusesUnpackedSizesBeyondTheSongLimit) {
    // The three data bytes show that the declared size alone is enough for the refusal.
    EXPECT_STREQ(unpack(member("-lh5-", 0, "song.ym", YM_MAX_SONG_BYTES + 1, {1, 2, 3})).error, "MALLOC Failed !");
}

// After the 16-bit block size 1, the byte 0x09 reads as 00001 001: one code, of length 1. That
// fills only half of the code space, so no complete table can be made from it.
TEST(SongUnpack, ReportsInconsistentCodeLengths) {
    // One block whose code-length set has a single code of length 1.
    EXPECT_STREQ(unpack(member("-lh5-", 0, "song.ym", 100, {0x00, 0x01, 0x09, 0x00})).error, "LH5 Depacking Error !");
}

TEST(SongUnpack, EmptyMemberGivesAnEmptySong) {
    const Unpacked result = unpack(member("-lh5-", 0, "song.ym", 0, {}));
    EXPECT_EQ(result.error, nullptr);
    EXPECT_TRUE(result.bytes.empty());
}

}  // namespace
