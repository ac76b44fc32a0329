// The game's real drawing points: the screen rendering on the platform's
// drawing.
#pragma once

#include "GameView.h"
#include "Screen.h"

namespace vornexa {

// Passes every call on unchanged, so Screen's order of calls holds here too: images and sine table
// first, then DrawScreen, then the animation frames.
class ScreenView : public GameView {
public:
    explicit ScreenView(Drawing& drawing) : screen_(drawing) {}

    void CreateImages(Image* canvas) override { screen_.CreateImages(canvas); }
    void FillSineTable() override { screen_.FillSineTable(); }
    void DrawScreen(const BoardModel& board, int32_t currentLevel) override { screen_.DrawScreen(board, currentLevel); }
    void DrawCongratulationFrame() override { screen_.DrawCongratulationFrame(); }
    void DrawSlideFrame(const BoardModel& board, const Slide& slide, double part) override {
        screen_.DrawSlideFrame(board, slide, part);
    }
    void SetMarkGap(bool on) override { screen_.SetMarkGap(on); }

private:
    // Held by value, so its images are freed along with the view; the Drawing given to the
    // constructor must still exist then.
    Screen screen_;
};

}  // namespace vornexa
