#include "WindowFixture.h"

namespace vornexa {
namespace {

using GtkPlatformTest = WindowFixture;

TEST_F(GtkPlatformTest, WindowIsCentredFixedAndHoldsMenuBarAboveTheWholeCanvas) {
    EXPECT_FALSE(gtk_window_get_resizable(window));

    const int barHeight = gtk_widget_get_allocated_height(menuBar);
    EXPECT_GT(barHeight, 0);
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, barHeight + 480);
    GtkAllocation place;
    gtk_widget_get_allocation(canvasWidget, &place);
    EXPECT_EQ(place.y, barHeight);
    EXPECT_EQ(place.width, 640);
    EXPECT_EQ(place.height, 480);

    GdkRectangle screen;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    EXPECT_NEAR(x, (screen.width - 640) / 2, 1);
    EXPECT_NEAR(y, (screen.height - height) / 2, 1);
    EXPECT_TRUE(gtk_widget_has_focus(canvasWidget));
}

TEST_F(GtkPlatformTest, WindowOffersItsIconAtEverySize) {
    std::vector<std::pair<int, int>> sizes;
    GList* icons = gtk_window_get_icon_list(window);
    for (GList* at = icons; at != nullptr; at = at->next) {
        sizes.emplace_back(gdk_pixbuf_get_width(GDK_PIXBUF(at->data)), gdk_pixbuf_get_height(GDK_PIXBUF(at->data)));
    }
    g_list_free(icons);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                         {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
}

TEST_F(GtkPlatformTest, EndingADrawingOnTheCanvasShowsIt) {
    platform.beginDraw(canvas);
    platform.fillRect(canvas, 0, 0, 640, 480, Colour{255, 0, 0});
    platform.fillRect(canvas, 10, 20, 4, 4, Colour{0, 0, 255});
    platform.endDraw(canvas);
    Pump(200);
    GdkPixbuf* shown = gdk_pixbuf_get_from_window(gtk_widget_get_window(canvasWidget), 0, 0, 640, 480);
    ASSERT_NE(shown, nullptr);
    auto pixel = [shown](int x, int y) {
        const guchar* at =
            gdk_pixbuf_get_pixels(shown) + y * gdk_pixbuf_get_rowstride(shown) + x * gdk_pixbuf_get_n_channels(shown);
        return Colour{at[0], at[1], at[2]};
    };
    EXPECT_EQ(pixel(11, 21), (Colour{0, 0, 255}));
    EXPECT_EQ(pixel(9, 21), (Colour{255, 0, 0}));
    EXPECT_EQ(pixel(639, 479), (Colour{255, 0, 0}));
    g_object_unref(shown);
}

// The canvas moves only what changed when the same image is copied onto it
// again; whatever the mix of screens and letters, it must end up exactly as
// plain drawing leaves it, and the window must show it.
TEST_F(GtkPlatformTest, RepeatedCopiesOfAnImageLeaveTheCanvasAsPlainDrawingWould) {
    CairoDrawing plain;
    Image* reference = plain.createImage(640, 480);
    Image* back = platform.createImage(640, 480);
    Image* plainBack = plain.createImage(640, 480);
    Image* other = platform.createImage(640, 480);
    Image* plainOther = plain.createImage(640, 480);
    Image* letter = platform.createImage(32, 32);
    Image* plainLetter = plain.createImage(32, 32);
    for (Image* image : {letter, plainLetter}) {
        Drawing& drawing = image == letter ? static_cast<Drawing&>(platform) : plain;
        drawing.fillRect(image, 0, 0, 32, 32, Colour{255, 128, 0});
        drawing.fillRect(image, 8, 8, 16, 16, Colour{0, 0, 0});
    }
    auto windowShows = [this](const Image* expected) {
        Pump(60);
        GdkPixbuf* shown = gdk_pixbuf_get_from_window(gtk_widget_get_window(canvasWidget), 0, 0, 640, 480);
        if (shown == nullptr) return -1;
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const guchar* at = gdk_pixbuf_get_pixels(shown) + y * gdk_pixbuf_get_rowstride(shown) +
                                   x * gdk_pixbuf_get_n_channels(shown);
                wrong += !(Colour{at[0], at[1], at[2]} == CairoDrawing::pixel(expected, x, y));
            }
        }
        g_object_unref(shown);
        return wrong;
    };
    auto same = [](const Image* a, const Image* b) {
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (!(CairoDrawing::pixel(a, x, y) == CairoDrawing::pixel(b, x, y))) return false;
            }
        }
        return true;
    };
    uint32_t state = 12345;
    auto draw = [&state](int bound) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
    };
    for (int step = 0; step < 60; ++step) {
        const int kind = draw(4);
        const Colour colour{static_cast<uint8_t>(draw(256)), static_cast<uint8_t>(draw(256)), 0};
        const int x = draw(700) - 30, y = draw(540) - 30, w = draw(200), h = draw(200);
        if (kind == 0) {
            // A new screen composed in the image that the canvas mirrors.
            platform.fillRect(back, x, y, w, h, colour);
            plain.fillRect(plainBack, x, y, w, h, colour);
        } else if (kind == 1) {
            platform.fillRect(other, x, y, w, h, colour);
            plain.fillRect(plainOther, x, y, w, h, colour);
        }
        const bool fromOther = kind == 1;
        platform.beginDraw(canvas);
        plain.beginDraw(reference);
        platform.drawImage(canvas, fromOther ? other : back, 0, 0);
        plain.drawImage(reference, fromOther ? plainOther : plainBack, 0, 0);
        for (int letters = draw(4); letters > 0; --letters) {
            const int lx = draw(680) - 20, ly = draw(520) - 20;
            platform.drawImageAlpha(canvas, letter, lx, ly);
            plain.drawImageAlpha(reference, plainLetter, lx, ly);
        }
        if (kind == 3) {
            platform.fillRect(canvas, x, y, w, h, colour);
            plain.fillRect(reference, x, y, w, h, colour);
        }
        platform.endDraw(canvas);
        plain.endDraw(reference);
        ASSERT_TRUE(same(canvas, reference)) << "after step " << step;
        if (step % 6 == 5) {
            ASSERT_EQ(windowShows(reference), 0) << "pixels shown wrongly after step " << step;
        }
    }
    for (Image* image : {back, other, letter}) platform.freeImage(image);
    for (Image* image : {reference, plainBack, plainOther, plainLetter}) plain.freeImage(image);
}

TEST_F(GtkPlatformTest, ReportsKeyReleasesAsVirtualKeyCodes) {
    // A key held down reports once, when let go; modifiers are keys too.
    Xdotool("keydown Left");
    Pump(100);
    Xdotool("keyup Left keydown shift key Up keyup shift keydown ctrl key Right keyup ctrl key Down key q");
    const std::vector<Event> events = UntilEscape();
    const std::vector<int> codes = {0x25, 0x26, 0x10, 0x27, 0x11, 0x28, 'Q'};
    ASSERT_EQ(events.size(), codes.size()) << Describe(events);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(events[i].kind, EventKind::CanvasKeyUp);
        EXPECT_EQ(events[i].id, codes[i]);
    }
}

TEST_F(GtkPlatformTest, ReportsLeftClicksReleasedOnTheCanvasOnly) {
    PointAt(100, 100);
    Xdotool("click 1");
    EXPECT_EQ(Describe(UntilEscape()), "3:0 ");

    // A right click, and a left press that is let go over the menu bar.
    Xdotool("click 3 mousedown 1");
    PointAt(100, -5);
    Xdotool("mouseup 1");
    EXPECT_EQ(Describe(UntilEscape()), "");

    // A double click is two clicks, not three.
    PointAt(200, 200);
    Xdotool("click --repeat 2 --delay 50 1");
    EXPECT_EQ(Describe(UntilEscape()), "3:0 3:0 ");
}

TEST_F(GtkPlatformTest, TimersTickByIdentifierUntilRemoved) {
    platform.addTimer(123, 20);
    const gint64 start = g_get_monotonic_time();
    for (int i = 0; i < 5; ++i) {
        const Event tick = Next();
        ASSERT_EQ(tick.kind, EventKind::TimerTick);
        ASSERT_EQ(tick.id, 123);
    }
    EXPECT_GE(g_get_monotonic_time() - start, 5 * 20 * 1000 - 5000);
    platform.removeTimer(123);
    platform.addTimer(7, 150);
    const Event next = Next();
    EXPECT_EQ(next.kind, EventKind::TimerTick);
    EXPECT_EQ(next.id, 7);
}

TEST_F(GtkPlatformTest, MenuItemsReportTheirIdentifiers) {
    GList* titles = gtk_container_get_children(GTK_CONTAINER(menuBar));
    ASSERT_EQ(g_list_length(titles), 1u);
    GtkMenuItem* game = GTK_MENU_ITEM(titles->data);
    g_list_free(titles);
    EXPECT_STREQ(gtk_menu_item_get_label(game), "Game");
    GList* entries = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(game)));
    ASSERT_EQ(g_list_length(entries), 7u);
    GtkMenuItem* range = GTK_MENU_ITEM(g_list_nth_data(entries, 3));
    EXPECT_STREQ(gtk_menu_item_get_label(range), "31-40");
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(entries, 5)));
    GtkMenuItem* quit = GTK_MENU_ITEM(g_list_nth_data(entries, 6));
    g_list_free(entries);
    GList* levels = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(range)));
    ASSERT_EQ(g_list_length(levels), 10u);
    GtkMenuItem* level31 = GTK_MENU_ITEM(levels->data);
    g_list_free(levels);
    EXPECT_STREQ(gtk_menu_item_get_label(level31), "31");

    gtk_menu_item_activate(level31);
    gtk_menu_item_activate(quit);
    const Event first = Next();
    const Event second = Next();
    EXPECT_EQ(first.kind, EventKind::MenuChosen);
    EXPECT_EQ(first.id, 31);
    EXPECT_EQ(second.kind, EventKind::MenuChosen);
    EXPECT_EQ(second.id, 60);
}

TEST_F(GtkPlatformTest, CloseRequestLeavesTheWindowInPlace) {
    gtk_window_close(window);
    const Event close = Next();
    EXPECT_EQ(close.kind, EventKind::CloseRequested);
    Pump(50);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
}

}  // namespace
}  // namespace vornexa
