// The play board seen as a 6 x 6 sliding puzzle of typed blocks. Blocks with
// the same four codes are interchangeable, so the searches for a solution
// look only at each block's type. A place is column + 6 * row, in blocks.
#pragma once

#include "Board.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vornexa {

constexpr int kPuzzleSide = 6;
constexpr int kPuzzlePlaces = kPuzzleSide * kPuzzleSide;
constexpr uint8_t kGapType = 0xFF;

using PlaceTypes = std::array<uint8_t, kPuzzlePlaces>;
// Successive places of the gap: each one next to the one before.
using GapPath = std::vector<uint8_t>;

struct BlockPuzzle {
    PlaceTypes typeAt{};  // the type of the block at each place, kGapType at the gap
    PlaceTypes wanted{};  // the type of the target's block at each place
    uint8_t heldType = 0;
    uint8_t gap = 0;
    // Types 0 to targetTypes - 1 occur in the target; blocks of the board
    // that the target lacks get types from targetTypes on.
    int typeCount = 0;
    int targetTypes = 0;
};

// The puzzle of a board being played: its gap's cells are 0 and the held
// block is out.
BlockPuzzle ReadBlockPuzzle(const BoardModel& board);

// Whether some moves solve the puzzle: the board's blocks with the held one
// must be the target's, and, when no two of them are alike, their order must
// have the parity that the moves can reach.
bool Solvable(const BlockPuzzle& puzzle);

// Every place but the gap holds a block of the type wanted there, and the
// held block fits the gap.
bool Solved(const BlockPuzzle& puzzle);

// Whether the permutation of the places (place p goes to image[p]) is odd.
bool OddPermutation(const std::array<int, kPuzzlePlaces>& image);

struct Neighbourhood {
    int count = 0;
    std::array<uint8_t, 4> places{};
};

const Neighbourhood& NeighboursOf(int place);
inline int PlaceDistance(int a, int b) {
    const int columns = a % kPuzzleSide - b % kPuzzleSide;
    const int rows = a / kPuzzleSide - b / kPuzzleSide;
    return (columns < 0 ? -columns : columns) + (rows < 0 ? -rows : rows);
}
// The arrow key that moves the gap from a place to a neighbouring one.
Direction StepDirection(int from, int to);

}  // namespace vornexa
