// Time of one hint: the solver's search from positions reached in play, on
// the hardest level (50: 21 kinds of block, the longest solutions) and on
// the levels whose searches cost most per position weighed. A hint must
// take less than 50 ms.
#include "Random.h"
#include "Solver.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace vornexa;

enum Position { kFresh, kWandered60, kWandered300, kHalfwayByHints };

// The level as the game loads it first after start-up, then moved on as a
// player might: at random (no move solving), or by half a solution.
BoardModel PositionOf(int32_t level, Position position) {
    Random random;
    random.seed(1234);
    BoardModel board;
    board.LoadLevel(level, random);
    if (position == kHalfwayByHints) {
        const auto solution = SolveBoard(board);
        for (std::size_t i = 0; i < solution->moves.size() / 2; ++i) board.MoveGap(solution->moves[i]);
        return board;
    }
    std::mt19937 draws(static_cast<uint32_t>(level));
    for (int moves = position == kWandered60 ? 60 : position == kWandered300 ? 300 : 0; moves > 0;) {
        BoardModel next = board;
        if (next.MoveGap(static_cast<Direction>(draws() % 4)) && !next.CheckSolved()) {
            board = next;
            --moves;
        }
    }
    return board;
}

void BM_Hint(benchmark::State& state) {
    const BoardModel board = PositionOf(static_cast<int32_t>(state.range(0)), static_cast<Position>(state.range(1)));
    std::size_t length = 0;
    bool shortest = false;
    for (auto _ : state) {
        const auto solution = SolveBoard(board);
        length = solution->moves.size();
        shortest = solution->shortest;
        benchmark::DoNotOptimize(length);
    }
    state.counters["moves"] = static_cast<double>(length);
    state.counters["shortest"] = shortest ? 1 : 0;
}
BENCHMARK(BM_Hint)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({{50}, {kFresh, kWandered60, kWandered300, kHalfwayByHints}})
    ->Args({13, kFresh})
    ->Args({22, kFresh})
    ->Unit(benchmark::kMillisecond);

}  // namespace
