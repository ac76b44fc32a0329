/*
 * Solves the board anew for each hint, handing the solver the kept rest only if the board is
 * exactly where the last hint left it.
 */
#include "HintPlanner.h"

#include "Solver.h"

namespace vornexa {

namespace {

bool SamePosition(const BoardModel& a, const BoardModel& b) {
    return a.playBoard == b.playBoard && a.targetBoard == b.targetBoard && a.heldBlock == b.heldBlock &&
           a.gap.x == b.gap.x && a.gap.y == b.gap.y;
}

}  // namespace

std::optional<Direction> HintPlanner::NextMove(const BoardModel& board) {
    SolveLimits limits;
    if (expected_ && SamePosition(*expected_, board)) limits.known = &rest_;
    const std::optional<Solution> solution = SolveBoard(board, limits);
    // Must come after the solving, since limits.known points at rest_.
    Forget();
    if (!solution) return std::nullopt;
    const Direction first = solution->moves.front();
    rest_.assign(solution->moves.begin() + 1, solution->moves.end());
    expected_ = board;
    // Plays the hint on the copy, giving the position the next call compares with.
    expected_->MoveGap(first);
    return first;
}

void HintPlanner::Forget() {
    rest_.clear();
    expected_.reset();
}

}  // namespace vornexa
