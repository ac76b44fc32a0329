/*
 * Builds the Game and Help menus as plain data, with the item identifiers that GameShell::Act
 * later switches on. GameShell::Menus adds the progress to them and puts the View menu before the
 * last one, so Help must stay at the end. Later changes to ticks and greying go through the
 * platform by identifier.
 */
#include "GameMenus.h"

#include "Translation.h"
#include "VirtualKeys.h"

#include <string>

namespace vornexa {

namespace {

// A number with the mnemonic on its last digit: "1_0" for 10.
std::string WithLastDigitMarked(int number) {
    const std::string digits = std::to_string(number);
    return digits.substr(0, digits.size() - 1) + "_" + digits.back();
}

MenuItem Item(const std::string& label, int id, Shortcut shownKey = {}, bool sensitive = true) {
    MenuItem item;
    item.label = label;
    item.id = id;
    item.shownKey = shownKey;
    item.sensitive = sensitive;
    return item;
}

MenuItem Separator() {
    MenuItem separator;
    separator.separator = true;
    return separator;
}

}  // namespace

std::vector<Menu> GameMenus(bool musicOutput, bool musicOn) {
    Menu game{Tr("_Game"), {}};
    game.items.push_back(Item(Tr("_New scramble"), kNewScrambleItem, kNewScrambleKey));
    // GameShell::StartUp updates the item states before it builds the menu bar, so the bar's
    // starting state has to be right here.
    game.items.push_back(Item(Tr("_Restart level"), kRestartItem, kRestartKey, false));
    game.items.push_back(Separator());
    game.items.push_back(Item(Tr("_Undo"), kUndoItem, kUndoKey, false));
    game.items.push_back(Item(Tr("R_edo"), kRedoItem, kRedoKey, false));
    game.items.push_back(Item(Tr("_Hint"), kHintItem, Shortcut{kKeyH, false}));
    game.items.push_back(Item(Tr("_Solve"), kSolveItem));
    game.items.push_back(Separator());
    for (int i = 0; i < 5; ++i) {
        // The submenus take the digits 1 to 5, the levels in them 1 to 0.
        MenuItem submenu;
        // For i = 1 this gives "11-_20", with the mnemonic on the 2.
        submenu.label = std::to_string(10 * i + 1) + "-_" + std::to_string(i + 1) + "0";
        // The identifier is the level number itself: i = 2 and j = 7 make level 27.
        for (int j = 1; j <= 10; ++j) submenu.children.push_back(Item(WithLastDigitMarked(10 * i + j), 10 * i + j));
        game.items.push_back(submenu);
    }
    game.items.push_back(Separator());
    MenuItem music = Item(Tr("_Music"), kMusicItem, Shortcut{kKeyM, false}, musicOutput);
    music.checkable = true;
    music.checked = musicOutput && musicOn;
    game.items.push_back(music);
    MenuItem quit = Item(Tr("_Quit"), kQuitItem);
    // Quit sets shortcut rather than shownKey, because GameShell registers no key of its own for
    // it, as it does for Undo or Redo.
    quit.shortcut = Shortcut{kKeyQ, true};
    game.items.push_back(quit);

    Menu help{Tr("_Help"), {}};
    MenuItem howToPlay = Item(Tr("_How to play"), kHowToPlayItem);
    howToPlay.shortcut = Shortcut{kKeyF1, false};
    help.items.push_back(howToPlay);
    help.items.push_back(Item(Tr("_Keyboard shortcuts"), kShortcutsItem, kShortcutsKey));
    help.items.push_back(Item(Tr("_About Vornexa"), kAboutItem));
    return {game, help};
}

}  // namespace vornexa
