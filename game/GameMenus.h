// The menu bar: "Game" with the level submenus, "Music" and "Quit", then
// "Help" with "How to play" and "About Vornexa".
#pragma once

#include "Platform.h"

#include <vector>

namespace vornexa {

// Item identifiers: the levels use their numbers, 1 to 50.
constexpr int kQuitItem = 60;
constexpr int kMusicItem = 61;
constexpr int kHowToPlayItem = 62;
constexpr int kAboutItem = 63;

// The "Music" item is ticked and can be chosen when the music has an audio
// output; without one it is shown unticked and greyed out.
std::vector<Menu> GameMenus(bool musicOutput);

}  // namespace vornexa
