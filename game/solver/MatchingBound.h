// A lower bound on the moves that solve a block puzzle. Every move slides one
// block to a neighbouring place, so the blocks of each type need at least the
// least total distance that takes them to distinct homes of their type (one
// home of the held block's type stays free for the gap). Blocks already at
// home keep it in some least assignment, so only the others are matched.
#pragma once

#include "BlockPuzzle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vornexa {

using TypeCosts = std::array<uint16_t, kPuzzlePlaces>;
// Per type, a bit for each place (1 << place) that holds it.
using PlaceMasks = std::array<uint64_t, kPuzzlePlaces>;

void MasksOf(const PlaceTypes& typeAt, PlaceMasks& masks);

class MatchingBound {
public:
    // The puzzle must be Solvable.
    explicit MatchingBound(const BlockPuzzle& puzzle);

    // The least total distance for the blocks of one type, from the places
    // that hold it.
    int TypeCost(uint64_t holding, int type) const;
    // Fills every type's cost and returns their sum: 0 exactly when solved.
    int Total(const PlaceTypes& typeAt, TypeCosts& costs) const;

private:
    // Per type, a bit for each place that wants it.
    std::vector<uint64_t> homeMasks_;
    int heldType_ = 0;
};

}  // namespace vornexa
