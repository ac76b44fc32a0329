// The words the game shows besides its canvas: the status line, the help,
// the keyboard-shortcuts window, the About dialog, the menus added to the
// designed ones, the command line and the warnings about the kept settings.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornexa {

// "Level 13 · 42 moves", and " · 3 hints" once hints were used, and
// " · best 38" once the level has been solved before.
std::string PlayingStatus(int32_t level, int32_t moves, int32_t hints,
                          std::optional<int32_t> fewestMoves = std::nullopt);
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

// Menu labels, with their mnemonics.
struct ViewTexts {
    std::string menu;
    std::string zoom[3];  // 1x to 3x
    std::string fit;
    std::string fullscreen;
    std::string markGap;
};
ViewTexts ViewMenuTexts();
std::string FirstUnsolvedLabel();

// The command line: the help and version it prints, and why it refused
// what it was given.
std::string UsageText();
std::string VersionText();
std::string MissingLevelError();
std::string BadLevelError(const std::string& given);
std::string UnknownArgumentError(const std::string& given);
// A line for standard error after a refused command line.
std::string CommandLineFailure(const std::string& error);

// The settings or progress file could not be read and is set aside, or
// could not be written; each is said once per run.
std::string UnreadableKeptFile(const std::string& path, const std::string& reason);
std::string UnwritableKeptFile(const std::string& path, const std::string& reason);
// The reason a kept value is refused: "View.zoom is out of range".
std::string OutOfRange(const std::string& key);

}  // namespace vornexa
