// Subcommands of ymtool register themselves here, one file each.
#pragma once

#include <vector>

namespace ymtool {

// Exit statuses shared by every subcommand.
enum ExitStatus { ExitOk = 0, ExitBadSong = 1, ExitBadArguments = 2 };

struct Command {
    const char* name;
    const char* usage;    // the arguments after the name
    const char* summary;  // one line for the overview
    // argv[0] is the command's name.
    int (*run)(int argc, char** argv);
};

std::vector<Command>& commands();

struct RegisterCommand {
    explicit RegisterCommand(const Command& command) { commands().push_back(command); }
};

}  // namespace ymtool
