// The game's main routine: start-up, the event loop and shutdown.
#pragma once

#include "Board.h"
#include "GameMenus.h"
#include "GameView.h"
#include "HintPlanner.h"
#include "MusicPort.h"
#include "Platform.h"
#include "Random.h"

#include <cstdint>
#include <vector>

namespace vornexa {

enum class GameState : int32_t { Playing = 0, Solved = 1 };

constexpr int kCongratulationTimer = 123;
constexpr int kCongratulationPeriodMs = 20;
constexpr uint32_t kScrambleSeed = 1234;
constexpr int kUndoShortcut = 1;

class GameShell {
public:
    GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random);

    // Runs the game to its end; returns the exit status: 0 after "Quit"
    // (from the menu or Ctrl+Q) or a close request, 1 when no window could
    // be opened.
    int Run();

    GameState State() const { return gameState_; }
    int32_t CurrentLevel() const { return currentLevel_; }
    const BoardModel& Board() const { return board_; }
    // Moves since the level was loaded, undos and hints included.
    int32_t Moves() const { return moves_; }
    int32_t Hints() const { return hints_; }
    bool MusicOn() const { return musicOn_; }

private:
    enum class MoveKind { Played, Undone, Hinted };

    bool StartUp();
    // False once the player quits.
    bool Handle(const Event& event);
    void HandleKey(const Event& key);
    void ChooseLevel(int32_t level);
    void NextLevel();
    // A new level starts with no moves, hints or history.
    void ForgetPlay();
    // A move that hits the edge of the board does nothing.
    void Move(Direction direction, MoveKind kind);
    void Undo();
    void Hint();
    void SwitchMusic();
    // The screen and the status line after a change.
    void Show();

    Platform& platform_;
    GameView& view_;
    MusicPort& music_;
    Random& random_;
    BoardModel board_;
    GameState gameState_ = GameState::Playing;
    int32_t currentLevel_ = 1;
    // The moves made since the level was loaded, for the undo.
    std::vector<Direction> history_;
    int32_t moves_ = 0;
    int32_t hints_ = 0;
    HintPlanner hint_;
    bool musicOutput_ = false;
    bool musicOn_ = false;
};

}  // namespace vornexa
