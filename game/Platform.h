// What the game needs from its windowing and drawing toolkit. The game talks
// only to these interfaces; platform/ implements them on GTK 3 and cairo, and
// tests implement them with scripted fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

struct MenuItem {
    std::string label;
    int id = 0;  // 0 for a submenu or a separator
    bool separator = false;
    std::vector<MenuItem> children;  // non-empty for a submenu
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

enum class EventKind {
    MenuChosen,      // id: the item's identifier
    TimerTick,       // id: the timer's identifier
    Restored,        // the window came back after having been minimized
    CanvasClick,     // left button pressed on the canvas and released inside it
    CanvasKeyUp,     // id: the key's Windows virtual-key code
    CloseRequested,  // close box or the window menu's Close
    Other,
};

struct Event {
    EventKind kind = EventKind::Other;
    int id = 0;
};

class Platform : public Drawing {
public:
    // A fixed-size, centred window with a client area of width x height,
    // a close box and a minimize button, shown at once; false when no
    // window can be opened.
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
};

}  // namespace vornexa
