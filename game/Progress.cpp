/*
 * Keeps one entry per level in a fixed array, with level 1 at index 0. Both writers refuse bad
 * input before they index, and the queries go through Solved.
 */
#include "Progress.h"

namespace vornexa {

namespace {

bool IsLevel(int32_t level) { return level >= 1 && level <= kLevelCount; }

}  // namespace

// The range check comes first because At throws for a level outside the array.
bool Progress::Solved(int32_t level) const { return IsLevel(level) && At(level).solved; }

std::optional<int32_t> Progress::FewestMoves(int32_t level) const {
    if (!Solved(level)) return std::nullopt;
    return At(level).fewestMoves;
}

bool Progress::RecordSolve(int32_t level, int32_t moves) {
    if (!IsLevel(level) || moves < 1) return false;
    Level& entry = levels_[static_cast<std::size_t>(level - 1)];
    // An equal count is no improvement: with 12 stored, 12 returns false and 11 replaces it.
    if (entry.solved && entry.fewestMoves <= moves) return false;
    entry = Level{true, moves};
    return true;
}

std::optional<int32_t> Progress::FirstUnsolved() const {
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        if (!Solved(level)) return level;
    }
    return std::nullopt;
}

bool Progress::Set(int32_t level, const Level& value) {
    // An unsolved entry must carry 0 moves, so {false, 5} is refused just as {true, 0} is.
    if (!IsLevel(level) || (value.solved ? value.fewestMoves < 1 : value.fewestMoves != 0)) return false;
    levels_[static_cast<std::size_t>(level - 1)] = value;
    return true;
}

}  // namespace vornexa
