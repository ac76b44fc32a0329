// ymtool: command-line front end of the ymmusic library.
#include "Command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ymtool {
std::vector<Command>& commands() {
    static std::vector<Command> registered;
    return registered;
}
}  // namespace ymtool

namespace {
void printUsage(std::FILE* out) {
    auto list = ymtool::commands();
    std::sort(list.begin(), list.end(),
              [](const ymtool::Command& a, const ymtool::Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "usage: ymtool COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& command : list)
        std::fprintf(out, "  %-7s %s\n      %s\n", command.name, command.usage, command.summary);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return ymtool::ExitBadArguments;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        printUsage(stdout);
        return ymtool::ExitOk;
    }
    for (const auto& command : ymtool::commands()) {
        if (!std::strcmp(command.name, argv[1])) return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "ymtool: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return ymtool::ExitBadArguments;
}
