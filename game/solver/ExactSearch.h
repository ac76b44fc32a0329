// Iterative deepening on the matching bound: each round follows every line of
// moves whose length plus the bound stays within a limit, and the next round
// raises the limit to the least that went beyond it. The first solution
// found is therefore a shortest one.
#pragma once

#include "BlockPuzzle.h"
#include "MatchingBound.h"

#include <cstdint>
#include <optional>

namespace vornexa {

struct ExactOutcome {
    std::optional<GapPath> path;  // a shortest solution
    int atLeast = 0;              // no solution has fewer moves
};

// Searches the unsolved puzzle for solutions of fewer than `below` moves,
// with rounds from `fromLimit` on (0 for the bound of the start); each
// position visited takes one unit of `work`, and the search stops when that
// runs out. A later call from the returned atLeast goes on where this one
// stopped.
ExactOutcome SearchShortest(const BlockPuzzle& puzzle, const MatchingBound& bound, int fromLimit, int below,
                            int64_t& work);

}  // namespace vornexa
