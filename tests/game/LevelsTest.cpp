#include "Board.h"
#include "LevelTable.h"
#include "Random.h"
#include "Solver.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace vornexa {
namespace {

std::size_t DistinctBlocks(const uint8_t* entry) {
    std::set<std::array<uint8_t, 4>> blocks;
    for (int y = 0; y < 12; y += 2) {
        for (int x = 0; x < 12; x += 2) {
            blocks.insert({entry[y * 12 + x], entry[y * 12 + x + 1], entry[y * 12 + 12 + x], entry[y * 12 + 13 + x]});
        }
    }
    return blocks.size();
}

TEST(Levels, CodesAndBlocksFollowTheRules) {
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        const uint8_t* entry = LevelEntry(level);
        for (int k = 0; k < kLevelBytes; ++k) {
            EXPECT_GE(entry[k], 1) << "level " << level << " byte " << k;
            EXPECT_LE(entry[k], 15) << "level " << level << " byte " << k;
        }
        EXPECT_LE(DistinctBlocks(entry), 21u) << "level " << level;
    }
    EXPECT_EQ(DistinctBlocks(LevelEntry(1)), 2u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(13)), 3u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(25)), 13u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(50)), 21u);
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

TEST(Levels, FirstThreeSeededScramblesOfEveryLevelAreSolved) {
    std::size_t longest = 0;
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        Random random;
        random.seed(1234);
        for (int load = 1; load <= 3; ++load) {
            BoardModel board;
            board.LoadLevel(level, random);
            const auto moves = SolveBoard(board);
            ASSERT_TRUE(moves.has_value()) << "level " << level << " load " << load;
            EXPECT_TRUE(SolvesExactlyAtTheEnd(board, *moves)) << "level " << level << " load " << load;
            longest = std::max(longest, moves->size());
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
    ASSERT_TRUE(SolvesExactlyAtTheEnd(board, *SolveBoard(board)));

    board.SwapBlockRight(4, 4);
    EXPECT_FALSE(SolveBoard(board).has_value());
}

}  // namespace
}  // namespace vornexa
