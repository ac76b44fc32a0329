// Beam search: breadth-first, keeping at each depth only the positions that
// the matching bound finds nearest to solved. Quick, and usually close to a
// shortest solution, but never proven one.
#pragma once

#include "BlockPuzzle.h"
#include "MatchingBound.h"

#include <cstdint>
#include <optional>

namespace vornexa {

// A solution of at most maxLength moves for the unsolved puzzle, keeping
// `width` positions per depth; each position reached takes one unit of
// `work`. None when the work runs out, the length is reached or every line
// ends in positions already seen.
std::optional<GapPath> BeamSearch(const BlockPuzzle& puzzle, const MatchingBound& bound, int width, int maxLength,
                                  int64_t& work);

}  // namespace vornexa
