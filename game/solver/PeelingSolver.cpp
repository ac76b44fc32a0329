// The complete fallback of the solver, for positions the quicker searches
// leave unsolved. The board is solved as a 6 x 6 sliding puzzle of typed
// blocks (blocks with the same four codes are interchangeable). The solver
// peels the board line by line towards a final 2 x 2 square that holds the
// gap's end place: each step finds, by breadth-first search over the places
// of the gap and of one or two blocks, the shortest way to bring those blocks
// home without touching the lines already done; the final square is then
// turned until it fits. The gap ends at the nearest place that the held
// block fits; peeling by rows first and by columns first are both tried and
// the shorter result is kept. A plan that picks blocks by type alone can end
// with the last three blocks in an unsolvable turn; for that case a plan with
// a fixed assignment of blocks to places, chosen to have the solvable parity,
// always succeeds.
#include "PeelingSolver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace vornexa {

namespace {

constexpr int kSide = 6;
constexpr int kPlaces = kSide * kSide;
constexpr int kNoTile = -1;

using Path = std::vector<int>;  // successive places of the gap

int Column(int place) { return place % kSide; }
int Row(int place) { return place / kSide; }

// The puzzle in block coordinates: which tile lies where, each tile's type,
// the type each place needs, and the held block's type, which the gap's
// end place must need.
struct Puzzle {
    std::array<int, kPlaces> tileAt{};  // kNoTile at the gap
    std::vector<int> tileType;
    std::vector<int> tilePlace;
    std::array<int, kPlaces> wanted{};
    int heldType = 0;
    int gap = 0;

    void moveGapTo(int place) {
        const int tile = tileAt[place];
        tileAt[gap] = tile;
        tilePlace[tile] = gap;
        tileAt[place] = kNoTile;
        gap = place;
    }
};

// The typed puzzle with an identity for every block on the board.
Puzzle ReadPuzzle(const BlockPuzzle& blocks) {
    Puzzle puzzle;
    puzzle.gap = blocks.gap;
    puzzle.heldType = blocks.heldType;
    for (int p = 0; p < kPlaces; ++p) {
        puzzle.wanted[p] = blocks.wanted[p];
        if (p == puzzle.gap) {
            puzzle.tileAt[p] = kNoTile;
            continue;
        }
        puzzle.tileAt[p] = static_cast<int>(puzzle.tileType.size());
        puzzle.tileType.push_back(blocks.typeAt[p]);
        puzzle.tilePlace.push_back(p);
    }
    return puzzle;
}

// Shortest gap path that brings the given tiles (one or two) to their
// targets, moving the gap only over free places.
class StepSearch {
public:
    std::optional<Path> find(const Puzzle& puzzle, uint64_t locked, const std::vector<int>& tiles,
                             const std::vector<int>& targets) {
        const int count = static_cast<int>(tiles.size());
        count_ = count;
        int size = kPlaces;
        for (int i = 0; i < count; ++i) size *= kPlaces;
        parent_.assign(size, -1);
        auto encode = [count](int gap, const std::array<int, 2>& at) {
            int state = gap;
            for (int i = 0; i < count; ++i) state = state * kPlaces + at[i];
            return state;
        };
        auto decode = [count](int state, int& gap, std::array<int, 2>& at) {
            for (int i = count - 1; i >= 0; --i) {
                at[i] = state % kPlaces;
                state /= kPlaces;
            }
            gap = state;
        };
        std::array<int, 2> at{};
        for (int i = 0; i < count; ++i) at[i] = puzzle.tilePlace[tiles[i]];
        const int start = encode(puzzle.gap, at);
        parent_[start] = start;
        queue_.clear();
        queue_.push_back(start);
        for (std::size_t head = 0; head < queue_.size(); ++head) {
            const int state = queue_[head];
            int gap = 0;
            decode(state, gap, at);
            bool done = true;
            for (int i = 0; i < count; ++i) done = done && at[i] == targets[i];
            if (done) return unwind(start, state);
            const Neighbourhood& around = NeighboursOf(gap);
            for (int k = 0; k < around.count; ++k) {
                const int next = around.places[k];
                if (locked >> next & 1) continue;
                std::array<int, 2> moved = at;
                for (int i = 0; i < count; ++i) {
                    if (moved[i] == next) moved[i] = gap;
                }
                const int following = encode(next, moved);
                if (parent_[following] >= 0) continue;
                parent_[following] = state;
                queue_.push_back(following);
            }
        }
        return std::nullopt;
    }

private:
    Path unwind(int start, int state) const {
        Path path;
        for (; state != start; state = parent_[state]) path.push_back(gapOf(state));
        std::reverse(path.begin(), path.end());
        return path;
    }
    int gapOf(int state) const {
        for (int i = 0; i < count_; ++i) state /= kPlaces;
        return state;
    }

    std::vector<int> parent_;
    std::vector<int> queue_;
    int count_ = 0;
};

// One group of places to fill in one step; all earlier groups stay locked.
using Group = std::vector<int>;

// Groups that peel the board down to the 2 x 2 square at (left, top),
// by rows first or by columns first.
std::vector<Group> PeelingOrder(int left, int top, bool rowsFirst) {
    std::vector<Group> groups;
    int x0 = 0, x1 = kSide - 1, y0 = 0, y1 = kSide - 1;
    auto line = [&groups](std::vector<int> places) {
        for (std::size_t i = 0; i + 2 < places.size(); ++i) groups.push_back({places[i]});
        groups.push_back({places[places.size() - 2], places.back()});
    };
    auto row = [&](int y) {
        std::vector<int> places;
        for (int x = x0; x <= x1; ++x) places.push_back(x + kSide * y);
        line(places);
    };
    auto column = [&](int x) {
        std::vector<int> places;
        for (int y = y0; y <= y1; ++y) places.push_back(x + kSide * y);
        line(places);
    };
    auto peelRows = [&] {
        while (y1 - y0 > 1) {
            if (y0 < top) row(y0++);
            else row(y1--);
        }
    };
    auto peelColumns = [&] {
        while (x1 - x0 > 1) {
            if (x0 < left) column(x0++);
            else column(x1--);
        }
    };
    if (rowsFirst) {
        peelRows();
        peelColumns();
    } else {
        peelColumns();
        peelRows();
    }
    return groups;
}

// Tiles that may fill a place: by type, or the one tile assigned to it.
struct Choice {
    bool byType = true;
    std::array<int, kPlaces> assigned{};
};

std::vector<int> Candidates(const Puzzle& puzzle, uint64_t locked, int place, const Choice& choice, std::size_t limit) {
    if (!choice.byType) return {choice.assigned[place]};
    std::vector<int> tiles;
    for (int tile = 0; tile < static_cast<int>(puzzle.tileType.size()); ++tile) {
        if (!(locked >> puzzle.tilePlace[tile] & 1) && puzzle.tileType[tile] == puzzle.wanted[place]) {
            tiles.push_back(tile);
        }
    }
    std::stable_sort(tiles.begin(), tiles.end(), [&](int a, int b) {
        return PlaceDistance(puzzle.tilePlace[a], place) < PlaceDistance(puzzle.tilePlace[b], place);
    });
    if (tiles.size() > limit) tiles.resize(limit);
    return tiles;
}

bool Fits(const Puzzle& puzzle, int place) {
    return place == puzzle.gap ? puzzle.wanted[place] == puzzle.heldType
                               : puzzle.tileType[puzzle.tileAt[place]] == puzzle.wanted[place];
}

// Turns the last square until every place in it fits, the shorter way round.
std::optional<Path> TurnFinalSquare(Puzzle puzzle, int left, int top) {
    const std::array<int, 4> ring = {left + kSide * top, left + 1 + kSide * top, left + 1 + kSide * (top + 1),
                                     left + kSide * (top + 1)};
    auto fits = [&ring](const Puzzle& p) {
        return std::all_of(ring.begin(), ring.end(), [&p](int place) { return Fits(p, place); });
    };
    std::optional<Path> best;
    for (int way : {1, 3}) {
        Puzzle turning = puzzle;
        Path path;
        for (int moves = 0; moves < 12; ++moves) {
            if (fits(turning)) {
                if (!best || path.size() < best->size()) best = path;
                break;
            }
            const int at = static_cast<int>(std::find(ring.begin(), ring.end(), turning.gap) - ring.begin());
            const int next = ring[(at + way) % 4];
            turning.moveGapTo(next);
            path.push_back(next);
        }
    }
    return best;
}

std::optional<Path> RunPlan(Puzzle puzzle, int left, int top, bool rowsFirst, const Choice& choice,
                            StepSearch& search) {
    Path moves;
    uint64_t locked = 0;
    for (const Group& group : PeelingOrder(left, top, rowsFirst)) {
        std::optional<Path> best;
        // A single block tries every candidate; a pair, whose search is 36
        // times larger, only the nearest few (one more for the second, so
        // that two blocks of one type still leave a choice).
        const std::size_t limit = group.size() == 1 ? kPlaces : 2;
        const std::vector<int> first = Candidates(puzzle, locked, group[0], choice, limit);
        if (group.size() == 1) {
            for (int tile : first) {
                auto path = search.find(puzzle, locked, {tile}, group);
                if (path && (!best || path->size() < best->size())) best = path;
            }
        } else {
            const std::vector<int> second = Candidates(puzzle, locked, group[1], choice, limit + 1);
            for (int a : first) {
                for (int b : second) {
                    if (a == b) continue;
                    auto path = search.find(puzzle, locked, {a, b}, group);
                    if (path && (!best || path->size() < best->size())) best = path;
                }
            }
        }
        if (!best) return std::nullopt;
        for (int place : *best) puzzle.moveGapTo(place);
        moves.insert(moves.end(), best->begin(), best->end());
        for (int place : group) locked |= uint64_t{1} << place;
    }
    auto last = TurnFinalSquare(puzzle, left, top);
    if (!last) return std::nullopt;
    moves.insert(moves.end(), last->begin(), last->end());
    return moves;
}

// Assigns each tile a home of its type, nearest first, with the gap's home
// at end; then exchanges two homes of one type if the parity of the
// arrangement would make it unsolvable. Nothing when that is impossible.
std::optional<Choice> AssignHomes(const Puzzle& puzzle, int end) {
    Choice choice;
    choice.byType = false;
    std::vector<std::array<int, 3>> pairs;  // distance, tile, home
    for (int tile = 0; tile < static_cast<int>(puzzle.tileType.size()); ++tile) {
        for (int home = 0; home < kPlaces; ++home) {
            if (home != end && puzzle.wanted[home] == puzzle.tileType[tile]) {
                pairs.push_back({PlaceDistance(puzzle.tilePlace[tile], home), tile, home});
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<int> homeOf(puzzle.tileType.size(), -1);
    std::array<bool, kPlaces> taken{};
    taken[end] = true;
    for (const auto& [distance, tile, home] : pairs) {
        if (homeOf[tile] < 0 && !taken[home]) {
            homeOf[tile] = home;
            taken[home] = true;
        }
    }
    if (std::find(homeOf.begin(), homeOf.end(), -1) != homeOf.end()) return std::nullopt;

    // Parity of the permutation that sends each place to the home of what
    // lies there; each move flips it and the gap's distance to its home.
    std::array<int, kPlaces> homeAt{};
    for (int p = 0; p < kPlaces; ++p) homeAt[p] = puzzle.tileAt[p] == kNoTile ? end : homeOf[puzzle.tileAt[p]];
    if (OddPermutation(homeAt) != (PlaceDistance(puzzle.gap, end) % 2 != 0)) {
        bool fixed = false;
        for (int a = 0; a < static_cast<int>(homeOf.size()) && !fixed; ++a) {
            for (int b = a + 1; b < static_cast<int>(homeOf.size()) && !fixed; ++b) {
                if (puzzle.tileType[a] == puzzle.tileType[b]) {
                    std::swap(homeOf[a], homeOf[b]);
                    fixed = true;
                }
            }
        }
        if (!fixed) return std::nullopt;
    }
    for (int tile = 0; tile < static_cast<int>(homeOf.size()); ++tile) choice.assigned[homeOf[tile]] = tile;
    return choice;
}

}  // namespace

std::optional<GapPath> PeelingPath(const BlockPuzzle& blocks) {
    const Puzzle puzzle = ReadPuzzle(blocks);
    std::vector<int> ends;
    for (int p = 0; p < kPlaces; ++p) {
        if (puzzle.wanted[p] == puzzle.heldType) ends.push_back(p);
    }
    std::stable_sort(ends.begin(), ends.end(),
                     [&](int a, int b) { return PlaceDistance(a, puzzle.gap) < PlaceDistance(b, puzzle.gap); });
    StepSearch search;
    std::optional<Path> best;
    auto consider = [&best](std::optional<Path> path) {
        if (path && (!best || path->size() < best->size())) best = std::move(path);
    };
    auto squareOf = [](int end) { return std::pair{std::min(Column(end), kSide - 2), std::min(Row(end), kSide - 2)}; };
    if (!ends.empty()) {
        const auto [left, top] = squareOf(ends.front());
        for (bool rowsFirst : {true, false}) consider(RunPlan(puzzle, left, top, rowsFirst, Choice{}, search));
    }
    if (!best) {
        for (int end : ends) {
            auto choice = AssignHomes(puzzle, end);
            if (!choice) continue;
            const auto [left, top] = squareOf(end);
            consider(RunPlan(puzzle, left, top, true, *choice, search));
            if (best) break;
        }
    }
    if (!best) return std::nullopt;
    return GapPath(best->begin(), best->end());
}

}  // namespace vornexa
