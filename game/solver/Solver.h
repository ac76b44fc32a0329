// Finds arrow-key moves that solve a level from any position of its board:
// a shortest solution where the search can prove one within its work, else
// the shortest it finds.
#pragma once

#include "Board.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vornexa {

// Work for one hint: each unit weighs one position, well under a
// microsecond, so that a hint on the hardest level takes less than 50 ms
// (bench/bench_solver).
constexpr int64_t kHintWork = 200000;

struct SolveLimits {
    int64_t work = kHintWork;
    // Moves known to solve the board, if any: the length to beat.
    const std::vector<Direction>* known = nullptr;
};

struct Solution {
    // Moves of the gap (the arrow keys, as MoveGap takes them) after which
    // CheckSolved is true for the first time, on the last move.
    std::vector<Direction> moves;
    // No solution has fewer moves.
    bool shortest = false;
};

// None when the position cannot be solved. board holds a level being played:
// the gap's cells are 0 and the held block is out.
std::optional<Solution> SolveBoard(const BoardModel& board, const SolveLimits& limits = {});

// "Left", "Up", "Right" or "Down": the arrow key's name.
const char* DirectionName(Direction direction);

}  // namespace vornexa
