/*
 * Fills the key table from one running state and xors one key per place into a full hash, which
 * MoveKeys can then update.
 */
#include "PositionHash.h"

namespace vornexa {

// Fixed keys from a SplitMix64 sequence, the same on every run.
const std::array<std::array<uint64_t, kPuzzlePlaces + 1>, kPuzzlePlaces> kPlaceKeys = [] {
    std::array<std::array<uint64_t, kPuzzlePlaces + 1>, kPuzzlePlaces> table{};
    uint64_t state = 0;
    for (auto& place : table) {
        for (uint64_t& key : place) {
            state += 0x9E3779B97F4A7C15u;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            key = z ^ (z >> 31);
        }
    }
    return table;
}();

uint64_t PositionHash(const PlaceTypes& typeAt) {
    uint64_t hash = 0;
    // Xor undoes itself and ignores order, so a later move can take out single keys and put in
    // others.
    for (int p = 0; p < kPuzzlePlaces; ++p) hash ^= PlaceKey(p, typeAt[p]);
    return hash;
}

}  // namespace vornexa
