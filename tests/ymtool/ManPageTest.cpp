// The man page: groff reads it without a warning, and it explains every
// command and every option that the commands' own help lists.
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace tooltest;

namespace {

const std::string kManPage = VORNEXA_SOURCE_DIR "/ymtool/ymtool.1";

TEST(ManPage, ReadsCleanlyAndCoversEveryCommandAndOption) {
    const Result check = shell("groff -man -ww -z " + kManPage);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const Result page = shell("groff -man -Tascii -P-cbou " + kManPage);
    ASSERT_EQ(page.status, 0) << page.err;
    // The text without hyphenation at line ends and without the spaces of
    // justified lines.
    const std::string text =
        std::regex_replace(std::regex_replace(page.out, std::regex("-\n +"), "-"), std::regex(" +"), " ");

    const Result overview = ymtool("--help");
    std::set<std::string> commands;
    const std::regex commandLine(R"(\n  ([a-z]+) )");
    for (std::sregex_iterator i(overview.out.begin(), overview.out.end(), commandLine), end; i != end; ++i)
        commands.insert((*i)[1]);
    EXPECT_EQ(commands.size(), 5u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(contains(text, "\n " + command + " ")) << "no section for " << command;
        const std::string help = ymtool("help " + command).out;
        const std::regex option(R"(--[a-z][a-z-]+)");
        for (std::sregex_iterator i(help.begin(), help.end(), option), end; i != end; ++i) {
            if ((*i)[0] == "--help") continue;
            EXPECT_TRUE(contains(text, (*i)[0].str())) << (*i)[0] << " is not in the man page";
        }
    }
    for (const char* part : {"EXIT STATUS", "0 Success.", "1 A song, file or device error", "2 A usage error",
                             "--version", "standard input"})
        EXPECT_TRUE(contains(text, part)) << part;
}

}  // namespace
