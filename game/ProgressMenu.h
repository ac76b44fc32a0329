// What the Game menu shows of the progress: a tick on every solved level and
// the item that goes to the first level not solved yet.
#pragma once

#include "Platform.h"
#include "Progress.h"

#include <vector>

namespace vornexa {

constexpr int kFirstUnsolvedItem = 86;
constexpr Shortcut kFirstUnsolvedKey{'U', true};

// menus holds the Game menu first, with the level submenus in it.
void AddProgress(std::vector<Menu>& menus, const Progress& progress);

}  // namespace vornexa
