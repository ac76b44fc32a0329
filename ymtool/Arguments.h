// The one argument parser of every subcommand (getopt_long over the
// command's option table), the messages of a usage error, and the parsers of
// the values options take.
#pragma once

#include "Command.h"
#include "ymMusic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ymtool {

class Arguments {
public:
    explicit Arguments(const Command& command) : command_(&command) {}

    const Command& command() const { return *command_; }
    bool has(const char* option) const;
    // The value given last, or null.
    const char* value(const char* option) const;
    const std::vector<const char*>& operands() const { return operands_; }

    // Prints "ymtool COMMAND: message", the usage line and where the help
    // is, and returns ExitBadArguments.
    int usageError(const std::string& message) const;
    // Those lines as text.
    std::string usageText(const std::string& message) const;
    // The usage error of a value that option does not take.
    int badValue(const char* option, const char* value) const;

private:
    friend int parseArguments(int argc, char** argv, Arguments& arguments);

    const Command* command_;
    std::vector<std::pair<const char*, const char*>> given_;  // option name, value (null for a switch)
    std::vector<const char*> operands_;
};

// Parses argv (argv[0] is the command's name) into arguments: -1 when the
// command should run, else the exit status (its help printed for --help, a
// usage error for anything it does not take).
int parseArguments(int argc, char** argv, Arguments& arguments);

// The command's help: usage, description and every option explained.
std::string commandHelp(const Command& command);

// Whole decimal numbers up to max, no sign.
bool parseUnsigned(const char* text, uint64_t max, uint64_t& value);
// Seconds as a decimal fraction, from 0 up to a day, in samples at rate.
bool parseSeconds(const char* text, uint64_t& samples, uint32_t rate = YM_SAMPLE_RATE);
// Voice letters A to H in any case ("AC"): bit 0 for A and so on.
bool parseVoices(const char* text, uint32_t& voices);

}  // namespace ymtool
