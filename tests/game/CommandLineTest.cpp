/*
 * Runs tables of argument lists through ParseCommandLine and checks the action and level, or the
 * text of the error, that each row gives, then what the help and version texts hold. The lists
 * carry the arguments alone, without the program's name.
 */
#include "CommandLine.h"
#include "GameTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vornexa {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsTheLevelAndTheQuestions) {
    // A question wins over the rest of the line: a level read before it falls back to 1, as with 7
    // and --version, and an unknown option after it raises no error.
    const struct {
        std::vector<std::string> arguments;
        Action action;
        int32_t level;
    } cases[] = {
        {{}, Action::Play, 1},
        {{"--level", "13"}, Action::Play, 13},
        {{"--level=50"}, Action::Play, 50},
        {{"--level", "1"}, Action::Play, 1},
        {{"--help"}, Action::Help, 1},
        {{"-h"}, Action::Help, 1},
        {{"--level", "7", "--version"}, Action::Version, 1},
        {{"--version", "--bogus"}, Action::Version, 1},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.level, c.level) << ::testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, RefusesWhatIsNoLevelOrNoOption) {
    // 0 and 51 lie just outside the levels 1 to 50. The error quotes the refused text in curly
    // quotes, so a missing value after the equals sign shows as an empty pair.
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"--level"}, "needs a level number"}, {{"--level", "0"}, "\u201c0\u201d"},
        {{"--level", "51"}, "\u201c51\u201d"}, {{"--level", "12x"}, "\u201c12x\u201d"},
        {{"--level="}, "\u201c\u201d"},        {{"--level", "-3"}, "\u201c-3\u201d"},
        {{"13"}, "unknown argument \u201c13\u201d"}, {{"--levels=3"}, "\u201c--levels=3\u201d"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, Action::Fail) << ::testing::PrintToString(c.arguments);
        EXPECT_THAT(line.error, ::testing::HasSubstr(c.said));
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheBuild) {
    for (const char* option : {"--level N", "--help", "--version"}) EXPECT_THAT(UsageText(), ::testing::HasSubstr(option));
    EXPECT_EQ(VersionText(), std::string("vornexa ") + VORNEXA_VERSION + "\n");
}

}  // namespace
}  // namespace vornexa
