#include "Solver.h"

#include "LevelTable.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace vornexa {
namespace {

// The level's picture with its bottom-left block lifted out, as a level
// starts when its scramble changes nothing.
BoardModel Unscrambled(int32_t level) {
    BoardModel board;
    Random random;
    board.LoadLevel(level, random);
    board.playBoard = board.targetBoard;
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            board.heldBlock[dx][dy] = board.playBoard[dx][10 + dy];
            board.playBoard[dx][10 + dy] = 0;
        }
    }
    board.gap = Gap{0, 10};
    return board;
}

// Random moves as a wandering player makes them, none that solves.
BoardModel Wander(BoardModel board, int moves, uint32_t seed) {
    std::mt19937 draws(seed);
    for (int tries = 0; moves > 0 && tries < 100 * moves; ++tries) {
        BoardModel next = board;
        if (next.MoveGap(static_cast<Direction>(draws() % 4)) && !next.CheckSolved()) {
            board = next;
            --moves;
        }
    }
    return board;
}

// The fewest moves that solve the board, trying every line of up to `most`.
int FewestMoves(const BoardModel& board, int most) {
    for (int length = 1; length <= most; ++length) {
        for (int line = 0; line < (1 << (2 * length)); ++line) {
            BoardModel trial = board;
            for (int k = 0; k < length; ++k) {
                if (!trial.MoveGap(static_cast<Direction>((line >> (2 * k)) & 3))) break;
                if (trial.CheckSolved()) {
                    if (k + 1 == length) return length;
                    break;
                }
            }
        }
    }
    return -1;
}

// Plays the moves as the game does; true when the last one, and no earlier
// one, solves the level.
bool SolvesExactlyAtTheEnd(BoardModel board, const std::vector<Direction>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!board.MoveGap(moves[i])) return false;
        if (board.CheckSolved()) return i + 1 == moves.size();
    }
    return false;
}

TEST(Solver, SolvesTheFirstThreeSeededScramblesOfEveryLevel) {
    std::size_t longest = 0;
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        Random random;
        random.seed(1234);
        for (int load = 1; load <= 3; ++load) {
            BoardModel board;
            board.LoadLevel(level, random);
            const auto solution = SolveBoard(board);
            ASSERT_TRUE(solution.has_value()) << "level " << level << " load " << load;
            EXPECT_TRUE(SolvesExactlyAtTheEnd(board, solution->moves)) << "level " << level << " load " << load;
            longest = std::max(longest, solution->moves.size());
        }
    }
    RecordProperty("longest_solution", static_cast<int>(longest));
}

TEST(Solver, RefusesAnUnsolvableTurnOfDistinctBlocks) {
    // Every block differs, so only the parity of the arrangement decides:
    // exchanging two blocks of a solvable position makes it unsolvable.
    std::array<uint8_t, 144> picture{};
    for (int k = 0; k < 144; ++k) picture[k] = static_cast<uint8_t>(1 + (6 * (k / 24) + (k % 12) / 2));
    for (int k = 0; k < 144; ++k) picture[k] = static_cast<uint8_t>(picture[k] * 4 + (k % 2) + 2 * ((k / 12) % 2));
    BoardModel board;
    Random random;
    random.seed(7);
    board.LoadPicture(picture.data(), random);
    ASSERT_TRUE(SolveBoard(board).has_value());
    ASSERT_TRUE(SolvesExactlyAtTheEnd(board, SolveBoard(board)->moves));

    board.SwapBlockRight(4, 4);
    EXPECT_FALSE(SolveBoard(board).has_value());
}

TEST(Solver, NearASolutionFindsAndProvesAShortestOne) {
    for (int32_t level : {1, 13, 25, 50}) {
        Random random;
        random.seed(1234);
        BoardModel board;
        board.LoadLevel(level, random);
        const auto solution = SolveBoard(board);
        ASSERT_TRUE(solution.has_value());
        // Short of the end of a solution by up to five moves.
        for (std::size_t left = 1; left <= 5 && left < solution->moves.size(); ++left) {
            BoardModel near = board;
            for (std::size_t i = 0; i + left < solution->moves.size(); ++i) near.MoveGap(solution->moves[i]);
            const int fewest = FewestMoves(near, static_cast<int>(left));
            const auto finish = SolveBoard(near);
            ASSERT_TRUE(finish.has_value()) << "level " << level << ", " << left << " left";
            EXPECT_TRUE(finish->shortest) << "level " << level << ", " << left << " left";
            EXPECT_EQ(static_cast<int>(finish->moves.size()), fewest) << "level " << level << ", " << left << " left";
            EXPECT_TRUE(SolvesExactlyAtTheEnd(near, finish->moves));
        }
    }
}

TEST(Solver, ACompletePictureStillNeedsAMove) {
    // Level 1's corner is one colour: the first move away keeps the picture.
    const BoardModel board = Unscrambled(1);
    const auto solution = SolveBoard(board);
    ASSERT_TRUE(solution.has_value());
    EXPECT_EQ(solution->moves.size(), 1u);
    EXPECT_TRUE(solution->shortest);
    EXPECT_TRUE(SolvesExactlyAtTheEnd(board, solution->moves));
}

TEST(Solver, SolvesPositionsOfAWanderingPlayerOnEveryLevel) {
    for (int32_t level = 1; level <= kLevelCount; level += 7) {
        Random random;
        random.seed(kLevelCount + level);
        BoardModel board;
        board.LoadLevel(level, random);
        board = Wander(board, 300, static_cast<uint32_t>(level));
        const auto solution = SolveBoard(board);
        ASSERT_TRUE(solution.has_value()) << "level " << level;
        EXPECT_TRUE(SolvesExactlyAtTheEnd(board, solution->moves)) << "level " << level;
    }
}

TEST(Solver, WithoutWorkTheCompleteFallbackStillSolves) {
    Random random;
    random.seed(1234);
    BoardModel board;
    board.LoadLevel(50, random);
    const auto solution = SolveBoard(board, SolveLimits{0, nullptr});
    ASSERT_TRUE(solution.has_value());
    EXPECT_TRUE(SolvesExactlyAtTheEnd(board, solution->moves));
}

TEST(Solver, AKnownSolutionIsTheLengthToBeat) {
    Random random;
    random.seed(1234);
    BoardModel board;
    board.LoadLevel(40, random);
    const auto first = SolveBoard(board);
    ASSERT_TRUE(first.has_value());
    // A detour before the known solution: up and back down first.
    std::vector<Direction> detour = {Direction::Up, Direction::Down};
    detour.insert(detour.end(), first->moves.begin(), first->moves.end());
    ASSERT_TRUE(SolvesExactlyAtTheEnd(board, detour));

    // With no work to spend the known moves are the answer, cut at the solve.
    std::vector<Direction> beyond = detour;
    beyond.push_back(Direction::Up);
    auto kept = SolveBoard(board, SolveLimits{0, &beyond});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->moves, detour);
    // With work, never longer than what is known.
    kept = SolveBoard(board, SolveLimits{kHintWork, &detour});
    ASSERT_TRUE(kept.has_value());
    EXPECT_LE(kept->moves.size(), detour.size());
    EXPECT_TRUE(SolvesExactlyAtTheEnd(board, kept->moves));

    // Moves that do not solve are no help.
    const std::vector<Direction> wrong = {Direction::Up};
    const auto unhelped = SolveBoard(board, SolveLimits{kHintWork, &wrong});
    ASSERT_TRUE(unhelped.has_value());
    EXPECT_EQ(unhelped->moves, first->moves);
}

TEST(Solver, RefusesBoardsWhoseBlocksAreNotTheTargets) {
    Random random;
    random.seed(1234);
    BoardModel board;
    board.LoadLevel(7, random);
    BoardModel foreignHeld = board;
    foreignHeld.heldBlock = {{{5, 5}, {5, 5}}};
    EXPECT_FALSE(SolveBoard(foreignHeld).has_value());
    BoardModel foreignBlock = board;
    foreignBlock.playBoard[4][4] = 9;
    EXPECT_FALSE(SolveBoard(foreignBlock).has_value());
}

}  // namespace
}  // namespace vornexa
