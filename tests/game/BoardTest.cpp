#include "Board.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vornexa {
namespace {

// Hands out a fixed list of draws and checks that each asks for 0 to 3.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int32_t> draws) : draws_(std::move(draws)) {}
    int32_t next(int32_t upper) override {
        EXPECT_EQ(upper, 3);
        EXPECT_LT(used_, draws_.size()) << "more draws than scripted";
        return used_ < draws_.size() ? draws_[used_++] : 0;
    }
    std::size_t used() const { return used_; }

private:
    std::vector<int32_t> draws_;
    std::size_t used_ = 0;
};

// A picture whose block (2i, 2j) is numbered 6j + i + 1, each of its four
// cells carrying the number and its own place in the block, so that a test
// sees both where a block went and that it stayed whole.
std::array<uint8_t, 144> NumberedPicture() {
    std::array<uint8_t, 144> picture{};
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int number = 6 * (y / 2) + x / 2 + 1;
            picture[y * 12 + x] = static_cast<uint8_t>(number * 4 + x % 2 + 2 * (y % 2));
        }
    }
    return picture;
}

void PlaceNumberedBlocks(BoardModel& board) {
    const auto picture = NumberedPicture();
    for (int k = 0; k < 144; ++k) board.playBoard[k % 12][k / 12] = picture[k];
}

// The block numbers row by row in block coordinates; 0 for the gap.
std::vector<int> BlockNumbers(const BoardModel& board) {
    std::vector<int> numbers;
    for (int by = 0; by < 12; by += 2) {
        for (int bx = 0; bx < 12; bx += 2) {
            const int number = board.playBoard[bx][by] / 4;
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 2; ++dy) {
                    const int code = board.playBoard[bx + dx][by + dy];
                    if (number == 0) {
                        EXPECT_EQ(code, 0);
                    } else {
                        EXPECT_EQ(code, number * 4 + dx + 2 * dy) << "block at " << bx << "," << by << " broken";
                    }
                }
            }
            numbers.push_back(number);
        }
    }
    return numbers;
}

BoardModel LoadedNumbered(std::vector<int32_t> draws) {
    BoardModel board;
    ScriptedRandom random(std::move(draws));
    const auto picture = NumberedPicture();
    board.LoadPicture(picture.data(), random);
    EXPECT_EQ(random.used(), 25u);
    return board;
}

TEST(BoardLoops, EachStepCyclesThreeBlocksOfItsSquare) {
    BoardModel board;
    PlaceNumberedBlocks(board);
    board.LoopFromTopLeft(0, 0);
    std::vector<int> numbers = BlockNumbers(board);
    EXPECT_EQ((std::array{numbers[0], numbers[1], numbers[6], numbers[7]}), (std::array{1, 8, 2, 7}));

    PlaceNumberedBlocks(board);
    board.LoopFromBottomLeft(0, 0);
    numbers = BlockNumbers(board);
    EXPECT_EQ((std::array{numbers[0], numbers[1], numbers[6], numbers[7]}), (std::array{2, 8, 7, 1}));
    for (std::size_t i = 2; i < numbers.size(); ++i) {
        if (i != 6 && i != 7) {
            EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
        }
    }
}

TEST(BoardLoad, AllOddDrawsScrambleByTopLeftLoops) {
    for (int32_t draw : {1, 3}) {
        BoardModel board = LoadedNumbered(std::vector<int32_t>(25, draw));
        const std::vector<int> expected = {1, 8,  9,  10, 11, 12, 2, 14, 15, 16, 17, 18, 3, 20, 21, 22, 23, 24,
                                           4, 26, 27, 28, 29, 30, 5, 32, 33, 34, 35, 36, 0, 7,  13, 19, 25, 31};
        EXPECT_EQ(BlockNumbers(board), expected) << "draw " << draw;
        EXPECT_EQ(board.heldBlock[0][0], 6 * 4);
        EXPECT_EQ(board.heldBlock[1][1], 6 * 4 + 3);
    }
}

TEST(BoardLoad, AllEvenDrawsScrambleByBottomLeftLoops) {
    for (int32_t draw : {0, 2}) {
        BoardModel board = LoadedNumbered(std::vector<int32_t>(25, draw));
        const std::vector<int> expected = {2,  3,  4,  5,  6,  12, 1,  8,  9,  10, 11, 18, 7, 14, 15, 16, 17, 24,
                                           13, 20, 21, 22, 23, 30, 19, 26, 27, 28, 29, 36, 0, 25, 32, 33, 34, 35};
        EXPECT_EQ(BlockNumbers(board), expected) << "draw " << draw;
        EXPECT_EQ(board.heldBlock[1][0], 31 * 4 + 1);
        EXPECT_EQ(board.heldBlock[0][1], 31 * 4 + 2);
    }
}

TEST(BoardLoad, TargetKeepsThePictureAndGapStartsBottomLeft) {
    std::vector<int32_t> draws;
    for (int i = 0; i < 25; ++i) draws.push_back(i % 4);
    BoardModel board = LoadedNumbered(draws);
    const auto picture = NumberedPicture();
    for (int k = 0; k < 144; ++k) EXPECT_EQ(board.targetBoard[k % 12][k / 12], picture[k]);
    EXPECT_EQ(board.gap.x, 0);
    EXPECT_EQ(board.gap.y, 10);
    for (auto [x, y] : {std::pair{0, 10}, {1, 10}, {0, 11}, {1, 11}}) EXPECT_EQ(board.playBoard[x][y], 0);
}

TEST(BoardMoves, EdgeMovesChangeNothing) {
    BoardModel board = LoadedNumbered(std::vector<int32_t>(25, 1));
    const BoardModel before = board;
    EXPECT_FALSE(board.MoveGap(Direction::Left));
    EXPECT_FALSE(board.MoveGap(Direction::Down));
    EXPECT_EQ(board.playBoard, before.playBoard);

    // Walk the gap to the top-right corner, where Up and Right are refused.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(board.MoveGap(Direction::Up));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(board.MoveGap(Direction::Right));
    const BoardModel corner = board;
    EXPECT_FALSE(board.MoveGap(Direction::Up));
    EXPECT_FALSE(board.MoveGap(Direction::Right));
    EXPECT_EQ(board.playBoard, corner.playBoard);
    EXPECT_EQ(board.gap.x, 10);
    EXPECT_EQ(board.gap.y, 0);
}

TEST(BoardMoves, BlockSlidesIntoTheGapAndMovesUndo) {
    BoardModel board = LoadedNumbered(std::vector<int32_t>(25, 1));
    const BoardModel before = board;
    // Block 5 sits above the gap; moving the gap up slides it down.
    ASSERT_TRUE(board.MoveGap(Direction::Up));
    std::vector<int> numbers = BlockNumbers(board);
    EXPECT_EQ(numbers[24], 0);
    EXPECT_EQ(numbers[30], 5);
    EXPECT_EQ(board.gap.y, 8);

    ASSERT_TRUE(board.MoveGap(Direction::Right));
    EXPECT_EQ(BlockNumbers(board)[24], 32);
    ASSERT_TRUE(board.MoveGap(Direction::Left));
    ASSERT_TRUE(board.MoveGap(Direction::Down));
    EXPECT_EQ(board.playBoard, before.playBoard);
    EXPECT_EQ(board.gap.x, before.gap.x);
    EXPECT_EQ(board.gap.y, before.gap.y);
}

BoardModel SolvedOneMoveAway() {
    // A two-colour picture that is complete once the held block is put into
    // the gap.
    BoardModel board;
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 12; ++y) board.targetBoard[x][y] = board.playBoard[x][y] = (x < 6) ? 3 : 1;
    }
    board.heldBlock = {{{3, 3}, {3, 3}}};
    board.gap = Gap{2, 4};
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) board.playBoard[2 + dx][4 + dy] = 0;
    }
    return board;
}

TEST(BoardCheckSolved, AnyDifferingCellKeepsTheGapEmpty) {
    for (auto [x, y] : {std::pair{0, 0}, {11, 11}, {7, 3}, {3, 5}}) {
        BoardModel board = SolvedOneMoveAway();
        if (x == 3 && y == 5) {
            board.heldBlock[1][1] = 9;  // the held block itself does not fit
        } else {
            board.playBoard[x][y] = 9;
        }
        const HeldBlock held = board.heldBlock;
        EXPECT_FALSE(board.CheckSolved()) << x << "," << y;
        for (int dx = 0; dx < 2; ++dx) {
            for (int dy = 0; dy < 2; ++dy) EXPECT_EQ(board.playBoard[2 + dx][4 + dy], 0);
        }
        EXPECT_EQ(board.heldBlock, held);
    }
}

TEST(BoardCheckSolved, LevelOneSolvesWhereverTheHeldBlockFits) {
    // Level 1 unscrambled, a ground block held: sliding another ground block
    // into the corner leaves the codes as they were, so the level is solved
    // with the gap one block to the right.
    BoardModel board;
    ScriptedRandom random(std::vector<int32_t>(25, 0));
    board.LoadLevel(1, random);
    board.playBoard = board.targetBoard;
    board.heldBlock = {{{1, 1}, {1, 1}}};
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) board.playBoard[dx][10 + dy] = 0;
    }
    ASSERT_TRUE(board.MoveGap(Direction::Right));
    EXPECT_TRUE(board.CheckSolved());
    EXPECT_EQ(board.playBoard, board.targetBoard);
    EXPECT_EQ(board.gap.x, 2);
    EXPECT_EQ(board.gap.y, 10);
}

}  // namespace
}  // namespace vornexa
