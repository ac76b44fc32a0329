/*
 * Puts together the game's wording from plain values, without keeping any state. The two status
 * lines are joined from small pieces that bring their own separator, while the help and About
 * texts are fixed.
 */
#include "GameTexts.h"

namespace vornexa {

namespace {

constexpr const char* kSeparator = " \u00b7 ";

// Chooses the singular for exactly 1: "1 move", but "0 moves" and "42 moves".
std::string Count(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The separator belongs to the hint part, so with no hints the line has no stray dot.
std::string HintsUsed(int32_t hints) { return hints > 0 ? kSeparator + Count(hints, "hint", "hints") : std::string(); }

}  // namespace

std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints) {
    return "Level " + std::to_string(level) + kSeparator + Count(moves, "move", "moves") + HintsUsed(hints);
}

// The next level is named as given; the caller has already gone from the last level back to the
// first.
std::string SolvedStatus(int32_t moves, int32_t hints, int32_t nextLevel) {
    return "Solved in " + Count(moves, "move", "moves") + HintsUsed(hints) + kSeparator +
           "click the picture for level " + std::to_string(nextLevel);
}

HelpText HowToPlay() {
    // The keys listed here are handled in GameShell and GameMenus, so a change there needs one
    // here. Adjacent literals join into one string, and a line breaks only at a \n.
    return HelpText{
        "How to play", "Rebuild the picture on the right",
        "Slide the blocks of the left picture through its empty place until it matches the one on the right. "
        "The block between the pictures belongs in the empty place at the end: the level is solved when, with "
        "that block put back, both pictures are the same. A block moves when you let go of its arrow key.\n"
        "\n"
        "Arrow keys: slide a block into the empty place\n"
        "Backspace, Ctrl+Z: take back a move\n"
        "H: a hint, the next move of the shortest solution found\n"
        "M: music off or on\n"
        "F1: this help\n"
        "Ctrl+Q: quit\n"
        "\n"
        "When the level is solved, click the picture to go on to the next one. The Game menu starts any of "
        "the fifty levels afresh."};
}

AboutInfo AboutVornexa() {
    // One list serves all four credits, so a name added here appears under each of them.
    const std::vector<std::string> developers = {"The Vornexa developers"};
    return AboutInfo{"Vornexa",
                     VORNEXA_VERSION,
                     "A sliding-block puzzle of fifty pictures, with chip music",
                     "Copyright (c) 2026 The Vornexa developers",
                     {{"Authors", developers},
                      {"Pictures", developers},
                      {"Song \u201cGapwalker\u201d", developers},
                      {"Font", developers}}};
}

}  // namespace vornexa
