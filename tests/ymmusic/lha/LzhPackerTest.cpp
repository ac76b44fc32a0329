/*
 * Packs sample data into LHA archives and checks them three ways: with the project's own depacker,
 * with the lhasa command and through the ymtool command line. The CRC is first compared with a
 * known value and a bitwise computation, because the header test relies on the same CRC function
 * for its expected value. Packed sizes are also held against those of jlha. The command tests
 * exchange data through files in the test's temporary directory and need lhasa on the path. In the
 * ymtool test the failure cases reuse the song and archive made by its first steps, so those must
 * succeed first.
 */
#include "Fixtures.h"
#include "LzhDepacker.h"
#include "LzhPacker.h"
#include "SampleData.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>

namespace {

// Reads four bytes, lowest first; the caller makes sure that at + 3 lies within the vector. The
// top byte is widened to unsigned before the shift, because shifting it as an int could reach the
// sign bit.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// Unpacks the member of one of our archives with LzhDepacker.
std::vector<uint8_t> unpackArchive(const std::vector<uint8_t>& archive) {
    const size_t offset = memberDataOffset(archive);
    // The header holds the unpacked size at byte 11, and the output gets exactly that size. Even
    // for a member without packed bytes the data offset is a valid index, because the archive ends
    // in a closing zero.
    std::vector<uint8_t> out(le32(archive, 11));
    auto depacker = std::make_unique<LzhDepacker>();
    // A failed unpack is recorded but does not end the test, so the caller still compares the
    // returned bytes.
    EXPECT_TRUE(depacker->unpack(&archive[offset], static_cast<int32_t>(memberPackedSize(archive)), out.data(),
                                 static_cast<int32_t>(out.size())));
    return out;
}

// Noise hardly repeats within itself, so the useful matches lie exactly one period back. A period
// of 8192 is the farthest an -lh5- match can reach, and one of 8193 is just out of reach.
std::vector<uint8_t> periodic(size_t period, size_t repeats) {
    const std::vector<uint8_t> one = sample::noise(period, 7);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < repeats; ++i) out.insert(out.end(), one.begin(), one.end());
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(LzhPacker, CrcIsTheLhaCrc16) {
    const std::vector<uint8_t> check = bytesOf("123456789");
    // 0xBB3D is the well-known check value of this CRC for the digits 1 to 9. No bytes at all
    // leave the start value 0, and the null pointer must not be read.
    EXPECT_EQ(lha::crc16(check.data(), check.size()), 0xBB3D);
    EXPECT_EQ(lha::crc16(nullptr, 0), 0);
}

// The fast paths (sixteen bytes per step, folding of 64-byte blocks) against
// the CRC's definition, bit by bit: every length around their block sizes,
// unaligned starts, and a CRC continued from the one of the bytes before.
TEST(LzhPacker, CrcOfAnyLengthAndStartMatchesTheBitwiseDefinition) {
    // Takes each byte in lowest bit first: the byte goes into the low half, then every 1 shifted
    // out folds in the reversed polynomial 0xA001.
    const auto bitwise = [](const uint8_t* data, size_t size, uint16_t crc) {
        for (size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
        return crc;
    };
    const std::vector<uint8_t> data = sample::noise(3000, 5);
    // Covers every length up to 300 and then every 97th, from eight neighbouring start addresses,
    // so that each alignment within eight bytes occurs.
    for (size_t start = 0; start < 8; ++start)
        for (size_t size = 0; start + size <= data.size(); size += size < 300 ? 1 : 97) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", size " << size);
            // The start value changes with the length, so the fast paths are also tried with a CRC
            // already under way. Length 0 starts from 0 and length 1 from 0x79B1.
            const uint16_t initial = static_cast<uint16_t>(size * 2654435761u);
            ASSERT_EQ(lha::crc16(data.data() + start, size, initial), bitwise(data.data() + start, size, initial));
        }
    // The CRC of the first 1,234 bytes is the start value for the other 1,766, and the result must
    // equal that of all 3,000 in one call.
    const size_t split = 1234;
    EXPECT_EQ(lha::crc16(data.data() + split, data.size() - split, lha::crc16(data.data(), split)),
              lha::crc16(data.data(), data.size()));
}

TEST(LzhPacker, WritesALevel0MemberAndTheClosingZero) {
    const std::vector<uint8_t> data = sample::text(5000);
    const std::vector<uint8_t> archive = lha::makeLhaArchive("song.ym", 0x5A8B1234, data.data(), data.size());
    ASSERT_GT(archive.size(), 31u);
    // The size byte leaves out itself and the checksum after it: 22 fixed bytes and the 7 of the
    // name make 29. The checksum is the sum of those 29 bytes modulo 256, and the packed data
    // start at 29 + 2 = 31.
    EXPECT_EQ(archive[0], 22 + 7);
    EXPECT_EQ(archive[1], std::accumulate(archive.begin() + 2, archive.begin() + 2 + archive[0], 0) & 0xFF);
    EXPECT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh5-");
    // What remains after the 31 header bytes and the single closing zero is the packed data.
    EXPECT_EQ(le32(archive, 7), archive.size() - 31 - 1);
    EXPECT_EQ(le32(archive, 11), data.size());
    EXPECT_EQ(le32(archive, 15), 0x5A8B1234u);
    EXPECT_EQ(archive[19], 0x20);
    EXPECT_EQ(archive[20], 0);
    // The name is stored behind its length byte, without a terminator, so the CRC of the unpacked
    // data follows directly at byte 29, low byte first.
    EXPECT_EQ(std::string(archive.begin() + 21, archive.begin() + 29), "\7song.ym");
    EXPECT_EQ(archive[29] | archive[30] << 8, lha::crc16(data.data(), data.size()));
    EXPECT_EQ(archive.back(), 0);
    // Text must shrink to less than half. A packer that found no matches could pass the other
    // checks but not this one.
    EXPECT_LT(archive.size(), data.size() / 2);
}

// Inputs with the packed size jlha ("jlha c0o5") gives the same bytes with
// -lh5-; 0 where jlha stores the data instead or was not run.
struct Input {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t jlhaPacked;
};

std::vector<Input> inputs() {
    std::vector<Input> list = {
        {"empty", {}, 0},
        {"one byte", {0x42}, 0},
        {"three bytes", bytesOf("abc"), 0},
        {"short repeats", bytesOf("abcabcabcabcabcabcabcabcabcabcxyz"), 0},
        {"noise of 8191 bytes", sample::noise(8191), 0},
        {"noise of 8192 bytes", sample::noise(8192), 0},
        {"noise of 8193 bytes", sample::noise(8193), 0},
        {"noise repeated at the window's length", periodic(8192, 4), 0},
        {"noise repeated just beyond the window", periodic(8193, 3), 0},
        {"noise", sample::noise(100000), 0},
        {"runs, 2 MiB", sample::runs(2u << 20), 0},
        {"text", sample::text(100000), 21416},
        {"binary", sample::binary(100000), 55999},
        {"register dump", sample::registerDump(8000), 16385},
        {"runs", sample::runs(300000), 4454},
        {"mixed", sample::mixed(256 << 10), 75825},
    };
    // In the order of kFixtures: a new fixture needs its size at the same index here.
    const uint32_t fixturePacked[] = {7558, 21766, 809, 10578};
    for (size_t i = 0; i < std::size(kFixtures); ++i) {
        // Compares the number with the header of the jlha archive, so the limits used later come
        // from real jlha output. It has to be EXPECT, because ASSERT works only in functions that
        // return void.
        EXPECT_EQ(memberPackedSize(readFixture(kFixtures[i].archive)), fixturePacked[i]) << kFixtures[i].archive;
        list.push_back({kFixtures[i].original, readFixture(kFixtures[i].original), fixturePacked[i]});
    }
    return list;
}

TEST(LzhPacker, RestoresEveryInputAndPacksNoLargerThanJlha) {
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.name);
        const std::vector<uint8_t> archive = lha::makeLhaArchive("x", 0, input.data.data(), input.data.size());
        EXPECT_EQ(unpackArchive(archive), input.data);
        // An entry of 0 has no size to compare with, and only its round trip is checked.
        if (input.jlhaPacked) {
            EXPECT_LE(memberPackedSize(archive), input.jlhaPacked);
        }
    }
}

// Runs a shell command and returns its output with the error stream merged in, because the failure
// messages are searched for in the same text. The status is a wait status, not an exit code: on
// Linux an exit with 2 arrives as 512. It is -1 if the command cannot be started.
std::string run(const std::string& command, int& status) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        // Reads to the end of the output before closing the pipe, so the command can finish
        // writing. Appending by count keeps zero bytes, which extracted files contain.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        status = pclose(pipe);
    } else {
        status = -1;
    }
    return output;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // command opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened comes back as an empty vector, so callers check the size before
// they index into it.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LzhPacker, LhasaTestsListsAndExtractsOurArchives) {
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"text.txt", sample::text(50000)},
        {"regs.bin", sample::registerDump(3000)},
        {"window.bin", periodic(8192, 3)},
        {"noise.bin", sample::noise(20000)},
        {"empty.bin", {}},
    };
    const std::string path = testing::TempDir() + "lzh_packer_lhasa.lzh";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, lha::makeLhaArchive(c.name, 0x5A8B1234, c.data.data(), c.data.size()));
        int status = 0;
        const std::string tested = run("lhasa t " + path, status);
        EXPECT_EQ(status, 0) << tested;
        // Looks at the text as well as the status, so a reported CRC error counts even if the
        // command exits with 0.
        EXPECT_EQ(tested.find("CRC error"), std::string::npos) << tested;

        const std::string listing = run("lhasa v " + path, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(listing.find("-lh5-"), std::string::npos) << listing;
        EXPECT_NE(listing.find(c.name), std::string::npos) << listing;
        // The spaces make the size match as a column of its own; without them the 0 of the empty
        // file would be found inside almost any number.
        EXPECT_NE(listing.find(" " + std::to_string(c.data.size()) + " "), std::string::npos) << listing;

        // Prints the member's content to the output with lhasa's own messages turned off. Any
        // other text would end up among the bytes compared below.
        const std::string extracted = run("lhasa pq " + path, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::vector<uint8_t>(extracted.begin(), extracted.end()), c.data);
    }
    std::remove(path.c_str());
}

TEST(YmtoolPack, PacksAndUnpacksFiles) {
    const std::string dir = testing::TempDir();
    const std::string song = dir + "ymtool_pack_song.ym", packed = dir + "ymtool_pack_song.lzh",
                      back = dir + "ymtool_pack_back.ym";
    const std::vector<uint8_t> data = sample::registerDump(2000);
    writeFile(song, data);
    const std::string tool = YMTOOL_PATH;
    int status = -1;

    const std::string packOutput = run(tool + " pack " + song + " -o " + packed + " --force", status);
    ASSERT_EQ(status, 0) << packOutput;
    const std::vector<uint8_t> archive = readFile(packed);
    ASSERT_GT(archive.size(), 24u);
    // Only the file name goes into the header, without the directory it was read from.
    EXPECT_EQ(std::string(archive.begin() + 22, archive.begin() + 22 + archive[21]), "ymtool_pack_song.ym");
    EXPECT_EQ(unpackArchive(archive), data);

    // Here -o comes before the input, while the pack call above has it after, so both orders are
    // covered.
    const std::string unpackOutput = run(tool + " unpack -o " + back + " " + packed + " --force", status);
    ASSERT_EQ(status, 0) << unpackOutput;
    EXPECT_EQ(readFile(back), data);

    // Wrong arguments exit with 2 and print the usage line, while a file that cannot be processed
    // exits with 1 and names the reason. The upper-case words stand for paths filled in below;
    // OTHER is not among them and is passed as it is.
    const struct {
        const char* arguments;
        int exitStatus;
        const char* message;
    } failures[] = {
        {"pack", 2, "usage: ymtool pack IN -o OUT.lzh"},
        {"pack IN", 2, "usage: ymtool pack IN -o OUT.lzh"},
        {"pack IN -o", 2, "usage: ymtool pack IN -o OUT.lzh"},
        {"unpack IN OTHER -o OUT", 2, "usage: ymtool unpack IN -o OUT"},
        {"pack /nonexistent/file -o OUT", 1, "/nonexistent/file: cannot open: No such file or directory"},
        {"pack DIR -o OUT", 1, "a directory, not a regular file"},
        {"unpack SONG -o OUT", 1, "not an LHA archive with a -lh5- member"},
        {"unpack LEVEL1 -o OUT", 1, "LHARC Header must be 0 !"},
        {"unpack BROKEN -o OUT", 1, "LH5 Depacking Error !"},
    };
    std::vector<uint8_t> level1 = archive;
    // Byte 20 is the header level. The checksum in byte 1 is left as it was, so it no longer fits
    // either, yet the message must be the one about the header level.
    level1[20] = 1;
    writeFile(dir + "ymtool_pack_level1.lzh", level1);
    // The packed data open with a 16-bit block size, so the third byte starts with the 5-bit
    // count: 0xFF >> 3 is 31, more than the 19 lengths this set can hold.
    std::vector<uint8_t> broken = archive;
    broken[24 + archive[21] + 2] = 0xFF;  // count field of the first block's code-length set: 31
    writeFile(dir + "ymtool_pack_broken.lzh", broken);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.arguments);
        std::string arguments = failure.arguments;
        for (const auto& [word, path] : {std::pair<std::string, std::string>{"SONG", song},
                                         {"LEVEL1", dir + "ymtool_pack_level1.lzh"},
                                         {"BROKEN", dir + "ymtool_pack_broken.lzh"},
                                         {"OUT", dir + "ymtool_pack_out"},
                                         {"DIR", dir},
                                         {"IN", song}}) {
            // Replaces a word until none is left, searching from the front each time, so a path
            // put in must not contain that word or a later one of the list. The file names here
            // are in lower case.
            for (size_t at; (at = arguments.find(word)) != std::string::npos;) arguments.replace(at, word.size(), path);
        }
        const std::string output = run(tool + " " + arguments, status);
        // The exit code may be taken from the wait status only if the command ended by exiting and
        // not by a signal.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), failure.exitStatus) << output;
        EXPECT_NE(output.find(failure.message), std::string::npos) << output;
    }
}

}  // namespace
