// Cost of composing a whole screen and of one congratulation frame, drawn on
// cairo image surfaces as in the game.
#include "CairoDrawing.h"
#include "Screen.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vornexa;

// The order of the members matters: drawing must exist before it creates the canvas and before
// screen takes it. The destructor body runs before members are destroyed, so drawing is still
// there to free the canvas.
struct Scene {
    CairoDrawing drawing;
    Image* canvas = drawing.createImage(kScreenWidth, kScreenHeight);
    Screen screen{drawing};
    BoardModel board;

    Scene() {
        screen.CreateImages(canvas);
        screen.FillSineTable();
        for (int x = 0; x < kBoardCells; ++x) {
            for (int y = 0; y < kBoardCells; ++y) {
                // Halving the indices gives the four cells of a block one code, from 1 to 15 and
                // never 0: cell (6, 4) gets 6 here and 12 on the target.
                board.playBoard[x][y] = static_cast<uint8_t>((x / 2 + y / 2) % 15 + 1);
                board.targetBoard[x][y] = static_cast<uint8_t>((x / 2 * 3 + y / 2) % 15 + 1);
            }
        }
        board.heldBlock = {{{12, 14}, {14, 12}}};
        screen.DrawScreen(board, 42);
    }
    ~Scene() { drawing.freeImage(canvas); }
};

void BM_DrawScreen(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.screen.DrawScreen(scene.board, 42);
    }
    // Reading a pixel once after the loop makes the result of the drawing used.
    benchmark::DoNotOptimize(CairoDrawing::pixel(scene.canvas, 300, 300));
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMicrosecond);

void BM_CongratulationFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.screen.DrawCongratulationFrame();
    }
    benchmark::DoNotOptimize(CairoDrawing::pixel(scene.canvas, 300, 200));
}
BENCHMARK(BM_CongratulationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
