/*
 * Drives the GTK platform layer on a live display and checks what it reports and what it shows.
 * Input arrives as keys and clicks from xdotool or as widgets activated directly, and is read back
 * as events through Next or UntilEscape; output is read from the widgets, from the window's pixels
 * or against a second, plain drawing. GTK does much of its work in the main loop, so cases pump it
 * between an action and a look at the result. Where nothing should have been reported, a case
 * expects the next event to be the watchdog's timer tick.
 */
#include "GameTexts.h"
#include "Translation.h"
#include "WindowFixture.h"

#include <libintl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vornexa {
namespace {

using GtkPlatformTest = WindowFixture;

TEST_F(GtkPlatformTest, WindowIsCentredResizableAndHoldsTheWholeCanvasBetweenMenuBarAndStatusBar) {
    EXPECT_TRUE(gtk_window_get_resizable(window));

    // Both heights depend on the theme and its font, so they are measured and the rest is checked
    // relative to them.
    const int barHeight = gtk_widget_get_allocated_height(menuBar);
    const int statusHeight = gtk_widget_get_allocated_height(statusBar);
    EXPECT_GT(barHeight, 0);
    EXPECT_GT(statusHeight, 0);
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 640);
    GtkAllocation place;
    gtk_widget_get_allocation(canvasWidget, &place);
    EXPECT_EQ(place.y, barHeight);
    EXPECT_EQ(place.width, 640);
    EXPECT_EQ(place.height, 480);
    // The window grows by the status bar with the margins its theme gives it.
    gtk_widget_get_allocation(statusBar, &place);
    EXPECT_GE(place.y, barHeight + 480);
    EXPECT_LE(place.y + statusHeight, height);
    // With a menu bar of 25 and a status bar of 20, the window has to be lower than 25 + 480 + 40
    // = 545: the theme's margins may add less than one more status bar.
    EXPECT_LT(height, barHeight + 480 + 2 * statusHeight);
    RecordProperty("menu_bar_height", barHeight);
    RecordProperty("status_bar_height", statusHeight);
    RecordProperty("window_height", height);

    GdkRectangle screen;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    // One pixel of slack for halves: a height of 535 on a screen of 768 would centre at 116.5.
    EXPECT_NEAR(x, (screen.width - 640) / 2, 1);
    EXPECT_NEAR(y, (screen.height - height) / 2, 1);
    // Keys have to reach the canvas from the start, without a click on it first.
    EXPECT_TRUE(gtk_widget_has_focus(canvasWidget));
}

TEST_F(GtkPlatformTest, WindowOffersItsIconAtEverySize) {
    std::vector<std::pair<int, int>> sizes;
    GList* icons = gtk_window_get_icon_list(window);
    for (GList* at = icons; at != nullptr; at = at->next) {
        sizes.emplace_back(gdk_pixbuf_get_width(GDK_PIXBUF(at->data)), gdk_pixbuf_get_height(GDK_PIXBUF(at->data)));
    }
    // Only the list is the caller's; the pixbufs in it still belong to the window.
    g_list_free(icons);
    // The order counts as well as the sizes: smallest first.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                         {16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
}

TEST_F(GtkPlatformTest, EndingADrawingOnTheCanvasShowsIt) {
    platform.beginDraw(canvas);
    platform.fillRect(canvas, 0, 0, 640, 480, Colour{255, 0, 0});
    platform.fillRect(canvas, 10, 20, 4, 4, Colour{0, 0, 255});
    platform.endDraw(canvas);
    // The window is repainted from the main loop, so its pixels are worth reading only after some
    // time there.
    Pump(200);
    GdkPixbuf* shown = gdk_pixbuf_get_from_window(gtk_widget_get_window(canvasWidget), 0, 0, 640, 480);
    ASSERT_NE(shown, nullptr);
    auto pixel = [shown](int x, int y) {
        // Rows may be padded and a pixel may have three or four bytes, so both steps are asked of
        // the pixbuf and not worked out from the width.
        const guchar* at =
            gdk_pixbuf_get_pixels(shown) + y * gdk_pixbuf_get_rowstride(shown) + x * gdk_pixbuf_get_n_channels(shown);
        return Colour{at[0], at[1], at[2]};
    };
    // The blue square covers 10 to 13 across and 20 to 23 down. So (11, 21) lies inside it, (9,
    // 21) just left of it, and (639, 479) is the last pixel of the canvas.
    EXPECT_EQ(pixel(11, 21), (Colour{0, 0, 255}));
    EXPECT_EQ(pixel(9, 21), (Colour{255, 0, 0}));
    EXPECT_EQ(pixel(639, 479), (Colour{255, 0, 0}));
    g_object_unref(shown);
}

// The canvas moves only what changed when the same image is copied onto it
// again; whatever the mix of screens and letters, it must end up exactly as
// plain drawing leaves it, and the window must show it.
TEST_F(GtkPlatformTest, RepeatedCopiesOfAnImageLeaveTheCanvasAsPlainDrawingWould) {
    // Every image has a twin here, and each drawing step is made on both, so any difference
    // between canvas and reference comes from the way the platform copies.
    CairoDrawing plain;
    Image* reference = plain.createImage(640, 480);
    Image* back = platform.createImage(640, 480);
    Image* plainBack = plain.createImage(640, 480);
    Image* other = platform.createImage(640, 480);
    Image* plainOther = plain.createImage(640, 480);
    Image* letter = platform.createImage(32, 32);
    Image* plainLetter = plain.createImage(32, 32);
    for (Image* image : {letter, plainLetter}) {
        // The two are of different classes, and a conditional needs one type for both branches;
        // the cast to the common base provides it.
        Drawing& drawing = image == letter ? static_cast<Drawing&>(platform) : plain;
        drawing.fillRect(image, 0, 0, 32, 32, Colour{255, 128, 0});
        drawing.fillRect(image, 8, 8, 16, 16, Colour{0, 0, 0});
    }
    // Counts the pixels of the window that differ from the expected image, or gives -1 when the
    // window cannot be read, so a comparison with 0 catches both.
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
    // A fixed start gives the same sequence in every run, so the step named in a failure can be
    // reached again.
    uint32_t state = 12345;
    auto draw = [&state](int bound) {
        // Unsigned arithmetic wraps without harm. The low bits of such a generator repeat after a
        // short period, so the result is taken from bit 8 upwards.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
    };
    for (int step = 0; step < 60; ++step) {
        // Kind 0 changes `back` before copying it, 1 changes and copies `other`, 2 copies `back`
        // unchanged, and 3 does the same but then paints on the canvas itself.
        const int kind = draw(4);
        const Colour colour{static_cast<uint8_t>(draw(256)), static_cast<uint8_t>(draw(256)), 0};
        // x runs from -30 to 669 and y from -30 to 509, so rectangles hang over each edge or miss
        // the image altogether, and a width or height of 0 occurs too. The declarators are
        // evaluated from left to right, which keeps the sequence of draws fixed.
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
        // After kind 1 the next copy of `back` changes the source, so what is remembered about one
        // image must not be used for the other.
        platform.drawImage(canvas, fromOther ? other : back, 0, 0);
        plain.drawImage(reference, fromOther ? plainOther : plainBack, 0, 0);
        for (int letters = draw(4); letters > 0; --letters) {
            const int lx = draw(680) - 20, ly = draw(520) - 20;
            // Letters go on top of the copied screen and also reach past its edges. The next copy
            // has to wipe them out even where its source has not changed.
            platform.drawImageAlpha(canvas, letter, lx, ly);
            plain.drawImageAlpha(reference, plainLetter, lx, ly);
        }
        // A change made straight on the canvas, after the copy: the following copy has to cover it
        // although the source image is the same.
        if (kind == 3) {
            platform.fillRect(canvas, x, y, w, h, colour);
            plain.fillRect(reference, x, y, w, h, colour);
        }
        platform.endDraw(canvas);
        plain.endDraw(reference);
        ASSERT_TRUE(same(canvas, reference)) << "after step " << step;
        // True at steps 5, 11 and so on up to 59. Between two looks at the window several drawings
        // pile up, so areas still waiting to be repainted have to add up correctly.
        if (step % 6 == 5) {
            ASSERT_EQ(windowShows(reference), 0) << "pixels shown wrongly after step " << step;
        }
    }
    // Each image goes back to the drawing that created it.
    for (Image* image : {back, other, letter}) platform.freeImage(image);
    for (Image* image : {reference, plainBack, plainOther, plainLetter}) plain.freeImage(image);
}

TEST_F(GtkPlatformTest, ReportsKeyReleasesAsVirtualKeyCodes) {
    // A key held down reports once, when let go; modifiers are keys too.
    Xdotool("keydown Left");
    // Left stays down for a while; neither its press nor a repeat may show up in the list below.
    Pump(100);
    // Up is let go while Shift is still held, and Right while Control is, so the arrow's code
    // comes before the modifier's: 0x26 then 0x10, 0x27 then 0x11.
    Xdotool("keyup Left keydown shift key Up keyup shift keydown ctrl key Right keyup ctrl key Down key q");
    const std::vector<Event> events = UntilEscape();
    // Virtual key codes: arrows from 0x25 to 0x28, 0x10 for Shift, 0x11 for Control, and a letter
    // by its capital even when typed small.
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
    // A negative y lies above the canvas, on the menu bar. A press that began on the canvas but
    // ends there is no click.
    PointAt(100, -5);
    Xdotool("mouseup 1");
    EXPECT_EQ(Describe(UntilEscape()), "");

    // A double click is two clicks, not three, and a triple click three:
    // each after the first is marked as part of it.
    for (const int presses : {2, 3}) {
        PointAt(200, 60 * presses);  // far apart, so GDK counts the two separately
        Xdotool("click --repeat " + std::to_string(presses) + " --delay 50 1");
        const std::vector<Event> clicks = UntilEscape();
        ASSERT_EQ(clicks.size(), static_cast<std::size_t>(presses)) << Describe(clicks);
        // GDK sends an extra double or triple press event on top of the ordinary ones, which must
        // not count as another click. Three presses give three events, marked false, true, true.
        for (int i = 0; i < presses; ++i) {
            EXPECT_EQ(clicks[i].kind, EventKind::CanvasClick);
            EXPECT_EQ(clicks[i].multiClick, i > 0) << presses << " presses, press " << i + 1;
        }
    }
}

TEST_F(GtkPlatformTest, TimersTickByIdentifierUntilRemoved) {
    platform.addTimer(123, 20);
    const gint64 start = g_get_monotonic_time();
    for (int i = 0; i < 5; ++i) {
        const Event tick = Next();
        ASSERT_EQ(tick.kind, EventKind::TimerTick);
        ASSERT_EQ(tick.id, 123);
    }
    // The clock counts microseconds: five ticks of 20 ms make 100000, less 5000 for timers that
    // fire slightly early.
    EXPECT_GE(g_get_monotonic_time() - start, 5 * 20 * 1000 - 5000);
    platform.removeTimer(123);
    // Were timer 123 still running, its tick would arrive within 20 ms, well before the first of
    // this one at 150 ms.
    platform.addTimer(7, 150);
    const Event next = Next();
    EXPECT_EQ(next.kind, EventKind::TimerTick);
    EXPECT_EQ(next.id, 7);
}

// The entries of a menu bar or a menu, in order; the list is the caller's
// to free.
GList* Entries(GtkWidget* shell) { return gtk_container_get_children(GTK_CONTAINER(shell)); }

// The submenu still belongs to its item, so there is nothing to release; an entry without one
// gives null.
GtkWidget* SubmenuOf(gpointer item) { return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)); }

// An entry of the first menu: "Music" is the fifteenth.
GtkWidget* GameEntry(GtkWidget* menuBar, guint index) {
    // Goes from the bar to its first title, then to that title's submenu. Entries count from zero
    // and separators count too; an index past the end gives null. Only the lists are freed, as the
    // menu keeps the widgets.
    GList* titles = Entries(menuBar);
    GList* entries = Entries(SubmenuOf(titles->data));
    GtkWidget* entry = GTK_WIDGET(g_list_nth_data(entries, index));
    g_list_free(entries);
    g_list_free(titles);
    return entry;
}

GtkWidget* MusicItemOf(GtkWidget* menuBar) {
    GList* titles = Entries(menuBar);
    GList* entries = Entries(SubmenuOf(titles->data));
    // The fixed position holds as long as no entry is added above it; the menu test below checks
    // that a tickable entry stands there.
    GtkWidget* music = GTK_WIDGET(g_list_nth_data(entries, 14));
    g_list_free(entries);
    g_list_free(titles);
    return music;
}

TEST_F(GtkPlatformTest, MenuItemsShowTheirMnemonicsAndReportTheirIdentifiers) {
    GList* titles = Entries(menuBar);
    // Counts are asserted before any entry is fetched by number, since a position past the end
    // would give null to the calls that follow.
    ASSERT_EQ(g_list_length(titles), 2u);
    GtkMenuItem* game = GTK_MENU_ITEM(g_list_nth_data(titles, 0));
    GtkMenuItem* help = GTK_MENU_ITEM(g_list_nth_data(titles, 1));
    g_list_free(titles);
    EXPECT_STREQ(gtk_menu_item_get_label(game), "_Game");
    EXPECT_TRUE(gtk_menu_item_get_use_underline(game));
    EXPECT_STREQ(gtk_menu_item_get_label(help), "_Help");
    GList* entries = Entries(SubmenuOf(game));
    ASSERT_EQ(g_list_length(entries), 16u);
    GtkMenuItem* range = GTK_MENU_ITEM(g_list_nth_data(entries, 11));
    // The underscore marks the letter or digit after it as the mnemonic, so this entry answers to
    // 4 and level 31, labelled "3_1", to 1.
    EXPECT_STREQ(gtk_menu_item_get_label(range), "31-_40");
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(entries, 13)));
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(g_list_nth_data(entries, 14)));
    GtkMenuItem* quit = GTK_MENU_ITEM(g_list_nth_data(entries, 15));
    EXPECT_STREQ(gtk_menu_item_get_label(quit), "_Quit");
    g_list_free(entries);
    GList* levels = Entries(gtk_menu_item_get_submenu(range));
    ASSERT_EQ(g_list_length(levels), 10u);
    GtkMenuItem* level31 = GTK_MENU_ITEM(levels->data);
    g_list_free(levels);
    EXPECT_STREQ(gtk_menu_item_get_label(level31), "3_1");
    GList* helpEntries = Entries(SubmenuOf(help));
    ASSERT_EQ(g_list_length(helpEntries), 3u);
    GtkMenuItem* about = GTK_MENU_ITEM(g_list_nth_data(helpEntries, 2));
    g_list_free(helpEntries);

    // All three are activated before any event is read, so the reports also have to queue up in
    // the order of the choices.
    gtk_menu_item_activate(level31);
    gtk_menu_item_activate(quit);
    gtk_menu_item_activate(about);
    for (int id : {31, 60, kAboutItem}) {
        const Event chosen = Next();
        EXPECT_EQ(chosen.kind, EventKind::MenuChosen);
        EXPECT_EQ(chosen.id, id);
    }
}

TEST_F(GtkPlatformTest, ShortcutsChooseTheirItemsWhenTheKeyGoesDown) {
    Xdotool("keydown ctrl key q keyup ctrl key F1");
    std::vector<int> chosen;
    // The list holds the key releases as well, so only the menu choices are picked out, in their
    // order.
    for (const Event& event : UntilEscape()) {
        if (event.kind == EventKind::MenuChosen) chosen.push_back(event.id);
    }
    EXPECT_EQ(chosen, (std::vector<int>{kQuitItem, kHowToPlayItem}));
}

TEST_F(GtkPlatformTest, ShortcutsReportAsTheyGoDownWhicheverKeyIsLetGoFirst) {
    platform.addShortcut(7, Shortcut{'Z', true});
    // The window takes in new shortcuts when it is next idle.
    Pump(50);
    // Control let go before Z, as xdotool and hurried players do; then Z
    // alone, which is no shortcut.
    Xdotool("key ctrl+z key z");
    const std::vector<Event> events = UntilEscape();
    ASSERT_FALSE(events.empty());
    // Being first in the list, ahead of any release, shows that the shortcut is reported on the
    // press.
    EXPECT_EQ(events[0].kind, EventKind::ShortcutPressed);
    EXPECT_EQ(events[0].id, 7);
    int shortcuts = 0;
    for (const Event& event : events) shortcuts += event.kind == EventKind::ShortcutPressed ? 1 : 0;
    // The second, plain z may report its release but must not count as a shortcut.
    EXPECT_EQ(shortcuts, 1) << Describe(events);
}

TEST_F(GtkPlatformTest, TheMusicItemTicksAsChosenAndAsTheGameSetsIt) {
    GtkCheckMenuItem* music = GTK_CHECK_MENU_ITEM(MusicItemOf(menuBar));
    EXPECT_TRUE(gtk_check_menu_item_get_active(music));
    EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(music)));

    // Activating the item does what a user's click does: it flips the tick and reports the choice.
    gtk_menu_item_activate(GTK_MENU_ITEM(music));
    const Event chosen = Next();
    EXPECT_EQ(chosen.kind, EventKind::MenuChosen);
    EXPECT_EQ(chosen.id, kMusicItem);
    EXPECT_FALSE(gtk_check_menu_item_get_active(music));

    // The game's own setting is no choice.
    platform.setMenuItemChecked(kMusicItem, true);
    EXPECT_TRUE(gtk_check_menu_item_get_active(music));
    // GTK activates a check item when its state is set from code too, so the platform has to tell
    // this apart from a choice by the user. An event reported by mistake would be the one read
    // here.
    const Event next = Next();
    EXPECT_EQ(next.kind, EventKind::TimerTick) << "only the watchdog";
}

TEST_F(GtkPlatformTest, ATickThatShowsTheGameStateStaysWhenItsItemIsChosen) {
    MenuItem solved;
    solved.label = "1_3";
    solved.id = 13;
    solved.checkable = true;
    solved.checked = true;
    // With tickStays the item reports a choice but its tick is left to the game.
    solved.tickStays = true;
    MenuItem unsolved = solved;
    unsolved.label = "1_4";
    unsolved.id = 14;
    unsolved.checked = false;
    ASSERT_TRUE(platform.buildMenuBar({Menu{"_Levels", {solved, unsolved}}}));
    // The new bar comes below the first one.
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
    GtkWidget* bar = GTK_WIDGET(children->next->data);
    g_list_free(children);
    ASSERT_NE(bar, menuBar);
    GList* titles = Entries(bar);
    GList* items = Entries(SubmenuOf(titles->data));
    GtkCheckMenuItem* ticked = GTK_CHECK_MENU_ITEM(g_list_nth_data(items, 0));
    GtkCheckMenuItem* unticked = GTK_CHECK_MENU_ITEM(g_list_nth_data(items, 1));
    g_list_free(items);
    g_list_free(titles);

    // One ticked and one unticked item, because a tick that is merely forced on, or merely off,
    // would pass with only one of them.
    for (GtkCheckMenuItem* item : {ticked, unticked}) {
        const bool before = gtk_check_menu_item_get_active(item);
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
        const Event chosen = Next();
        EXPECT_EQ(chosen.kind, EventKind::MenuChosen);
        EXPECT_EQ(chosen.id, item == ticked ? 13 : 14);
        // GTK flips a check item when it is activated, so an unchanged state means that the
        // platform has put it back.
        EXPECT_EQ(gtk_check_menu_item_get_active(item), before);
    }
    platform.setMenuItemChecked(14, true);
    EXPECT_TRUE(gtk_check_menu_item_get_active(unticked));
    EXPECT_EQ(Next().kind, EventKind::TimerTick) << "only the watchdog: setting the tick is no choice";
}

TEST_F(GtkPlatformTest, WithoutAudioTheMusicItemIsGreyedOut) {
    // A second platform next to the fixture's, with a window of its own; the title is what tells
    // the two apart below.
    GtkPlatform silent;
    ASSERT_TRUE(silent.openWindow(640, 480, "Silent"));
    silent.createCanvas(640, 480);
    ASSERT_TRUE(silent.buildMenuBar(GameMenus(false, false)));
    GtkWidget* bar = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* at = toplevels; at != nullptr; at = at->next) {
        // g_strcmp0 also accepts null, which a top-level window without a title returns.
        if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(at->data)), "Silent") != 0) continue;
        GList* parts = Entries(gtk_bin_get_child(GTK_BIN(at->data)));
        for (GList* part = parts; part != nullptr; part = part->next) {
            // The bar is found by its type, so this does not depend on where it stands among the
            // window's parts.
            if (GTK_IS_MENU_BAR(part->data)) bar = GTK_WIDGET(part->data);
        }
        g_list_free(parts);
    }
    g_list_free(toplevels);
    ASSERT_NE(bar, nullptr);
    GtkWidget* music = MusicItemOf(bar);
    EXPECT_FALSE(gtk_widget_is_sensitive(music));
    // Besides being greyed out, the item must not claim that music is playing.
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(music)));
}

TEST_F(GtkPlatformTest, TheStatusBarShowsTheLatestText) {
    // Reads the label inside the status bar, which is what the user sees. The second text has to
    // replace the first entirely, not follow it.
    auto shown = [this] {
        GList* labels = Entries(gtk_statusbar_get_message_area(GTK_STATUSBAR(statusBar)));
        std::string text = GTK_IS_LABEL(labels->data) ? gtk_label_get_text(GTK_LABEL(labels->data)) : "";
        g_list_free(labels);
        return text;
    };
    platform.setStatusText("Level 3 \u00b7 2 moves");
    EXPECT_EQ(shown(), "Level 3 \u00b7 2 moves");
    platform.setStatusText("Solved in 9 moves \u00b7 click the picture for level 4");
    EXPECT_EQ(shown(), "Solved in 9 moves \u00b7 click the picture for level 4");
}

// Texts longer than the bar, as translations make them, are cut short: the
// window keeps the canvas's width. Texts that fit are shown whole.
TEST_F(GtkPlatformTest, ALongStatusIsCutShortAndTheWindowKeepsTheCanvasWidth) {
    GList* labels = Entries(gtk_statusbar_get_message_area(GTK_STATUSBAR(statusBar)));
    ASSERT_TRUE(GTK_IS_LABEL(labels->data));
    GtkLabel* label = GTK_LABEL(labels->data);
    g_list_free(labels);
    // Asks the label's layout whether it has left out text for want of room; the answer depends on
    // the width the label was last given.
    auto cut = [label] { return pango_layout_is_ellipsized(gtk_label_get_layout(label)) != FALSE; };

    platform.setStatusText("Solved in 999 moves \u00b7 999 hints \u00b7 click or press Enter for level 14");
    // The label gets its width in the main loop, so the question about cutting makes sense only
    // after it has run.
    Pump(200);
    EXPECT_FALSE(cut());
    // Two hundred wide letters cannot fit into 640 pixels whatever the theme's font.
    platform.setStatusText("R\u00e9solu en 999 coups \u00b7 999 indices \u00b7 " + std::string(200, 'W'));
    Pump(200);
    EXPECT_TRUE(cut());
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(gtk_widget_get_allocated_width(canvasWidget), 640);
}

// The top-level window other than the game's, if there is one.
GtkWindow* DialogOver(GtkWindow* window) {
    GtkWindow* dialog = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* at = toplevels; at != nullptr; at = at->next) {
        // Hidden windows are skipped because GTK lists them too, such as the pop-ups behind closed
        // menus. With several visible ones the last listed wins, so a case has to close one dialog
        // before opening the next.
        if (at->data != window && gtk_widget_get_visible(GTK_WIDGET(at->data))) dialog = GTK_WINDOW(at->data);
    }
    g_list_free(toplevels);
    return dialog;
}

TEST_F(GtkPlatformTest, DialogsStandModalOverTheWindowUntilAnswered) {
    platform.showMessage("How to play", "Rebuild the picture", "Arrow keys: slide a block");
    GtkWindow* message = DialogOver(window);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(GTK_IS_MESSAGE_DIALOG(message));
    EXPECT_STREQ(gtk_window_get_title(message), "How to play");
    EXPECT_EQ(gtk_window_get_transient_for(message), window);
    EXPECT_TRUE(gtk_window_get_modal(message));
    gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_CLOSE);
    // Gives the main loop time to finish the closing before looking for a dialog that should be
    // gone.
    Pump(50);
    EXPECT_EQ(DialogOver(window), nullptr);

    platform.showAbout(AboutInfo{"Vornexa",
                                 "1.0.0",
                                 "A puzzle",
                                 "Copyright (c) 2026 The Vornexa developers",
                                 {{"Authors", {"The Vornexa developers"}}, {"Font", {"The Vornexa developers"}}},
                                 "MIT License\n\nPermission is hereby granted"});
    GtkWindow* about = DialogOver(window);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(GTK_IS_ABOUT_DIALOG(about));
    GtkAboutDialog* info = GTK_ABOUT_DIALOG(about);
    EXPECT_STREQ(gtk_about_dialog_get_program_name(info), "Vornexa");
    EXPECT_STREQ(gtk_about_dialog_get_version(info), "1.0.0");
    EXPECT_STREQ(gtk_about_dialog_get_copyright(info), "Copyright (c) 2026 The Vornexa developers");
    // The licence's own text, not a sentence around its name.
    EXPECT_STREQ(gtk_about_dialog_get_license(info), "MIT License\n\nPermission is hereby granted");
    GdkPixbuf* logo = gtk_about_dialog_get_logo(info);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(logo), 128) << "the largest icon up to 128 pixels";
    const gchar* const* authors = gtk_about_dialog_get_authors(info);
    ASSERT_NE(authors, nullptr);
    // The array ends with null, so a null in second place proves that exactly one author is listed
    // and that the "Font" credit has not been mixed in.
    EXPECT_STREQ(authors[0], "The Vornexa developers");
    EXPECT_EQ(authors[1], nullptr);
    EXPECT_TRUE(gtk_window_get_modal(about));
    // The response GTK gives when a dialog is closed from its title bar; it has to close this one
    // just as the button closes the message.
    gtk_dialog_response(GTK_DIALOG(about), GTK_RESPONSE_DELETE_EVENT);
    Pump(50);
    EXPECT_EQ(DialogOver(window), nullptr);
}

TEST_F(GtkPlatformTest, TheShortcutsWindowListsTheKeysByGroup) {
    platform.showShortcuts(
        {{"Playing", {{{Shortcut{0x25}, Shortcut{0x26}}, "Move"}, {{Shortcut{'Z', true, true}}, "Redo"}}},
         {"Help", {{{Shortcut{0xBF, true, true}}, "Every key"}}}});
    GtkWindow* shown = DialogOver(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(GTK_IS_SHORTCUTS_WINDOW(shown));
    EXPECT_EQ(gtk_window_get_transient_for(shown), window);
    std::vector<std::string> accelerators;
    // Walks the widget tree with a list of widgets still to visit, since the shortcuts lie at some
    // depth inside the window. Shortcut entries are read, other containers are opened up.
    std::vector<GtkWidget*> open{GTK_WIDGET(shown)};
    while (!open.empty()) {
        GtkWidget* widget = open.back();
        open.pop_back();
        if (GTK_IS_SHORTCUTS_SHORTCUT(widget)) {
            gchar* accelerator = nullptr;
            gchar* title = nullptr;
            // g_object_get hands out copies of strings, so both are freed below; the null ends the
            // list of properties.
            g_object_get(widget, "accelerator", &accelerator, "title", &title, nullptr);
            accelerators.push_back(std::string(title) + ": " + accelerator);
            g_free(accelerator);
            g_free(title);
        } else if (GTK_IS_CONTAINER(widget)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
            for (GList* at = children; at != nullptr; at = at->next) open.push_back(GTK_WIDGET(at->data));
            g_list_free(children);
        }
    }
    // The order found depends on the walk and on how GTK nests its widgets, so both sides are
    // compared sorted.
    std::sort(accelerators.begin(), accelerators.end());
    // Two keys for one action share an entry, separated by a space. Shift is dropped from
    // "question", which already is the shifted character, but kept for z.
    EXPECT_EQ(accelerators,
              (std::vector<std::string>{"Every key: <Primary>question", "Move: Left Up", "Redo: <Primary><Shift>z"}));
    gtk_widget_destroy(GTK_WIDGET(shown));
}

// The game's own list of keys, in each language it ships, fits a small
// laptop screen of 1280 x 720.
TEST_F(GtkPlatformTest, TheShortcutsWindowFitsASmallScreenInEveryLanguage) {
    setenv("LC_ALL", "C.UTF-8", 1);
    UseTranslations(VORNEXA_BUILD_LOCALE_DIR);
    for (const char* language : {"en", "de", "fr"}) {
        setenv("LANGUAGE", language, 1);
        // Setting the domain again is what makes gettext notice the changed LANGUAGE; without it
        // the window could keep the words of the language before.
        textdomain(textdomain(nullptr));
        platform.showShortcuts(KeyboardShortcuts());
        GtkWindow* shown = DialogOver(window);
        ASSERT_NE(shown, nullptr);
        // The window settles on its size in the main loop, once the labels in the new language are
        // laid out.
        Pump(100);
        int width = 0, height = 0;
        gtk_window_get_size(shown, &width, &height);
        EXPECT_LE(width, 1280) << language;
        EXPECT_LE(height, 720) << language;
        // Has to go before the next language, or DialogOver could return this window instead of
        // the new one.
        gtk_widget_destroy(GTK_WIDGET(shown));
    }
    // LANGUAGE belongs to the whole process, so the cases after this one would otherwise read
    // French.
    unsetenv("LANGUAGE");
    textdomain(textdomain(nullptr));
}

TEST_F(GtkPlatformTest, ItemsGreyOutAndBackAsTheGameSetsThem) {
    GtkWidget* undo = GameEntry(menuBar, 3);
    ASSERT_TRUE(GTK_IS_MENU_ITEM(undo));
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(undo)), "_Undo");
    // Undo starts greyed out, as a fresh game has no move to take back; the steps below go both
    // ways, so neither setting can be a one-way change.
    EXPECT_FALSE(gtk_widget_is_sensitive(undo));
    platform.setMenuItemSensitive(kUndoItem, true);
    EXPECT_TRUE(gtk_widget_is_sensitive(undo));
    platform.setMenuItemSensitive(kUndoItem, false);
    EXPECT_FALSE(gtk_widget_is_sensitive(undo));
    platform.setMenuItemSensitive(12345, true);  // no such item: nothing happens
}

TEST_F(GtkPlatformTest, ClicksTellWherePressedAndReleasesWhetherTheCanvasHadThePress) {
    PointAt(117, 205);
    Xdotool("click 1");
    platform.addShortcut(7, Shortcut{'N', true});
    Pump(50);
    // N pressed on the canvas, then Ctrl+N, whose press the shortcut takes.
    Xdotool("key n key ctrl+n");
    // In order: the click, N let go, the shortcut, Control let go, and N let go again. Only the
    // first N had its press on the canvas, so pressSeen lets a game ignore the release left over
    // from a shortcut.
    const std::vector<Event> events = UntilEscape();
    ASSERT_EQ(events.size(), 5u) << Describe(events);
    EXPECT_EQ(events[0].kind, EventKind::CanvasClick);
    EXPECT_EQ(events[0].x, 117);
    EXPECT_EQ(events[0].y, 205);
    EXPECT_EQ(events[1].id, 'N');
    EXPECT_TRUE(events[1].pressSeen);
    EXPECT_EQ(events[2].kind, EventKind::ShortcutPressed);
    EXPECT_EQ(events[3].id, 0x11);
    EXPECT_EQ(events[4].id, 'N');
    EXPECT_FALSE(events[4].pressSeen);
}

TEST_F(GtkPlatformTest, FrameTicksComeWithTheFrameTimeUntilStopped) {
    const int64_t before = platform.nowUs();
    platform.startFrameTicks();
    platform.startFrameTicks();  // once on is on
    std::vector<int64_t> times;
    while (times.size() < 6) {
        const Event event = Next();
        ASSERT_EQ(event.kind, EventKind::FrameTick);
        times.push_back(event.timeUs);
    }
    platform.stopFrameTicks();
    // 20 ms of slack at both ends, because a frame's time is that of the frame it belongs to and
    // not of the moment the event is read.
    EXPECT_GE(times.front(), before - 20000);
    EXPECT_LE(times.back(), platform.nowUs() + 20000);
    // Strictly later each time: a frame reported twice would fail here.
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    // Ticks still waiting when they were stopped must not arrive either, as one of them would be
    // read here.
    const Event after = Next();
    EXPECT_EQ(after.kind, EventKind::TimerTick) << "only the watchdog once stopped";
    EXPECT_EQ(after.id, kWatchdog);
}

TEST_F(GtkPlatformTest, CloseRequestLeavesTheWindowInPlace) {
    // Asks the window to close as its close button does. GTK would destroy it by default, so the
    // platform has to hold that back and leave the decision to the game.
    gtk_window_close(window);
    const Event close = Next();
    EXPECT_EQ(close.kind, EventKind::CloseRequested);
    // Leaves time for a late destruction to happen before the window is checked.
    Pump(50);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
}

}  // namespace
}  // namespace vornexa
