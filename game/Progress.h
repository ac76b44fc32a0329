// Which levels the player has solved, and each one's fewest moves.
#pragma once

#include "LevelTable.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vornexa {

class Progress {
public:
    struct Level {
        bool solved = false;
        int32_t fewestMoves = 0;  // 0 while unsolved
        friend bool operator==(const Level&, const Level&) = default;
    };

    // level is 1 to kLevelCount in every call; others are never solved.
    bool Solved(int32_t level) const;
    std::optional<int32_t> FewestMoves(int32_t level) const;
    // False when nothing changed: the level was solved before in as few moves.
    bool RecordSolve(int32_t level, int32_t moves);
    // The lowest level not solved yet; none once all are.
    std::optional<int32_t> FirstUnsolved() const;

    const Level& At(int32_t level) const { return levels_.at(static_cast<std::size_t>(level - 1)); }
    // For the store reading it back; a solved level needs at least one move.
    bool Set(int32_t level, const Level& value);

    friend bool operator==(const Progress&, const Progress&) = default;

private:
    std::array<Level, kLevelCount> levels_{};
};

}  // namespace vornexa
