// songc SONG.txt OUT.ym: compiles a song source text into a "YM6!" song.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "SongCompiler.h"
#include "SongParser.h"

// Exits with 2 on wrong usage, 1 when reading, compiling or writing fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: songc SONG.txt OUT.ym\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "songc: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> ym;
    try {
        ym = songc::CompileSong(text);
    } catch (const songc::SongError& error) {
        std::fprintf(stderr, "songc: %s: %s\n", argv[1], error.what());
        return 1;
    }
    // Opened only after compiling has succeeded, since opening truncates: a malformed song leaves
    // an existing output file as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ym.data()), static_cast<std::streamsize>(ym.size()));
    // Flushing pushes buffered bytes out, so a late write error shows here, as does a failed open
    // above.
    if (!out.flush()) {
        std::fprintf(stderr, "songc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
