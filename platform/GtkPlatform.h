// The game's window on GTK 3: one top-level window with a menu bar above a
// canvas that keeps its own cairo image and a status bar below it, dialogs
// over it, repeating timers, and a blocking wait for the next event. The
// window can be resized, maximised and made fullscreen; the canvas image is
// shown scaled to it (ScaledView), never below the designed size.
#pragma once

#include "CairoDrawing.h"
#include "ScaledView.h"

#include <gtk/gtk.h>

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vornexa {

class GtkPlatform : public CairoDrawingOn<Platform> {
public:
    // Connects to the display; without one, openWindow fails.
    GtkPlatform();
    ~GtkPlatform() override;
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // The window is built here and shown once its menu bar is in place (or
    // at the first wait for an event), so that it is centred for its full
    // height.
    bool openWindow(int width, int height, const char* title) override;
    Image* createCanvas(int width, int height) override;
    void focusCanvas() override;
    bool buildMenuBar(const std::vector<Menu>& menus) override;
    void addTimer(int id, int periodMs) override;
    // Also drops the ticks of that timer that have not been taken yet.
    void removeTimer(int id) override;
    Event waitEvent() override;
    void addShortcut(int id, Shortcut key) override;
    void setMenuItemChecked(int id, bool checked) override;
    void setMenuItemSensitive(int id, bool sensitive) override;
    bool animationsEnabled() override;
    int64_t nowUs() override;
    void startFrameTicks() override;
    // Also drops the frame ticks that have not been taken yet.
    void stopFrameTicks() override;
    void setStatusText(const std::string& text) override;
    void showMessage(const std::string& title, const std::string& heading, const std::string& text) override;
    void showAbout(const AboutInfo& about) override;
    void showShortcuts(const std::vector<KeyGroup>& groups) override;
    void restoreWindow(const WindowState& state) override;
    std::optional<WindowState> windowState() const override;
    void setCanvasZoom(int zoom) override;
    void sizeWindowForZoom(int zoom) override;
    void setFullscreen(bool on) override;

    bool hasDisplay() const { return displayReady_; }
    // The window, once opened, is the application's, so the desktop knows
    // whose it is.
    void setApplication(GtkApplication* application) { application_ = application; }
    // Brings the window to the front and gives it the input focus, as a
    // second start of the game asks.
    void raiseWindow();
    // Where the canvas image lies in its widget now.
    Placement canvasPlacement() const;

    // Ending a drawing on the canvas queues the repaint of what changed.
    void endDraw(Image* target) override;
    void fillRect(Image* target, int x, int y, int width, int height, Colour colour) override;
    void drawImage(Image* target, const Image* source, int x, int y) override;
    void drawImageAlpha(Image* target, const Image* source, int x, int y) override;
    void freeImage(Image* image) override;

private:
    struct Source {
        GtkPlatform* platform;
        int id;
    };

    void show();
    void windowSizeFor(int zoom, int& width, int& height) const;
    void noteWrite(const Image* target, int x, int y, int width, int height);
    void post(EventKind kind, int id = 0) { events_.push_back(Event{kind, id}); }
    void post(const Event& event) { events_.push_back(event); }
    GtkWidget* menuItem(const MenuItem& item);
    void present(GtkWidget* dialog);

    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean onDraw(GtkWidget*, cairo_t* context, gpointer self);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onFrame(GtkWidget*, GdkFrameClock* clock, gpointer self);
    static void onMenuItem(GtkMenuItem*, gpointer source);
    static gboolean onTimer(gpointer source);
    static gboolean onShortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer source);

    bool displayReady_ = false;
    GtkApplication* application_ = nullptr;
    bool shown_ = false;
    GtkWidget* window_ = nullptr;
    GtkWidget* layout_ = nullptr;
    GtkWidget* canvasWidget_ = nullptr;
    GtkWidget* statusBar_ = nullptr;
    GtkAccelGroup* shortcuts_ = nullptr;
    // The items by identifier, the checkable ones, and whether the game is
    // setting one.
    std::map<int, GtkWidget*> items_;
    std::map<int, GtkWidget*> checkItems_;
    bool settingCheck_ = false;
    Image* canvas_ = nullptr;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    int zoom_ = 0;
    // A zoom asked for before the window was shown.
    int pendingZoom_ = 0;
    // The window's size while neither maximised nor fullscreen, the size it
    // was first shown at, whether that came from a kept size, and its state.
    int normalWidth_ = 0;
    int normalHeight_ = 0;
    int firstWidth_ = 0;
    int firstHeight_ = 0;
    bool restoredSize_ = false;
    bool maximised_ = false;
    bool fullscreen_ = false;
    bool leftPressed_ = false;
    bool multiPress_ = false;  // the left press held is part of a double or triple click
    int pressX_ = 0;
    int pressY_ = 0;
    // The hardware codes of the keys whose press the canvas received.
    std::set<guint16> keysDown_;
    guint frameTicks_ = 0;
    // The image last copied whole onto the canvas, where it has been drawn on
    // since, where the canvas has been drawn on since, and what of the
    // canvas awaits repainting.
    const Image* mirrored_ = nullptr;
    cairo_region_t* mirroredDamage_ = cairo_region_create();
    cairo_region_t* canvasDrift_ = cairo_region_create();
    cairo_region_t* repaint_ = cairo_region_create();
    std::deque<Event> events_;
    std::list<Source> menuSources_;
    std::list<Source> shortcutSources_;
    struct Timer {
        guint source;
        std::unique_ptr<Source> closure;
    };
    std::map<int, Timer> timers_;
};

// The Windows virtual-key code of a GDK key, 0 for keys the game has no code
// for; and the GDK key of the code of a letter, digit, function key, arrow,
// Backspace, Enter, the space bar or the slash key.
int VirtualKeyOf(guint keyval);
guint KeyvalOf(int virtualKey);
// The GDK key and modifiers of a shortcut; Shift with the slash key is "?".
void AcceleratorOf(const Shortcut& key, guint* keyval, GdkModifierType* modifiers);

}  // namespace vornexa
