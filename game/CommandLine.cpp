/*
 * Turns the arguments into an action and a start level, reading from left to right. The first
 * help, version or faulty argument ends the reading, so "--level 0 --help" is refused while
 * "--help --level 0" shows the help. When the level is given twice, the last one counts.
 */
#include "CommandLine.h"

#include "GameTexts.h"
#include "LevelTable.h"

#include <charconv>

namespace vornexa {

namespace {

bool ParseLevel(const std::string& text, int32_t& level) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number in range: "7x" stops short of the end, and an empty text or
    // an overflow sets the error. The caller's level then stays as it was.
    if (error != std::errc() || at != end || value < 1 || value > kLevelCount) return false;
    level = value;
    return true;
}

CommandLine Answered(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

CommandLine Refused(std::string error) { return CommandLine{CommandLine::Action::Fail, 1, std::move(error)}; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return Answered(CommandLine::Action::Help);
        if (argument == "--version") return Answered(CommandLine::Action::Version);
        std::string value;
        if (argument == "--level") {
            if (i + 1 == arguments.size()) return Refused(MissingLevelError());
            value = arguments[++i];
        } else if (argument.starts_with("--level=")) {
            value = argument.substr(8);
        } else {
            return Refused(UnknownArgumentError(argument));
        }
        if (!ParseLevel(value, line.level)) return Refused(BadLevelError(value));
    }
    return line;
}

}  // namespace vornexa
