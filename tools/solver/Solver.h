// Finds arrow-key moves that solve a level from any position of its board.
#pragma once

#include "Board.h"

#include <optional>
#include <string>
#include <vector>

namespace vornexa {

// Moves of the gap (the arrow keys, as MoveGap takes them) after which
// CheckSolved is true for the first time, on the last move; none when the
// position cannot be solved. board holds a level being played: the gap's
// cells are 0 and the held block is out.
std::optional<std::vector<Direction>> SolveBoard(const BoardModel& board);

// "Left", "Up", "Right" or "Down": the arrow key's name.
const char* DirectionName(Direction direction);

}  // namespace vornexa
