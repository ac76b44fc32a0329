// A 64-bit hash of a block puzzle's position: the xor of a random key for
// each place and its content, so that a move updates it with four keys.
#pragma once

#include "BlockPuzzle.h"

#include <array>
#include <cstdint>

namespace vornexa {

// Per place, a key for each type and, last, one for the gap.
extern const std::array<std::array<uint64_t, kPuzzlePlaces + 1>, kPuzzlePlaces> kPlaceKeys;

inline uint64_t PlaceKey(int place, uint8_t type) { return kPlaceKeys[place][type == kGapType ? kPuzzlePlaces : type]; }

uint64_t PositionHash(const PlaceTypes& typeAt);

// The change of the hash when the gap moves from `gap` to `to`, where a
// block of `type` lies.
inline uint64_t MoveKeys(int gap, int to, uint8_t type) {
    return PlaceKey(gap, kGapType) ^ PlaceKey(to, type) ^ PlaceKey(gap, type) ^ PlaceKey(to, kGapType);
}

}  // namespace vornexa
