// The words the game shows besides its canvas: the status line, the help,
// the keyboard-shortcuts window and the About dialog.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vornexa {

// "Level 13 · 42 moves", and " · 3 hints" once hints were used.
std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints);
// "Solved in 58 moves · click or press Enter for level 14", with the hints
// before the way on when there were any; after the last level it says that
// every picture is done.
std::string SolvedStatus(int32_t moves, int32_t hints, int32_t nextLevel);

struct HelpText {
    std::string title;
    std::string heading;
    std::string text;
};

HelpText HowToPlay();
std::vector<KeyGroup> KeyboardShortcuts();
AboutInfo AboutVornexa();

}  // namespace vornexa
