/*
 * Composes the whole screen in an off-screen back buffer and copies it to the canvas. The
 * congratulation and slide frames begin by copying that same buffer again, which wipes the
 * previous frame, and draw only their moving parts on top. CreateImages and FillSineTable
 * therefore have to run first, and DrawScreen before either kind of animation frame. Text is drawn
 * glyph by glyph from the font sheet.
 */
#include "Screen.h"
#include "embedded_font_png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vornexa {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr int kTargetBoardX = 384;
constexpr int kHeldBlockX = 312;
constexpr int kHeldBlockY = 256;
constexpr int kCongratulationY = 120;
constexpr int kFirstCode = 32;
// Lower-case ASCII letters start at 97, beyond this range, so texts have to be in capitals to
// show.
constexpr int kLastCode = 91;
constexpr int kSheetColumns = 10;
constexpr uint8_t kPhaseStep = 5;
constexpr uint8_t kGlyphPhaseStep = 17;
constexpr char kCongratulation[] = "CONGRATS!";

// Both texts put their i-th character (from 1) at x = 192 + 32 i.
constexpr int32_t TextX(int i) { return 192 + kGlyphSize * i; }

constexpr int kBoardSize = kCellSize * kBoardCells;

// The four strips lie just inside the given rectangle. A caller that wants the line around an area
// passes it one pixel larger on each side.
void Outline(Drawing& drawing, Image* target, int x, int y, int width, int height) {
    drawing.fillRect(target, x, y, width, 1, kGapMarkColour);
    drawing.fillRect(target, x, y + height - 1, width, 1, kGapMarkColour);
    drawing.fillRect(target, x, y, 1, height, kGapMarkColour);
    drawing.fillRect(target, x + width - 1, y, 1, height, kGapMarkColour);
}

}  // namespace

Colour ColourOfCode(int32_t code) {
    // Code 12 (binary 1100) gives {255, 0, 0} and code 3 gives {0, 127, 127}. Codes 0 and 8 are
    // both black, since neither switches on a channel.
    const uint8_t intensity = (code & 8) != 0 ? 255 : 127;
    return Colour{(code & 4) != 0 ? intensity : uint8_t{0}, (code & 2) != 0 ? intensity : uint8_t{0},
                  (code & 1) != 0 ? intensity : uint8_t{0}};
}

Screen::Screen(Drawing& drawing) : drawing_(drawing) {}

Screen::~Screen() {
    // Both pointers stay null if CreateImages never ran. The canvas belongs to the caller and is
    // not freed, and the Drawing must outlive this object because it is used here.
    if (backBuffer_ != nullptr) {
        drawing_.freeImage(backBuffer_);
    }
    if (fontSheet_ != nullptr) {
        drawing_.freeImage(fontSheet_);
    }
}

void Screen::CreateImages(Image* canvas) {
    canvas_ = canvas;
    backBuffer_ = drawing_.createImage(kScreenWidth, kScreenHeight);
    fontSheet_ = drawing_.decodePng(vornexa_data::font_png, vornexa_data::font_png_size);
}

void Screen::FillSineTable() {
    for (int i = 0; i < 256; ++i) {
        // One full sine wave over 256 entries, scaled to 0 to 126: entry 0 is 63, entry 64 is 126
        // and entry 192 is 0. Because the wave closes at 256, a uint8_t phase can wrap round
        // without a jump.
        sineTable_[i] = static_cast<uint8_t>(static_cast<int32_t>((std::sin(i * std::numbers::pi / 128) + 1.0) * 63.0));
    }
    wobblePhase_ = 0;
}

void Screen::DrawScreen(const BoardModel& board, int32_t currentLevel) {
    drawing_.beginDraw(backBuffer_);
    // Clearing everything also removes the outlines and caption of the previous screen.
    drawing_.fillRect(backBuffer_, 0, 0, kScreenWidth, kScreenHeight, kBlack);
    for (int y = 0; y < kBoardCells; ++y) {
        for (int x = 0; x < kBoardCells; ++x) {
            // The boards are indexed column first, [x][y].
            drawing_.fillRect(backBuffer_, kPlayBoardX + kCellSize * x, kBoardY + kCellSize * y, kCellSize, kCellSize,
                              ColourOfCode(board.playBoard[x][y]));
            drawing_.fillRect(backBuffer_, kTargetBoardX + kCellSize * x, kBoardY + kCellSize * y, kCellSize, kCellSize,
                              ColourOfCode(board.targetBoard[x][y]));
        }
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            drawing_.fillRect(backBuffer_, kHeldBlockX + kCellSize * x, kHeldBlockY + kCellSize * y, kCellSize,
                              kCellSize, ColourOfCode(board.heldBlock[x][y]));
        }
    }
    if (markGap_) {
        // The boards' outlines lie in the black around them; the gap's lies
        // on its own black edge, so no block loses a pixel.
        Outline(drawing_, backBuffer_, kPlayBoardX - 1, kBoardY - 1, kBoardSize + 2, kBoardSize + 2);
        Outline(drawing_, backBuffer_, kTargetBoardX - 1, kBoardY - 1, kBoardSize + 2, kBoardSize + 2);
        // The gap's position is counted in cells and names the upper left of its 2 x 2 cells.
        Outline(drawing_, backBuffer_, kPlayBoardX + kCellSize * board.gap.x, kBoardY + kCellSize * board.gap.y,
                2 * kCellSize, 2 * kCellSize);
    }
    char caption[16];
    // Level 7 gives "LEVEL:07". A number too long for the buffer is cut short, still with its
    // terminator.
    std::snprintf(caption, sizeof caption, "LEVEL:%02d", static_cast<int>(currentLevel));
    // i counts from 1 to suit TextX, so the first character is caption[0] at x = 224.
    for (int i = 1; caption[i - 1] != '\0'; ++i) {
        DrawGlyph(backBuffer_, static_cast<unsigned char>(caption[i - 1]), TextX(i), 0);
    }
    drawing_.endDraw(backBuffer_);

    drawing_.beginDraw(canvas_);
    drawing_.drawImage(canvas_, backBuffer_, 0, 0);
    drawing_.endDraw(canvas_);
}

void Screen::DrawCongratulationFrame() {
    drawing_.beginDraw(canvas_);
    drawing_.drawImage(canvas_, backBuffer_, 0, 0);
    // The member holds the first letter's phase and moves on by 5 a frame, while the local copy
    // moves on by 17 a letter. From phase 0 the letters use entries 0, 17, 34 and so on, and the
    // next frame starts at 5.
    uint8_t p = wobblePhase_;
    wobblePhase_ = static_cast<uint8_t>(wobblePhase_ + kPhaseStep);
    for (int i = 1; kCongratulation[i - 1] != '\0'; ++i) {
        // With table values of 0 to 126, the letters' top edges stay between y = 120 and 246.
        DrawGlyph(canvas_, kCongratulation[i - 1], TextX(i), kCongratulationY + sineTable_[p]);
        p = static_cast<uint8_t>(p + kGlyphPhaseStep);
    }
    drawing_.endDraw(canvas_);
}

void Screen::DrawSlideFrame(const BoardModel& board, const Slide& slide, double part) {
    // Every block travels the same whole number of pixels; at part 1 none
    // is left, and the canvas is the composed screen.
    const int left = static_cast<int>(std::lround(2 * kCellSize * (1.0 - std::clamp(part, 0.0, 1.0))));
    // The board already holds the blocks at their new places, so the offset points back against
    // the movement. With dx = 1 and part 0.25, three quarters of the two-cell way is left and the
    // blocks are drawn that far to the left.
    const int offsetX = slide.dx > 0 ? -left : slide.dx < 0 ? left : 0;
    const int offsetY = slide.dy > 0 ? -left : slide.dy < 0 ? left : 0;
    drawing_.beginDraw(canvas_);
    drawing_.drawImage(canvas_, backBuffer_, 0, 0);
    // All new places are blacked out before any block is drawn. In a single loop, clearing one
    // block's place could wipe out part of a neighbour already drawn across it.
    for (const Gap& block : slide.blocks) {
        drawing_.fillRect(canvas_, kPlayBoardX + kCellSize * block.x, kBoardY + kCellSize * block.y, 2 * kCellSize,
                          2 * kCellSize, kBlack);
    }
    for (const Gap& block : slide.blocks) {
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                drawing_.fillRect(canvas_, kPlayBoardX + kCellSize * (block.x + dx) + offsetX,
                                  kBoardY + kCellSize * (block.y + dy) + offsetY, kCellSize, kCellSize,
                                  ColourOfCode(board.playBoard[block.x + dx][block.y + dy]));
            }
        }
    }
    drawing_.endDraw(canvas_);
}

void Screen::DrawGlyph(Image* target, int32_t code, int32_t x, int32_t y) {
    // This also keeps the region below within the sheet's rows and columns, as a negative k would
    // not.
    if (code < kFirstCode || code > kLastCode) {
        return;
    }
    const int k = code - kFirstCode;
    // 'A' is code 65, so k is 33: column 3, row 3, cut out at (96, 96). The copy is made anew for
    // each glyph and has to be freed after drawing.
    Image* glyph = drawing_.copyRegion(fontSheet_, kGlyphSize * (k % kSheetColumns), kGlyphSize * (k / kSheetColumns),
                                       kGlyphSize, kGlyphSize);
    if (glyph == nullptr) {
        return;
    }
    drawing_.drawImageAlpha(target, glyph, x, y);
    drawing_.freeImage(glyph);
}

}  // namespace vornexa
