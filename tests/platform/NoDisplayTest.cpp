/*
 * Checks that without a display the platform refuses to open a window or build menus, and that the
 * game itself exits with status 1 and a single message.
 */
#include "GameShell.h"
#include "GtkPlatform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornexa {
namespace {

TEST(NoDisplay, WindowCannotOpenAndTheGameExitsWithAReason) {
    // Cleared before any GTK call, and inherited by the game started below.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    GtkPlatform platform;
    EXPECT_FALSE(platform.openWindow(640, 480, "Vornexa"));
    EXPECT_FALSE(platform.buildMenuBar(GameMenus(true)));

    FILE* game = popen((std::string(VORNEXA_GAME_PATH) + " 2>&1").c_str(), "r");
    ASSERT_NE(game, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, game) != nullptr) output += buffer;
    const int status = pclose(game);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Errors share the pipe with normal output, so any extra line would fail this.
    EXPECT_EQ(output, "vornexa: cannot open the game window (no display?)\n");
}

}  // namespace
}  // namespace vornexa
