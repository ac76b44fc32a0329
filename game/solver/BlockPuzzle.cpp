/*
 * Turns the cells of a board into 36 places holding small type numbers, then answers questions
 * about that form: is it solved, can moves solve it, which places adjoin. ReadBlockPuzzle numbers
 * the distinct blocks in order of first meeting, target first, so equal numbers mean equal blocks.
 * Solvable compares the stock of each type and turns to permutation parity only when no two blocks
 * on the board match.
 */
#include "BlockPuzzle.h"

#include <algorithm>
#include <map>

namespace vornexa {

namespace {

using Block = std::array<uint8_t, 4>;

int Column(int place) { return place % kPuzzleSide; }
int Row(int place) { return place / kPuzzleSide; }

// Cells are indexed column first. Place 8 is column 2, row 1, so its block starts at cells[4][2].
Block BlockAt(const Board& cells, int place) {
    const int x = 2 * Column(place);
    const int y = 2 * Row(place);
    return Block{cells[x][y], cells[x + 1][y], cells[x][y + 1], cells[x + 1][y + 1]};
}

const std::array<Neighbourhood, kPuzzlePlaces>& NeighbourTable() {
    // Built on the first call and only read afterwards. A corner such as place 0 gets just two
    // neighbours, 6 and 1, so callers must stop at count.
    static const std::array<Neighbourhood, kPuzzlePlaces> table = [] {
        std::array<Neighbourhood, kPuzzlePlaces> built{};
        for (int p = 0; p < kPuzzlePlaces; ++p) {
            Neighbourhood& n = built[p];
            if (Row(p) > 0) n.places[n.count++] = static_cast<uint8_t>(p - kPuzzleSide);
            if (Row(p) < kPuzzleSide - 1) n.places[n.count++] = static_cast<uint8_t>(p + kPuzzleSide);
            if (Column(p) > 0) n.places[n.count++] = static_cast<uint8_t>(p - 1);
            if (Column(p) < kPuzzleSide - 1) n.places[n.count++] = static_cast<uint8_t>(p + 1);
        }
        return built;
    }();
    return table;
}

// Parity of the permutation that sends each place to the home of what lies
// there (the gap's home being end).
bool OddArrangement(const BlockPuzzle& puzzle, int end) {
    std::array<int, kPuzzlePlaces> homeAt{};
    std::array<bool, kPuzzlePlaces> taken{};
    // Reserved before the scan, so that no block claims the home meant for the gap.
    taken[end] = true;
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        if (p == puzzle.gap) {
            homeAt[p] = end;
            continue;
        }
        // With no two blocks alike each type has one free home.
        for (int home = 0; home < kPuzzlePlaces; ++home) {
            if (!taken[home] && puzzle.wanted[home] == puzzle.typeAt[p]) {
                homeAt[p] = home;
                taken[home] = true;
                break;
            }
        }
    }
    return OddPermutation(homeAt);
}

}  // namespace

BlockPuzzle ReadBlockPuzzle(const BoardModel& board) {
    std::map<Block, int> types;
    BlockPuzzle puzzle;
    auto typeOf = [&types](const Block& block) {
        // emplace leaves a known block's entry alone and returns its number; a new block takes the
        // map's size before insertion.
        return static_cast<uint8_t>(types.emplace(block, static_cast<int>(types.size())).first->second);
    };
    for (int p = 0; p < kPuzzlePlaces; ++p) puzzle.wanted[p] = typeOf(BlockAt(board.targetBoard, p));
    puzzle.targetTypes = static_cast<int>(types.size());
    puzzle.gap = static_cast<uint8_t>(board.gap.x / 2 + kPuzzleSide * (board.gap.y / 2));
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        puzzle.typeAt[p] = p == puzzle.gap ? kGapType : typeOf(BlockAt(board.playBoard, p));
    }
    const HeldBlock& held = board.heldBlock;
    // The corners must come in the order BlockAt uses, or a held block equal to one in the target
    // would get a type of its own.
    puzzle.heldType = typeOf(Block{held[0][0], held[1][0], held[0][1], held[1][1]});
    puzzle.typeCount = static_cast<int>(types.size());
    return puzzle;
}

bool Solvable(const BlockPuzzle& puzzle) {
    // The 35 blocks and the held one face 36 wanted places, so a lacking type leaves a count below
    // zero and a foreign one a count above.
    std::vector<int> surplus(puzzle.typeCount, 0);
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        --surplus[puzzle.wanted[p]];
        if (p != puzzle.gap) ++surplus[puzzle.typeAt[p]];
    }
    ++surplus[puzzle.heldType];
    if (std::any_of(surplus.begin(), surplus.end(), [](int s) { return s != 0; })) return false;

    // Two blocks alike on the board can change places, which turns the
    // parity either way.
    std::vector<int> onBoard(puzzle.typeCount, 0);
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        if (p != puzzle.gap && ++onBoard[puzzle.typeAt[p]] > 1) return true;
    }
    // Each move exchanges the gap with a neighbour: it flips the parity of
    // the arrangement and that of the gap's distance to its home.
    for (int end = 0; end < kPuzzlePlaces; ++end) {
        if (puzzle.wanted[end] != puzzle.heldType) continue;
        if (OddArrangement(puzzle, end) == (PlaceDistance(puzzle.gap, end) % 2 != 0)) return true;
    }
    return false;
}

bool Solved(const BlockPuzzle& puzzle) {
    if (puzzle.wanted[puzzle.gap] != puzzle.heldType) return false;
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        if (p != puzzle.gap && puzzle.typeAt[p] != puzzle.wanted[p]) return false;
    }
    return true;
}

bool OddPermutation(const std::array<int, kPuzzlePlaces>& image) {
    std::array<bool, kPuzzlePlaces> seen{};
    int transpositions = 0;
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        // A cycle of n places takes n - 1 exchanges.
        for (int q = p; !seen[q]; q = image[q]) {
            seen[q] = true;
            // The step that closes a cycle is not counted: 0 to 1 to 2 to 0 adds two, which is
            // even.
            if (image[q] != p) ++transpositions;
        }
    }
    return transpositions % 2 != 0;
}

const Neighbourhood& NeighboursOf(int place) { return NeighbourTable()[place]; }

// The places must be neighbours, since whatever fails the first three tests counts as Right.
Direction StepDirection(int from, int to) {
    if (to == from - kPuzzleSide) return Direction::Up;
    if (to == from + kPuzzleSide) return Direction::Down;
    if (to == from - 1) return Direction::Left;
    return Direction::Right;
}

}  // namespace vornexa
