// ymtool pack / unpack: writes a song as a one-member "-lh5-" LHA archive,
// and unpacks such a member by the rules every load applies, refusing data
// that do not match their checksums.
#include "Arguments.h"
#include "Command.h"
#include "InputFile.h"
#include "LhaFormat.h"
#include "LzhPacker.h"
#include "OutputFile.h"
#include "PackedMember.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Returns 0 with the input and output, else the exit status.
int inputAndOutput(const ymtool::Arguments& arguments, const char*& input, const char*& output) {
    const auto& files = arguments.operands();
    output = arguments.value("output");
    // After a non-zero return the caller must not use either pointer: input is still untouched
    // then, and output may be null.
    if (files.empty()) return arguments.usageError("no input given");
    if (files.size() > 1) return arguments.usageError("more than one input given");
    if (!output || !*output) return arguments.usageError("no output given (-o OUT)");
    input = files[0];
    return 0;
}

// Writes bytes to path and returns the exit status. The tests run left to right and stop at the
// first failure, so commit is reached only after a complete write, and errorText() is read
// straight after the step that failed.
int writeOutput(const ymtool::Arguments& arguments, const char* path, const std::vector<uint8_t>& bytes) {
    const char* command = arguments.command().name;
    ymtool::OutputFile file;
    if (!file.open(path, arguments.has("force")) || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
        std::fprintf(stderr, "ymtool %s: %s\n", command, file.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

// The file's modification time as an MS-DOS date and time, local time.
uint32_t dosTimeOf(const char* path) {
    struct stat status {};
    std::tm local{};
    // Zero means no usable time: the file cannot be examined, its time cannot be converted, or it
    // lies before 1980, where tm_year - 80 would go negative.
    if (stat(path, &status) != 0 || !localtime_r(&status.st_mtime, &local) || local.tm_year < 80) return 0;
    // From the top bit down: 7 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of
    // minute and 5 of halved seconds. tm_mon counts from 0, hence the + 1. Halving loses the odd
    // second: 59 is stored as 29 and reads back as 58.
    return static_cast<uint32_t>(local.tm_year - 80) << 25 | static_cast<uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<uint32_t>(local.tm_mday) << 16 | static_cast<uint32_t>(local.tm_hour) << 11 |
           static_cast<uint32_t>(local.tm_min) << 5 | static_cast<uint32_t>(local.tm_sec / 2);
}

// Keeps what follows the last slash: songs/tune.ym gives tune.ym, a path without a slash comes
// back whole, and one that ends in a slash gives an empty name.
std::string baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Checks the name before reading the file, then builds the whole archive in memory. The output is
// opened only in writeOutput, so an input that cannot be read leaves it untouched.
int runPack(const ymtool::Arguments& arguments) {
    const char* input = nullptr;
    const char* output = nullptr;
    if (const int status = inputAndOutput(arguments, input, output)) return status;
    // The member is named after the file.
    if (!std::strcmp(input, "-")) return arguments.usageError("pack needs a file, which names the member");
    const std::string name = baseName(input);
    if (name.size() > lha::kMaxMemberName) {
        std::fprintf(stderr, "ymtool pack: the name %s is longer than %zu bytes\n", name.c_str(), lha::kMaxMemberName);
        return ymtool::ExitBadSong;
    }
    std::vector<uint8_t> data;
    std::string error;
    if (!ymtool::readInput(input, data, error)) {
        std::fprintf(stderr, "ymtool pack: %s\n", error.c_str());
        return ymtool::ExitBadSong;
    }
    return writeOutput(arguments, output, lha::makeLhaArchive(name, dosTimeOf(input), data.data(), data.size()));
}

// Opens the output before unpacking, since the way it is written decides which unpackMember is
// called: the one that hands over pieces, or the one that keeps the data whole.
int runUnpack(const ymtool::Arguments& arguments) {
    const char* input = nullptr;
    const char* output = nullptr;
    if (const int status = inputAndOutput(arguments, input, output)) return status;
    std::vector<uint8_t> archive;
    std::string error;
    if (!ymtool::readInput(input, archive, error)) {
        std::fprintf(stderr, "ymtool unpack: %s\n", error.c_str());
        return ymtool::ExitBadSong;
    }
    // Into a temporary file as it unpacks, which takes the name only when
    // the data prove sound; standard output and a target written in place
    // get them only then, whole.
    ymtool::OutputFile file;
    if (!file.open(output, arguments.has("force"))) {
        std::fprintf(stderr, "ymtool unpack: %s\n", file.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    const bool streamed = !file.writesInPlace();
    // The callback has no way to report a failed write, so it is remembered here. After one
    // failure the && skips the later writes while unpacking runs on, so damage in the archive is
    // still found and is reported ahead of the write error.
    bool written = true;
    const ymtool::PackedMember member =
        streamed
            ? ymtool::unpackMember(archive, [&](const uint8_t* bytes,
                                                std::size_t size) { written = written && file.write(bytes, size); })
            : ymtool::unpackMember(archive);
    const std::string problem = member.found ? member.damage() : "not an LHA archive with a -lh5- member";
    if (!problem.empty()) {
        // Pieces may already have gone to the file, since a CRC mismatch shows only after the last
        // one.
        file.discard();
        std::fprintf(stderr, "ymtool unpack: %s: %s; nothing written\n", ymtool::inputName(input).c_str(),
                     problem.c_str());
        return ymtool::ExitBadSong;
    }
    // A streamed member has been written by now, so only the other case writes here. commit comes
    // last and is skipped after a failed write.
    if (!written || (!streamed && !file.write(member.data.data(), member.data.size())) || !file.commit()) {
        std::fprintf(stderr, "ymtool unpack: %s\n", file.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

// Both commands share these options. They stand above the registrations because objects in one
// file are initialised in the order of their definition.
const ymtool::Option kOutput = {"output", 'o', "OUT", "a file name",
                                "write to OUT (- for standard output); OUT takes its\n"
                                "name only when complete"};
const ymtool::Option kForce = {"force", 0, nullptr, nullptr, "replace OUT if it exists"};

const ymtool::RegisterCommand packCommand({
    "pack",
    "IN -o OUT.lzh",
    "pack a file into an LHA archive of one -lh5- member",
    "Packs IN, at most 64 MiB, into an LHA archive of one member with a level-0\n"
    "header and the -lh5- method, the form songs are packed in. The member is\n"
    "named after IN and carries its modification time.",
    {kOutput, kForce},
    runPack,
});

const ymtool::RegisterCommand unpackCommand({
    "unpack",
    "IN -o OUT",
    "unpack the -lh5- member of an LHA archive",
    "Unpacks the first member of an LHA archive with a level-0 header and the\n"
    "-lh5- method, as a song load does, and writes it only when the header's\n"
    "checksum and the data's CRC-16 match. IN - reads standard input.",
    {kOutput, kForce},
    runUnpack,
});

}  // namespace
