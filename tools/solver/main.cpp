// vornexa-solve: prints arrow-key names that solve a board of the game.
#include "Board.h"
#include "LevelTable.h"
#include "Random.h"
#include "Solver.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: vornexa-solve --level N [--load K]\n"
    "       vornexa-solve (--level N | --target CELLS) BOARD HELD\n"
    "Prints the arrow keys, separated by spaces, that solve the board: the\n"
    "solution the game's hints follow, a shortest one where the search can\n"
    "prove it within the time of a hint.\n"
    "  --level N       the target is level N (1 to 50)\n"
    "  --load K        the board as the K-th level load after the game seeds\n"
    "                  its generator with 1234 (the load after start-up is 1)\n"
    "  --target CELLS  the target picture: 144 hex digits, row by row\n"
    "  BOARD           the play board: 144 hex digits, row by row, 0 in the gap\n"
    "                  (\"-\" reads BOARD and HELD from standard input)\n"
    "  HELD            the held block: 4 hex digits, top-left, top-right,\n"
    "                  bottom-left, bottom-right\n";

// Returns the exit status so that main can print the problem and leave in one statement.
// Everything goes to standard error, which keeps standard output for the solution alone.
int Usage(const std::string& problem) {
    std::cerr << "vornexa-solve: " << problem << "\n" << kUsage;
    return 2;
}

std::optional<std::vector<uint8_t>> HexCells(const std::string& text, std::size_t count) {
    // The length must match exactly, so a missing or extra digit is refused before any cell is
    // read.
    if (text.size() != count) return std::nullopt;
    std::vector<uint8_t> cells;
    for (char c : text) {
        const char digits[] = "0123456789abcdef";
        // Capitals are folded to lower case first, so "B" and "b" both give 11, their offset in
        // digits.
        const char* at = std::strchr(digits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        // strchr also finds the terminating zero of digits, which would yield 16, so a zero
        // character is ruled out separately.
        if (c == '\0' || at == nullptr) return std::nullopt;
        cells.push_back(static_cast<uint8_t>(at - digits));
    }
    return cells;
}

void Fill(vornexa::Board& board, const uint8_t* cells) {
    // The text runs row by row while the board is indexed column first: cell 25 lands at x 1, y 2.
    // cells must hold 144 values.
    for (int k = 0; k < 144; ++k) board[k % 12][k / 12] = cells[k];
}

// The aligned block of zeros; false unless there is exactly one and no other
// zero.
bool FindGap(const vornexa::Board& board, vornexa::Gap& gap) {
    int zeros = 0;
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 12; ++y) zeros += board[x][y] == 0;
    }
    for (int x = 0; x < 12; x += 2) {
        for (int y = 0; y < 12; y += 2) {
            // With four zeros in all, a block made entirely of zeros accounts for every one of
            // them, so it is the only gap. Steps of 2 look at even corners only: four zeros
            // starting at x 1 are refused. gap is left as it was when nothing fits.
            if (zeros == 4 && board[x][y] == 0 && board[x + 1][y] == 0 && board[x][y + 1] == 0 &&
                board[x + 1][y + 1] == 0) {
                gap = vornexa::Gap{x, y};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // 0 means the option wasn't given. atoi also yields 0 for text that isn't a number, so the
    // range checks below refuse that too.
    int level = 0;
    int load = 0;
    std::optional<std::vector<uint8_t>> target;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value matches none of the cases below and ends up in rest, as
        // unknown options do; the checks after the loop then deal with it.
        const bool hasValue = i + 1 < argc;
        if (arg == "--level" && hasValue) {
            level = std::atoi(argv[++i]);
            if (level < 1 || level > vornexa::kLevelCount) return Usage("the level must be 1 to 50");
        } else if (arg == "--load" && hasValue) {
            load = std::atoi(argv[++i]);
            if (load < 1) return Usage("the load must be 1 or more");
        } else if (arg == "--target" && hasValue) {
            target = HexCells(argv[++i], 144);
            if (!target) return Usage("the target needs 144 hex digits");
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            rest.push_back(arg);
        }
    }
    // The two sides are equal when both or neither option is present, so exactly one gets past.
    // Later code can rely on level being valid whenever target is empty.
    if ((level != 0) == target.has_value()) return Usage("give either --level or --target");

    vornexa::BoardModel board;
    if (load > 0) {
        if (level == 0 || !rest.empty()) return Usage("--load takes only --level");
        vornexa::Random random;
        random.seed(1234);
        // Uses up the 25 draws of each earlier load so that the generator stands where the K-th
        // load finds it: load 1 skips none and load 3 skips 50. The generator must be seeded
        // first.
        for (int skipped = 0; skipped < 25 * (load - 1); ++skipped) random.next(3);
        board.LoadLevel(level, random);
    } else {
        if (rest.size() == 1 && rest[0] == "-") {
            std::string cells, held;
            // Reads two words separated by any white space, line breaks included. If the input
            // ends early, the missing word stays empty and fails the length check below.
            std::cin >> cells >> held;
            rest = {cells, held};
        }
        if (rest.size() != 2) return Usage("expected BOARD and HELD");
        const auto cells = HexCells(rest[0], 144);
        const auto held = HexCells(rest[1], 4);
        if (!cells) return Usage("the board needs 144 hex digits");
        if (!held) return Usage("the held block needs 4 hex digits");
        Fill(board.playBoard, cells->data());
        Fill(board.targetBoard, target ? target->data() : vornexa::LevelEntry(level));
        // The digits come row by row, but the block is stored by column, so the middle two change
        // places: "1234" becomes {1, 3} and {2, 4}.
        board.heldBlock = {{{(*held)[0], (*held)[2]}, {(*held)[1], (*held)[3]}}};
        // Also sets board.gap, which the solver needs to match the zeros on the play board.
        if (!FindGap(board.playBoard, board.gap)) return Usage("the board needs exactly one aligned block of 0s");
    }

    const auto solution = vornexa::SolveBoard(board);
    if (!solution) {
        std::cerr << "vornexa-solve: this board cannot be solved\n";
        // Status 1 is kept for a valid board without a solution; bad arguments give 2.
        return 1;
    }
    std::string line;
    for (vornexa::Direction direction : solution->moves) {
        // The separator goes before every name but the first, so the line has no trailing space.
        // Without any moves an empty line is printed, still with status 0.
        if (!line.empty()) line += ' ';
        line += vornexa::DirectionName(direction);
    }
    std::cout << line << "\n";
    return 0;
}
