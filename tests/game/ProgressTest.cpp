/*
 * Checks the records kept for solved levels: the fewest moves of each, the levels and counts that
 * are refused, and the lowest level still unsolved.
 */
#include "Progress.h"

#include <gtest/gtest.h>

namespace vornexa {
namespace {

TEST(Progress, KeepsTheFewestMovesOfEachSolvedLevel) {
    Progress progress;
    EXPECT_FALSE(progress.Solved(7));
    EXPECT_EQ(progress.FewestMoves(7), std::nullopt);
    EXPECT_TRUE(progress.RecordSolve(7, 40));
    EXPECT_FALSE(progress.RecordSolve(7, 40)) << "as many moves change nothing";
    // The result tells whether the record changed, not whether the solve was valid: after 40, a
    // solve in 55 gives false and leaves 40, while 38 gives true.
    EXPECT_FALSE(progress.RecordSolve(7, 55));
    EXPECT_EQ(progress.FewestMoves(7), 40);
    EXPECT_TRUE(progress.RecordSolve(7, 38));
    EXPECT_EQ(progress.FewestMoves(7), 38);
    EXPECT_TRUE(progress.Solved(7));
    EXPECT_FALSE(progress.Solved(8));
}

TEST(Progress, RefusesLevelsAndCountsThatCannotBe) {
    Progress progress;
    for (int32_t level : {0, -1, kLevelCount + 1}) {
        EXPECT_FALSE(progress.RecordSolve(level, 10)) << level;
        EXPECT_FALSE(progress.Solved(level)) << level;
        EXPECT_FALSE(progress.Set(level, {true, 10})) << level;
    }
    EXPECT_FALSE(progress.RecordSolve(3, 0));
    EXPECT_FALSE(progress.Set(3, {true, 0})) << "a solve takes a move";
    EXPECT_FALSE(progress.Set(3, {false, 12})) << "no best without a solve";
    // Refused calls must leave no trace, so the object still equals an empty one.
    EXPECT_EQ(progress, Progress{});
    // The last level is itself valid; the loop above tried the numbers just outside both ends.
    EXPECT_TRUE(progress.Set(kLevelCount, {true, 12}));
    EXPECT_EQ(progress.FewestMoves(kLevelCount), 12);
}

TEST(Progress, FirstUnsolvedIsTheLowestGapInTheSolvedLevels) {
    Progress progress;
    EXPECT_EQ(progress.FirstUnsolved(), 1);
    progress.RecordSolve(1, 5);
    progress.RecordSolve(3, 5);
    EXPECT_EQ(progress.FirstUnsolved(), 2);
    // Stops one short of the last level, so that level is the single gap left.
    for (int32_t level = 1; level < kLevelCount; ++level) progress.RecordSolve(level, 5);
    EXPECT_EQ(progress.FirstUnsolved(), kLevelCount);
    progress.RecordSolve(kLevelCount, 5);
    EXPECT_EQ(progress.FirstUnsolved(), std::nullopt);
}

}  // namespace
}  // namespace vornexa
