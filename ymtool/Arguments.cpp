/*
 * Turns a subcommand's argv into named options and operands, and words the messages and help that
 * go with them. parseArguments builds getopt_long's tables from the command's option table and
 * fills the Arguments object, which the command then queries through has, value and operands.
 * Options are filed under their long name however they were typed, so lookups use that name. A
 * wrong command line ends in usageError, which prints to stderr and yields the exit status. The
 * value parsers at the end report failure by returning false.
 */
#include "Arguments.h"

#include "ymMusic.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ymtool {
namespace {

// getopt_long codes of the table's options: kFirstCode + index.
constexpr int kFirstCode = 256;

std::string spelled(const Option& option) {
    return option.letter ? std::string("-") + option.letter : std::string("--") + option.name;
}

// Long options arrive as 256 plus their index, so 258 is the third entry; short ones arrive as
// their letter, which lies below 256 and cannot clash. Null means neither, as for an unknown
// letter.
const Option* byCode(const Command& command, int code) {
    if (code >= kFirstCode && code < kFirstCode + static_cast<int>(command.options.size()))
        return &command.options[static_cast<std::size_t>(code - kFirstCode)];
    for (const Option& option : command.options)
        if (option.letter && option.letter == code) return &option;
    return nullptr;
}

}  // namespace

bool Arguments::has(const char* option) const {
    for (const auto& given : given_)
        if (!std::strcmp(given.first, option)) return true;
    return false;
}

const char* Arguments::value(const char* option) const {
    const char* found = nullptr;
    // No early exit, so a repeated option ends with its last value.
    for (const auto& given : given_)
        if (!std::strcmp(given.first, option)) found = given.second;
    return found;
}

std::string Arguments::usageText(const std::string& message) const {
    const std::string name = command_->name;
    return "ymtool " + name + ": " + message + "\nusage: ymtool " + name + " " + command_->operands +
           "\nTry 'ymtool help " + name + "' for every option.\n";
}

int Arguments::usageError(const std::string& message) const {
    std::fputs(usageText(message).c_str(), stderr);
    return ExitBadArguments;
}

int Arguments::badValue(const char* option, const char* value) const {
    for (const Option& o : command_->options) {
        if (std::strcmp(o.name, option) != 0) continue;
        return usageError(spelled(o) + " needs " + o.noun + ", not '" + value + "'");
    }
    return usageError(std::string("bad value '") + value + "'");
}

int parseArguments(int argc, char** argv, Arguments& arguments) {
    const Command& command = arguments.command();
    // "-" first: operands come back in order as code 1; ":" next: a missing
    // value comes back as ':'.
    std::string letters = "-:h";
    std::vector<option> table;
    for (std::size_t i = 0; i < command.options.size(); ++i) {
        const Option& o = command.options[i];
        table.push_back(
            {o.name, o.placeholder ? required_argument : no_argument, nullptr, kFirstCode + static_cast<int>(i)});
        if (o.letter) letters += std::string(1, o.letter) + (o.placeholder ? ":" : "");
    }
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({nullptr, 0, nullptr, 0});

    // Keeps getopt from printing messages of its own; usageError words them.
    opterr = 0;
    optind = 0;  // starts GNU getopt afresh
    for (;;) {
        const int code = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            arguments.operands_.push_back(optarg);
        } else if (code == 'h') {
            // Help ends the parsing at once, so mistakes further along the line go unreported.
            std::fputs(commandHelp(command).c_str(), stdout);
            return ExitOk;
        } else if (code == ':') {
            const Option* o = byCode(command, optopt);
            return arguments.usageError(o ? spelled(*o) + " needs " + o->noun : "an option needs a value");
        } else if (code == '?') {
            const Option* o = byCode(command, optopt);
            // A known long option lands here when a switch was given a value, as in --name=value.
            if (o && optopt >= kFirstCode) return arguments.usageError(spelled(*o) + " takes no value");
            // optopt holds an unknown letter but is 0 for an unknown long name, which is then
            // taken from the argument getopt has just passed.
            const std::string text = optopt && optopt < kFirstCode ? std::string("-") + static_cast<char>(optopt)
                                                                   : std::string(argv[optind - 1]);
            return arguments.usageError("unknown option '" + text + "'");
        } else if (const Option* o = byCode(command, code)) {
            // Pointers into the option table and argv are kept, not copies, so both must outlive
            // the Arguments object.
            arguments.given_.emplace_back(o->name, o->placeholder ? optarg : nullptr);
        }
    }
    // Whatever follows "--".
    for (; optind < argc; ++optind) arguments.operands_.push_back(argv[optind]);
    return -1;
}

std::string commandHelp(const Command& command) {
    std::string text = std::string("usage: ymtool ") + command.name + " " + command.operands + "\n\n" +
                       command.description + "\n\noptions:\n";
    std::vector<std::string> left;
    std::size_t width = 0;
    for (const Option& o : command.options) {
        // Six spaces match the width of a short name with its indent and comma, so long names line
        // up with or without a letter.
        std::string l = o.letter ? std::string("  -") + o.letter + ", " : std::string("      ");
        l += std::string("--") + o.name + (o.placeholder ? std::string(" ") + o.placeholder : std::string());
        width = std::max(width, l.size());
        left.push_back(l);
    }
    left.push_back("  -h, --help");
    // The added 2 is the gap before the help text; it also keeps width above the longest entry, so
    // the subtraction in line cannot wrap below zero.
    width = std::max(width, left.back().size()) + 2;
    const auto line = [&](const std::string& l, const char* help) {
        std::string out = l + std::string(width - l.size(), ' ');
        for (const char* p = help; *p; ++p) {
            out += *p;
            if (*p == '\n') out.append(width, ' ');
        }
        return out + "\n";
    };
    for (std::size_t i = 0; i < command.options.size(); ++i) text += line(left[i], command.options[i].help);
    return text + line(left.back(), "show this help and exit");
}

bool parseUnsigned(const char* text, uint64_t max, uint64_t& value) {
    // strtoull would skip blanks and accept a sign, turning -1 into a huge number, so the first
    // character must be a digit. value is left alone on failure.
    if (!*text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || v > max) return false;
    value = v;
    return true;
}

bool parseSeconds(const char* text, uint64_t& samples, uint32_t rate) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    // The negated comparison also refuses NaN. At 44100 samples a second, 1.5 gives 66150.
    if (errno || *end || !(seconds >= 0.0) || seconds > 86400.0) return false;
    samples = static_cast<uint64_t>(std::llround(seconds * rate));
    return true;
}

bool parseVoices(const char* text, uint32_t& voices) {
    voices = 0;
    for (const char* p = text; *p; ++p) {
        const int letter = std::toupper(static_cast<unsigned char>(*p));
        if (letter < 'A' || letter > 'H') return false;
        // "AC" gives 1 | 4 = 5, and a repeated letter changes nothing. An empty text leaves 0,
        // which is refused below.
        voices |= 1u << (letter - 'A');
    }
    return voices != 0;
}

}  // namespace ymtool
