/*
 * Checks the drawn screens pixel by pixel against pictures composed independently from the layout
 * and the decoded font sheet. A known board goes both to Screen, which draws on the canvas, and to
 * boardsPicture, which builds the expected Picture; matches then compares the two. DrawScreen also
 * fills a back buffer, and the congratulation and slide frames are drawn over it without changing
 * it. The wobble phase is kept in the Screen from frame to frame and from level to level.
 */
#include "CairoDrawing.h"
#include "PngDecode.h"
#include "Screen.h"
#include "embedded_font_png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vornexa {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kOrange{255, 128, 0};

// The expected screen, composed pixel by pixel from the layout.
class Picture {
public:
    // All black at first, so any stray drawing outside the filled areas counts as a difference.
    Picture() : pixels_(kScreenWidth * kScreenHeight, kBlack) {}

    // There is no clipping: the rectangle must lie within the screen, as a column past the right
    // edge would land in the next row.
    void fill(int x, int y, int width, int height, Colour colour) {
        for (int j = y; j < y + height; ++j) {
            for (int i = x; i < x + width; ++i) {
                pixels_[j * kScreenWidth + i] = colour;
            }
        }
    }
    // The opaque pixels of a glyph cell of the font sheet replace the picture's.
    void glyph(const PngPixels& sheet, char c, int x, int y) {
        // The sheet holds ten cells of 32 pixels in a row, starting with the space, code 32. 'L'
        // is code 76, so k is 44 and its cell starts at (128, 128).
        const int k = c - 32;
        for (int j = 0; j < kGlyphSize; ++j) {
            for (int i = 0; i < kGlyphSize; ++i) {
                const uint8_t* p = &sheet.rgba[(std::size_t(32 * (k / 10) + j) * sheet.width + 32 * (k % 10) + i) * 4];
                if (p[3] == 255) {
                    pixels_[(y + j) * kScreenWidth + x + i] = Colour{p[0], p[1], p[2]};
                }
            }
        }
    }
    // Letters stand 32 pixels apart from x = 224, each at its own height; ys needs an entry for
    // each character.
    void text(const PngPixels& sheet, const std::string& text, const std::vector<int>& ys) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            glyph(sheet, text[i], 224 + 32 * static_cast<int>(i), ys[i]);
        }
    }
    Colour at(int x, int y) const { return pixels_[y * kScreenWidth + x]; }

private:
    std::vector<Colour> pixels_;
};

::testing::AssertionResult matches(const Image* image, const Picture& expected) {
    int wrong = 0;
    char first[96] = "";
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Colour actual = CairoDrawing::pixel(image, x, y);
            const Colour wanted = expected.at(x, y);
            // The count goes up only where colours differ, because && stops before wrong++
            // otherwise; the text is written for the first difference alone.
            if (!(actual == wanted) && wrong++ == 0) {
                std::snprintf(first, sizeof first, "(%d, %d) is %d,%d,%d, expected %d,%d,%d", x, y, actual.red,
                              actual.green, actual.blue, wanted.red, wanted.green, wanted.blue);
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
}

// Every code 0 to 15 on the boards, some with high bits set that must not
// change the colour; the two boards differ, the gap is at (4, 10).
BoardModel knownBoards() {
    BoardModel board;
    for (int x = 0; x < kBoardCells; ++x) {
        for (int y = 0; y < kBoardCells; ++y) {
            // The low four bits run from 1 to 15, so 0 is left for the gap. Cell (0, 0) gets 0x31,
            // which must look like code 1.
            board.playBoard[x][y] = static_cast<uint8_t>(((x + 5 * y) % 15 + 1) | ((x + y) % 3 == 0 ? 0x30 : 0));
            board.targetBoard[x][y] = static_cast<uint8_t>((3 * x + y) % 16);
        }
    }
    board.gap = Gap{4, 10};
    // The gap covers two by two cells, and those must be 0 to agree with board.gap.
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            board.playBoard[4 + dx][10 + dy] = 0;
        }
    }
    // 0x87 has a high bit set here too and must show as code 7.
    board.heldBlock = {{{9, 0x87}, {15, 8}}};
    return board;
}

// Lays out cells of 16 pixels: the play board from (80, 96), the target board from (384, 96) and
// the held block from (312, 256). The play board and held block are masked to four bits because
// knownBoards sets higher ones; its target codes stay below 16.
Picture boardsPicture(const BoardModel& board) {
    Picture picture;
    for (int x = 0; x < kBoardCells; ++x) {
        for (int y = 0; y < kBoardCells; ++y) {
            picture.fill(80 + 16 * x, 96 + 16 * y, 16, 16, ColourOfCode(board.playBoard[x][y] & 15));
            picture.fill(384 + 16 * x, 96 + 16 * y, 16, 16, ColourOfCode(board.targetBoard[x][y]));
        }
    }
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            picture.fill(312 + 16 * x, 256 + 16 * y, 16, 16, ColourOfCode(board.heldBlock[x][y] & 15));
        }
    }
    return picture;
}

const std::vector<int> kCaptionY(8, 0);
// Tops of the nine letters of CONGRATS! in the first two frames after the sine table is filled, at
// wobble phases 0 and 5.
const std::vector<int> kFirstFrameY{183, 208, 229, 242, 245, 237, 220, 196, 170};
const std::vector<int> kSecondFrameY{190, 215, 234, 244, 244, 233, 214, 189, 163};

// Gives each test a fresh canvas and a Screen ready to draw. The drawing is declared before the
// screen built on it, so it is destroyed after it.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here makes googletest skip the test body, so nothing is compared against an
        // empty sheet.
        ASSERT_TRUE(DecodePng(vornexa_data::font_png, vornexa_data::font_png_size, sheet));
        canvas = drawing.createImage(kScreenWidth, kScreenHeight);
        screen.CreateImages(canvas);
        screen.FillSineTable();
    }
    void TearDown() override { drawing.freeImage(canvas); }

    PngPixels sheet;
    CairoDrawing drawing;
    Image* canvas = nullptr;
    Screen screen{drawing};
    BoardModel board = knownBoards();
};

TEST(ColourOfCode, FollowsThePaletteFromTheLowFourBits) {
    // Bit 0 is blue, bit 1 green and bit 2 red; bit 3 raises 127 to 255. Code 12 is therefore
    // bright red, and code 8, with no colour bit, is as black as 0.
    const Colour expected[16] = {
        {0, 0, 0}, {0, 0, 127}, {0, 127, 0}, {0, 127, 127}, {127, 0, 0}, {127, 0, 127}, {127, 127, 0}, {127, 127, 127},
        {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(ColourOfCode(code), expected[code & 15]) << "code " << code;
    }
}

TEST_F(ScreenTest, SineTableMatchesItsCheckValues) {
    // The values fit 63 + 63 * sin(2 * pi * index / 256) with the fraction dropped: index 144
    // gives 38.9 and so 38, where rounding to nearest would give 39.
    const std::pair<int, int> checks[] = {
        {0, 63},   {16, 87},  {32, 107}, {48, 121}, {64, 126}, {80, 121}, {96, 107}, {112, 87},
        {128, 63}, {144, 38}, {160, 18}, {176, 4},  {192, 0},  {208, 4},  {224, 18}, {240, 38},
        {1, 64},   {2, 66},   {3, 67},   {127, 64}, {129, 61}, {255, 61},
    };
    for (const auto& [index, value] : checks) {
        EXPECT_EQ(screen.SineTable()[index], value) << "index " << index;
    }
    EXPECT_EQ(screen.WobblePhase(), 0);
}

TEST_F(ScreenTest, ScreenShowsBothBoardsTheHeldBlockAndTheCaption) {
    // The same Screen draws all three levels in turn, so digits left from the caption before would
    // show up.
    for (const auto& [level, caption] : {std::pair{1, "LEVEL:01"}, {10, "LEVEL:10"}, {50, "LEVEL:50"}}) {
        screen.DrawScreen(board, level);
        Picture expected = boardsPicture(board);
        expected.text(sheet, caption, kCaptionY);
        EXPECT_TRUE(matches(screen.BackBuffer(), expected)) << caption;
        EXPECT_TRUE(matches(canvas, expected)) << caption;
    }
}

TEST_F(ScreenTest, MarkedGapIsOutlinedInsideItWithBothBoardsFramedAroundThem) {
    screen.SetMarkGap(true);
    screen.DrawScreen(board, 41);
    Picture expected = boardsPicture(board);
    expected.text(sheet, "LEVEL:41", kCaptionY);
    const auto outline = [&](int x, int y, int width, int height) {
        expected.fill(x, y, width, 1, kGapMarkColour);
        expected.fill(x, y + height - 1, width, 1, kGapMarkColour);
        expected.fill(x, y, 1, height, kGapMarkColour);
        expected.fill(x + width - 1, y, 1, height, kGapMarkColour);
    };
    // A board is 192 pixels wide, from 80 to 271, so its frame runs from 79 to 272, just outside
    // the cells. The gap's frame lies on the gap's own outer pixels, from (144, 256).
    outline(79, 95, 194, 194);
    outline(383, 95, 194, 194);
    outline(80 + 16 * 4, 96 + 16 * 10, 32, 32);
    EXPECT_TRUE(matches(canvas, expected));

    // Off again, the next screen is the designed one.
    screen.SetMarkGap(false);
    screen.DrawScreen(board, 41);
    Picture plain = boardsPicture(board);
    plain.text(sheet, "LEVEL:41", kCaptionY);
    EXPECT_TRUE(matches(canvas, plain));
}

TEST(GapMark, IsAColourNoCellOfAnyPictureHas) {
    for (int code = 0; code < 16; ++code) EXPECT_FALSE(ColourOfCode(code) == kGapMarkColour) << code;
}

TEST_F(ScreenTest, CongratulationFramesWobbleOverTheLastScreen) {
    // The frames below are drawn over the screen composed here, so it has to come first.
    screen.DrawScreen(board, 7);
    Picture plain = boardsPicture(board);
    plain.text(sheet, "LEVEL:07", kCaptionY);

    for (const auto* heights : {&kFirstFrameY, &kSecondFrameY}) {
        screen.DrawCongratulationFrame();
        Picture expected = plain;
        expected.text(sheet, "CONGRATS!", *heights);
        EXPECT_TRUE(matches(canvas, expected));
        // The letters must not reach the back buffer, or the first frame's would still show under
        // the second's.
        EXPECT_TRUE(matches(screen.BackBuffer(), plain));
    }
    EXPECT_EQ(screen.WobblePhase(), 10);

    // "C" lies over play board cells: between its strokes they stay visible.
    int boardPixels = 0;
    int orangePixels = 0;
    for (int y = 183; y < 183 + 32; ++y) {
        for (int x = 224; x < 256; ++x) {
            const Colour c = CairoDrawing::pixel(canvas, x, y);
            // Black matches are left out, since black would not tell a cell from plain background.
            boardPixels += c == ColourOfCode(board.playBoard[(x - 80) / 16][(y - 96) / 16]) && !(c == kBlack);
            orangePixels += c == kOrange;
        }
    }
    EXPECT_GT(boardPixels, 100);
    EXPECT_GT(orangePixels, 100);
}

TEST_F(ScreenTest, SlideFramesShowTheBlocksOnTheirWayAndEndOnTheComposedScreen) {
    // The gap at (4, 10) takes the two blocks above it: they slide down.
    BoardModel before = board;
    BoardModel after = board;
    ASSERT_TRUE(after.MoveGap(Direction::Up));
    ASSERT_TRUE(after.MoveGap(Direction::Up));
    // Each move takes the gap two cells, from row 10 to row 6 in all. The slide names the blocks'
    // new places and the way they came: 0 cells across, 2 down.
    const Slide slide{{Gap{4, 8}, Gap{4, 10}}, 0, 2};
    screen.DrawScreen(after, 3);
    Picture composed = boardsPicture(after);
    composed.text(sheet, "LEVEL:03", kCaptionY);
    Picture start = boardsPicture(before);
    start.text(sheet, "LEVEL:03", kCaptionY);

    screen.DrawSlideFrame(after, slide, 0.0);
    EXPECT_TRUE(matches(canvas, start)) << "at first the blocks stand where they were";
    screen.DrawSlideFrame(after, slide, 1.0);
    EXPECT_TRUE(matches(canvas, composed));
    // Slide frames leave the composed screen in the back buffer untouched.
    EXPECT_TRUE(matches(screen.BackBuffer(), composed));

    // Half way the column of cells from the gap's new place down has moved
    // 16 pixels: black above, then the blocks' cells.
    screen.DrawSlideFrame(after, slide, 0.5);
    Picture half = composed;
    // The gap now covers rows 6 and 7. Rows 6 to 11 are blacked out, then the cells of rows 8 to
    // 11 are put back 16 pixels higher, at y = 208 to 271. That leaves black strips at 192 to 207
    // and 272 to 287.
    half.fill(80 + 16 * 4, 96 + 16 * 6, 32, 96, kBlack);
    for (int y = 8; y < 12; ++y) {
        for (int x = 4; x < 6; ++x)
            half.fill(80 + 16 * x, 96 + 16 * y - 16, 16, 16, ColourOfCode(after.playBoard[x][y]));
    }
    EXPECT_TRUE(matches(canvas, half));
}

TEST_F(ScreenTest, NextSolvedLevelContinuesTheWobble) {
    // A second Screen that starts at phase 0 shows what the frame would look like if a new level
    // restarted the wobble.
    Screen fresh(drawing);
    Image* freshCanvas = drawing.createImage(kScreenWidth, kScreenHeight);
    fresh.CreateImages(freshCanvas);
    fresh.FillSineTable();

    screen.DrawScreen(board, 3);
    for (int frame = 0; frame < 60; ++frame) {
        screen.DrawCongratulationFrame();
    }
    BoardModel next = knownBoards();
    // This cell was 0, so the new level's picture differs from the last one even without the
    // caption.
    next.targetBoard[0][0] = 14;
    screen.DrawScreen(next, 4);
    screen.DrawCongratulationFrame();

    fresh.DrawScreen(next, 4);
    fresh.DrawCongratulationFrame();
    Picture phaseZero = boardsPicture(next);
    phaseZero.text(sheet, "LEVEL:04", kCaptionY);
    phaseZero.text(sheet, "CONGRATS!", kFirstFrameY);
    EXPECT_TRUE(matches(freshCanvas, phaseZero));
    EXPECT_FALSE(matches(canvas, phaseZero));

    // Frame 61 of a run that never left the level looks the same.
    for (int frame = 1; frame <= 60; ++frame) {
        // With the frame drawn above this makes 61, as many as the first Screen drew over its two
        // levels.
        fresh.DrawCongratulationFrame();
    }
    EXPECT_EQ(screen.WobblePhase(), fresh.WobblePhase());
    // Copies the other canvas into a Picture, because matches compares an image with a Picture.
    Picture continued;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            continued.fill(x, y, 1, 1, CairoDrawing::pixel(freshCanvas, x, y));
        }
    }
    EXPECT_TRUE(matches(canvas, continued));
    drawing.freeImage(freshCanvas);
}

TEST_F(ScreenTest, EmptyAndUnknownCodesDrawNothing) {
    screen.DrawScreen(board, 1);
    // DrawGlyph is called directly here, so the test itself opens and closes the drawing on the
    // canvas.
    drawing.beginDraw(canvas);
    for (int code : {32, 64, 91, 31, 92, 200, -5}) {
        // The cells under (80, 96) are coloured, so even a black glyph would be noticed. Counted
        // from 32, codes 31 and -5 would be cells -1 and -37.
        screen.DrawGlyph(canvas, code, 80, 96);
    }
    drawing.endDraw(canvas);
    Picture expected = boardsPicture(board);
    expected.text(sheet, "LEVEL:01", kCaptionY);
    EXPECT_TRUE(matches(canvas, expected));
}

// A platform whose PNG decoder always fails.
class NoFontDrawing : public CairoDrawing {
public:
    Image* decodePng(const uint8_t*, std::size_t) override { return nullptr; }
};

TEST(ScreenWithoutFont, DrawsTheBoardsButNoText) {
    NoFontDrawing drawing;
    Image* canvas = drawing.createImage(kScreenWidth, kScreenHeight);
    {
        // The inner block ends the Screen's life before its canvas is freed.
        Screen screen(drawing);
        screen.CreateImages(canvas);
        screen.FillSineTable();
        EXPECT_EQ(screen.FontSheet(), nullptr);
        const BoardModel board = knownBoards();
        screen.DrawScreen(board, 12);
        EXPECT_TRUE(matches(canvas, boardsPicture(board)));
        screen.DrawCongratulationFrame();
        EXPECT_TRUE(matches(canvas, boardsPicture(board)));
        // The phase moves on by 5 even when there are no letters to draw.
        EXPECT_EQ(screen.WobblePhase(), 5);
    }
    drawing.freeImage(canvas);
}

}  // namespace
}  // namespace vornexa
