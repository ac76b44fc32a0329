/*
 * Finds a shortest gap path by depth-first rounds under a rising limit. SearchShortest fills the
 * costs and masks of one Deepening object before the first round. Visit then changes board, masks
 * and costs in place and undoes each move that fails, so a failed round leaves the start position
 * for the next.
 */
#include "ExactSearch.h"

#include <algorithm>
#include <climits>

namespace vornexa {

namespace {

class Deepening {
public:
    Deepening(const BlockPuzzle& puzzle, const MatchingBound& bound, int64_t& work)
        : bound_(bound), typeAt_(puzzle.typeAt), work_(work) {}

    TypeCosts& costs() { return costs_; }
    PlaceMasks& holding() { return holding_; }
    const PlaceTypes& typeAt() const { return typeAt_; }
    const GapPath& path() const { return path_; }
    // Below zero, not at zero: the visit that takes the last unit is still carried out in full.
    bool exhausted() const { return work_ < 0; }

    // One round: true when a solution within the limit was found.
    bool Round(int gap, int estimate, int limit, int& nextLimit) {
        limit_ = limit;
        nextLimit_ = INT_MAX;
        path_.clear();
        const bool found = Visit(gap, 0, estimate, -1);
        nextLimit = nextLimit_;
        return found;
    }

private:
    bool Visit(int gap, int depth, int estimate, int previous) {
        if (estimate == 0 && depth > 0) return true;
        const int f = depth + estimate;
        if (f > limit_) {
            // Lines cut at 22 and 24 under a limit of 20 make 22 the next limit.
            nextLimit_ = std::min(nextLimit_, f);
            return false;
        }
        if (--work_ < 0) return false;
        const Neighbourhood& next = NeighboursOf(gap);
        for (int k = 0; k < next.count; ++k) {
            const int to = next.places[k];
            if (to == previous) continue;
            const uint8_t type = typeAt_[to];
            typeAt_[gap] = type;
            typeAt_[to] = kGapType;
            const uint64_t moved = (uint64_t{1} << to) | (uint64_t{1} << gap);
            // The block leaves one place and enters the other, so one XOR flips both bits and a
            // second restores them.
            holding_[type] ^= moved;
            const uint16_t before = costs_[type];
            costs_[type] = static_cast<uint16_t>(bound_.TypeCost(holding_[type], type));
            path_.push_back(static_cast<uint8_t>(to));
            // Only the moved block's type changes its cost, so the sum is adjusted, not
            // recomputed. Success returns before the undo, which keeps the whole path in path_.
            if (Visit(to, depth + 1, estimate - before + costs_[type], gap)) return true;
            path_.pop_back();
            costs_[type] = before;
            holding_[type] ^= moved;
            typeAt_[to] = type;
            typeAt_[gap] = kGapType;
            if (work_ < 0) return false;
        }
        return false;
    }

    const MatchingBound& bound_;
    PlaceTypes typeAt_;
    TypeCosts costs_{};
    PlaceMasks holding_{};
    GapPath path_;
    int64_t& work_;
    int limit_ = 0;
    int nextLimit_ = INT_MAX;
};

}  // namespace

ExactOutcome SearchShortest(const BlockPuzzle& puzzle, const MatchingBound& bound, int fromLimit, int below,
                            int64_t& work) {
    Deepening search(puzzle, bound, work);
    const int estimate = bound.Total(puzzle.typeAt, search.costs());
    MasksOf(puzzle.typeAt, search.holding());
    // A solved start still needs a move, so no solution is shorter than one.
    int limit = std::max({estimate, fromLimit, 1});
    while (limit < below && work > 0) {
        int nextLimit = INT_MAX;
        if (search.Round(puzzle.gap, estimate, limit, nextLimit)) return ExactOutcome{search.path(), limit};
        // A round cut short has not seen every line, so its nextLimit proves nothing and the old
        // limit stands.
        if (search.exhausted()) break;
        limit = nextLimit;
    }
    // The next limit may jump past below, but only lengths under below were asked about: 32 with
    // below 30 reports 30.
    return ExactOutcome{std::nullopt, std::min(limit, below)};
}

}  // namespace vornexa
