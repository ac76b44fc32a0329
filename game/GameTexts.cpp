/*
 * Builds the game's wording on demand: status lines, help, shortcut list, About details, menu
 * labels and command-line messages. The functions keep no state and can be called in any order;
 * each call looks its sentences up through the translation helpers and returns a fresh value.
 * Numbers and names are put in after the lookup, so a translation can place them where its grammar
 * needs them. Short fragments are joined by a few private helpers, while command-line errors are
 * built bare and then wrapped by one function that adds the program name and closing hint.
 */
#include "GameTexts.h"

#include "GameMenus.h"
#include "ProgressMenu.h"
#include "Translation.h"
#include "ViewMenu.h"
#include "VirtualKeys.h"
#include "embedded_licence_txt.h"

namespace vornexa {

namespace {

// A plain C string, so one side of each + that uses it must already be a std::string.
constexpr const char* kSeparator = " \u00b7 ";

// Brings its own leading separator, so callers append it without a test; zero hints give an empty
// string and leave no stray dot.
std::string HintsUsed(int32_t hints) {
    // The count is used twice: first to pick the singular or plural form, then to fill in the
    // number.
    return hints > 0 ? kSeparator + WithNumber(TrPlural("%d hint", "%d hints", hints), hints) : std::string();
}

// Lines one below the other, and an empty line between the paragraphs.
std::string Paragraphs(std::initializer_list<std::initializer_list<const char*>> paragraphs) {
    // {{"a", "b"}, {"c"}} becomes "a\nb\n\nc". The blank line is added only once there is text
    // before it, so the result never starts with one.
    std::string text;
    for (const auto& lines : paragraphs) {
        if (!text.empty()) text += "\n\n";
        // Starts empty again for each paragraph, so its first line gets no line break on top of
        // the blank line already added.
        const char* separator = "";
        for (const char* line : lines) {
            text += separator;
            text += line;
            separator = "\n";
        }
    }
    return text;
}

// A key pressed without Control; Shift stays false by its default.
Shortcut Key(int key) { return Shortcut{key, false}; }

}  // namespace

// The best score is tested for presence, not for being above zero. Level 13 with 42 moves, no
// hints and no best gives "Level 13 · 42 moves".
std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints, std::optional<int32_t> fewestMoves) {
    // Translators: the status bar while a level is played, e.g. "Level 13 · 42 moves · 3 hints · best 38".
    std::string status = WithNumber(Tr("Level %d"), level) + kSeparator +
                         WithNumber(TrPlural("%d move", "%d moves", moves), moves) + HintsUsed(hints);
    // Translators: the fewest moves that solved this level before.
    if (fewestMoves) status += kSeparator + WithNumber(Tr("best %d"), *fewestMoves);
    return status;
}

// A nextLevel of 1 is taken as the sign that the last level was just solved, since the way on then
// wraps to the start. Passing 1 in any other case would announce that the pictures are done.
std::string SolvedStatus(int32_t moves, int32_t hints, int32_t nextLevel) {
    // Translators: the status bar after a solve, e.g. "Solved in 58 moves · click or press Enter for level 14";
    // after level 50 "all fifty pictures are done" comes before the way on. It must fit a 640-pixel bar.
    const std::string allDone = nextLevel == 1 ? kSeparator + std::string(Tr("all fifty pictures are done")) : "";
    return WithNumber(TrPlural("Solved in %d move", "Solved in %d moves", moves), moves) + HintsUsed(hints) + allDone +
           kSeparator + WithNumber(Tr("click or press Enter for level %d"), nextLevel);
}

// The keys are spelled out inside the sentences, so a changed shortcut has to be changed here by
// hand, and in the translations too. Each inner list is one paragraph, each string in it a line.
HelpText HowToPlay() {
    return HelpText{
        Tr("How to play"), Tr("Rebuild the picture on the right"),
        Paragraphs({{Tr("An arrow key moves the gap: the block beside it slides in. Left slides the block on the "
                        "gap's left to the right; a move happens when you let go of the key."),
                     Tr("A click on a block in the gap's row or column slides it and every block between it and the "
                        "gap one place towards the gap."),
                     Tr("When the level is solved, click the picture or press Enter, the space bar or N for the next "
                        "one.")},
                    {Tr("Slide the blocks of the left picture until it matches the one on the right. The block "
                        "between the pictures belongs in the gap at the end: the level is solved when, with that "
                        "block put back, both pictures are the same.")},
                    {Tr("Backspace, Ctrl+Z: take back a move; Ctrl+Shift+Z, Ctrl+Y: make it again"),
                     Tr("H: a hint, the next move of the shortest solution found; Solve in the Game menu plays them "
                        "all"),
                     Tr("Ctrl+N: this level scrambled afresh; Ctrl+R: back to the start of this scramble"),
                     Tr("M: music off or on"),
                     Tr("Ctrl+1, Ctrl+2, Ctrl+3: the picture at 1x, 2x, 3x; Ctrl+0: fitted to the window"),
                     Tr("F11: fullscreen and back"), Tr("Ctrl+U: the first level not solved yet"),
                     Tr("F1: this help; Ctrl+?: every key"), Tr("Ctrl+Q: quit")},
                    {Tr("The Game menu starts any of the fifty levels afresh.")}})};
}

// Keys listed together on one line share its description. Undo, redo, zoom and most Control
// shortcuts come from shared constants and follow a change there; Quit's Ctrl+Q is written out
// here.
std::vector<KeyGroup> KeyboardShortcuts() {
    return {{Tr("Playing"),
             {{{Key(kKeyLeft), Key(kKeyUp), Key(kKeyRight), Key(kKeyDown)},
               Tr("Move the gap: the block beside it slides in")},
              {{Key(kKeyBackspace), kUndoKey}, Tr("Take back a move")},
              {{kRedoKey, kOtherRedoKey}, Tr("Make a move taken back again")},
              {{Key(kKeyH)}, Tr("A hint: the next move of a solution")}}},
            {Tr("After a solve"), {{{Key(kKeyEnter), Key(kKeySpace), Key(kKeyN)}, Tr("The next level")}}},
            {Tr("Game"),
             {{{kNewScrambleKey}, Tr("This level scrambled afresh")},
              {{kRestartKey}, Tr("Back to the start of this scramble")},
              {{Key(kKeyM)}, Tr("Music off or on")},
              {{Key(kKeyF1)}, Tr("How to play")},
              {{kFirstUnsolvedKey}, Tr("The first level not solved yet")},
              {{kShortcutsKey}, Tr("Keyboard shortcuts")},
              {{Shortcut{kKeyQ, true}}, Tr("Quit")}}},
            {Tr("View"),
             {{{ZoomKey(1), ZoomKey(2), ZoomKey(3)}, Tr("The picture at 1x, 2x, 3x")},
              {{ZoomKey(kZoomFit)}, Tr("The picture fitted to the window")},
              {{kFullscreenKey}, Tr("Fullscreen and back")}}}};
}

AboutInfo AboutVornexa() {
    // One translated name serves all four credit groups. Authors has to stay first, because
    // AboutInfo takes its first group as the authors.
    const std::vector<std::string> developers = {Tr("The Vornexa developers")};
    return AboutInfo{
        "Vornexa",
        VORNEXA_VERSION,
        Tr("A sliding-block puzzle of fifty pictures, with chip music"),
        Tr("Copyright (c) 2026 The Vornexa developers"),
        {{Tr("Authors"), developers},
         {Tr("Pictures"), developers},
         {Tr("Song \u201cGapwalker\u201d"), developers},
         {Tr("Font"), developers}},
        std::string(reinterpret_cast<const char*>(vornexa_data::licence_txt), vornexa_data::licence_txt_size)};
}

// The zoom labels go in by position: zoom[0] is 1x, so the index is the scale less one. The
// underscores sit inside the translated strings, which lets a translation choose its own mnemonic
// letter.
ViewTexts ViewMenuTexts() {
    return ViewTexts{Tr("_View"),
                     {Tr("Zoom _1x"), Tr("Zoom _2x"), Tr("Zoom _3x")},
                     Tr("Fit to _window"),
                     Tr("_Fullscreen"),
                     Tr("Mark the _gap")};
}

std::string FirstUnsolvedLabel() { return Tr("_First unsolved level"); }

// The option columns are padded to 14 characters, as in "  --help      ", so the descriptions line
// up; a new option needs the same width. The range 1 to 50 is plain text and does not follow
// kLevelCount.
std::string UsageText() {
    // The options stay as they are typed; only what they do is translated.
    return Filled(Tr("Usage: %s"), {"vornexa [--level N]"}) + "\n" +
           Tr("A sliding-block puzzle of fifty pictures, with chip music.") + "\n\n  --level N   " +
           Tr("start at level N, 1 to 50") + "\n  --help      " + Tr("show this help and exit") + "\n  --version   " +
           Tr("show the version and exit") + "\n";
}

// The first piece is made a std::string because + cannot join two C strings.
std::string VersionText() { return std::string("vornexa ") + VORNEXA_VERSION + "\n"; }

// Carries no program name or line break; CommandLineFailure adds both.
std::string MissingLevelError() { return Tr("--level needs a level number, 1 to 50"); }

std::string BadLevelError(const std::string& given) {
    return Filled(Tr("--level takes a level number from 1 to 50, not \u201c%s\u201d"), {given});
}

std::string UnknownArgumentError(const std::string& given) {
    return Filled(Tr("unknown argument \u201c%s\u201d"), {given});
}

// Expects an error without a line break at its end. MissingLevelError's text comes out as
// "vornexa: --level needs a level number, 1 to 50", with the hint about --help on the line below.
std::string CommandLineFailure(const std::string& error) {
    return "vornexa: " + error + "\n" + Tr("Try \u201cvornexa --help\u201d for the options.") + "\n";
}

// Already a finished line with program name and line break, so it must not go through
// CommandLineFailure as well. The path fills the first %s and the reason the one in brackets.
std::string UnreadableKeptFile(const std::string& path, const std::string& reason) {
    return "vornexa: " + Filled(Tr("ignoring %s (%s); it is written anew at the next change"), {path, reason}) + "\n";
}

std::string UnwritableKeptFile(const std::string& path, const std::string& reason) {
    return "vornexa: " + Filled(Tr("cannot save %s (%s); the game goes on without it"), {path, reason}) + "\n";
}

// Has no line break or full stop, so that it can stand in the brackets of a warning such as
// UnreadableKeptFile's.
std::string OutOfRange(const std::string& key) { return Filled(Tr("%s is out of range"), {key}); }

}  // namespace vornexa
