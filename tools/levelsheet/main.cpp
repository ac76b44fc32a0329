// levelsheet OUTPUT.png: draws the targets of all fifty levels on one sheet,
// ten to a row in the order they are played, each under its number in the
// game's own font, for judging the pictures side by side.
#include "Board.h"
#include "LevelTable.h"
#include "PngDecode.h"
#include "PngWrite.h"
#include "Screen.h"
#include "embedded_font_png.h"

#include <cstdio>
#include <string>

namespace {

using vornexa::Colour;

constexpr int kColumns = 10;
// Whole rows only: the level count has to be a multiple of kColumns, or the last levels would be
// placed below the sheet's bottom edge.
constexpr int kRows = vornexa::kLevelCount / kColumns;
constexpr int kCellPixels = 10;
constexpr int kPicture = vornexa::kBoardCells * kCellPixels;
constexpr int kGlyph = vornexa::kGlyphSize;
constexpr int kMargin = 16;
constexpr int kTileWidth = kPicture;
// The number stands on top, then four pixels of ground, then the picture.
constexpr int kTileHeight = kGlyph + 4 + kPicture;
// A margin before the first tile and one after each; with twelve cells to a side this gives 16 +
// 10 * (120 + 16) = 1376 pixels.
constexpr int kWidth = kMargin + kColumns * (kTileWidth + kMargin);
constexpr int kHeight = kMargin + kRows * (kTileHeight + kMargin);
// A dark grey ground, so that the pictures' black cells and edges show.
constexpr Colour kGround{48, 48, 48};

// An RGB canvas of fixed size held in memory. Nothing is clipped, so callers must keep every pixel
// within kWidth by kHeight.
class Sheet {
public:
    Sheet() : description_() {
        description_.width = kWidth;
        description_.height = kHeight;
        // Three bytes a pixel with no row padding, which matches the description's default of
        // 8-bit RGB and the offsets that set() computes.
        description_.samples.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
        fill(0, 0, kWidth, kHeight, kGround);
    }

    void fill(int x, int y, int width, int height, Colour colour) {
        for (int j = y; j < y + height; ++j) {
            for (int i = x; i < x + width; ++i) set(i, j, colour);
        }
    }

    // The opaque pixels of the glyph of c from the game's font sheet.
    void glyph(const vornexa::PngPixels& font, char c, int x, int y) {
        // The font sheet holds its glyphs row by row starting from the space, so '0' has index 16.
        const int k = c - ' ';
        const int left = kGlyph * (k % (font.width / kGlyph));
        const int top = kGlyph * (k / (font.width / kGlyph));
        for (int j = 0; j < kGlyph; ++j) {
            for (int i = 0; i < kGlyph; ++i) {
                const uint8_t* p = &font.rgba[(static_cast<std::size_t>(top + j) * font.width + left + i) * 4];
                // Pixels that are not fully opaque are skipped, leaving the ground visible around
                // the digit.
                if (p[3] == 255) set(x + i, y + j, Colour{p[0], p[1], p[2]});
            }
        }
    }

    bool write(const std::string& path) const { return vornexa::WritePngFile(description_, path); }

private:
    void set(int x, int y, Colour colour) {
        uint8_t* p = &description_.samples[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        p[0] = colour.red;
        p[1] = colour.green;
        p[2] = colour.blue;
    }

    vornexa::PngDescription description_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: levelsheet OUTPUT.png\n");
        return 2;
    }
    vornexa::PngPixels font;
    if (!vornexa::DecodePng(vornexa_data::font_png, vornexa_data::font_png_size, font)) {
        std::fprintf(stderr, "levelsheet: the built-in font does not decode\n");
        return 1;
    }
    Sheet sheet;
    for (int level = 1; level <= vornexa::kLevelCount; ++level) {
        // Levels count from 1 but columns and rows from 0: level 23 goes to column 2, row 2.
        const int x = kMargin + ((level - 1) % kColumns) * (kTileWidth + kMargin);
        const int y = kMargin + ((level - 1) / kColumns) * (kTileHeight + kMargin);
        // Room for two digits and the terminating zero.
        char number[3];
        std::snprintf(number, sizeof number, "%02d", level);
        // The two digits meet at the picture's centre line.
        sheet.glyph(font, number[0], x + kPicture / 2 - kGlyph, y);
        sheet.glyph(font, number[1], x + kPicture / 2, y);
        const uint8_t* entry = vornexa::LevelEntry(level);
        for (int k = 0; k < vornexa::kLevelBytes; ++k) {
            // The entry holds one colour code per cell, row by row: with twelve cells to a side, k
            // = 13 is the second cell of the second row.
            sheet.fill(x + (k % vornexa::kBoardCells) * kCellPixels,
                       y + kGlyph + 4 + (k / vornexa::kBoardCells) * kCellPixels, kCellPixels, kCellPixels,
                       vornexa::ColourOfCode(entry[k]));
        }
    }
    if (!sheet.write(argv[1])) {
        std::fprintf(stderr, "levelsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
