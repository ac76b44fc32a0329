// Subcommands of ymtool register themselves here, one file each, with the
// options they take; the one argument parser and the help read the same
// table.
#pragma once

#include <string>
#include <vector>

namespace ymtool {

// Exit statuses shared by every subcommand.
enum ExitStatus { ExitOk = 0, ExitBadSong = 1, ExitBadArguments = 2 };

struct Option {
    const char* name;         // the long name, without the dashes
    char letter;              // the short name, or 0
    const char* placeholder;  // the value's name in the help ("MS"); null for a switch
    const char* noun;         // what the value is, for messages ("milliseconds")
    const char* help;         // one or more lines for the command's help
};

class Arguments;

struct Command {
    const char* name;
    const char* operands;     // the usage after the options, "FILE..."
    const char* summary;      // one line for the overview
    const char* description;  // the paragraph of the command's help
    std::vector<Option> options;
    int (*run)(const Arguments& arguments);
};

std::vector<Command>& commands();
const Command* findCommand(const std::string& name);

struct RegisterCommand {
    explicit RegisterCommand(const Command& command) { commands().push_back(command); }
};

}  // namespace ymtool
