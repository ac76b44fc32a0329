/*
 * Scrambles a picture by swapping blocks, moves the gap through it and tells when the picture is
 * whole again. LoadPicture fills both boards, scrambles the play board with small loops and lifts
 * the bottom-left block into heldBlock. MoveGap and the loops share SwapBlocks, and CheckSolved
 * lays the held block into the gap to compare the boards.
 */
#include "Board.h"

#include "LevelTable.h"

#include <utility>

namespace vornexa {

Direction Opposite(Direction direction) {
    switch (direction) {
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Left: return Direction::Right;
    case Direction::Right: return Direction::Left;
    }
    return direction;
}

namespace {

// The range is not checked here: both corners must lie from 0 to 10. MoveGap's edge tests and the
// scramble's loop bounds see to that.
void SwapBlocks(Board& board, int32_t x, int32_t y, int32_t otherX, int32_t otherY) {
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            std::swap(board[x + dx][y + dy], board[otherX + dx][otherY + dy]);
        }
    }
}

}  // namespace

void BoardModel::LoadLevel(int32_t level, RandomSource& random) { LoadPicture(LevelEntry(level), random); }

void BoardModel::LoadPicture(const uint8_t* picture, RandomSource& random) {
    gap = Gap{0, 10};
    for (int k = 0; k < kBoardCells * kBoardCells; ++k) {
        playBoard[k % kBoardCells][k / kBoardCells] = picture[k];
        targetBoard[k % kBoardCells][k / kBoardCells] = picture[k];
    }
    for (int32_t y = 0; y <= 8; y += 2) {
        for (int32_t x = 0; x <= 8; x += 2) {
            // Draws of 1 and 3 take the first loop, 0 and 2 the second, so a uniform draw gives
            // even odds.
            if (random.next(3) % 2 == 1) {
                LoopFromTopLeft(x, y);
            } else {
                LoopFromBottomLeft(x, y);
            }
        }
    }
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            heldBlock[dx][dy] = playBoard[dx][10 + dy];
            playBoard[dx][10 + dy] = 0;
        }
    }
}

bool BoardModel::MoveGap(Direction direction) {
    switch (direction) {
    case Direction::Up:
        if (gap.y == 0) return false;
        SwapBlockUp(gap.x, gap.y);
        gap.y -= 2;
        return true;
    case Direction::Down:
        if (gap.y == 10) return false;
        SwapBlockDown(gap.x, gap.y);
        gap.y += 2;
        return true;
    case Direction::Left:
        if (gap.x == 0) return false;
        SwapBlockLeft(gap.x, gap.y);
        gap.x -= 2;
        return true;
    case Direction::Right:
        if (gap.x == 10) return false;
        SwapBlockRight(gap.x, gap.y);
        gap.x += 2;
        return true;
    }
    return false;
}

bool BoardModel::CheckSolved() {
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            playBoard[gap.x + dx][gap.y + dy] = heldBlock[dx][dy];
        }
    }
    // Colours are compared, not blocks, so two blocks alike can trade places. On success the held
    // block stays in the board and no cells are left empty.
    if (playBoard == targetBoard) {
        return true;
    }
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            playBoard[gap.x + dx][gap.y + dy] = 0;
        }
    }
    return false;
}

// With blocks A B over D C, the swaps carry A clockwise round the square and home again, leaving A
// C over B D.
void BoardModel::LoopFromTopLeft(int32_t x, int32_t y) {
    SwapBlockRight(x, y);
    SwapBlockDown(x + 2, y);
    SwapBlockLeft(x + 2, y + 2);
    SwapBlockUp(x, y + 2);
}

// From the same A B over D C, this loop brings D home and leaves B C over D A.
void BoardModel::LoopFromBottomLeft(int32_t x, int32_t y) {
    SwapBlockUp(x, y + 2);
    SwapBlockRight(x, y);
    SwapBlockDown(x + 2, y);
    SwapBlockLeft(x + 2, y + 2);
}

void BoardModel::SwapBlockUp(int32_t x, int32_t y) { SwapBlocks(playBoard, x, y, x, y - 2); }

void BoardModel::SwapBlockDown(int32_t x, int32_t y) { SwapBlocks(playBoard, x, y, x, y + 2); }

void BoardModel::SwapBlockLeft(int32_t x, int32_t y) { SwapBlocks(playBoard, x, y, x - 2, y); }

void BoardModel::SwapBlockRight(int32_t x, int32_t y) { SwapBlocks(playBoard, x, y, x + 2, y); }

}  // namespace vornexa
