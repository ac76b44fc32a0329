// The game's command line: --help, --version and --level N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornexa {

struct CommandLine {
    enum class Action { Play, Help, Version, Fail };
    Action action = Action::Play;
    int32_t level = 1;
    // Why the command line was refused, for Fail.
    std::string error;
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vornexa
