/*
 * Runs the game as a loop over platform events. StartUp prepares the window, pictures, music and
 * first level; after that Handle turns each event into a level change, a move or a music switch.
 * Played moves, undos and hints all go through Move, which keeps the counts and the history and
 * notices a solved board. Changes to the board end in Show, so the picture and the status line
 * agree.
 */
#include "GameShell.h"

#include "GameTexts.h"
#include "LevelTable.h"
#include "VirtualKeys.h"

#include <cstdio>
#include <optional>

namespace vornexa {

namespace {

// Gives the move that takes a move back; Undo relies on it.
Direction Opposite(Direction direction) {
    switch (direction) {
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Left: return Direction::Right;
    case Direction::Right: return Direction::Left;
    }
    return direction;
}

}  // namespace

GameShell::GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random)
    : platform_(platform), view_(view), music_(music), random_(random) {}

int GameShell::Run() {
    // When the window cannot be opened, the music has not been started yet, so this way out needs
    // no StopMusic.
    if (!StartUp()) {
        std::fputs("vornexa: cannot open the game window (no display?)\n", stderr);
        return 1;
    }
    // The work is done in the condition: waitEvent supplies the next event, and Handle returns
    // false to end the loop.
    while (Handle(platform_.waitEvent())) {
    }
    music_.StopMusic();
    return 0;
}

bool GameShell::StartUp() {
    currentLevel_ = 1;
    if (!platform_.openWindow(kScreenWidth, kScreenHeight, "Vornexa")) {
        return false;
    }
    Image* canvas = platform_.createCanvas(kScreenWidth, kScreenHeight);
    view_.CreateImages(canvas);
    // The first scramble draws from the clock-seeded generator; every later
    // one follows from the fixed seed.
    board_.LoadLevel(currentLevel_, random_);
    random_.seed(kScrambleSeed);
    view_.FillSineTable();
    gameState_ = GameState::Playing;
    music_.StartMusic();
    // Asked only after StartMusic, which is what looks for an output. The answer also decides how
    // the "Music" item is built below.
    musicOutput_ = music_.HasOutput();
    musicOn_ = musicOutput_;
    // The status line follows the first screen, as it follows every later
    // one.
    Show();
    platform_.focusCanvas();
    // The congratulation timer is added only when a level is solved, so the
    // game sleeps while nothing happens. Without a menu bar the game still
    // runs; levels then change by solving.
    platform_.buildMenuBar(GameMenus(musicOutput_));
    // Ctrl+Z acts as it goes down, as shortcuts do: players often let go of
    // Control first.
    platform_.addShortcut(kUndoShortcut, Shortcut{kKeyZ, true});
    return true;
}

bool GameShell::Handle(const Event& event) {
    switch (event.kind) {
    case EventKind::MenuChosen:
        switch (event.id) {
        case kQuitItem: return false;
        case kMusicItem: SwitchMusic(); break;
        case kHowToPlayItem: {
            const HelpText help = HowToPlay();
            platform_.showMessage(help.title, help.heading, help.text);
            break;
        }
        case kAboutItem: platform_.showAbout(AboutVornexa()); break;
        default:
            // Any other identifier counts as a level only within 1 to kLevelCount, which keeps
            // LoadLevel inside the table.
            if (event.id >= 1 && event.id <= kLevelCount) ChooseLevel(event.id);
            break;
        }
        break;
    case EventKind::TimerTick:
        // The state is checked as well, so a tick handled after the solved level was left does not
        // draw over the new one.
        if (event.id == kCongratulationTimer && gameState_ == GameState::Solved) view_.DrawCongratulationFrame();
        break;
    case EventKind::Restored: platform_.focusCanvas(); break;
    case EventKind::CanvasClick:
        if (gameState_ == GameState::Solved) NextLevel();
        break;
    case EventKind::CanvasKeyUp: HandleKey(event); break;
    case EventKind::ShortcutPressed:
        if (event.id == kUndoShortcut && gameState_ == GameState::Playing) Undo();
        break;
    case EventKind::CloseRequested: return false;
    case EventKind::Other: break;
    }
    return true;
}

void GameShell::HandleKey(const Event& key) {
    // Tested ahead of the state, so the music can also be switched while a solved level is on
    // show.
    if (key.id == kKeyM) {
        SwitchMusic();
        return;
    }
    if (gameState_ != GameState::Playing) return;
    switch (key.id) {
    case kKeyLeft: Move(Direction::Left, MoveKind::Played); break;
    case kKeyUp: Move(Direction::Up, MoveKind::Played); break;
    case kKeyRight: Move(Direction::Right, MoveKind::Played); break;
    case kKeyDown: Move(Direction::Down, MoveKind::Played); break;
    case kKeyBackspace: Undo(); break;
    case kKeyH: Hint(); break;
    default: break;
    }
}

void GameShell::ChooseLevel(int32_t level) {
    // The timer runs only while a level is solved, and this can be called in either state.
    // NextLevel skips the check because Handle calls it only when solved.
    if (gameState_ == GameState::Solved) platform_.removeTimer(kCongratulationTimer);
    currentLevel_ = level;
    gameState_ = GameState::Playing;
    board_.LoadLevel(currentLevel_, random_);
    // The counts must be back at zero before Show writes them into the status line.
    ForgetPlay();
    Show();
}

void GameShell::NextLevel() {
    platform_.removeTimer(kCongratulationTimer);
    gameState_ = GameState::Playing;
    // Goes back to the first level after the last: 13 gives 14, and 50 % 50 + 1 gives 1.
    currentLevel_ = currentLevel_ % kLevelCount + 1;
    board_.LoadLevel(currentLevel_, random_);
    ForgetPlay();
    Show();
}

void GameShell::ForgetPlay() {
    history_.clear();
    moves_ = 0;
    hints_ = 0;
    hint_.Forget();
}

void GameShell::Move(Direction direction, MoveKind kind) {
    // A move the board refuses is neither counted nor recorded, and nothing is redrawn.
    if (!board_.MoveGap(direction)) return;
    // An undo is a move the other way: it counts, and it may solve.
    ++moves_;
    if (kind == MoveKind::Hinted) ++hints_;
    // An undone move stays out of the history; otherwise the next undo would only reverse this
    // one, back and forth. Hinted moves go in, so they can be taken back too.
    if (kind != MoveKind::Undone) history_.push_back(direction);
    if (board_.CheckSolved()) {
        // Added once per solved level, as keys, undo and hints are ignored from here until another
        // level is loaded.
        platform_.addTimer(kCongratulationTimer, kCongratulationPeriodMs);
        gameState_ = GameState::Solved;
    }
    Show();
}

void GameShell::Undo() {
    if (history_.empty()) return;
    const Direction last = history_.back();
    // Taken off before Move runs, which does not record undone moves. Left and then an undo leave
    // an empty history but a count of two moves.
    history_.pop_back();
    Move(Opposite(last), MoveKind::Undone);
}

void GameShell::Hint() {
    if (const std::optional<Direction> next = hint_.NextMove(board_)) Move(*next, MoveKind::Hinted);
}

void GameShell::SwitchMusic() {
    // Without an output there is nothing to switch, and the menu item stays unticked.
    if (!musicOutput_) return;
    musicOn_ = !musicOn_;
    music_.SetPlaying(musicOn_);
    platform_.setMenuItemChecked(kMusicItem, musicOn_);
}

void GameShell::Show() {
    view_.DrawScreen(board_, currentLevel_);
    // The level named for the click is worked out as in NextLevel; the two must stay the same.
    platform_.setStatusText(gameState_ == GameState::Solved
                                ? SolvedStatus(moves_, hints_, currentLevel_ % kLevelCount + 1)
                                : PlayingStatus(currentLevel_, moves_, hints_));
}

}  // namespace vornexa
