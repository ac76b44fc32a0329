#include "MatchingBound.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

namespace vornexa {

namespace {

// Up to this many blocks of one type away from home are matched exactly;
// more are bounded axis by axis.
constexpr int kLargestMatching = 3;
constexpr int kMatrixSide = kLargestMatching + 1;

// Least total cost of a perfect matching of the n x n matrix, by dynamic
// programming over the sets of columns taken by the first rows.
int LeastMatching(const std::array<int, kMatrixSide * kMatrixSide>& cost, int n) {
    constexpr std::array<int, 1 << kMatrixSide> kRowOf = [] {
        std::array<int, 1 << kMatrixSide> rows{};
        for (unsigned taken = 1; taken < rows.size(); ++taken) rows[taken] = std::popcount(taken) - 1;
        return rows;
    }();
    std::array<int, 1 << kMatrixSide> least;
    least[0] = 0;
    for (unsigned taken = 1; taken < (1u << n); ++taken) {
        const int* row = &cost[kRowOf[taken] * kMatrixSide];
        int best = INT_MAX;
        for (unsigned rest = taken; rest != 0; rest &= rest - 1) {
            const int column = std::countr_zero(rest);
            best = std::min(best, least[taken & ~(1u << column)] + row[column]);
        }
        least[taken] = best;
    }
    return least[(1u << n) - 1];
}

// How many places of a mask lie in each column and in each row.
struct LineCounts {
    std::array<int, kPuzzleSide> columns{};
    std::array<int, kPuzzleSide> rows{};
};

LineCounts CountLines(uint64_t mask) {
    constexpr int kRowBits = (1 << kPuzzleSide) - 1;
    // Each column's count in three bits of its own, for the six bits of a row.
    constexpr std::array<uint32_t, 1 << kPuzzleSide> kSpread = [] {
        std::array<uint32_t, 1 << kPuzzleSide> spread{};
        for (unsigned bits = 0; bits < spread.size(); ++bits) {
            for (int column = 0; column < kPuzzleSide; ++column)
                spread[bits] |= ((bits >> column) & 1u) << (3 * column);
        }
        return spread;
    }();
    LineCounts counts;
    uint32_t columns = 0;
    for (int row = 0; row < kPuzzleSide; ++row) {
        const unsigned bits = static_cast<unsigned>(mask >> (kPuzzleSide * row)) & kRowBits;
        columns += kSpread[bits];
        counts.rows[row] = static_cast<int>((kSpread[bits] * 0x249249u >> 15) & 7);
    }
    for (int column = 0; column < kPuzzleSide; ++column) counts.columns[column] = (columns >> (3 * column)) & 7;
    return counts;
}

// Least cost of carrying the surplus of some lines across the borders to the
// lines short of blocks, one move per block and border. With a spare home,
// any one line that has a free home may keep it: sparing line s adds one to
// what crosses every border after it.
int LeastCarry(const std::array<int, kPuzzleSide>& away, const std::array<int, kPuzzleSide>& free, bool spare) {
    std::array<int, kPuzzleSide> carried{};
    int running = 0;
    for (int line = 0; line + 1 < kPuzzleSide; ++line) {
        running += away[line] - free[line];
        carried[line] = running;
    }
    if (!spare) {
        int cost = 0;
        for (int line = 0; line + 1 < kPuzzleSide; ++line) cost += std::abs(carried[line]);
        return cost;
    }
    // before[s]: the cost of the borders ahead of line s; after[s]: of the
    // rest, with the spared home.
    std::array<int, kPuzzleSide + 1> before{};
    std::array<int, kPuzzleSide + 1> after{};
    for (int line = 0; line + 1 < kPuzzleSide; ++line) before[line + 1] = before[line] + std::abs(carried[line]);
    for (int line = kPuzzleSide - 2; line >= 0; --line) after[line] = after[line + 1] + std::abs(carried[line] + 1);
    int least = INT_MAX;
    for (int spared = 0; spared < kPuzzleSide; ++spared) {
        if (free[spared] > 0) least = std::min(least, before[spared] + after[spared]);
    }
    return least;
}

// For many blocks the matching costs too much time; the least matching along
// each axis alone (blocks and homes sorted by column, then by row) bounds it
// from below.
int AxisBound(uint64_t awayMask, uint64_t freeMask, bool spare) {
    const LineCounts away = CountLines(awayMask);
    const LineCounts free = CountLines(freeMask);
    return LeastCarry(away.columns, free.columns, spare) + LeastCarry(away.rows, free.rows, spare);
}

}  // namespace

MatchingBound::MatchingBound(const BlockPuzzle& puzzle) : homeMasks_(puzzle.typeCount, 0), heldType_(puzzle.heldType) {
    for (int p = 0; p < kPuzzlePlaces; ++p) homeMasks_[puzzle.wanted[p]] |= uint64_t{1} << p;
}

int MatchingBound::TypeCost(uint64_t holding, int type) const {
    const uint64_t awayMask = holding & ~homeMasks_[type];
    if (awayMask == 0) return 0;
    const uint64_t freeMask = homeMasks_[type] & ~holding;
    std::array<uint8_t, kMatrixSide> away;
    std::array<uint8_t, kMatrixSide> free;
    int awayCount = 0;
    for (uint64_t rest = awayMask; rest != 0; rest &= rest - 1) {
        if (awayCount == kLargestMatching) {
            // The axes may balance while blocks are away; each of those
            // still needs a move.
            return std::max(AxisBound(awayMask, freeMask, type == heldType_), std::popcount(awayMask));
        }
        away[awayCount++] = static_cast<uint8_t>(std::countr_zero(rest));
    }
    int freeCount = 0;
    for (uint64_t rest = freeMask; rest != 0; rest &= rest - 1)
        free[freeCount++] = static_cast<uint8_t>(std::countr_zero(rest));
    // The held block's type has one home more than blocks on the board: a
    // row of zeros lets any of its free homes stay free.
    std::array<int, kMatrixSide * kMatrixSide> cost;
    for (int i = 0; i < freeCount; ++i) {
        for (int j = 0; j < freeCount; ++j) {
            cost[i * kMatrixSide + j] = i < awayCount ? PlaceDistance(away[i], free[j]) : 0;
        }
    }
    return LeastMatching(cost, freeCount);
}

int MatchingBound::Total(const PlaceTypes& typeAt, TypeCosts& costs) const {
    PlaceMasks holding;
    MasksOf(typeAt, holding);
    int total = 0;
    costs.fill(0);
    for (int type = 0; type < static_cast<int>(homeMasks_.size()); ++type) {
        costs[type] = static_cast<uint16_t>(TypeCost(holding[type], type));
        total += costs[type];
    }
    return total;
}

void MasksOf(const PlaceTypes& typeAt, PlaceMasks& masks) {
    masks.fill(0);
    for (int p = 0; p < kPuzzlePlaces; ++p) {
        if (typeAt[p] != kGapType) masks[typeAt[p]] |= uint64_t{1} << p;
    }
}

}  // namespace vornexa
