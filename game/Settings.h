// What the player chose and wants back at the next start: the music, the
// view and the window.
#pragma once

namespace vornexa {

// 0 fits the canvas to the window; 1 to 3 show it at that whole-number scale.
constexpr int kZoomFit = 0;
constexpr int kZoomLargest = 3;

struct Settings {
    bool musicOn = true;
    int zoom = kZoomFit;
    // The window's size without its frame; 0 x 0 leaves the designed size.
    int windowWidth = 0;
    int windowHeight = 0;
    bool maximised = false;
    bool markGap = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace vornexa
