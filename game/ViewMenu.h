// The View menu: the canvas's zoom, fullscreen and the gap's outline.
#pragma once

#include "Platform.h"
#include "Settings.h"
#include "VirtualKeys.h"

namespace vornexa {

constexpr int kZoomFitItem = 80;
// Zoom 1x to 3x are kZoomFitItem + 1 to + 3.
constexpr int kFullscreenItem = 84;
constexpr int kMarkGapItem = 85;

constexpr int ZoomItem(int zoom) { return kZoomFitItem + zoom; }
// Ctrl+0 fits, Ctrl+1 to Ctrl+3 zoom.
constexpr Shortcut ZoomKey(int zoom) { return Shortcut{'0' + zoom, true}; }
constexpr Shortcut kFullscreenKey{kKeyF11, false};

// The zoom items work as a set of radio items: the shell ticks the chosen one.
Menu ViewMenu(const Settings& settings);

}  // namespace vornexa
