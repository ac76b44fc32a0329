// The menu bar: "Game" with the play items, the level submenus, "Music" and
// "Quit", then "Help" with "How to play", "Keyboard shortcuts" and "About
// Vornexa".
#pragma once

#include "Platform.h"

#include <vector>

namespace vornexa {

// Item identifiers: the levels use their numbers, 1 to 50.
constexpr int kQuitItem = 60;
constexpr int kMusicItem = 61;
constexpr int kHowToPlayItem = 62;
constexpr int kAboutItem = 63;
constexpr int kNewScrambleItem = 64;
constexpr int kRestartItem = 65;
constexpr int kUndoItem = 66;
constexpr int kRedoItem = 67;
constexpr int kHintItem = 68;
constexpr int kSolveItem = 69;
constexpr int kShortcutsItem = 70;

// The keys of the play items, which work with or without a menu bar; the
// items only show them.
constexpr Shortcut kNewScrambleKey{'N', true};
constexpr Shortcut kRestartKey{'R', true};
constexpr Shortcut kUndoKey{'Z', true};
constexpr Shortcut kRedoKey{'Z', true, true};
constexpr Shortcut kOtherRedoKey{'Y', true};
constexpr Shortcut kShortcutsKey{0xBF, true, true};  // Ctrl+?

// The "Music" item can be chosen when the music has an audio output, and is
// ticked while the music plays; without an output it is shown unticked and
// greyed out. Undo, Redo and Restart start greyed out, as a new level has
// nothing to take back.
std::vector<Menu> GameMenus(bool musicOutput, bool musicOn);

}  // namespace vornexa
