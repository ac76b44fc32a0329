// A solver that always finds a solution of a solvable board, though rarely a
// short one: it brings the blocks home line by line.
#pragma once

#include "BlockPuzzle.h"

#include <optional>

namespace vornexa {

// Successive places of the gap that solve the puzzle, possibly passing a
// solved position on the way; none when the position cannot be solved.
std::optional<GapPath> PeelingPath(const BlockPuzzle& puzzle);

}  // namespace vornexa
