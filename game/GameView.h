// The drawing points the game shell calls; the screen rendering fills them.
#pragma once

#include "Board.h"
#include "Platform.h"

#include <cstdint>

namespace vornexa {

// The canvas, and every picture composed for it.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

class GameView {
public:
    virtual ~GameView() = default;
    // Start-up: the BackBuffer and the FontSheet, for the given canvas.
    virtual void CreateImages(Image* canvas) = 0;
    // Start-up: the SineTable, with WobblePhase 0.
    virtual void FillSineTable() = 0;
    virtual void DrawScreen(const BoardModel& board, int32_t currentLevel) = 0;
    virtual void DrawCongratulationFrame() = 0;
};

}  // namespace vornexa
