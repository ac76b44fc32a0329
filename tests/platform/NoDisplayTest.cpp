/*
 * Runs the built game as a child process without a display and checks its exit status and output:
 * 0 for an answered option, 2 for a bad command line, 1 when the window cannot open. The
 * environment has to be changed before the child starts, because the child inherits it.
 */
#include "GameShell.h"
#include "GtkPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornexa {
namespace {

struct Finished {
    int status;
    std::string output;
};

// The arguments are appended straight to the path, so they must begin with a space. Stderr is
// merged into the output, which is read to its end before pclose waits for the exit status. A
// failed popen or an abnormal end gives -1.
Finished RunGame(const std::string& arguments) {
    FILE* game = popen((std::string(VORNEXA_GAME_PATH) + arguments + " 2>&1").c_str(), "r");
    if (game == nullptr) return {-1, ""};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, game) != nullptr) output += buffer;
    const int status = pclose(game);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// No display, and English whatever language the machine running the tests
// speaks.
void WithoutDisplayInEnglish() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // gettext looks at LANGUAGE ahead of LC_ALL, so setting LC_ALL alone might not be enough.
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(NoDisplay, TheCommandLineIsAnsweredWithoutAWindow) {
    WithoutDisplayInEnglish();
    const Finished help = RunGame(" --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.output, ::testing::StartsWith("Usage: vornexa [--level N]\n"));
    const Finished version = RunGame(" --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("vornexa ") + VORNEXA_VERSION + "\n");
    for (const char* wrong : {" --level 0", " --level", " --colour red"}) {
        const Finished refused = RunGame(wrong);
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_THAT(refused.output, ::testing::HasSubstr("vornexa --help")) << wrong;
    }
    // A good level still needs the window.
    EXPECT_EQ(RunGame(" --level 13").status, 1);
}

TEST(NoDisplay, WindowCannotOpenAndTheGameExitsWithAReason) {
    WithoutDisplayInEnglish();
    GtkPlatform platform;
    EXPECT_FALSE(platform.openWindow(640, 480, "Vornexa"));
    EXPECT_FALSE(platform.buildMenuBar(GameMenus(true, true)));

    FILE* game = popen((std::string(VORNEXA_GAME_PATH) + " 2>&1").c_str(), "r");
    ASSERT_NE(game, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, game) != nullptr) output += buffer;
    const int status = pclose(game);
    // WEXITSTATUS means something only after a normal exit, so this check comes first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "vornexa: cannot open the game window (no display?)\n");
}

}  // namespace
}  // namespace vornexa
