// The words the game shows besides its canvas: the status line, the help
// and the About dialog.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <string>

namespace vornexa {

// "Level 13 · 42 moves", and " · 3 hints" once hints were used.
std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints);
// "Solved in 58 moves · click the picture for level 14", with the hints
// before the click when there were any.
std::string SolvedStatus(int32_t moves, int32_t hints, int32_t nextLevel);

struct HelpText {
    std::string title;
    std::string heading;
    std::string text;
};

HelpText HowToPlay();
AboutInfo AboutVornexa();

}  // namespace vornexa
