// The drawing points the game shell calls; the screen rendering fills them.
#pragma once

#include "Board.h"
#include "Platform.h"

#include <cstdint>
#include <vector>

namespace vornexa {

// The canvas, and every picture composed for it.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// Where the play board lies on it, and the size of a cell.
constexpr int kPlayBoardX = 80;
constexpr int kBoardY = 96;
constexpr int kCellSize = 16;

// Blocks of the play board on their way one place along a line, all the
// same way: in the board shown they stand at blocks (top-left cells) and
// came from there less (dx, dy) cells.
struct Slide {
    std::vector<Gap> blocks;
    int32_t dx = 0;
    int32_t dy = 0;
};

class GameView {
public:
    virtual ~GameView() = default;
    // Start-up: the BackBuffer and the FontSheet, for the given canvas.
    virtual void CreateImages(Image* canvas) = 0;
    // Start-up: the SineTable, with WobblePhase 0.
    virtual void FillSineTable() = 0;
    virtual void DrawScreen(const BoardModel& board, int32_t currentLevel) = 0;
    virtual void DrawCongratulationFrame() = 0;
    // The last composed screen with the sliding blocks the given part of
    // their way, from 0 (their old places) to 1 (the composed screen
    // itself), on the canvas.
    virtual void DrawSlideFrame(const BoardModel& board, const Slide& slide, double part) = 0;
    // From the next screen on: an outline around the gap and both boards.
    virtual void SetMarkGap(bool) {}
};

}  // namespace vornexa
