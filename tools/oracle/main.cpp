// vornexa-oracle: prints what the board model predicts for a level load, so
// that the end-to-end tests can compare the game's screen with it.
//
//   vornexa-oracle --level N [--load K]
//
// Prints four lines: the target picture (144 hex digits, row by row), the
// play board (the same, 0 in the gap), the gap's top-left cell "x y", and the
// held block (4 hex digits: top-left, top-right, bottom-left, bottom-right).
// With --load K the board is the K-th level load after the generator has been
// seeded with 1234; without it, the level's unscrambled picture.
#include "Board.h"
#include "Random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintBoard(const vornexa::Board& board) {
    for (int y = 0; y < vornexa::kBoardCells; ++y) {
        for (int x = 0; x < vornexa::kBoardCells; ++x) std::printf("%x", board[x][y]);
    }
    std::printf("\n");
}

// Replays the draws of the loads before the K-th one, then makes it.
class SeededDraws : public vornexa::RandomSource {
public:
    explicit SeededDraws(int skippedLoads) {
        random_.seed(1234);
        for (int i = 0; i < 25 * skippedLoads; ++i) random_.next(3);
    }
    int32_t next(int32_t upper) override { return random_.next(upper); }

private:
    vornexa::Random random_;
};

}  // namespace

int main(int argc, char** argv) {
    int level = 0;
    int load = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--level") && i + 1 < argc) {
            level = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--load") && i + 1 < argc) {
            load = std::atoi(argv[++i]);
        } else {
            level = 0;
            break;
        }
    }
    if (level < 1 || level > 50 || load < 0) {
        std::fprintf(stderr, "usage: vornexa-oracle --level N [--load K]  (N from 1 to 50, K from 1)\n");
        return 2;
    }
    vornexa::BoardModel model;
    SeededDraws draws(load > 0 ? load - 1 : 0);
    model.LoadLevel(level, draws);
    if (load == 0) {
        model.playBoard = model.targetBoard;
        model.gap = {};
        model.heldBlock = {};
    }
    PrintBoard(model.targetBoard);
    PrintBoard(model.playBoard);
    std::printf("%d %d\n", model.gap.x, model.gap.y);
    std::printf("%x%x%x%x\n", model.heldBlock[0][0], model.heldBlock[1][0], model.heldBlock[0][1],
                model.heldBlock[1][1]);
    return 0;
}
