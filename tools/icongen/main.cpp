// Turns the pixel pictures of the icon designs into the game's RGBA icon at
// one size. The size is drawn from the largest design whose side divides it,
// every design pixel becoming a square of SIZE / side pixels, so the pixel art
// stays sharp at every size.
//
//   icongen SIZE OUT.png DESIGN.txt...
#include "PngWrite.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Draws an icon of a requested size by enlarging one of several text pictures by a whole factor.
// readDesign turns each file into rows of known colour letters and returns an empty design on any
// error, which main takes as failure. Among the designs whose side divides the size, main keeps
// the largest and repeats its pixels across and down into the PNG samples.
const std::map<char, std::array<uint8_t, 4>> kColours{
    {'.', {0, 0, 0, 0}},         {'k', {0, 0, 0, 255}},     {'o', {255, 128, 0, 255}}, {'d', {227, 108, 9, 255}},
    {'r', {255, 0, 0, 255}},     {'y', {255, 255, 0, 255}}, {'g', {0, 255, 0, 255}},   {'b', {0, 0, 255, 255}},
    {'w', {255, 255, 255, 255}}, {'m', {255, 0, 255, 255}}, {'c', {0, 255, 255, 255}}, {'R', {127, 0, 0, 255}},
};

constexpr int kLargestSize = 1024;

using Design = std::vector<std::string>;

// A square picture of known pixels, or an empty design after an error on stderr.
Design readDesign(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "icongen: cannot read %s\n", path);
        return {};
    }
    Design rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        // The first row sets the width; the check after the loop then compares it with the number
        // of rows.
        if (!rows.empty() && line.size() != rows.front().size()) {
            std::fprintf(stderr, "%s:%d: the row is %zu pixels, the first %zu\n", path, lineNumber, line.size(),
                         rows.front().size());
            return {};
        }
        for (char c : line) {
            if (kColours.count(c) == 0) {
                std::fprintf(stderr, "%s:%d: unknown pixel '%c'\n", path, lineNumber, c);
                return {};
            }
        }
        rows.push_back(line);
    }
    if (rows.empty() || rows.size() != rows.front().size()) {
        std::fprintf(stderr, "%s: the picture is not square (%zu rows of %zu pixels)\n", path, rows.size(),
                     rows.empty() ? std::size_t{0} : rows.front().size());
        return {};
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icongen SIZE OUT.png DESIGN.txt...\n");
        return 2;
    }
    const std::string sizeText = argv[1];
    int size = 0;
    const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // from_chars stops at the first character it cannot use, so \"64px\" parses as 64 and is
    // caught because the end was not reached. Negative numbers parse too and fail the lower limit.
    if (error != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 || size > kLargestSize) {
        std::fprintf(stderr, "icongen: the size must be a number of pixels from 1 to %d, not '%s'\n", kLargestSize,
                     argv[1]);
        return 2;
    }
    Design chosen;
    for (int i = 3; i < argc; ++i) {
        Design design = readDesign(argv[i]);
        // An unreadable or malformed design ends the run even if another one would fit. It also
        // keeps side from being 0 in the division below.
        if (design.empty()) return 1;
        const int side = static_cast<int>(design.size());
        // With sides 16 and 32, a size of 64 takes 32 and a size of 48 takes 16, since 32 does not
        // divide it. Of two designs with equal sides, the first one given stays.
        if (size % side == 0 && side > static_cast<int>(chosen.size())) chosen = std::move(design);
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "icongen: no design's side divides %d\n", size);
        return 1;
    }
    const int scale = size / static_cast<int>(chosen.size());
    vornexa::PngDescription png;
    png.width = size;
    png.height = size;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (const std::string& row : chosen) {
        // Each row is written scale times and each pixel in it scale times, which fills exactly
        // size x size pixels of four bytes.
        for (int copy = 0; copy < scale; ++copy) {
            for (char c : row) {
                // The lookup cannot fail, as readDesign refuses letters that are not in the table.
                const auto& rgba = kColours.at(c);
                for (int i = 0; i < scale; ++i) png.samples.insert(png.samples.end(), rgba.begin(), rgba.end());
            }
        }
    }
    if (!vornexa::WritePngFile(png, argv[2])) {
        std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
