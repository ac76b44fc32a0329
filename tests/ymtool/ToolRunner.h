// Runs ymtool as a separate program through the shell and collects its exit
// status and output; files in a folder of this test process's own.
#pragma once

#include "SongBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tooltest {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A path in this process's folder; CTest runs the tests side by side.
inline std::string scratch(const std::string& name) {
    // A fresh folder for every test process: a folder named after the pid could be an earlier run's, still holding
    // outputs that a render without --force then refuses to replace.
    static const std::string folder = [] {
        std::string d = testing::TempDir() + "ymtool_test_XXXXXX";
        if (mkdtemp(d.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return d + "/";
    }();
    return folder + name;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const songbuilder::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Runs a shell command line: its exit status, standard output and error.
inline Result shell(const std::string& commandLine) {
    static int runs = 0;
    const std::string errPath = scratch("stderr_" + std::to_string(++runs) + ".txt");
    const std::string command = "{ " + commandLine + "; } 2>" + errPath;
    Result r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.out.append(chunk, n);
    const int wait = pclose(pipe);
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.err = readFile(errPath);
    std::remove(errPath.c_str());
    return r;
}

// "ENVIRONMENT ymtool ARGS" with standard input from /dev/null unless ARGS
// redirect it; a run that takes over 60 seconds is stopped (status 124).
inline Result ymtool(const std::string& args, const std::string& environment = "") {
    return shell(environment + " timeout 60 " + YMTOOL_PATH + " </dev/null " + args);
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Signed 16-bit little-endian samples.
inline std::vector<int16_t> samplesOf(const std::string& raw) {
    std::vector<int16_t> out(raw.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    return out;
}

// A YM3 song of three steady tones with fixed levels, 50 frames a second.
inline songbuilder::Bytes threeToneSong(std::size_t frames = 50) {
    songbuilder::RegisterDump song;
    song.frames = songbuilder::patternFrames<14>(frames);
    for (auto& f : song.frames) f[7] = 0x38, f[8] = 0x0F, f[9] = 0x0C, f[10] = 0x0A;
    return song.build();
}

inline std::string threeToneSongFile() {
    const std::string path = scratch("tones.ym");
    writeFile(path, threeToneSong());
    return path;
}

}  // namespace tooltest
