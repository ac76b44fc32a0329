// The game's main routine: start-up, the event loop and shutdown.
#pragma once

#include "Board.h"
#include "GameView.h"
#include "MusicPort.h"
#include "Platform.h"
#include "Random.h"

#include <cstdint>
#include <vector>

namespace vornexa {

enum class GameState : int32_t { Playing = 0, Solved = 1 };

constexpr int kCongratulationTimer = 123;
constexpr int kCongratulationPeriodMs = 20;
constexpr int kQuitItem = 60;
constexpr uint32_t kScrambleSeed = 1234;

// The "Game" menu: submenus "1-10" to "41-50" of level items, a separator
// and "Quit".
std::vector<Menu> GameMenu();

class GameShell {
public:
    GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random);

    // Runs the game to its end; returns the exit status: 0 after "Quit" or a
    // close request, 1 when no window could be opened.
    int Run();

    GameState State() const { return gameState_; }
    int32_t CurrentLevel() const { return currentLevel_; }
    const BoardModel& Board() const { return board_; }

private:
    bool StartUp();
    // False once the player quits.
    bool Handle(const Event& event);
    void ChooseLevel(int32_t level);
    void NextLevel();
    void Move(Direction direction);

    Platform& platform_;
    GameView& view_;
    MusicPort& music_;
    Random& random_;
    BoardModel board_;
    GameState gameState_ = GameState::Playing;
    int32_t currentLevel_ = 1;
};

}  // namespace vornexa
