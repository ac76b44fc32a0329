#include "BeamSearch.h"

#include "PositionHash.h"

#include <algorithm>
#include <vector>

namespace vornexa {

namespace {

// Positions met lately, by a 32-bit fingerprint of their hash in a table
// small enough to stay in the cache: a new position takes its slot from
// whatever was there, so long-past positions may be met again, which costs
// only time.
class RecentPositions {
public:
    RecentPositions() : slots_(kSlots, 0) {}

    // False when the position was met lately.
    bool Insert(uint64_t hash) {
        const uint32_t fingerprint = static_cast<uint32_t>(hash >> 32) | 1;
        uint32_t& slot = slots_[hash & (kSlots - 1)];
        if (slot == fingerprint) return false;
        slot = fingerprint;
        return true;
    }

private:
    static constexpr std::size_t kSlots = std::size_t{1} << 16;
    std::vector<uint32_t> slots_;
};

// Two neighbouring blocks that stand each in the other's home cost many
// moves to exchange, which the bound, counting one move each, does not see;
// the beam's ranking adds kSwapWeight for each such pair.
constexpr int kSwapWeight = 1;

// Swapped pairs of the block at a place with its neighbours.
int SwapsAt(const PlaceTypes& typeAt, const PlaceTypes& wanted, int place) {
    const uint8_t type = typeAt[place];
    if (type == wanted[place]) return 0;
    const Neighbourhood& next = NeighboursOf(place);
    int swaps = 0;
    for (int k = 0; k < next.count; ++k) {
        const int other = next.places[k];
        swaps += typeAt[other] == wanted[place] && type == wanted[other] ? 1 : 0;
    }
    return swaps;
}

struct Node {
    PlaceTypes typeAt;
    TypeCosts costs;
    uint64_t hash;
    uint16_t estimate;
    uint16_t swaps;
    uint8_t gap;
    uint8_t previous;
};

struct Candidate {
    // The ranking, then the order of finding, so that the choice is the
    // same on every run.
    uint64_t rank;
    uint64_t hash;
    uint32_t parent;
    uint16_t cost;
    uint16_t estimate;
    uint16_t swaps;
    uint8_t to;
};

// The parent and the gap's place of each node of one depth.
struct Layer {
    std::vector<uint32_t> parents;
    std::vector<uint8_t> gaps;
};

GapPath Unwind(const std::vector<Layer>& layers, uint32_t parent, uint8_t last) {
    GapPath path{last};
    for (std::size_t depth = layers.size(); depth-- > 1;) {
        path.push_back(layers[depth].gaps[parent]);
        parent = layers[depth].parents[parent];
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::optional<GapPath> BeamSearch(const BlockPuzzle& puzzle, const MatchingBound& bound, int width, int maxLength,
                                  int64_t& work) {
    Node start{puzzle.typeAt, {}, PositionHash(puzzle.typeAt), 0, 0, puzzle.gap, kGapType};
    start.estimate = static_cast<uint16_t>(bound.Total(start.typeAt, start.costs));
    int pairs = 0;
    for (int p = 0; p < kPuzzlePlaces; ++p) pairs += SwapsAt(start.typeAt, puzzle.wanted, p);
    start.swaps = static_cast<uint16_t>(pairs / 2);
    RecentPositions seen;
    seen.Insert(start.hash);

    std::vector<Node> nodes{start};
    std::vector<Node> following;
    std::vector<Candidate> candidates;
    std::vector<Layer> layers(1);
    layers[0] = Layer{{0}, {puzzle.gap}};
    PlaceMasks holding;
    for (int depth = 1; depth <= maxLength; ++depth) {
        candidates.clear();
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            Node& node = nodes[i];
            MasksOf(node.typeAt, holding);
            const Neighbourhood& next = NeighboursOf(node.gap);
            for (int k = 0; k < next.count; ++k) {
                const uint8_t to = next.places[k];
                if (to == node.previous) continue;
                const uint8_t type = node.typeAt[to];
                const uint64_t hash = node.hash ^ MoveKeys(node.gap, to, type);
                if (--work < 0) return std::nullopt;
                if (!seen.Insert(hash)) continue;
                const int cost = bound.TypeCost(holding[type] ^ (uint64_t{1} << to) ^ (uint64_t{1} << node.gap), type);
                const int estimate = node.estimate - node.costs[type] + cost;
                if (estimate == 0) return Unwind(layers, i, to);
                // The gap stands in no pair: only the block's pairs at its
                // old and its new place change.
                int swaps = node.swaps - SwapsAt(node.typeAt, puzzle.wanted, to);
                node.typeAt[node.gap] = type;
                node.typeAt[to] = kGapType;
                swaps += SwapsAt(node.typeAt, puzzle.wanted, node.gap);
                node.typeAt[to] = type;
                node.typeAt[node.gap] = kGapType;
                const uint64_t rank = uint64_t(estimate + kSwapWeight * swaps) << 32 | candidates.size();
                candidates.push_back(Candidate{rank, hash, i, static_cast<uint16_t>(cost),
                                               static_cast<uint16_t>(estimate), static_cast<uint16_t>(swaps), to});
            }
        }
        if (candidates.empty()) return std::nullopt;
        if (candidates.size() > static_cast<std::size_t>(width)) {
            std::nth_element(candidates.begin(), candidates.begin() + width, candidates.end(),
                             [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
            candidates.resize(width);
        }
        following.resize(candidates.size());
        Layer layer;
        layer.parents.reserve(candidates.size());
        layer.gaps.reserve(candidates.size());
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            const Candidate& chosen = candidates[j];
            const Node& parent = nodes[chosen.parent];
            Node& child = following[j];
            child = parent;
            const uint8_t type = parent.typeAt[chosen.to];
            child.typeAt[parent.gap] = type;
            child.typeAt[chosen.to] = kGapType;
            child.costs[type] = chosen.cost;
            child.estimate = chosen.estimate;
            child.swaps = chosen.swaps;
            child.hash = chosen.hash;
            child.previous = parent.gap;
            child.gap = chosen.to;
            layer.parents.push_back(chosen.parent);
            layer.gaps.push_back(chosen.to);
        }
        layers.push_back(std::move(layer));
        nodes.swap(following);
    }
    return std::nullopt;
}

}  // namespace vornexa
