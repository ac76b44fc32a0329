// ymtool: command-line front end of the ymmusic library.
#include "Arguments.h"
#include "Command.h"
#include "ymMusic.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace ymtool {

// The list is built on the first call, so code that runs during static initialisation can add to
// it whatever the order of the source files. Callers get the list itself, not a copy.
std::vector<Command>& commands() {
    static std::vector<Command> registered;
    return registered;
}

// The result points into the list, so adding a command afterwards may leave it dangling. With
// duplicate names the first one registered wins.
const Command* findCommand(const std::string& name) {
    for (const Command& command : commands())
        if (name == command.name) return &command;
    return nullptr;
}

}  // namespace ymtool

namespace {

using ymtool::Command;

void printUsage(std::FILE* out) {
    // auto drops the reference, so the sort works on a copy and the registered order stays as it
    // was.
    auto list = ymtool::commands();
    std::sort(list.begin(), list.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out,
                 "usage: ymtool COMMAND [OPTIONS] [FILE...]\n"
                 "       ymtool help COMMAND   explains a command (as does ymtool COMMAND --help)\n"
                 "       ymtool --version\n\ncommands:\n");
    for (const Command& command : list) std::fprintf(out, "  %-7s %s\n", command.name, command.summary);
    std::fprintf(out,
                 "\nA FILE of - reads the song from standard input.\n\n"
                 "exit status:\n"
                 "  0  success\n"
                 "  1  a song, file or device error\n"
                 "  2  a usage error\n\n"
                 "See ymtool(1) for the whole manual.\n");
}

// Takes main's own argc and argv, so the command to explain is argv[2]. Without one, the general
// usage goes to standard output as a success; an unknown name sends it to standard error as a
// usage error.
int help(int argc, char** argv) {
    if (argc < 3) {
        printUsage(stdout);
        return ymtool::ExitOk;
    }
    const Command* command = ymtool::findCommand(argv[2]);
    if (!command) {
        std::fprintf(stderr, "ymtool help: unknown command '%s'\n", argv[2]);
        printUsage(stderr);
        return ymtool::ExitBadArguments;
    }
    std::fputs(ymtool::commandHelp(*command).c_str(), stdout);
    return ymtool::ExitOk;
}

int dispatch(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return ymtool::ExitBadArguments;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        printUsage(stdout);
        return ymtool::ExitOk;
    }
    // The built-in words are tested before the lookup, so a registered command called help would
    // never be reached from here.
    if (first == "help") return help(argc, argv);
    if (first == "--version" || first == "-V") {
        std::printf("ymtool %s (ymmusic library %s)\n", YMMUSIC_VERSION_STRING, ymMusicGetVersion());
        return ymtool::ExitOk;
    }
    const Command* command = ymtool::findCommand(first);
    if (!command) {
        std::fprintf(stderr, "ymtool: unknown command '%s'\n", argv[1]);
        printUsage(stderr);
        return ymtool::ExitBadArguments;
    }
    ymtool::Arguments arguments(*command);
    // Shifting by one makes the command's name element 0 and its options start at 1, as in a main
    // of its own.
    const int status = ymtool::parseArguments(argc - 1, argv + 1, arguments);
    // A status of zero or more is final and becomes the exit status; only a negative one lets the
    // command run.
    return status >= 0 ? status : command->run(arguments);
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit then fails with EFBIG and takes the
    // usual way out (a message, no temporary file) instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    // Nothing escapes: whatever a command throws ends it with one line.
    try {
        return dispatch(argc, argv);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first to be chosen.
        std::fprintf(stderr, "ymtool: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ymtool: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "ymtool: unexpected failure\n");
    }
    // Reached only after one of the handlers above has printed its line.
    return ymtool::ExitBadSong;
}
