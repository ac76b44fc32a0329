#include "HintPlanner.h"

#include "Random.h"
#include "Solver.h"

#include <gtest/gtest.h>

namespace vornexa {
namespace {

BoardModel SeededLoad(int32_t level) {
    Random random;
    random.seed(1234);
    BoardModel board;
    board.LoadLevel(level, random);
    return board;
}

// Hints until solved; the number of hints, or -1 past `most`.
int HintsToSolve(HintPlanner& hint, BoardModel& board, int most) {
    for (int hints = 1; hints <= most; ++hints) {
        const auto next = hint.NextMove(board);
        if (!next || !board.MoveGap(*next)) return -1;
        if (board.CheckSolved()) return hints;
    }
    return -1;
}

TEST(HintPlanner, HintsInARowNeverTakeLongerThanTheFirstSolution) {
    for (int32_t level : {1, 25, 50}) {
        BoardModel board = SeededLoad(level);
        const auto first = SolveBoard(board);
        ASSERT_TRUE(first.has_value());
        HintPlanner hint;
        const int hints = HintsToSolve(hint, board, static_cast<int>(first->moves.size()));
        EXPECT_GT(hints, 0) << "level " << level << " not solved within " << first->moves.size() << " hints";
        RecordProperty("level_" + std::to_string(level),
                       std::to_string(first->moves.size()) + " planned, " + std::to_string(hints) + " played");
    }
}

TEST(HintPlanner, MovesOfThePlayerOwnBetweenHintsAreTakenIntoAccount) {
    BoardModel board = SeededLoad(30);
    HintPlanner hint;
    for (int i = 0; i < 5; ++i) board.MoveGap(*hint.NextMove(board));
    // The player goes elsewhere; the next hints start from there.
    for (Direction away : {Direction::Up, Direction::Up, Direction::Right}) board.MoveGap(away);
    EXPECT_GT(HintsToSolve(hint, board, 400), 0);

    // A new level: the kept plan belongs to the last one.
    hint.Forget();
    BoardModel other = SeededLoad(31);
    EXPECT_GT(HintsToSolve(hint, other, 400), 0);
}

}  // namespace
}  // namespace vornexa
