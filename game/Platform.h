// What the game needs from its windowing and drawing toolkit. The game talks
// only to these interfaces; platform/ implements them on GTK 3 and cairo, and
// tests implement them with scripted fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vornexa {

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// An off-screen image or the canvas's retained image; defined by the
// implementation.
struct Image;

class Drawing {
public:
    virtual ~Drawing() = default;

    virtual Image* createImage(int width, int height) = 0;
    // Null when the data are no decodable PNG.
    virtual Image* decodePng(const uint8_t* data, std::size_t size) = 0;
    // A new image of the region, keeping the alpha channel; null when source
    // is null.
    virtual Image* copyRegion(const Image* source, int x, int y, int width, int height) = 0;
    virtual void freeImage(Image* image) = 0;

    // Drawing on a target is bracketed by begin and end; ending a drawing on
    // the canvas shows the result in the window at once.
    virtual void beginDraw(Image* target) = 0;
    virtual void endDraw(Image* target) = 0;
    // All clipped to the target. A null source draws nothing.
    virtual void fillRect(Image* target, int x, int y, int width, int height, Colour colour) = 0;
    virtual void drawImage(Image* target, const Image* source, int x, int y) = 0;
    virtual void drawImageAlpha(Image* target, const Image* source, int x, int y) = 0;
};

// A key with or without Control and Shift, by its Windows virtual-key code;
// key 0 for none.
struct Shortcut {
    int key = 0;
    bool control = false;
    bool shift = false;
};

// Labels and titles mark their mnemonic with an underscore before it
// ("_Quit").
struct MenuItem {
    std::string label;
    int id = 0;  // 0 for a submenu or a separator
    bool separator = false;
    bool checkable = false;  // shown with a tick when checked
    bool checked = false;
    bool sensitive = true;
    Shortcut shortcut;               // chooses the item from anywhere in the window
    Shortcut shownKey;               // only shown beside the label: the canvas handles that key itself
    std::vector<MenuItem> children;  // non-empty for a submenu
    // The tick shows a state of the game's that choosing the item does not
    // change: it stays as it was, and only setMenuItemChecked moves it.
    bool tickStays = false;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// A line of the keyboard-shortcuts window: the keys and what they do.
struct KeyHelp {
    std::vector<Shortcut> keys;
    std::string what;
};

struct KeyGroup {
    std::string title;
    std::vector<KeyHelp> lines;
};

// What the About dialog shows.
struct AboutInfo {
    std::string name;
    std::string version;
    std::string comments;
    std::string copyright;
    // Groups of credited names by what they made; the first group names the
    // authors.
    std::vector<std::pair<std::string, std::vector<std::string>>> credits;
    // The licence's full text.
    std::string licence;
};

enum class EventKind {
    MenuChosen,       // id: the item's identifier
    TimerTick,        // id: the timer's identifier
    Restored,         // the window came back after having been minimized
    CanvasClick,      // left button pressed on the canvas and released inside it; x, y: where pressed
    CanvasKeyUp,      // id: the key's Windows virtual-key code; pressSeen: the canvas had its press too
    ShortcutPressed,  // id: the shortcut's identifier
    CloseRequested,   // close box or the window menu's Close
    FrameTick,        // timeUs: the frame the window is about to draw, while frame ticks are on
    Other,
};

struct Event {
    EventKind kind = EventKind::Other;
    int id = 0;
    int x = 0;
    int y = 0;
    int64_t timeUs = 0;
    // A release whose press went elsewhere (a menu, a dialog, a shortcut)
    // is no key the player gave the canvas.
    bool pressSeen = false;
    // A click whose press the desktop counts as the second or third of a
    // double or triple click.
    bool multiClick = false;
};

// The window's size without its frame, 0 x 0 for the designed size, and
// whether it is maximised.
struct WindowState {
    int width = 0;
    int height = 0;
    bool maximised = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

class Platform : public Drawing {
public:
    // A centred window with a client area of width x height above its
    // status bar, a close box and a minimize button, shown at once; false
    // when no window can be opened. It may grow (see the scaling calls
    // below), never below that size.
    virtual bool openWindow(int width, int height, const char* title) = 0;
    // The canvas: the window's only control, with its own retained image.
    virtual Image* createCanvas(int width, int height) = 0;
    virtual void focusCanvas() = 0;
    // False when the platform cannot give the window a menu bar.
    virtual bool buildMenuBar(const std::vector<Menu>& menus) = 0;
    // Adding a timer that runs restarts its period.
    virtual void addTimer(int id, int periodMs) = 0;
    virtual void removeTimer(int id) = 0;
    // Blocks until the next event.
    virtual Event waitEvent() = 0;

    // Reports ShortcutPressed with the id whenever the key goes down in the
    // window.
    virtual void addShortcut(int id, Shortcut key) = 0;
    // Ticks or clears a checkable item without reporting it as chosen.
    virtual void setMenuItemChecked(int id, bool checked) = 0;
    // An insensitive item is greyed out and cannot be chosen.
    virtual void setMenuItemSensitive(int id, bool sensitive) = 0;
    // Whether the desktop wants motion: moves then slide.
    virtual bool animationsEnabled() = 0;
    // The clock of the frame ticks, in microseconds.
    virtual int64_t nowUs() = 0;
    // FrameTick events, one for each frame the window draws, from start to
    // stop; none otherwise, so an idle game wakes for nothing.
    virtual void startFrameTicks() = 0;
    virtual void stopFrameTicks() = 0;
    // The line of text in the status bar below the canvas.
    virtual void setStatusText(const std::string& text) = 0;
    // Dialogs over the window, each closed by its own button; events go on
    // meanwhile.
    virtual void showMessage(const std::string& title, const std::string& heading, const std::string& text) = 0;
    virtual void showAbout(const AboutInfo& about) = 0;
    virtual void showShortcuts(const std::vector<KeyGroup>& groups) = 0;

    // A window that scales its canvas. A platform whose window keeps the
    // designed size ignores these.
    // Before the window is first shown: the size and state it had last time.
    virtual void restoreWindow(const WindowState&) {}
    // The size the window had when neither maximised nor fullscreen (0 x 0
    // while that is the designed size), and whether it is maximised now;
    // none while the platform cannot tell.
    virtual std::optional<WindowState> windowState() const { return std::nullopt; }
    // 0 fits the canvas to the window; 1 to 3 draw it at that scale.
    virtual void setCanvasZoom(int) {}
    // Gives the window the size that shows the canvas at that scale.
    virtual void sizeWindowForZoom(int) {}
    virtual void setFullscreen(bool) {}
};

}  // namespace vornexa
