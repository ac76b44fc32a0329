// Everything the player sees: both boards, the held block, the level caption
// and the wobbling congratulation text.
#pragma once

#include "Board.h"
#include "GameView.h"
#include "Platform.h"

#include <array>
#include <cstdint>

namespace vornexa {

constexpr int kGlyphSize = 32;

// The colour of a cell code from its low four bits: bit 3 gives intensity 255
// (else 127), bits 2, 1 and 0 switch on red, green and blue.
Colour ColourOfCode(int32_t code);
// Amber: every cell colour has channels of 0, 127 or 255 only.
constexpr Colour kGapMarkColour{255, 191, 0};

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
    // Outlines the gap and both boards in kGapMarkColour in the screens drawn
    // from now on; off at first.
    void SetMarkGap(bool on) { markGap_ = on; }
    // One frame of "CONGRATS!" over the last composed screen, on the canvas.
    void DrawCongratulationFrame();
    // The last composed screen with the blocks of the slide the given part
    // of their way from their old places, on the canvas.
    void DrawSlideFrame(const BoardModel& board, const Slide& slide, double part);

    // Draws the glyph of a code from 32 to 91 with its top-left corner at
    // (x, y) on a target being drawn on; other codes draw nothing.
    void DrawGlyph(Image* target, int32_t code, int32_t x, int32_t y);

    const Image* BackBuffer() const { return backBuffer_; }
    const Image* FontSheet() const { return fontSheet_; }
    const std::array<uint8_t, 256>& SineTable() const { return sineTable_; }
    uint8_t WobblePhase() const { return wobblePhase_; }

private:
    Drawing& drawing_;
    Image* canvas_ = nullptr;
    Image* backBuffer_ = nullptr;
    Image* fontSheet_ = nullptr;
    std::array<uint8_t, 256> sineTable_{};
    uint8_t wobblePhase_ = 0;
    bool markGap_ = false;
};

}  // namespace vornexa
