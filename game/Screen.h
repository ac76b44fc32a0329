// Everything the player sees: both boards, the held block, the level caption
// and the wobbling congratulation text.
#pragma once

#include "Board.h"
#include "Platform.h"

#include <array>
#include <cstdint>

namespace vornexa {

class Screen {
public:
    explicit Screen(Drawing& drawing);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Start-up: creates the BackBuffer and decodes the FontSheet; a font that
    // fails to decode leaves every text out. canvas is the window's canvas.
    void CreateImages(Image* canvas);
    // Start-up: fills the SineTable and sets WobblePhase to 0.
    void FillSineTable();

    // Recomposes the BackBuffer and copies it to the canvas.
    void DrawScreen(const BoardModel& board, int32_t currentLevel);
    // One frame of "CONGRATS!" over the last composed screen, on the canvas.
    void DrawCongratulationFrame();

    // The owner of this file adds the members.
};

}  // namespace vornexa
