// Turns the glyph designs of glyphs.txt into the game's font sheet: a
// 320 x 192 RGB PNG of 10 x 6 cells of 32 x 32 pixels for the codes 32 to 91,
// black marked transparent by a tRNS chunk.
//
//   fontgen GLYPHS.txt OUT.png
#include "PngWrite.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Reads a text file of glyph designs, checks it strictly, and paints the glyphs into one PNG
// sheet. readDesigns fills a map from character code to rows and stops at the first error with its
// file and line. For each design, main has renderCell scale and shade it, then copies the cell to
// the place its code gives. Cells without a design stay black, which the PNG marks as transparent.
constexpr int kDesignWidth = 15;
constexpr int kDesignHeight = 14;
constexpr int kScale = 2;
// The scaled glyph takes rows 1 to 28 and columns 0 to 29 of its cell. The black rows and columns
// left over below and to the right let the shading pass find the edge of strokes that reach the
// glyph's border.
constexpr int kTop = 1;  // first pixel row of a glyph in its cell
constexpr int kCell = 32;
constexpr int kColumns = 10;
constexpr int kRows = 6;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 91;

enum Shade : uint8_t { Black, Orange, DarkOrange };
// Indexed by Shade, so both must keep the same order.
constexpr std::array<std::array<uint8_t, 3>, 3> kColours{{{0, 0, 0}, {255, 128, 0}, {227, 108, 9}}};

using Design = std::vector<std::string>;

bool fail(const std::string& path, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, message.c_str());
    return false;
}

bool readDesigns(const std::string& path, std::map<int, Design>& designs) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string text;
    int lineNumber = 0;
    // Points into the map; adding further glyphs does not move existing entries of a std::map, so
    // it stays valid.
    Design* current = nullptr;
    int currentLine = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (text.empty() || text.rfind("//", 0) == 0) {
            continue;
        }
        if (text.rfind("glyph ", 0) == 0) {
            // A design is known to be too short once the next one begins, so the error names the
            // line of its own heading.
            if (current != nullptr && static_cast<int>(current->size()) != kDesignHeight) {
                return fail(path, currentLine, "glyph design has fewer than 14 rows");
            }
            if (text.size() != 7) {
                return fail(path, lineNumber, "expected 'glyph C' with a single character C");
            }
            const int code = static_cast<unsigned char>(text[6]);
            // Space, '@' and '[' must stay blank.
            if (code <= kFirstCode || code > kLastCode || code == '@' || code == '[') {
                return fail(path, lineNumber, "no glyph may be designed for this character");
            }
            if (designs.count(code) != 0) {
                return fail(path, lineNumber, "second design for the same character");
            }
            current = &designs[code];
            currentLine = lineNumber;
            continue;
        }
        if (current == nullptr) {
            return fail(path, lineNumber, "design row before the first 'glyph' line");
        }
        if (static_cast<int>(current->size()) == kDesignHeight) {
            return fail(path, lineNumber, "glyph design has more than 14 rows");
        }
        if (static_cast<int>(text.size()) != kDesignWidth || text.find_first_not_of(".#+") != std::string::npos) {
            return fail(path, lineNumber, "a design row is 15 of '.', '#' and '+'");
        }
        current->push_back(text);
    }
    // The last design has no following heading to trigger this check.
    if (current != nullptr && static_cast<int>(current->size()) != kDesignHeight) {
        return fail(path, currentLine, "glyph design has fewer than 14 rows");
    }
    // Codes 33 to 91 without the two blank ones make 57 designs that must all be present.
    for (int code = kFirstCode + 1; code <= kLastCode; ++code) {
        if (code != '@' && code != '[' && designs.count(code) == 0) {
            return fail(path, lineNumber, std::string("no design for '") + static_cast<char>(code) + "'");
        }
    }
    return true;
}

// Shades of one 32 x 32 cell: the design scaled up, with the bottom pixel
// row and the right pixel column of every stroke in the darker orange.
std::array<std::array<Shade, kCell>, kCell> renderCell(const Design& design) {
    std::array<std::array<Shade, kCell>, kCell> cell{};
    for (int y = 0; y < kDesignHeight * kScale; ++y) {
        for (int x = 0; x < kDesignWidth * kScale; ++x) {
            const char c = design[y / kScale][x / kScale];
            cell[kTop + y][x] = c == '#' ? Orange : c == '+' ? DarkOrange : Black;
        }
    }
    // Works in place: pixels turn dark orange but never black, so the tests for black neighbours
    // do not depend on the order. A lone '#' becomes a 2 x 2 block with just its top left pixel
    // left bright. The loops stop one short so that y + 1 and x + 1 stay in the cell.
    for (int y = 0; y < kCell - 1; ++y) {
        for (int x = 0; x < kCell - 1; ++x) {
            if (cell[y][x] == Orange && (cell[y + 1][x] == Black || cell[y][x + 1] == Black)) {
                cell[y][x] = DarkOrange;
            }
        }
    }
    return cell;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen GLYPHS.txt OUT.png\n");
        return 2;
    }
    std::map<int, Design> designs;
    if (!readDesigns(argv[1], designs)) {
        return 1;
    }
    vornexa::PngDescription png;
    png.width = kColumns * kCell;
    png.height = kRows * kCell;
    png.colourType = PNG_COLOR_TYPE_RGB;
    png.bitDepth = 8;
    png.samples.assign(png.RowBytes() * png.height, 0);
    png.transparentColour = png_color_16{0, 0, 0, 0, 0};
    for (const auto& [code, design] : designs) {
        // Cells run in code order, ten to a row: 'A' is 65 - 32 = 33, so row 3, column 3, with its
        // top left pixel at 96, 96.
        const int k = code - kFirstCode;
        const auto cell = renderCell(design);
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const std::size_t offset =
                    png.RowBytes() * (kCell * (k / kColumns) + y) + 3 * std::size_t(kCell * (k % kColumns) + x);
                const auto& rgb = kColours[cell[y][x]];
                png.samples[offset] = rgb[0];
                png.samples[offset + 1] = rgb[1];
                png.samples[offset + 2] = rgb[2];
            }
        }
    }
    if (!vornexa::WritePngFile(png, argv[2])) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
