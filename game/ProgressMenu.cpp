/*
 * Works on menus that are already built: it walks the first menu's tree to tick the solved levels,
 * then inserts the item that leads to the first unsolved one.
 */
#include "ProgressMenu.h"

#include "GameTexts.h"
#include "LevelTable.h"

#include <algorithm>

namespace vornexa {

namespace {

void TickLevels(std::vector<MenuItem>& items, const Progress& progress) {
    for (MenuItem& item : items) {
        TickLevels(item.children, progress);
        // Only leaves count as levels, so a submenu whose own id falls in the level range stays
        // unticked.
        if (item.children.empty() && item.id >= 1 && item.id <= kLevelCount) {
            item.checkable = true;
            item.tickStays = true;
            item.checked = progress.Solved(item.id);
        }
    }
}

}  // namespace

void AddProgress(std::vector<Menu>& menus, const Progress& progress) {
    if (menus.empty()) return;
    std::vector<MenuItem>& game = menus.front().items;
    TickLevels(game, progress);
    MenuItem first;
    first.label = FirstUnsolvedLabel();
    first.id = kFirstUnsolvedItem;
    first.shortcut = kFirstUnsolvedKey;
    // Right after the last of the level submenus.
    const auto lastLevels =
        std::find_if(game.rbegin(), game.rend(), [](const MenuItem& item) { return !item.children.empty(); });
    // base() points one past the submenu found; with no submenu it is begin(), and the item goes
    // first.
    game.insert(lastLevels.base(), first);
}

}  // namespace vornexa
