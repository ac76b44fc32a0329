// The hint: the next move of the best solution the solver finds from the
// board as it stands. The rest of that solution is kept for the next hint,
// which follows it unless it finds a shorter one; hints in a row therefore
// solve the level.
#pragma once

#include "Board.h"

#include <optional>
#include <vector>

namespace vornexa {

class HintPlanner {
public:
    // None when the board cannot be solved.
    std::optional<Direction> NextMove(const BoardModel& board);
    // A new level, or moves of the player's own, make the kept solution stale;
    // the next hint notices that by itself, this drops it at once.
    void Forget();

private:
    std::vector<Direction> rest_;
    // The board after the hinted move, where the rest starts.
    std::optional<BoardModel> expected_;
};

}  // namespace vornexa
