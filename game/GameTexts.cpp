#include "GameTexts.h"

#include "GameMenus.h"
#include "ProgressMenu.h"
#include "ViewMenu.h"
#include "VirtualKeys.h"
#include "embedded_licence_txt.h"

namespace vornexa {

namespace {

constexpr const char* kSeparator = " \u00b7 ";

std::string Count(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string HintsUsed(int32_t hints) { return hints > 0 ? kSeparator + Count(hints, "hint", "hints") : std::string(); }

Shortcut Key(int key) { return Shortcut{key, false}; }

}  // namespace

std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints, std::optional<int32_t> fewestMoves) {
    std::string status = "Level " + std::to_string(level) + kSeparator + Count(moves, "move", "moves") + HintsUsed(hints);
    if (fewestMoves) status += kSeparator + std::string("best ") + std::to_string(*fewestMoves);
    return status;
}

std::string SolvedStatus(int32_t moves, int32_t hints, int32_t nextLevel) {
    const std::string allDone = nextLevel == 1 ? kSeparator + std::string("all fifty pictures are done") : "";
    return "Solved in " + Count(moves, "move", "moves") + HintsUsed(hints) + allDone + kSeparator +
           "click or press Enter for level " + std::to_string(nextLevel);
}

HelpText HowToPlay() {
    return HelpText{
        "How to play", "Rebuild the picture on the right",
        "An arrow key moves the gap: the block beside it slides in. Left slides the block on the gap's left to "
        "the right; a move happens when you let go of the key.\n"
        "A click on a block in the gap's row or column slides it and every block between it and the gap one "
        "place towards the gap.\n"
        "When the level is solved, click the picture or press Enter, the space bar or N for the next one.\n"
        "\n"
        "Slide the blocks of the left picture until it matches the one on the right. The block between the "
        "pictures belongs in the gap at the end: the level is solved when, with that block put back, both "
        "pictures are the same.\n"
        "\n"
        "Backspace, Ctrl+Z: take back a move; Ctrl+Shift+Z, Ctrl+Y: make it again\n"
        "H: a hint, the next move of the shortest solution found; Solve in the Game menu plays them all\n"
        "Ctrl+N: this level scrambled afresh; Ctrl+R: back to the start of this scramble\n"
        "M: music off or on\n"
        "Ctrl+1, Ctrl+2, Ctrl+3: the picture at 1x, 2x, 3x; Ctrl+0: fitted to the window\n"
        "F11: fullscreen and back\n"
        "Ctrl+U: the first level not solved yet\n"
        "F1: this help; Ctrl+?: every key\n"
        "Ctrl+Q: quit\n"
        "\n"
        "The Game menu starts any of the fifty levels afresh."};
}

std::vector<KeyGroup> KeyboardShortcuts() {
    return {
        {"Playing",
         {{{Key(kKeyLeft), Key(kKeyUp), Key(kKeyRight), Key(kKeyDown)}, "Move the gap: the block beside it slides in"},
          {{Key(kKeyBackspace), kUndoKey}, "Take back a move"},
          {{kRedoKey, kOtherRedoKey}, "Make a move taken back again"},
          {{Key(kKeyH)}, "A hint: the next move of a solution"}}},
        {"After a solve", {{{Key(kKeyEnter), Key(kKeySpace), Key(kKeyN)}, "The next level"}}},
        {"Game",
         {{{kNewScrambleKey}, "This level scrambled afresh"},
          {{kRestartKey}, "Back to the start of this scramble"},
          {{Key(kKeyM)}, "Music off or on"},
          {{Key(kKeyF1)}, "How to play"},
          {{kFirstUnsolvedKey}, "The first level not solved yet"},
          {{kShortcutsKey}, "Keyboard shortcuts"},
          {{Shortcut{kKeyQ, true}}, "Quit"}}},
        {"View",
         {{{ZoomKey(1), ZoomKey(2), ZoomKey(3)}, "The picture at 1x, 2x, 3x"},
          {{ZoomKey(kZoomFit)}, "The picture fitted to the window"},
          {{kFullscreenKey}, "Fullscreen and back"}}}};
}

AboutInfo AboutVornexa() {
    const std::vector<std::string> developers = {"The Vornexa developers"};
    return AboutInfo{
        "Vornexa",
        VORNEXA_VERSION,
        "A sliding-block puzzle of fifty pictures, with chip music",
        "Copyright (c) 2026 The Vornexa developers",
        {{"Authors", developers},
         {"Pictures", developers},
         {"Song \u201cGapwalker\u201d", developers},
         {"Font", developers}},
        std::string(reinterpret_cast<const char*>(vornexa_data::licence_txt), vornexa_data::licence_txt_size)};
}

ViewTexts ViewMenuTexts() {
    return ViewTexts{"_View", {"Zoom _1x", "Zoom _2x", "Zoom _3x"}, "Fit to _window", "_Fullscreen", "Mark the _gap"};
}

std::string FirstUnsolvedLabel() { return "_First unsolved level"; }

std::string UsageText() {
    return "Usage: vornexa [--level N]\n"
           "A sliding-block puzzle of fifty pictures, with chip music.\n"
           "\n"
           "  --level N   start at level N, 1 to 50\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n";
}

std::string VersionText() { return std::string("vornexa ") + VORNEXA_VERSION + "\n"; }

std::string MissingLevelError() { return "--level needs a level number, 1 to 50"; }

std::string BadLevelError(const std::string& given) {
    return "--level takes a level number from 1 to 50, not \u201c" + given + "\u201d";
}

std::string UnknownArgumentError(const std::string& given) { return "unknown argument \u201c" + given + "\u201d"; }

std::string CommandLineFailure(const std::string& error) {
    return "vornexa: " + error + "\nTry \u201cvornexa --help\u201d for the options.\n";
}

std::string UnreadableKeptFile(const std::string& path, const std::string& reason) {
    return "vornexa: ignoring " + path + " (" + reason + "); it is written anew at the next change\n";
}

std::string UnwritableKeptFile(const std::string& path, const std::string& reason) {
    return "vornexa: cannot save " + path + " (" + reason + "); the game goes on without it\n";
}

}  // namespace vornexa
