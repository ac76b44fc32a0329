/*
 * Minimizes and re-presents a game window under a real window manager, then checks that the
 * restore is reported and that canvas keys still arrive. The manager is started once for the
 * suite, before the fixture's SetUp opens a window, and is stopped after the suite's tests.
 */
#include "WindowFixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

extern char** environ;

namespace vornexa {
namespace {

// Minimizing needs a window manager: this test runs one on its own X server.
class RestoreTest : public WindowFixture {
protected:
    static void SetUpTestSuite() {
        char openbox[] = "openbox";
        char* arguments[] = {openbox, nullptr};
        ASSERT_EQ(posix_spawnp(&windowManager_, "openbox", nullptr, nullptr, arguments, environ), 0);
        // A spawned process need not be managing windows yet, so this polls for roughly 5 seconds
        // at most (100 waits of 50 ms).
        for (int i = 0; i < 100 && std::system("wmctrl -m >/dev/null 2>&1") != 0; ++i) g_usleep(50000);
    }
    static void TearDownTestSuite() {
        kill(windowManager_, SIGTERM);
        waitpid(windowManager_, nullptr, 0);
    }

    bool WaitForState(bool iconified) {
        // GDK updates this state while it processes events, so the loop pumps between looks, for
        // about 3 seconds in total.
        for (int i = 0; i < 300; ++i) {
            const bool now =
                (gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window))) & GDK_WINDOW_STATE_ICONIFIED) != 0;
            if (now == iconified) return true;
            Pump(10);
        }
        return false;
    }

    static pid_t windowManager_;
};

pid_t RestoreTest::windowManager_ = 0;

TEST_F(RestoreTest, RestoringAfterMinimizeIsReportedAndKeysReachTheCanvasAgain) {
    gtk_window_iconify(window);
    ASSERT_TRUE(WaitForState(true));

    gtk_window_present(window);
    const Event restored = Next();
    EXPECT_EQ(restored.kind, EventKind::Restored);
    platform.focusCanvas();
    Pump(100);
    Xdotool("key Left");
    const Event key = Next();
    EXPECT_EQ(key.kind, EventKind::CanvasKeyUp);
    EXPECT_EQ(key.id, 0x25);
}

}  // namespace
}  // namespace vornexa
