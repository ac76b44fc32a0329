/*
 * Runs the solver as a child process and checks its answers against the game's own board model. A
 * board obtained by level and load number is solved first, and the printed moves are replayed on
 * an identical board built here. The same position given in hex, on the command line or through
 * standard input, must then produce identical output. Faulty calls are told apart by exit status:
 * 2 for rejected input, 1 for a board without a solution.
 */
#include "Board.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vornexa {
namespace {

struct Outcome {
    int status;
    std::string output;
};

Outcome Solve(const std::string& arguments, const std::string& input = "") {
    // The input is single-quoted for the shell, so newlines pass through but it must not contain a
    // single quote itself. The pipeline's status is that of its last command, the solver, and
    // discarding stderr leaves just the moves in the output.
    const std::string command =
        "printf '%s' '" + input + "' | " + std::string(VORNEXA_SOLVE_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The board of the second level load after the game seeds its generator.
BoardModel SecondLoadOf(int32_t level) {
    Random random;
    random.seed(1234);
    // These draws bring the generator to the state in which load 2 begins. One more or fewer would
    // hand LoadLevel a different random sequence, and the replay would no longer match the
    // solver's board.
    for (int i = 0; i < 25; ++i) random.next(3);
    BoardModel board;
    board.LoadLevel(level, random);
    return board;
}

std::string Hex(const Board& board) {
    std::string text;
    for (int y = 0; y < 12; ++y) {
        // The board is indexed column first but written row by row; swapping the indices would
        // transpose it. Cells must be 0 to 15 to stay within the digits.
        for (int x = 0; x < 12; ++x) text += "0123456789abcdef"[board[x][y]];
    }
    return text;
}

bool Replays(BoardModel board, const std::string& moves) {
    std::istringstream names(moves);
    std::string name;
    // Starting from false means that an answer without moves fails too. The board is a copy, so
    // the caller's stays at the starting position.
    bool solved = false;
    while (names >> name) {
        if (solved) return false;  // keys after the solving one would be lost
        if (name != "Up" && name != "Down" && name != "Left" && name != "Right") return false;
        const Direction direction = name == "Up"     ? Direction::Up
                                    : name == "Down" ? Direction::Down
                                    : name == "Left" ? Direction::Left
                                                     : Direction::Right;
        if (!board.MoveGap(direction)) return false;
        solved = board.CheckSolved();
    }
    return solved;
}

TEST(SolveCommand, SolvesASeededLoadAndTheSameBoardGivenInHex) {
    const Outcome fromLoad = Solve("--level 50 --load 2");
    ASSERT_EQ(fromLoad.status, 0);
    const BoardModel board = SecondLoadOf(50);
    EXPECT_TRUE(Replays(board, fromLoad.output)) << fromLoad.output;

    const HeldBlock& held = board.heldBlock;
    // The held block is also indexed column first, so this order spells its upper row and then its
    // lower row.
    const std::string heldHex = {"0123456789abcdef"[held[0][0]], "0123456789abcdef"[held[1][0]],
                                 "0123456789abcdef"[held[0][1]], "0123456789abcdef"[held[1][1]]};
    EXPECT_EQ(Solve("--level 50 " + Hex(board.playBoard) + " " + heldHex).output, fromLoad.output);
    EXPECT_EQ(Solve("--target " + Hex(board.targetBoard) + " -", Hex(board.playBoard) + "\n" + heldHex + "\n").output,
              fromLoad.output);
}

TEST(SolveCommand, RejectsFaultyInputAndReportsUnsolvableBoards) {
    const BoardModel board = SecondLoadOf(7);
    const std::string cells = Hex(board.playBoard);
    std::string noGap = cells;
    // Overwriting the gap's 0 keeps the length right, so the missing gap is the board's one fault.
    noGap.replace(noGap.find('0'), 1, "1");
    const struct {
        const char* what;
        std::string arguments;
        int status;
    } cases[] = {
        {"nothing to solve", "", 2},
        {"a level out of range", "--level 51 --load 1", 2},
        {"a short board", "--level 7 " + cells.substr(1) + " 1111", 2},
        {"a board without its gap", "--level 7 " + noGap + " 1111", 2},
        {"a held block of three digits", "--level 7 " + cells + " 111", 2},
        {"both a level and a target", "--level 7 --target " + Hex(board.targetBoard) + " " + cells + " 1111", 2},
        // The held block's codes appear nowhere in the target.
        {"a held block that fits nowhere", "--level 7 " + cells + " 5555", 1},
    };
    for (const auto& faulty : cases) EXPECT_EQ(Solve(faulty.arguments).status, faulty.status) << faulty.what;
}

}  // namespace
}  // namespace vornexa
