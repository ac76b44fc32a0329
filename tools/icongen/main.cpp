// Turns the pixel picture of icon.txt into the game's 32 x 32 RGBA window icon.
//
//   icongen ICON.txt OUT.png
#include "PngWrite.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

const std::map<char, std::array<uint8_t, 4>> kColours{
    {'.', {0, 0, 0, 0}},         {'k', {0, 0, 0, 255}},     {'o', {255, 128, 0, 255}}, {'d', {227, 108, 9, 255}},
    {'r', {255, 0, 0, 255}},     {'y', {255, 255, 0, 255}}, {'g', {0, 255, 0, 255}},   {'b', {0, 0, 255, 255}},
    {'w', {255, 255, 255, 255}}, {'m', {255, 0, 255, 255}}, {'c', {0, 255, 255, 255}}, {'R', {127, 0, 0, 255}},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen ICON.txt OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "icongen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line.rfind("//", 0) == 0) {
            continue;
        }
        if (static_cast<int>(line.size()) != kSize) {
            std::fprintf(stderr, "%s:%d: a picture row is 32 pixels\n", argv[1], lineNumber);
            return 1;
        }
        for (char c : line) {
            if (kColours.count(c) == 0) {
                std::fprintf(stderr, "%s:%d: unknown pixel '%c'\n", argv[1], lineNumber, c);
                return 1;
            }
        }
        rows.push_back(line);
    }
    if (static_cast<int>(rows.size()) != kSize) {
        std::fprintf(stderr, "%s: the picture has %zu rows, not 32\n", argv[1], rows.size());
        return 1;
    }
    vornexa::PngDescription png;
    png.width = kSize;
    png.height = kSize;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (const std::string& row : rows) {
        for (char c : row) {
            const auto& rgba = kColours.at(c);
            png.samples.insert(png.samples.end(), rgba.begin(), rgba.end());
        }
    }
    if (!vornexa::WritePngFile(png, argv[2])) {
        std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
