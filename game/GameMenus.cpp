/*
 * Builds the menu tree as plain values for the platform to show. An underscore in a label stands
 * before its mnemonic character, and the identifiers given here are the ones GameShell::Handle
 * acts on.
 */
#include "GameMenus.h"

#include "VirtualKeys.h"

#include <string>

namespace vornexa {

namespace {

// A number with the mnemonic on its last digit: "1_0" for 10.
std::string WithLastDigitMarked(int number) {
    const std::string digits = std::to_string(number);
    return digits.substr(0, digits.size() - 1) + "_" + digits.back();
}

MenuItem Item(const std::string& label, int id) {
    MenuItem item;
    item.label = label;
    item.id = id;
    return item;
}

}  // namespace

std::vector<Menu> GameMenus(bool musicOutput) {
    Menu game{"_Game", {}};
    for (int i = 0; i < 5; ++i) {
        // The submenus take the digits 1 to 5, the levels in them 1 to 0.
        MenuItem submenu;
        // For i = 2 this gives "21-_30", with the mnemonic on the 3.
        submenu.label = std::to_string(10 * i + 1) + "-_" + std::to_string(i + 1) + "0";
        // The identifier is the level number itself, up to 10 * 4 + 10 = 50, so the shell can load
        // it without a lookup.
        for (int j = 1; j <= 10; ++j) submenu.children.push_back(Item(WithLastDigitMarked(10 * i + j), 10 * i + j));
        game.items.push_back(submenu);
    }
    MenuItem separator;
    separator.separator = true;
    game.items.push_back(separator);
    MenuItem music = Item("_Music", kMusicItem);
    music.checkable = true;
    music.checked = musicOutput;
    music.sensitive = musicOutput;
    // M is set as shownKey and not as shortcut, because GameShell::HandleKey acts on that key
    // itself.
    music.shownKey = Shortcut{kKeyM, false};
    game.items.push_back(music);
    MenuItem quit = Item("_Quit", kQuitItem);
    quit.shortcut = Shortcut{kKeyQ, true};
    game.items.push_back(quit);

    Menu help{"_Help", {}};
    MenuItem howToPlay = Item("_How to play", kHowToPlayItem);
    howToPlay.shortcut = Shortcut{kKeyF1, false};
    help.items.push_back(howToPlay);
    help.items.push_back(Item("_About Vornexa", kAboutItem));
    return {game, help};
}

}  // namespace vornexa
