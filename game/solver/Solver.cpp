// The searches, cheapest proof first: iterative deepening settles positions
// near the solution outright; beams of growing width then find short
// solutions where the proof would take too long, and what work is left goes
// back to the proof. The peeling solver, which always succeeds, answers when
// no beam gets through.
#include "Solver.h"

#include "BeamSearch.h"
#include "BlockPuzzle.h"
#include "ExactSearch.h"
#include "MatchingBound.h"
#include "PeelingSolver.h"

#include <algorithm>
#include <climits>

namespace vornexa {

namespace {

constexpr int kFirstWidth = 256;
constexpr int kWidthGrowth = 4;
// A beam caught where the bound misleads it wanders; past this length its
// solution is not worth the work.
int LongestBeam(int atLeast) { return 3 * atLeast + 40; }

std::vector<Direction> MovesOf(int start, const GapPath& places) {
    std::vector<Direction> moves;
    for (int place : places) {
        moves.push_back(StepDirection(start, place));
        start = place;
    }
    return moves;
}

// The moves as the game plays them, up to the first that solves the level;
// none when a move hits an edge or none solves.
std::optional<std::vector<Direction>> Confirm(BoardModel board, const std::vector<Direction>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!board.MoveGap(moves[i])) return std::nullopt;
        if (board.CheckSolved()) return std::vector<Direction>(moves.begin(), moves.begin() + i + 1);
    }
    return std::nullopt;
}

// A board whose picture is complete already needs one move that keeps it
// so, or a step aside and back.
Solution LeaveAndReturn(const BlockPuzzle& puzzle) {
    const Neighbourhood& around = NeighboursOf(puzzle.gap);
    for (int k = 0; k < around.count; ++k) {
        const int to = around.places[k];
        if (puzzle.typeAt[to] == puzzle.wanted[puzzle.gap] && puzzle.wanted[to] == puzzle.heldType) {
            return Solution{{StepDirection(puzzle.gap, to)}, true};
        }
    }
    const int aside = around.places[0];
    return Solution{{StepDirection(puzzle.gap, aside), StepDirection(aside, puzzle.gap)}, true};
}

}  // namespace

std::optional<Solution> SolveBoard(const BoardModel& board, const SolveLimits& limits) {
    const BlockPuzzle puzzle = ReadBlockPuzzle(board);
    if (!Solvable(puzzle)) return std::nullopt;
    if (Solved(puzzle)) return LeaveAndReturn(puzzle);
    const MatchingBound bound(puzzle);

    std::optional<std::vector<Direction>> best;
    if (limits.known != nullptr) best = Confirm(board, *limits.known);
    auto length = [&best] { return best ? static_cast<int>(best->size()) : INT_MAX; };
    auto offer = [&](const GapPath& places) {
        if (static_cast<int>(places.size()) < length()) best = MovesOf(puzzle.gap, places);
    };

    int64_t work = limits.work;
    int64_t proofWork = work / 10;
    work -= proofWork;
    ExactOutcome exact = SearchShortest(puzzle, bound, 0, length(), proofWork);
    if (exact.path) return Solution{MovesOf(puzzle.gap, *exact.path), true};
    work += std::max<int64_t>(proofWork, 0);

    // A beam's work grows with its width; the next width is the largest the
    // work left allows, up to kWidthGrowth times the last.
    double workPerWidth = 0;
    for (int width = kFirstWidth; work > 0 && length() > exact.atLeast;) {
        const int64_t before = work;
        const auto path = BeamSearch(puzzle, bound, width, std::min(length() - 1, LongestBeam(exact.atLeast)), work);
        if (path) offer(*path);
        if (work <= 0) break;
        workPerWidth = std::max(workPerWidth, static_cast<double>(before - work) / width);
        const double affordable = static_cast<double>(work) / std::max(workPerWidth, 1.0);
        const int next = static_cast<int>(std::min(affordable, static_cast<double>(width) * kWidthGrowth));
        if (next <= width) break;
        width = next;
    }
    if (work > 0 && best) {
        exact = SearchShortest(puzzle, bound, exact.atLeast, length(), work);
        if (exact.path) return Solution{MovesOf(puzzle.gap, *exact.path), true};
    }
    if (!best) {
        const auto path = PeelingPath(puzzle);
        if (!path) return std::nullopt;
        best = Confirm(board, MovesOf(puzzle.gap, *path));
        if (!best) return std::nullopt;
    }
    return Solution{*best, length() <= exact.atLeast};
}

const char* DirectionName(Direction direction) {
    switch (direction) {
    case Direction::Up: return "Up";
    case Direction::Down: return "Down";
    case Direction::Left: return "Left";
    case Direction::Right: return "Right";
    }
    return "";
}

}  // namespace vornexa
