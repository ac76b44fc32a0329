// The puzzle's state and moves: pure values, no platform.
#pragma once

#include <array>
#include <cstdint>

namespace vornexa {

constexpr int kBoardCells = 12;

// Cell codes indexed [x][y]: column x from the left, row y from the top.
// Codes 1 to 15 are colours; 0 marks the cells of the gap.
using Board = std::array<std::array<uint8_t, kBoardCells>, kBoardCells>;
// The lifted block, indexed [dx][dy].
using HeldBlock = std::array<std::array<uint8_t, 2>, 2>;

// Top-left cell of the empty block on the play board; both even, 0 to 10.
struct Gap {
    int32_t x = 0;
    int32_t y = 10;
};

enum class Direction { Up, Down, Left, Right };

// The move that takes a move back.
Direction Opposite(Direction direction);

// Source of the scramble's draws: an integer uniformly from 0 to upper.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int32_t next(int32_t upper) = 0;
};

struct BoardModel {
    Board playBoard{};
    Board targetBoard{};
    Gap gap{};
    HeldBlock heldBlock{};

    void LoadLevel(int32_t level, RandomSource& random);
    // LoadLevel's work on a given picture of 144 codes, row by row.
    void LoadPicture(const uint8_t* picture, RandomSource& random);
    bool MoveGap(Direction direction);
    bool CheckSolved();

    void LoopFromTopLeft(int32_t x, int32_t y);
    void LoopFromBottomLeft(int32_t x, int32_t y);
    void SwapBlockUp(int32_t x, int32_t y);
    void SwapBlockDown(int32_t x, int32_t y);
    void SwapBlockLeft(int32_t x, int32_t y);
    void SwapBlockRight(int32_t x, int32_t y);
};

}  // namespace vornexa
