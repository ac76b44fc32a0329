// ymtool pack / unpack: writes a song as a one-member "-lh5-" LHA archive,
// and unpacks such a member by the rules every load applies.
#include "Command.h"
#include "LhaMember.h"
#include "LhaMessages.h"
#include "LzhDepacker.h"
#include "LzhPacker.h"
#include "ymMusic.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Arguments {
    const char* input = nullptr;
    const char* output = nullptr;
};

// IN -o OUT, in either order.
bool parseArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o")) {
            if (i + 1 >= argc || arguments.output) return false;
            arguments.output = argv[++i];
        } else if (!arguments.input && argv[i][0] != '\0') {
            arguments.input = argv[i];
        } else {
            return false;
        }
    }
    return arguments.input && arguments.output;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The file's modification time as an MS-DOS date and time, local time.
uint32_t dosTimeOf(const char* path) {
    struct stat status {};
    std::tm local{};
    if (stat(path, &status) != 0 || !localtime_r(&status.st_mtime, &local) || local.tm_year < 80) return 0;
    return static_cast<uint32_t>(local.tm_year - 80) << 25 | static_cast<uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<uint32_t>(local.tm_mday) << 16 | static_cast<uint32_t>(local.tm_hour) << 11 |
           static_cast<uint32_t>(local.tm_min) << 5 | static_cast<uint32_t>(local.tm_sec / 2);
}

std::string baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int runPack(int argc, char** argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: ymtool pack IN -o OUT.lzh\n");
        return ymtool::ExitBadArguments;
    }
    std::vector<uint8_t> data;
    if (!readFile(arguments.input, data)) {
        std::fprintf(stderr, "ymtool pack: cannot read %s\n", arguments.input);
        return ymtool::ExitBadSong;
    }
    if (data.size() > UINT32_MAX) {
        std::fprintf(stderr, "ymtool pack: %s is too large for an LHA member\n", arguments.input);
        return ymtool::ExitBadSong;
    }
    const std::string name = baseName(arguments.input);
    if (name.size() > lha::kMaxMemberName) {
        std::fprintf(stderr, "ymtool pack: the name %s is longer than %zu bytes\n", name.c_str(), lha::kMaxMemberName);
        return ymtool::ExitBadSong;
    }
    if (!writeFile(arguments.output, lha::makeLhaArchive(name, dosTimeOf(arguments.input), data.data(), data.size()))) {
        std::fprintf(stderr, "ymtool pack: cannot write %s\n", arguments.output);
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

// The first member of a level-0 "-lh5-" archive, unpacked; null and a
// message when the data are no such member or do not unpack.
const char* unpackMember(const std::vector<uint8_t>& archive, std::vector<uint8_t>& song) {
    const LhaMember member = findLhaMember(archive.data(), static_cast<uint32_t>(archive.size()));
    if (member.kind == LhaMember::NoMember) return "not an LHA archive with a -lh5- member";
    if (member.kind == LhaMember::WrongLevel) return lha::kErrHeaderLevel;
    if (member.unpackedSize > YM_MAX_SONG_BYTES) return lha::kErrUnpackMemory;
    song.resize(member.unpackedSize);
    auto depacker = std::make_unique<LzhDepacker>();
    if (!depacker->unpack(&archive[member.dataOffset], static_cast<int32_t>(member.packedSize), song.data(),
                          static_cast<int32_t>(member.unpackedSize)))
        return lha::kErrDepacking;
    return nullptr;
}

int runUnpack(int argc, char** argv) {
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: ymtool unpack IN -o OUT\n");
        return ymtool::ExitBadArguments;
    }
    std::vector<uint8_t> archive;
    if (!readFile(arguments.input, archive)) {
        std::fprintf(stderr, "ymtool unpack: cannot read %s\n", arguments.input);
        return ymtool::ExitBadSong;
    }
    if (archive.size() > YM_MAX_SONG_BYTES) {
        std::fprintf(stderr, "ymtool unpack: %s is larger than a song may be\n", arguments.input);
        return ymtool::ExitBadSong;
    }
    std::vector<uint8_t> song;
    if (const char* error = unpackMember(archive, song)) {
        std::fprintf(stderr, "ymtool unpack: %s: %s\n", arguments.input, error);
        return ymtool::ExitBadSong;
    }
    if (!writeFile(arguments.output, song)) {
        std::fprintf(stderr, "ymtool unpack: cannot write %s\n", arguments.output);
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

const ymtool::RegisterCommand packCommand({"pack", "IN -o OUT.lzh",
                                           "packs a file into an LHA archive of one -lh5- member", runPack});
const ymtool::RegisterCommand unpackCommand({"unpack", "IN -o OUT", "unpacks the -lh5- member of an LHA archive",
                                             runUnpack});

}  // namespace
