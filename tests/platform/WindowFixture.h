// A real game window on the X server the test runs against, with helpers
// to feed it input and to wait for what it reports.
#pragma once

#include "GameShell.h"
#include "GtkPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vornexa {

constexpr int kWatchdog = 999;

class WindowFixture : public ::testing::Test {
protected:
    GtkPlatform platform;
    Image* canvas = nullptr;
    GtkWindow* window = nullptr;
    GtkWidget* canvasWidget = nullptr;
    GtkWidget* menuBar = nullptr;
    GtkWidget* statusBar = nullptr;

    void SetUp() override {
        ASSERT_TRUE(platform.openWindow(640, 480, "Vornexa")) << "no X display";
        canvas = platform.createCanvas(640, 480);
        ASSERT_NE(canvas, nullptr);
        platform.focusCanvas();
        ASSERT_TRUE(platform.buildMenuBar(GameMenus(true, true)));
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* at = toplevels; at != nullptr; at = at->next) {
            if (GTK_IS_WINDOW(at->data) && g_strcmp0(gtk_window_get_title(GTK_WINDOW(at->data)), "Vornexa") == 0) {
                window = GTK_WINDOW(at->data);
            }
        }
        g_list_free(toplevels);
        ASSERT_NE(window, nullptr);
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
        for (GList* at = children; at != nullptr; at = at->next) {
            if (GTK_IS_MENU_BAR(at->data)) menuBar = GTK_WIDGET(at->data);
            if (GTK_IS_DRAWING_AREA(at->data)) canvasWidget = GTK_WIDGET(at->data);
            if (GTK_IS_STATUSBAR(at->data)) statusBar = GTK_WIDGET(at->data);
        }
        g_list_free(children);
        ASSERT_NE(menuBar, nullptr);
        ASSERT_NE(canvasWidget, nullptr);
        ASSERT_NE(statusBar, nullptr);
        for (int i = 0; i < 200 && !(gtk_widget_get_mapped(canvasWidget) && gtk_widget_has_focus(canvasWidget)); ++i) {
            Pump(10);
        }
        Pump(50);
    }

    static void Pump(int milliseconds) {
        const gint64 end = g_get_monotonic_time() + milliseconds * 1000;
        while (g_get_monotonic_time() < end) {
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            g_usleep(1000);
        }
    }

    // The next event, or a tick of the watchdog when none comes in time.
    Event Next() {
        platform.addTimer(kWatchdog, 2000);
        const Event event = platform.waitEvent();
        platform.removeTimer(kWatchdog);
        return event;
    }

    // Real input through the X server's test extension, as a player's.
    static void Xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    // Everything reported up to the release of Escape, which ends the list.
    std::vector<Event> UntilEscape() {
        Xdotool("key Escape");
        std::vector<Event> events;
        for (;;) {
            const Event event = Next();
            if (event.kind == EventKind::CanvasKeyUp && event.id == 0x1B) return events;
            if (event.kind == EventKind::TimerTick && event.id == kWatchdog) {
                ADD_FAILURE() << "the closing key never arrived";
                return events;
            }
            events.push_back(event);
        }
    }

    // Moves the pointer to (x, y) of the canvas.
    void PointAt(int x, int y) {
        int left = 0, top = 0;
        gdk_window_get_origin(gtk_widget_get_window(canvasWidget), &left, &top);
        Xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
    }

    static std::string Describe(const std::vector<Event>& events) {
        std::string text;
        for (const Event& event : events) {
            text += std::to_string(static_cast<int>(event.kind)) + ":" + std::to_string(event.id) + " ";
        }
        return text;
    }
};

}  // namespace vornexa
