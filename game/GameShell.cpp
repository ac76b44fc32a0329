#include "GameShell.h"

#include "LevelTable.h"

#include <cstdio>
#include <string>

namespace vornexa {

namespace {

constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;

}  // namespace

std::vector<Menu> GameMenu() {
    Menu game{"Game", {}};
    for (int i = 0; i < 5; ++i) {
        MenuItem submenu;
        submenu.label = std::to_string(10 * i + 1) + "-" + std::to_string(10 * i + 10);
        for (int j = 1; j <= 10; ++j) {
            MenuItem item;
            item.id = 10 * i + j;
            item.label = std::to_string(item.id);
            submenu.children.push_back(item);
        }
        game.items.push_back(submenu);
    }
    MenuItem separator;
    separator.separator = true;
    game.items.push_back(separator);
    MenuItem quit;
    quit.label = "Quit";
    quit.id = kQuitItem;
    game.items.push_back(quit);
    return {game};
}

GameShell::GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random)
    : platform_(platform), view_(view), music_(music), random_(random) {}

int GameShell::Run() {
    if (!StartUp()) {
        std::fputs("vornexa: cannot open the game window (no display?)\n", stderr);
        return 1;
    }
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
    view_.DrawScreen(board_, currentLevel_);
    platform_.focusCanvas();
    // The congratulation timer is added only when a level is solved, so the
    // game sleeps while nothing happens. Without a menu bar the game still
    // runs; levels then change by solving.
    platform_.buildMenuBar(GameMenu());
    return true;
}

bool GameShell::Handle(const Event& event) {
    switch (event.kind) {
    case EventKind::MenuChosen:
        if (event.id == kQuitItem) return false;
        if (event.id >= 1 && event.id <= kLevelCount) ChooseLevel(event.id);
        break;
    case EventKind::TimerTick:
        if (event.id == kCongratulationTimer && gameState_ == GameState::Solved) view_.DrawCongratulationFrame();
        break;
    case EventKind::Restored: platform_.focusCanvas(); break;
    case EventKind::CanvasClick:
        if (gameState_ == GameState::Solved) NextLevel();
        break;
    case EventKind::CanvasKeyUp:
        if (gameState_ != GameState::Playing) break;
        switch (event.id) {
        case kKeyLeft: Move(Direction::Left); break;
        case kKeyUp: Move(Direction::Up); break;
        case kKeyRight: Move(Direction::Right); break;
        case kKeyDown: Move(Direction::Down); break;
        default: break;
        }
        break;
    case EventKind::CloseRequested: return false;
    case EventKind::Other: break;
    }
    return true;
}

void GameShell::ChooseLevel(int32_t level) {
    if (gameState_ == GameState::Solved) platform_.removeTimer(kCongratulationTimer);
    currentLevel_ = level;
    gameState_ = GameState::Playing;
    board_.LoadLevel(currentLevel_, random_);
    view_.DrawScreen(board_, currentLevel_);
}

void GameShell::NextLevel() {
    platform_.removeTimer(kCongratulationTimer);
    gameState_ = GameState::Playing;
    currentLevel_ = currentLevel_ % kLevelCount + 1;
    board_.LoadLevel(currentLevel_, random_);
    view_.DrawScreen(board_, currentLevel_);
}

void GameShell::Move(Direction direction) {
    if (!board_.MoveGap(direction)) return;
    if (board_.CheckSolved()) {
        platform_.addTimer(kCongratulationTimer, kCongratulationPeriodMs);
        gameState_ = GameState::Solved;
    }
    view_.DrawScreen(board_, currentLevel_);
}

}  // namespace vornexa
