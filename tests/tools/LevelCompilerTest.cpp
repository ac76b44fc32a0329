/*
 * Runs the level compiler as a child process on a text file in a temporary directory and judges it
 * by its exit status, its messages and the table it leaves behind. The shipped levels must compile
 * to the same bytes as the built-in table. The faulty sources are made by editing those shipped
 * levels in memory, so the edits depend on the exact wording and layout of levels.txt. Each must
 * give status 1, the expected message and no table.
 */
#include "LevelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vornexa {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // which the table's size check then catches.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int status;
    std::string messages;
};

class LevelCompiler : public ::testing::Test {
protected:
    // The test's name is part of the path, so the tests of this fixture do not overwrite each
    // other's files when run side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("levelc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string levels = ReadFile(std::filesystem::path(VORNEXA_SOURCE_DIR) / "game/assets/levels.txt");

    LevelCompiler() { std::filesystem::create_directories(dir); }
    ~LevelCompiler() override { std::filesystem::remove_all(dir); }

    Outcome Compile(const std::string& source) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler reads it.
        std::ofstream(dir / "levels.txt") << source;
        const std::string command = std::string(LEVELC_PATH) + " " + (dir / "levels.txt").string() + " " +
                                    (dir / "levels.bin").string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string messages;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) messages += buffer;
        const int status = pclose(pipe);
        // A child that did not exit normally counts as -1, which matches neither the 0 nor the 1
        // the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, messages};
    }

    // The shipped levels with the first occurrence of from replaced.
    std::string With(const std::string& from, const std::string& to) const {
        std::string changed = levels;
        // If the shipped file no longer contains the text, the expectation names it and replace
        // then throws out_of_range, so an outdated edit cannot pass as a tested case.
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    }
};

TEST_F(LevelCompiler, CompilesTheShippedLevelsIntoTheTable) {
    const Outcome outcome = Compile(levels);
    EXPECT_EQ(outcome.status, 0) << outcome.messages;
    const std::string table = ReadFile(dir / "levels.bin");
    // 50 levels of 12 x 12 cells make 7200 bytes. The size must be asserted first, because memcmp
    // reads that many bytes from the table.
    ASSERT_EQ(table.size(), 7200u);
    EXPECT_EQ(std::memcmp(table.data(), LevelTable(), 7200), 0);
}

// Level 2 drawn with the given number of different blocks: block b takes
// pattern min(b, count - 1), spelt in base 4 by three of its cells.
std::string LevelTwoWith(int count) {
    std::string text = "level 2 heart\n";
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The 2 x 2 blocks are numbered row by row from 0 to 35. With count 22, blocks 0 to 20
            // get their own patterns and blocks 21 to 35 share pattern 21, whose digits 1, 1, 1
            // are drawn as "22" above "2f". The digit string starts at 1, so the gap's code 0 is
            // never drawn.
            const int pattern = std::min((y / 2) * 6 + x / 2, count - 1);
            const int digits[] = {pattern % 4, pattern / 4 % 4, pattern / 16, 14};
            text += "123456789abcdef"[digits[x % 2 + 2 * (y % 2)]];
        }
        text += "\n";
    }
    return text;
}

TEST_F(LevelCompiler, RefusesFaultyPicturesWithTheirLine) {
    const std::string level1 = "level 1 frame\n111111111111\n111111111111\n113333333311\n";
    // Reused for the 51-level case: offset 6 skips "level ", so replacing two characters there
    // turns 50 into 51.
    const std::string last = levels.substr(levels.find("level 50 "));
    const std::size_t heart = levels.find("level 2 heart\n");
    // The length is the same for any count, as each cell is one character: 14 for the heading and
    // 12 rows of 13, 170 in all. The shipped level 2 must have this layout for the replacement to
    // end at its last row.
    const std::size_t heartLength = LevelTwoWith(2).size();
    auto levelTwo = [&](int count) { return std::string(levels).replace(heart, heartLength, LevelTwoWith(count)); };

    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        // The first row "113333333311" is line 14 of the shipped file.
        {"a digit that is no hex digit", With("113333333311", "11333g333311"), ":14: 'g' is not a hexadecimal digit"},
        {"code 0", With("113333333311", "113333303311"), ":14: code 0 is reserved for the gap"},
        {"a short row", With("113333333311", "11333333331"), ":14: a row needs 12 digits, this one has 11"},
        {"eleven rows", With(level1, "level 1 frame\n111111111111\n113333333311\n"),
         "level 1 has 11 rows; it needs 12"},
        {"a thirteenth row", With(level1, level1 + "111111111111\n"), "level 1 has more than 12 rows"},
        {"levels out of order", With("level 2 heart", "level 3 heart"), "level 3 where level 2 was expected"},
        {"a level without a name", With("level 2 heart", "level 2"), "level 2 has no name"},
        {"49 levels", levels.substr(0, levels.find("level 50 ")), "49 levels; the game needs exactly 50"},
        {"51 levels", levels + "\n" + std::string(last).replace(6, 2, "51"), "51 levels; the game needs exactly 50"},
        {"no repeated block", levelTwo(36), "level 2 (heart) repeats no block"},
        {"22 different blocks", levelTwo(22), "level 2 (heart) has 22 different blocks; at most 21 are allowed"},
    };
    for (const Case& faulty : cases) {
        // Clears what an earlier case may have left, so the existence check below speaks for this
        // run alone.
        std::filesystem::remove(dir / "levels.bin");
        const Outcome outcome = Compile(faulty.source);
        EXPECT_EQ(outcome.status, 1) << faulty.what;
        EXPECT_NE(outcome.messages.find(faulty.message), std::string::npos) << faulty.what << ": " << outcome.messages;
        EXPECT_FALSE(std::filesystem::exists(dir / "levels.bin")) << faulty.what;
    }
}

}  // namespace
}  // namespace vornexa
