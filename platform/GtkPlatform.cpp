/*
 * Runs the game's window on GTK 3: GTK's callbacks turn input, timers and frame ticks into events,
 * and waitEvent runs the main loop until one is queued and hands them out in order. The game draws
 * into an off-screen canvas image; the drawing overrides record which areas changed, endDraw
 * queues those areas for repainting, and onDraw later scales the image into the widget. Drawing,
 * repainting and mouse clicks share canvasPlacement, so they agree on where the image lies.
 * openWindow has to come before createCanvas and buildMenuBar, which pack their widgets into its
 * layout.
 */
#include "GtkPlatform.h"
#include "embedded_window_icons.h"

#include <cstddef>

namespace vornexa {

namespace {

// Every size of the icon, so the window manager and the dock pick the one
// they draw instead of scaling a single picture.
void SetIcon(GtkWindow* window) {
    GList* icons = nullptr;
    for (const vornexa_data::EmbeddedFile& file : vornexa_data::window_icons) {
        // Each picture gets a loader of its own, since a loader decodes a single image and cannot
        // be used again once closed.
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        const bool decoded = gdk_pixbuf_loader_write(loader, file.bytes, file.size, nullptr);
        // The loader is closed even after a failed write, because it must be closed before its
        // last reference goes. A picture that fails to decode is left out and the others still
        // count.
        if (gdk_pixbuf_loader_close(loader, nullptr) && decoded) {
            // The pixbuf belongs to the loader, so the list takes its own reference; without it
            // the unref below would free the icon.
            if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
                icons = g_list_append(icons, g_object_ref(icon));
        }
        g_object_unref(loader);
    }
    gtk_window_set_icon_list(window, icons);
    // The window keeps its own references to the icons, so the list and the references it holds
    // can go.
    g_list_free_full(icons, g_object_unref);
}

// Copies source onto target (both the same size) within region only.
void CopyWithin(Image* target, const Image* source, const cairo_region_t* region) {
    if (cairo_region_is_empty(region)) return;
    // Between beginDraw and endDraw the target's open context is used; otherwise a temporary one
    // is made, then destroyed and flushed at the end.
    cairo_t* context = target->context != nullptr ? target->context : cairo_create(target->surface);
    // Save and restore keep the clip, operator and source set here from leaking into the game's
    // later drawing on the same context.
    cairo_save(context);
    for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
        cairo_rectangle_int_t area;
        cairo_region_get_rectangle(region, i, &area);
        cairo_rectangle(context, area.x, area.y, area.width, area.height);
    }
    cairo_clip(context);
    // SOURCE replaces the pixels, alpha included. The default operator would blend, and old pixels
    // would show through where the source is not opaque.
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, source->surface, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
    if (context != target->context) {
        cairo_destroy(context);
        cairo_surface_flush(target->surface);
    }
}

}  // namespace

// Translates a GDK key into the virtual-key code the game's events carry, or 0 for a key without
// one, which onKeyRelease then drops. Left and right modifiers share a code, as do the keypad
// arrows and the plain ones.
int VirtualKeyOf(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return 0x25;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return 0x26;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return 0x27;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return 0x28;
    case GDK_KEY_BackSpace: return 0x08;
    case GDK_KEY_Tab: return 0x09;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return 0x0D;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return 0x10;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return 0x11;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return 0x12;
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_space: return 0x20;
    case GDK_KEY_Page_Up: return 0x21;
    case GDK_KEY_Page_Down: return 0x22;
    case GDK_KEY_End: return 0x23;
    case GDK_KEY_Home: return 0x24;
    case GDK_KEY_Insert: return 0x2D;
    case GDK_KEY_Delete: return 0x2E;
    default: break;
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
    // Both cases of a letter give the capital's code, so Shift and Caps Lock make no difference:
    // GDK_KEY_c and GDK_KEY_C both return 'C', 0x43.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval);
    // The function keys are consecutive on both sides: F5 gives 0x70 + 4 = 0x74.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return static_cast<int>(0x70 + (keyval - GDK_KEY_F1));
    return 0;
}

// The way back from codes to GDK keys, for accelerators. It knows fewer keys than VirtualKeyOf and
// returns 0 for the rest.
guint KeyvalOf(int virtualKey) {
    switch (virtualKey) {
    case 0x08: return GDK_KEY_BackSpace;
    case 0x0D: return GDK_KEY_Return;
    case 0x20: return GDK_KEY_space;
    case 0x25: return GDK_KEY_Left;
    case 0x26: return GDK_KEY_Up;
    case 0x27: return GDK_KEY_Right;
    case 0x28: return GDK_KEY_Down;
    case 0xBF: return GDK_KEY_slash;
    default: break;
    }
    // Letters come back in lower case, the form GTK accelerators are registered in; a held Shift
    // is expressed by the modifier mask instead.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return GDK_KEY_a + static_cast<guint>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return GDK_KEY_0 + static_cast<guint>(virtualKey - '0');
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) return GDK_KEY_F1 + static_cast<guint>(virtualKey - 0x70);
    return 0;
}

// Turns a Shortcut into GTK's pair of key and modifier mask. Control with Shift and 'Z' becomes
// GDK_KEY_z with both masks, while Shift with 0xBF becomes GDK_KEY_question with no mask.
void AcceleratorOf(const Shortcut& key, guint* keyval, GdkModifierType* modifiers) {
    *keyval = KeyvalOf(key.key);
    int mask = key.control ? GDK_CONTROL_MASK : 0;
    // The question mark is a key value of its own that already implies Shift, so the mask is left
    // out.
    if (key.shift && *keyval == GDK_KEY_slash) {
        *keyval = GDK_KEY_question;
    } else if (key.shift) {
        mask |= GDK_SHIFT_MASK;
    }
    *modifiers = static_cast<GdkModifierType>(mask);
}

// The game draws with cairo alone; keeping GDK from loading the GL stack (a
// software renderer on most test and remote displays) saves about 50 MiB of
// resident memory. A user's own setting wins.
static bool InitGtk() {
    // This has to precede gtk_init_check, as GDK reads the variable while starting. FALSE leaves a
    // value that is already set untouched.
    g_setenv("GDK_GL", "disable", FALSE);
    return gtk_init_check(nullptr, nullptr);
}

// Without a display gtk_init_check returns false instead of ending the process; openWindow then
// fails and window_ stays null, which many methods here test for.
GtkPlatform::GtkPlatform() : displayReady_(InitGtk()) {}

// Callbacks are detached before the things they point to disappear: the tick callback needs its
// widget to be removed from, and the timers hold pointers into timers_. The last loop lets GTK
// finish what destroying the window set off.
GtkPlatform::~GtkPlatform() {
    stopFrameTicks();
    for (cairo_region_t* region : {mirroredDamage_, canvasDrift_, repaint_}) cairo_region_destroy(region);
    for (auto& [id, timer] : timers_) g_source_remove(timer.source);
    timers_.clear();
    if (window_ != nullptr) gtk_widget_destroy(window_);
    freeImage(canvas_);
    while (displayReady_ && gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Builds the window with its status bar and accelerator group but does not show it; that waits for
// show. Returns false when there is no display.
bool GtkPlatform::openWindow(int width, int height, const char* title) {
    if (!displayReady_) return false;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title);
    if (application_ != nullptr) gtk_window_set_application(GTK_WINDOW(window_), application_);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    SetIcon(GTK_WINDOW(window_));
    layout_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), layout_);
    // The status bar comes below the canvas, which the window's height
    // leaves whole.
    statusBar_ = gtk_statusbar_new();
    // Packed at the end, the bar stays at the bottom whatever is packed later: the menu bar goes
    // to the start and the canvas fills the space between.
    gtk_box_pack_end(GTK_BOX(layout_), statusBar_, FALSE, FALSE, 0);
    // A long status, as some languages make it, is cut short with an ellipsis
    // instead of widening the window beyond the canvas: the label asks for
    // little width and takes the whole bar.
    GtkWidget* messageArea = gtk_statusbar_get_message_area(GTK_STATUSBAR(statusBar_));
    // The returned list is the caller's but the widgets in it are not, so only the list is freed
    // below.
    GList* messages = gtk_container_get_children(GTK_CONTAINER(messageArea));
    for (GList* at = messages; at != nullptr; at = at->next) {
        if (!GTK_IS_LABEL(at->data)) continue;
        gtk_label_set_ellipsize(GTK_LABEL(at->data), PANGO_ELLIPSIZE_END);
        gtk_label_set_max_width_chars(GTK_LABEL(at->data), 1);
        gtk_label_set_xalign(GTK_LABEL(at->data), 0);
        gtk_widget_set_halign(GTK_WIDGET(at->data), GTK_ALIGN_FILL);
        // Expanding and filling gives the label the bar's whole width, which its tiny natural
        // width would not claim.
        gtk_box_set_child_packing(GTK_BOX(messageArea), GTK_WIDGET(at->data), TRUE, TRUE, 0, GTK_PACK_START);
    }
    g_list_free(messages);
    shortcuts_ = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window_), shortcuts_);
    // The window now holds a reference of its own, so the one from creation is dropped. From here
    // shortcuts_ is a borrowed pointer that lives as long as the window keeps the group.
    g_object_unref(shortcuts_);
    gtk_widget_add_events(window_, GDK_STRUCTURE_MASK);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    return true;
}

// Makes the image the game draws on and the widget that shows it. The image keeps the designed
// size for good; only the widget grows with the window.
Image* GtkPlatform::createCanvas(int width, int height) {
    canvas_ = createImage(width, height);
    canvasWidth_ = width;
    canvasHeight_ = height;
    canvasWidget_ = gtk_drawing_area_new();
    // The designed size is the smallest the canvas is shown at.
    gtk_widget_set_size_request(canvasWidget_, width, height);
    // A drawing area takes no focus by default, and without focus it would receive no key events.
    gtk_widget_set_can_focus(canvasWidget_, TRUE);
    // GDK delivers only the events a widget asks for, so the mouse and key handlers below depend
    // on this mask.
    gtk_widget_add_events(canvasWidget_,
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    g_signal_connect(canvasWidget_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(canvasWidget_, "button-press-event", G_CALLBACK(onButtonPress), this);
    g_signal_connect(canvasWidget_, "button-release-event", G_CALLBACK(onButtonRelease), this);
    g_signal_connect(canvasWidget_, "key-press-event", G_CALLBACK(onKeyPress), this);
    // Keys let go while the canvas had no focus come back with no press.
    g_signal_connect_swapped(canvasWidget_, "focus-out-event", G_CALLBACK(+[](GtkPlatform* platform) {
                                 // A key held when the focus leaves is forgotten here, so its
                                 // later release is reported with pressSeen false.
                                 platform->keysDown_.clear();
                                 // FALSE lets GTK's own focus handling run as well.
                                 return FALSE;
                             }),
                             this);
    g_signal_connect(canvasWidget_, "key-release-event", G_CALLBACK(onKeyRelease), this);
    // Expand and fill give the canvas all the room the bars leave; canvasPlacement then decides
    // where the image sits in it.
    gtk_box_pack_end(GTK_BOX(layout_), canvasWidget_, TRUE, TRUE, 0);
    return canvas_;
}

void GtkPlatform::focusCanvas() {
    if (canvasWidget_ != nullptr) gtk_widget_grab_focus(canvasWidget_);
}

// Wraps each menu in a MenuItem with children, so that menuItem builds the top level and the
// submenus by the same recursion. It ends by showing the window.
bool GtkPlatform::buildMenuBar(const std::vector<Menu>& menus) {
    if (window_ == nullptr) return false;
    GtkWidget* bar = gtk_menu_bar_new();
    for (const Menu& menu : menus) {
        MenuItem title;
        title.label = menu.title;
        title.children = menu.items;
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), menuItem(title));
    }
    gtk_box_pack_start(GTK_BOX(layout_), bar, FALSE, FALSE, 0);
    show();
    return true;
}

// Builds one entry and, through recursion, its submenu. Only entries without children post
// MenuChosen and enter items_; a submenu's title merely opens.
GtkWidget* GtkPlatform::menuItem(const MenuItem& item) {
    if (item.separator) return gtk_separator_menu_item_new();
    GtkWidget* widget = item.checkable ? gtk_check_menu_item_new_with_mnemonic(item.label.c_str())
                                       : gtk_menu_item_new_with_mnemonic(item.label.c_str());
    gtk_widget_set_sensitive(widget, item.sensitive);
    guint keyval = 0;
    GdkModifierType modifiers{};
    if (item.shortcut.key != 0) {
        AcceleratorOf(item.shortcut, &keyval, &modifiers);
        // A shortcut is a working accelerator: GTK activates the item when the key is pressed,
        // which arrives in onMenuItem like a click.
        gtk_widget_add_accelerator(widget, "activate", shortcuts_, keyval, modifiers, GTK_ACCEL_VISIBLE);
    }
    if (item.shownKey.key != 0) {
        AcceleratorOf(item.shownKey, &keyval, &modifiers);
        // A shownKey is only written in the label; pressing it does not activate the item.
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), keyval, modifiers);
    }
    if (item.checkable) {
        // The first tick is set before the "activate" handler is connected below; otherwise
        // building a checked item would post a choice nobody made.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        checkItems_[item.id] = widget;
        // Only the presence of this data matters; the widget serves as a value that is not null.
        // onMenuItem looks for it to undo GTK's own flip of the tick.
        if (item.tickStays) g_object_set_data(G_OBJECT(widget), "vornexa-tick-stays", widget);
    }
    if (!item.children.empty()) {
        GtkWidget* submenu = gtk_menu_new();
        for (const MenuItem& child : item.children) gtk_menu_shell_append(GTK_MENU_SHELL(submenu), menuItem(child));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else {
        items_[item.id] = widget;
        // The signal keeps a pointer to this element, so menuSources_ must not move its elements
        // as it grows, and they must outlive the widget's signals.
        menuSources_.push_back(Source{this, item.id});
        g_signal_connect(widget, "activate", G_CALLBACK(onMenuItem), &menuSources_.back());
    }
    return widget;
}

// Registers a key with no menu item behind it; pressing it posts ShortcutPressed with this id. The
// closure points into shortcutSources_, whose elements must stay where they are, as in
// menuSources_.
void GtkPlatform::addShortcut(int id, Shortcut key) {
    if (shortcuts_ == nullptr) return;
    shortcutSources_.push_back(Source{this, id});
    GClosure* closure = g_cclosure_new(G_CALLBACK(onShortcut), &shortcutSources_.back(), nullptr);
    guint keyval = 0;
    GdkModifierType modifiers{};
    AcceleratorOf(key, &keyval, &modifiers);
    // The accelerator group takes over the new closure's floating reference, so nothing is
    // released here.
    gtk_accel_group_connect(shortcuts_, keyval, modifiers, static_cast<GtkAccelFlags>(0), closure);
}

// An unknown id is ignored, and so is that of an item with a submenu, since items_ holds only
// entries that can be chosen.
void GtkPlatform::setMenuItemSensitive(int id, bool sensitive) {
    const auto found = items_.find(id);
    if (found != items_.end()) gtk_widget_set_sensitive(found->second, sensitive);
}

bool GtkPlatform::animationsEnabled() {
    GtkSettings* settings = gtk_settings_get_default();
    // There are no settings without a screen; animations then count as off.
    if (settings == nullptr) return false;
    gboolean enabled = TRUE;
    g_object_get(settings, "gtk-enable-animations", &enabled, nullptr);
    return enabled != FALSE;
}

// The frame clock's times come from the same clock.
int64_t GtkPlatform::nowUs() { return g_get_monotonic_time(); }

// A second start is ignored, so at most one callback runs and a frame posts one tick. The ticks
// come from the canvas widget's frame clock, hence the need for a canvas.
void GtkPlatform::startFrameTicks() {
    if (frameTicks_ != 0 || canvasWidget_ == nullptr) return;
    frameTicks_ = gtk_widget_add_tick_callback(canvasWidget_, onFrame, this, nullptr);
}

void GtkPlatform::stopFrameTicks() {
    if (frameTicks_ == 0) return;
    gtk_widget_remove_tick_callback(canvasWidget_, frameTicks_);
    frameTicks_ = 0;
    // Ticks already queued are dropped as well, so waitEvent hands out none after the stop.
    std::erase_if(events_, [](const Event& event) { return event.kind == EventKind::FrameTick; });
}

void GtkPlatform::setMenuItemChecked(int id, bool checked) {
    const auto found = checkItems_.find(id);
    if (found == checkItems_.end()) return;
    // Setting the tick activates the item, which is no choice of the player.
    settingCheck_ = true;
    // When the value changes, GTK runs onMenuItem within this very call, so raising the flag just
    // around it is enough to silence it.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(found->second), checked);
    settingCheck_ = false;
}

void GtkPlatform::setStatusText(const std::string& text) {
    if (statusBar_ == nullptr) return;
    GtkStatusbar* bar = GTK_STATUSBAR(statusBar_);
    const guint context = gtk_statusbar_get_context_id(bar, "game");
    // Status bar messages form a stack; clearing it first keeps old texts from piling up under the
    // new one.
    gtk_statusbar_remove_all(bar, context);
    gtk_statusbar_push(bar, context, text.c_str());
}

void GtkPlatform::showMessage(const std::string& title, const std::string& heading, const std::string& text) {
    if (window_ == nullptr) return;
    // The texts are passed as arguments to "%s" rather than as the format, so a percent sign in
    // them is shown as it stands.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_CLOSE, "%s", heading.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    present(dialog);
}

void GtkPlatform::showAbout(const AboutInfo& about) {
    if (window_ == nullptr) return;
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* info = GTK_ABOUT_DIALOG(dialog);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(window_));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_about_dialog_set_program_name(info, about.name.c_str());
    gtk_about_dialog_set_version(info, about.version.c_str());
    gtk_about_dialog_set_comments(info, about.comments.c_str());
    gtk_about_dialog_set_copyright(info, about.copyright.c_str());
    gtk_about_dialog_set_license(info, about.licence.c_str());
    gtk_about_dialog_set_wrap_license(info, TRUE);
    // The logo: the largest of the window's icons up to 128 pixels.
    GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window_));
    GdkPixbuf* logo = nullptr;
    for (GList* at = icons; at != nullptr; at = at->next) {
        const int size = gdk_pixbuf_get_width(GDK_PIXBUF(at->data));
        // The icons may come in any order, so the largest that fits is kept on the way: of 48, 256
        // and 128 pixels, 48 is taken first, 256 is passed over and 128 wins.
        if (size <= 128 && (logo == nullptr || size > gdk_pixbuf_get_width(logo))) logo = GDK_PIXBUF(at->data);
    }
    if (logo != nullptr) gtk_about_dialog_set_logo(info, logo);
    // Only the list is freed. The icons still belong to the window, and the dialog has taken its
    // own hold on the logo.
    g_list_free(icons);
    for (std::size_t group = 0; group < about.credits.size(); ++group) {
        // GTK wants a null-terminated array of C strings and copies it, so pointers into
        // about.credits only have to last for the call.
        std::vector<const gchar*> names;
        for (const std::string& name : about.credits[group].second) names.push_back(name.c_str());
        names.push_back(nullptr);
        // The first group goes under GTK's own heading for authors, so its title is not shown;
        // later groups become sections under their own titles.
        if (group == 0) {
            gtk_about_dialog_set_authors(info, names.data());
        } else {
            gtk_about_dialog_add_credit_section(info, about.credits[group].first.c_str(), names.data());
        }
    }
    present(dialog);
}

// Builds GTK's shortcuts window as one section with a group per KeyGroup. It is not a dialog with
// a response, so it sets its own modal and parent properties and does not go through present.
void GtkPlatform::showShortcuts(const std::vector<KeyGroup>& groups) {
    if (window_ == nullptr) return;
    GtkWidget* shown = GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_WINDOW, "transient-for", window_, "modal", TRUE,
                                               "destroy-with-parent", TRUE, nullptr));
    GtkWidget* section = GTK_WIDGET(
        g_object_new(GTK_TYPE_SHORTCUTS_SECTION, "section-name", "keys", "visible", TRUE, "max-height", 16, nullptr));
    gtk_container_add(GTK_CONTAINER(shown), section);
    for (const KeyGroup& group : groups) {
        GtkWidget* box =
            GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_GROUP, "title", group.title.c_str(), "visible", TRUE, nullptr));
        gtk_container_add(GTK_CONTAINER(section), box);
        for (const KeyHelp& line : group.lines) {
            std::string accelerators;
            // Keys for the same action are joined by spaces, which GTK shows as alternatives: 0x70
            // and Shift with 0xBF become "F1 question".
            for (const Shortcut& key : line.keys) {
                guint keyval = 0;
                GdkModifierType modifiers{};
                AcceleratorOf(key, &keyval, &modifiers);
                gchar* name = gtk_accelerator_name(keyval, modifiers);
                if (!accelerators.empty()) accelerators += ' ';
                accelerators += name;
                g_free(name);
            }
            gtk_container_add(GTK_CONTAINER(box),
                              GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_SHORTCUT, "accelerator", accelerators.c_str(),
                                                      "title", line.what.c_str(), "visible", TRUE, nullptr)));
        }
    }
    gtk_window_present(GTK_WINDOW(shown));
}

// A dialog is modal to the window and goes when it is answered; the game's
// events, its timers among them, go on meanwhile.
void GtkPlatform::present(GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The handler receives the dialog as its first argument, which is all gtk_widget_destroy
    // takes. Closing the dialog also counts as a response.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Adding an id again replaces its timer: the old one stops and its waiting ticks are dropped
// before the new period starts.
void GtkPlatform::addTimer(int id, int periodMs) {
    removeTimer(id);
    // The source lives on the heap because GLib keeps its raw pointer; moving the owner into
    // timers_ leaves the address unchanged.
    auto closure = std::make_unique<Source>(Source{this, id});
    const guint source = g_timeout_add(static_cast<guint>(periodMs), onTimer, closure.get());
    timers_.emplace(id, Timer{source, std::move(closure)});
}

void GtkPlatform::removeTimer(int id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    // The GLib source goes first, since erasing the entry frees the closure that onTimer would
    // read.
    g_source_remove(found->second.source);
    timers_.erase(found);
    // Ticks still waiting in the queue came from the removed timer too.
    std::erase_if(events_, [id](const Event& event) { return event.kind == EventKind::TimerTick && event.id == id; });
}

// The only place the game waits: the main loop runs here, blocking while idle, until some callback
// has queued an event. Repaints happen in the same iterations, so drawing reaches the screen when
// the game comes back here.
Event GtkPlatform::waitEvent() {
    if (!shown_) show();
    while (events_.empty()) gtk_main_iteration_do(TRUE);
    // The event is copied out before it is popped, as popping destroys the one in the queue.
    const Event event = events_.front();
    events_.pop_front();
    return event;
}

// The game recomposes the whole canvas for every change: each screen copies
// the whole BackBuffer onto it, and each congratulation frame copies it again
// and draws nine letters over it. Most of those pixels are already on the
// canvas, so the canvas remembers the image it last received whole and where
// it has drifted from it since (the letters), and that image remembers where
// it has been drawn on since; a repeated copy then moves only those areas,
// and only what changed is repainted in the window.
void GtkPlatform::noteWrite(const Image* target, int x, int y, int width, int height) {
    const cairo_rectangle_int_t area{x, y, width, height};
    // Drawing on the mirrored image makes the canvas out of date there. A write to it that went
    // past noteWrite would be missed by the next repeated copy.
    if (target != nullptr && target == mirrored_) cairo_region_union_rectangle(mirroredDamage_, &area);
    // A canvas write enters two records with different lives: canvasDrift_ lasts until the next
    // whole copy, repaint_ only until the next endDraw.
    if (target != nullptr && target == canvas_) {
        cairo_region_union_rectangle(canvasDrift_, &area);
        cairo_region_union_rectangle(repaint_, &area);
    }
}

// The base class draws and this override only adds the record, leaving out empty or negative
// sizes.
void GtkPlatform::fillRect(Image* target, int x, int y, int width, int height, Colour colour) {
    CairoDrawingOn<Platform>::fillRect(target, x, y, width, height, colour);
    if (width > 0 && height > 0) noteWrite(target, x, y, width, height);
}

void GtkPlatform::drawImageAlpha(Image* target, const Image* source, int x, int y) {
    CairoDrawingOn<Platform>::drawImageAlpha(target, source, x, y);
    // The whole rectangle is noted, transparent pixels included; that may copy a little too much
    // later but never too little.
    if (source != nullptr) noteWrite(target, x, y, width(source), height(source));
}

// Draws as the base class does, with a short cut for an image that covers the canvas exactly. If
// that image was also the last one copied whole, only the areas where the two may differ are
// moved. A 40 by 40 letter on the canvas and a separate 20 by 20 change in the image cost 1600 +
// 400 = 2000 pixels instead of the full canvas.
void GtkPlatform::drawImage(Image* target, const Image* source, int x, int y) {
    const bool wholeCanvas = target != nullptr && target == canvas_ && source != nullptr && x == 0 && y == 0 &&
                             width(source) == canvasWidth_ && height(source) == canvasHeight_;
    if (!wholeCanvas) {
        CairoDrawingOn<Platform>::drawImage(target, source, x, y);
        if (source != nullptr) noteWrite(target, x, y, width(source), height(source));
        return;
    }
    // An image other than the mirrored one shares nothing known with the canvas, so it is copied
    // whole and becomes the one to compare with next time.
    if (source != mirrored_) {
        CairoDrawingOn<Platform>::drawImage(target, source, 0, 0);
        mirrored_ = source;
        const cairo_rectangle_int_t all{0, 0, canvasWidth_, canvasHeight_};
        cairo_region_union_rectangle(repaint_, &all);
    } else {
        // The two may differ where the canvas was drawn on or where the image was; copying the
        // union of both makes them equal again.
        cairo_region_union(canvasDrift_, mirroredDamage_);
        CopyWithin(target, source, canvasDrift_);
        cairo_region_union(repaint_, canvasDrift_);
    }
    // Subtracting a region from itself empties it. Image and canvas now match, so both records
    // start afresh, while repaint_ is kept for endDraw.
    cairo_region_subtract(canvasDrift_, canvasDrift_);
    cairo_region_subtract(mirroredDamage_, mirroredDamage_);
}

void GtkPlatform::freeImage(Image* image) {
    // A later image could be given the same address and pass for the one already on the canvas, so
    // the pointer is forgotten and the next whole copy is a full one.
    if (image != nullptr && image == mirrored_) mirrored_ = nullptr;
    CairoDrawingOn<Platform>::freeImage(image);
}

// Finishes the drawing and, for the canvas, asks for a repaint of what changed since the last
// time. Other images have nothing to show in the window.
void GtkPlatform::endDraw(Image* target) {
    CairoDrawingOn<Platform>::endDraw(target);
    if (target == nullptr || target != canvas_ || canvasWidget_ == nullptr) return;
    const cairo_rectangle_int_t all{0, 0, canvasWidth_, canvasHeight_};
    // Drawing may reach beyond the canvas, and what lies outside is not shown.
    cairo_region_intersect_rectangle(repaint_, &all);
    if (!cairo_region_is_empty(repaint_)) {
        // The changed canvas pixels, as the widget shows them.
        const Placement placement = canvasPlacement();
        cairo_region_t* shown = cairo_region_create();
        for (int i = 0; i < cairo_region_num_rectangles(repaint_); ++i) {
            cairo_rectangle_int_t area;
            cairo_region_get_rectangle(repaint_, i, &area);
            cairo_rectangle_int_t widget;
            placement.ToWidget(area.x, area.y, area.width, area.height, widget.x, widget.y, widget.width,
                               widget.height);
            cairo_region_union_rectangle(shown, &widget);
        }
        // This only queues the areas; GTK calls onDraw for them from the main loop, so several
        // requests can end in one repaint.
        gtk_widget_queue_draw_region(canvasWidget_, shown);
        cairo_region_destroy(shown);
    }
    cairo_region_subtract(repaint_, repaint_);
}

// Takes effect only between openWindow and the first showing; later calls are ignored.
void GtkPlatform::restoreWindow(const WindowState& state) {
    if (window_ == nullptr || shown_) return;
    // A size below the designed one gives way to the canvas's smallest.
    if (state.width > 0 && state.height > 0) {
        gtk_window_set_default_size(GTK_WINDOW(window_), state.width, state.height);
        // Tells windowState that this size was kept from before and must be reported even if it
        // equals the first one.
        restoredSize_ = true;
    }
    if (state.maximised) gtk_window_maximize(GTK_WINDOW(window_));
}

std::optional<WindowState> GtkPlatform::windowState() const {
    // No width is known until the first configure event in the normal state, so until then there
    // is no state to give.
    if (window_ == nullptr || normalWidth_ <= 0) return std::nullopt;
    // A window still at the size it was first shown at, with none kept from
    // before, has the designed size: nothing to keep.
    if (!restoredSize_ && normalWidth_ == firstWidth_ && normalHeight_ == firstHeight_) {
        // restoreWindow skips sizes that are not positive, so a kept 0 by 0 leaves the designed
        // size in force next time.
        return WindowState{0, 0, maximised_};
    }
    // The size is the one from before maximising, so a restored window can shrink back to it.
    return WindowState{normalWidth_, normalHeight_, maximised_};
}

// The one source of the image's place and scale, computed anew from the widget's current size at
// each call, so it needs no update on a resize.
Placement GtkPlatform::canvasPlacement() const {
    // Before the widget is realized its allocation says nothing useful, so the designed size
    // stands in for it.
    if (canvasWidget_ == nullptr || !gtk_widget_get_realized(canvasWidget_)) {
        return PlaceCanvas(canvasWidth_, canvasHeight_, canvasWidth_, canvasHeight_, zoom_);
    }
    return PlaceCanvas(canvasWidth_, canvasHeight_, gtk_widget_get_allocated_width(canvasWidget_),
                       gtk_widget_get_allocated_height(canvasWidget_), zoom_);
}

void GtkPlatform::setCanvasZoom(int zoom) {
    zoom_ = zoom;
    // The whole widget is redrawn, because a new scale moves the bars as well as the image.
    if (canvasWidget_ != nullptr) gtk_widget_queue_draw(canvasWidget_);
}

void GtkPlatform::sizeWindowForZoom(int zoom) {
    if (window_ == nullptr || zoom < 1) return;
    if (!shown_) {
        // The menu bar is not there yet to measure.
        pendingZoom_ = zoom;
        return;
    }
    // The window leaves these states first, as a maximised or full-screen window does not take the
    // new size.
    if (fullscreen_) gtk_window_unfullscreen(GTK_WINDOW(window_));
    if (maximised_) gtk_window_unmaximize(GTK_WINDOW(window_));
    int width = 0, height = 0;
    windowSizeFor(zoom, width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
}

// The menu bar and the status bar keep their natural heights; the canvas
// takes the rest.
void GtkPlatform::windowSizeFor(int zoom, int& width, int& height) const {
    GtkRequisition natural;
    gtk_widget_get_preferred_size(layout_, nullptr, &natural);
    // The natural size includes the canvas at its designed size, so that share is swapped for the
    // zoomed one. With a 640 by 480 canvas, a natural size of 640 by 530 and zoom 2, this gives
    // 1280 by 530 - 480 + 960 = 1010.
    width = natural.width - canvasWidth_ + zoom * canvasWidth_;
    height = natural.height - canvasHeight_ + zoom * canvasHeight_;
}

// This is only a request; fullscreen_ changes when onWindowState hears that the window has done
// it.
void GtkPlatform::setFullscreen(bool on) {
    if (window_ == nullptr) return;
    if (on) {
        gtk_window_fullscreen(GTK_WINDOW(window_));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(window_));
    }
}

void GtkPlatform::raiseWindow() {
    if (window_ == nullptr) return;
    gtk_window_present(GTK_WINDOW(window_));
    focusCanvas();
}

void GtkPlatform::show() {
    // Several callers may ask for the window, but only the first call after openWindow shows it.
    if (shown_ || window_ == nullptr) return;
    shown_ = true;
    if (pendingZoom_ > 0) {
        int width = 0, height = 0;
        windowSizeFor(pendingZoom_, width, height);
        gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    }
    gtk_widget_show_all(window_);
    // Presenting gives the window the input focus even without a window
    // manager, so the canvas receives the keys.
    gtk_window_present(GTK_WINDOW(window_));
    focusCanvas();
}

gboolean GtkPlatform::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The window stays until the shutdown tears it down.
    static_cast<GtkPlatform*>(self)->post(EventKind::CloseRequested);
    // TRUE stops GTK from destroying the window itself.
    return TRUE;
}

// Keeps the flags in step with what the window really is, whether the game or the player changed
// it.
gboolean GtkPlatform::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* platform = static_cast<GtkPlatform*>(self);
    platform->maximised_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    platform->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // Restored is posted only when the minimised bit changed and is now clear; maximising a
    // visible window, for one, posts nothing.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0 &&
        (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) == 0) {
        platform->post(EventKind::Restored);
    }
    return FALSE;
}

gboolean GtkPlatform::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* platform = static_cast<GtkPlatform*>(self);
    // Sizes taken while maximised or full-screen are left out, so the normal size survives for
    // windowState.
    if (!platform->maximised_ && !platform->fullscreen_) {
        gtk_window_get_size(GTK_WINDOW(platform->window_), &platform->normalWidth_, &platform->normalHeight_);
        // Zero means no size was recorded yet; the first one is remembered for windowState to
        // compare with.
        if (platform->firstWidth_ == 0) {
            platform->firstWidth_ = platform->normalWidth_;
            platform->firstHeight_ = platform->normalHeight_;
        }
    }
    // GTK's own handler must still run, as it carries out the resize.
    return FALSE;
}

// Paints the canvas image into the widget from the pixels already drawn; it calls on no game code
// and can run whenever GTK needs it.
gboolean GtkPlatform::onDraw(GtkWidget*, cairo_t* context, gpointer self) {
    const auto* platform = static_cast<GtkPlatform*>(self);
    const Image* canvas = platform->canvas_;
    if (canvas == nullptr) return FALSE;
    const Placement placement = platform->canvasPlacement();
    // The bars around the image are the canvas's black.
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_paint(context);
    cairo_surface_flush(canvas->surface);
    // The shift comes before the scale so that it counts in widget units; the other way round, an
    // offset of 40 at scale 2 would move the image by 80.
    cairo_translate(context, placement.x, placement.y);
    cairo_scale(context, placement.scale, placement.scale);
    cairo_rectangle(context, 0, 0, platform->canvasWidth_, platform->canvasHeight_);
    // The clip holds the paint below to the image; without it the repeated edge pixels would run
    // over the black bars.
    cairo_clip(context);
    cairo_set_source_surface(context, canvas->surface, 0, 0);
    // Whole-number scales, and a scaled desktop, keep the canvas's pixels
    // crisp squares; between them the image is smoothed, its edge pixels
    // repeated rather than faded into the bars.
    cairo_pattern_t* pattern = cairo_get_source(context);
    cairo_pattern_set_filter(pattern, placement.WholeScale() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(context);
    return TRUE;
}

// Only remembers the press; the click is posted on release. In a double click GDK sends press,
// release, press, the extra event and release, so the first click has multiClick false and the
// second true.
gboolean GtkPlatform::onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    if (event->button != 1) return TRUE;
    auto* platform = static_cast<GtkPlatform*>(self);
    // The extra event GDK reports after the press of a double or triple
    // click is no new click; it marks the press it follows.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
        platform->multiPress_ = true;
    } else if (event->type == GDK_BUTTON_PRESS) {
        // Where the press fell on the canvas image, at any scale; a press on
        // the bars is none.
        const std::optional<CanvasPoint> at = platform->canvasPlacement().ToCanvas(event->x, event->y);
        // A press on the bars leaves this false, and the release that follows then posts nothing.
        platform->leftPressed_ = at.has_value();
        platform->multiPress_ = false;
        if (at) {
            platform->pressX_ = at->x;
            platform->pressY_ = at->y;
        }
    }
    return TRUE;
}

gboolean GtkPlatform::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* platform = static_cast<GtkPlatform*>(self);
    if (event->button != 1 || !platform->leftPressed_) return TRUE;
    // Cleared before the position test, so a press gives at most one click and a release over the
    // bars drops it.
    platform->leftPressed_ = false;
    // A release over the bars is outside the canvas.
    if (platform->canvasPlacement().ToCanvas(event->x, event->y)) {
        Event click{EventKind::CanvasClick};
        // The click carries the point of the press, even if the pointer moved before the release.
        click.x = platform->pressX_;
        click.y = platform->pressY_;
        click.multiClick = platform->multiPress_;
        platform->post(click);
    }
    return TRUE;
}

gboolean GtkPlatform::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    // The physical key is noted rather than its symbol, which can change while it is held: with
    // Shift let go first, a press of 'A' ends as a release of 'a'. Auto-repeat changes nothing, as
    // the code is already there.
    static_cast<GtkPlatform*>(self)->keysDown_.insert(event->hardware_keycode);
    return FALSE;
}

gboolean GtkPlatform::onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* platform = static_cast<GtkPlatform*>(self);
    // Erased before the key is translated, so keys without a code do not stay behind. The result
    // is false when the press never reached the canvas, for instance because an accelerator took
    // it.
    const bool pressSeen = platform->keysDown_.erase(event->hardware_keycode) > 0;
    const int code = VirtualKeyOf(event->keyval);
    if (code == 0) return TRUE;
    Event key{EventKind::CanvasKeyUp, code};
    key.pressSeen = pressSeen;
    platform->post(key);
    return TRUE;
}

gboolean GtkPlatform::onFrame(GtkWidget*, GdkFrameClock* clock, gpointer self) {
    Event frame{EventKind::FrameTick};
    // The frame's own time is sent rather than the moment of handling, so motion stays even when
    // the event waits in the queue.
    frame.timeUs = gdk_frame_clock_get_frame_time(clock);
    static_cast<GtkPlatform*>(self)->post(frame);
    return G_SOURCE_CONTINUE;
}

gboolean GtkPlatform::onShortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer source) {
    const auto* pressed = static_cast<const Source*>(source);
    pressed->platform->post(EventKind::ShortcutPressed, pressed->id);
    // TRUE marks the key as handled, so it goes no further.
    return TRUE;
}

void GtkPlatform::onMenuItem(GtkMenuItem* widget, gpointer source) {
    const auto* chosen = static_cast<const Source*>(source);
    GtkPlatform* platform = chosen->platform;
    // The platform itself is setting a tick, so nobody has chosen anything.
    if (platform->settingCheck_) return;
    // GTK has flipped the tick already; put it back.
    if (g_object_get_data(G_OBJECT(widget), "vornexa-tick-stays") != nullptr) {
        GtkCheckMenuItem* check = GTK_CHECK_MENU_ITEM(widget);
        platform->settingCheck_ = true;
        // Flipping back activates the item again and re-enters this handler, which returns at once
        // because of the flag; one choice thus posts one event.
        gtk_check_menu_item_set_active(check, !gtk_check_menu_item_get_active(check));
        platform->settingCheck_ = false;
    }
    platform->post(EventKind::MenuChosen, chosen->id);
}

gboolean GtkPlatform::onTimer(gpointer source) {
    const auto* timer = static_cast<const Source*>(source);
    timer->platform->post(EventKind::TimerTick, timer->id);
    // The timer goes on at its period until removeTimer takes it away.
    return G_SOURCE_CONTINUE;
}

}  // namespace vornexa
