// The game's main routine: start-up, the event loop and shutdown.
#pragma once

#include "Board.h"
#include "GameMenus.h"
#include "GameView.h"
#include "HintPlanner.h"
#include "MusicPort.h"
#include "Platform.h"
#include "Random.h"
#include "Settings.h"
#include "SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vornexa {

enum class GameState : int32_t { Playing = 0, Solved = 1 };

constexpr int kCongratulationTimer = 123;
constexpr int kCongratulationPeriodMs = 20;
// Solve plays about six moves a second, each one sliding in full.
constexpr int kSolveTimer = 124;
constexpr int kSolvePeriodMs = 166;
constexpr int64_t kSlideUs = 100000;
constexpr uint32_t kScrambleSeed = 1234;

class GameShell {
public:
    // Remembers nothing between runs.
    GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random);
    // Settings and progress come from the store at start-up and go back to
    // it at each change.
    GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random, SettingsStore& store);

    // The level the start-up shows, 1 to kLevelCount; 1 unless set.
    void SetFirstLevel(int32_t level) { firstLevel_ = level; }

    // Runs the game to its end; returns the exit status: 0 after "Quit"
    // (from the menu or Ctrl+Q) or a close request, 1 when no window could
    // be opened. The three steps of Run, for an application that opens,
    // runs and ends the game in steps of its own:
    int Run();
    // The start-up; false, after saying why, when no window can be opened.
    bool Open();
    // The events up to "Quit" or a close request.
    void Play();
    // The shutdown after Play.
    void Close();

    GameState State() const { return gameState_; }
    int32_t CurrentLevel() const { return currentLevel_; }
    const BoardModel& Board() const { return board_; }
    // Moves between the start of the scramble and the board shown: an undo
    // takes one off, a redo adds one.
    int32_t Moves() const { return static_cast<int32_t>(done_); }
    // Hints played since the level was loaded.
    int32_t Hints() const { return hints_; }
    bool MusicOn() const { return musicOn_; }
    bool Solving() const { return solving_; }
    bool Sliding() const { return slide_.has_value(); }
    const Settings& CurrentSettings() const { return settings_; }
    const Progress& CurrentProgress() const { return progress_; }
    bool Fullscreen() const { return fullscreen_; }

private:
    enum class MoveKind { Played, Undone, Redone, Hinted };

    bool StartUp();
    // False once the player quits.
    bool Handle(const Event& event);
    // A menu item or its key; false for Quit.
    bool Act(int id);
    void HandleKey(const Event& key);
    void Click(int x, int y);
    void ChooseLevel(int32_t level);
    void NextLevel();
    void Load();
    // A move that hits the edge of the board does nothing and returns false.
    bool Move(Direction direction, MoveKind kind);
    // Moves the way in a row, the whole line of blocks sliding together.
    void MoveAndShow(Direction direction, MoveKind kind, int count = 1);
    void Undo();
    void Redo();
    void Restart();
    void Hint();
    void StartSolving();
    void StopSolving();
    void SwitchMusic();
    void Frame(int64_t timeUs);
    void EndSlide();
    void SetZoom(int zoom);
    void SetFullscreen(bool on);
    void SwitchMarkGap();
    std::vector<Menu> Menus() const;
    void SaveSettings(const Settings& changed);
    // The screen, the status line and the menu after a change.
    void Show();
    // Items that cannot act are greyed out.
    void UpdateMenu();

    Platform& platform_;
    GameView& view_;
    MusicPort& music_;
    Random& random_;
    NoSettingsStore noStore_;
    SettingsStore& store_;
    Settings settings_;
    Progress progress_;
    bool fullscreen_ = false;
    int32_t firstLevel_ = 1;
    BoardModel board_;
    // The board as the scramble left it, for Restart.
    BoardModel start_;
    GameState gameState_ = GameState::Playing;
    int32_t currentLevel_ = 1;
    // The moves of this scramble; the first done_ of them make the board
    // shown, the rest are there to redo.
    std::vector<Direction> history_;
    std::size_t done_ = 0;
    int32_t hints_ = 0;
    HintPlanner hint_;
    bool musicOutput_ = false;
    bool musicOn_ = false;
    bool solving_ = false;
    // A level was loaded since the last click that acted.
    bool loadedSinceClick_ = false;
    std::optional<Slide> slide_;
    int64_t slideStartUs_ = 0;
};

}  // namespace vornexa
