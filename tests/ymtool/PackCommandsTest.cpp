// ymtool pack and unpack: inputs refused beyond the song bound while they
// are read, damaged archives refused by their checksums with nothing
// written, empty members, and no exception escaping the tool.
#include "ToolRunner.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace tooltest;
using namespace songbuilder;

namespace {

// A file of the size, without writing its bytes.
std::string sparseFile(const std::string& name, off_t size) {
    const std::string path = scratch(name);
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

TEST(PackCommands, RefuseInputsBeyondTheSongBoundWhileReading) {
    const std::string tooLarge = sparseFile("too_large.ym", off_t{YM_MAX_SONG_BYTES} + 1);
    const std::string largest = sparseFile("largest.ym", off_t{YM_MAX_SONG_BYTES});
    const std::string out = scratch("bound.out");
    const std::string limit = ": larger than 64 MiB, the most a song may be\n";
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"pack " + tooLarge + " -o " + out, 1, "ymtool pack: " + tooLarge + limit},
        {"unpack " + tooLarge + " -o " + out, 1, "ymtool unpack: " + tooLarge + limit},
        {"unpack - -o " + out + " < /dev/zero", 1, "ymtool unpack: standard input" + limit},
        {"info - < /dev/zero", 1, "ymtool info: standard input" + limit},
        {"render - -o " + out + ".raw < /dev/zero", 1, "ymtool render: standard input" + limit},
        // The bound itself is allowed.
        {"unpack " + largest + " -o " + out, 1,
         "ymtool unpack: " + largest + ": not an LHA archive with a -lh5- member; nothing written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = ymtool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(exists(out));
    }
    std::remove(tooLarge.c_str());
    std::remove(largest.c_str());
}

Bytes withHeaderChecksum(Bytes archive) {
    uint8_t sum = 0;
    for (std::size_t i = lha::kMethodOffset; i < lha::kMethodOffset + archive[lha::kHeaderSizeOffset]; ++i)
        sum = static_cast<uint8_t>(sum + archive[i]);
    archive[lha::kChecksumOffset] = sum;
    return archive;
}

TEST(PackCommands, UnpackChecksTheCrcAndTheHeaderAndWritesNothingDamaged) {
    const Bytes song = threeToneSong();
    const std::string songPath = threeToneSongFile(), packed = scratch("sound.lzh");
    ASSERT_EQ(ymtool("pack " + songPath + " -o " + packed + " --force").status, 0);
    const Bytes archive = [&] {
        const std::string bytes = readFile(packed);
        return Bytes(bytes.begin(), bytes.end());
    }();
    const std::size_t dataAt = lha::kDataOffsetBeyondName + archive[lha::kNameLengthOffset];

    Bytes truncated(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(dataAt + 40));
    // In the run coding, the bits 35 to 43 of the first block are its byte:
    // flipping one gives other data of the same length.
    ArchiveMember runs;
    runs.song = song;
    Bytes flipped = runs.build();
    flipped[lha::kDataOffsetBeyondName + runs.name.size() + 5] ^= 0x10;
    Bytes header = archive;
    header[lha::kNameOffset] ^= 0x20;  // the name, so the checksum no longer adds up
    Bytes crcOnly = withHeaderChecksum(archive);
    crcOnly[dataAt - 1] ^= 0x01;  // the stored CRC
    crcOnly = withHeaderChecksum(crcOnly);

    struct Case {
        const char* name;
        Bytes archive;
        std::string message;
    };
    const uint32_t packedSize = static_cast<uint32_t>(archive.size() - dataAt - 1);
    const Case cases[] = {
        {"truncated", truncated,
         "damaged archive: cut short, 40 of " + std::to_string(packedSize) + " packed bytes present"},
        {"flipped", flipped, "damaged archive: the unpacked data's CRC-16 is "},
        {"header", header, "damaged archive: the member header's checksum does not match"},
        {"crc", crcOnly, "damaged archive: the unpacked data's CRC-16 is "},
    };
    const std::string out = scratch("unpacked.ym");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string(c.name) + ".lzh");
        writeFile(path, c.archive);
        writeFile(out, Bytes{'o', 'l', 'd'});
        const Result r = ymtool("unpack " + path + " -o " + out + " --force");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("ymtool unpack: " + path + ": " + c.message, 0), 0u) << r.err;
        EXPECT_TRUE(contains(r.err, "; nothing written\n")) << r.err;
        EXPECT_EQ(readFile(out), "old");
    }
    ASSERT_EQ(ymtool("unpack " + packed + " -o " + out + " --force").status, 0);
    EXPECT_EQ(readFile(out), readFile(songPath));
}

TEST(PackCommands, EmptyFilesPackAndUnpack) {
    const std::string empty = scratch("empty.ym"), packed = scratch("empty.lzh"), back = scratch("empty.back");
    writeFile(empty, Bytes{});
    const Result pack = ymtool("pack " + empty + " -o " + packed);
    ASSERT_EQ(pack.status, 0) << pack.err;
    const Result unpack = ymtool("unpack " + packed + " -o " + back);
    EXPECT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_TRUE(exists(back));
    EXPECT_EQ(readFile(back), "");
}

// ymtool unpack with its allocations limited to 32 MiB, preloaded into
// ymtool alone, not into the shell or timeout.
Result unpackWithin32MiB(const std::string& archive, const std::string& output) {
    return shell("timeout 60 env LD_PRELOAD=" ALLOCATION_LIMIT_PATH
                 " YMTOOL_TEST_ALLOCATION_LIMIT=33554432"
                 " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0:alloc_dealloc_mismatch=0 " YMTOOL_PATH
                 " unpack " +
                 archive + " -o " + output + " </dev/null");
}

// Out of memory, any command ends with one line and status 1, and leaves no
// output behind. Standard output gets the data only once they prove sound,
// so they are gathered in memory first.
TEST(PackCommands, NoExceptionEscapesTheTool) {
    ArchiveMember member;
    member.song = threeToneSong();
    member.unpackedSize = 48u << 20;  // declared: the unpack gathers that much
    const std::string archive = scratch("huge_member.lzh");
    writeFile(archive, member.build());
    const Result r = unpackWithin32MiB(archive, "-");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ymtool: out of memory\n");
    EXPECT_EQ(r.out, "");
}

// Into a file, a member is checked as it unpacks, without a buffer of its
// size: a large damaged one is refused and leaves nothing behind.
TEST(PackCommands, UnpacksALargeMemberIntoAFileWithoutHoldingIt) {
    ArchiveMember member;
    member.song = threeToneSong();
    member.unpackedSize = 48u << 20;
    const std::string archive = scratch("huge_member.lzh"), out = scratch("huge_member.out");
    writeFile(archive, member.build());
    const Result r = unpackWithin32MiB(archive, out);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.find("damaged archive: the unpacked data's CRC-16 is") != std::string::npos) << r.err;
    EXPECT_FALSE(exists(out));
}

}  // namespace
