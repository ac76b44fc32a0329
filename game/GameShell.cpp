#include "GameShell.h"

#include "GameTexts.h"
#include "LevelTable.h"
#include "ProgressMenu.h"
#include "Translation.h"
#include "ViewMenu.h"
#include "VirtualKeys.h"

#include <cstdio>
#include <cstdlib>

namespace vornexa {

namespace {

// Starts fast and settles: the block is near its place well before the end.
double EaseOut(double part) {
    const double left = 1.0 - part;
    return 1.0 - left * left * left;
}

constexpr int kBlockPixels = 2 * kCellSize;
constexpr int kBoardBlocks = kBoardCells / 2;

}  // namespace

GameShell::GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random)
    : GameShell(platform, view, music, random, noStore_) {}

GameShell::GameShell(Platform& platform, GameView& view, MusicPort& music, Random& random, SettingsStore& store)
    : platform_(platform), view_(view), music_(music), random_(random), store_(store) {}

int GameShell::Run() {
    if (!Open()) return 1;
    Play();
    Close();
    return 0;
}

bool GameShell::Open() {
    if (StartUp()) return true;
    std::fprintf(stderr, "vornexa: %s\n", Tr("cannot open the game window (no display?)"));
    return false;
}

void GameShell::Play() {
    while (Handle(platform_.waitEvent())) {
    }
}

void GameShell::Close() {
    // The window's size is kept as the player left it, not at every step of
    // a drag.
    if (const std::optional<WindowState> window = platform_.windowState()) {
        Settings changed = settings_;
        changed.windowWidth = window->width;
        changed.windowHeight = window->height;
        changed.maximised = window->maximised;
        SaveSettings(changed);
    }
    music_.StopMusic();
}

bool GameShell::StartUp() {
    settings_ = store_.LoadSettings();
    progress_ = store_.LoadProgress();
    currentLevel_ = firstLevel_ >= 1 && firstLevel_ <= kLevelCount ? firstLevel_ : 1;
    if (!platform_.openWindow(kScreenWidth, kScreenHeight, "Vornexa")) {
        return false;
    }
    platform_.restoreWindow(WindowState{settings_.windowWidth, settings_.windowHeight, settings_.maximised});
    platform_.setCanvasZoom(settings_.zoom);
    if (settings_.zoom != kZoomFit && settings_.windowWidth == 0) platform_.sizeWindowForZoom(settings_.zoom);
    view_.SetMarkGap(settings_.markGap);
    Image* canvas = platform_.createCanvas(kScreenWidth, kScreenHeight);
    view_.CreateImages(canvas);
    // The first scramble draws from the clock-seeded generator; every later
    // one follows from the fixed seed.
    board_.LoadLevel(currentLevel_, random_);
    start_ = board_;
    random_.seed(kScrambleSeed);
    view_.FillSineTable();
    gameState_ = GameState::Playing;
    music_.StartMusic();
    musicOutput_ = music_.HasOutput();
    musicOn_ = musicOutput_ && settings_.musicOn;
    if (musicOutput_ && !musicOn_) music_.SetPlaying(false);
    // The status line follows the first screen, as it follows every later
    // one.
    Show();
    platform_.focusCanvas();
    // The congratulation timer is added only when a level is solved, so the
    // game sleeps while nothing happens. Without a menu bar the game still
    // runs; levels then change by solving.
    platform_.buildMenuBar(Menus());
    // The play keys act as they go down, as shortcuts do (players often let
    // go of Control first), and work without a menu bar too.
    platform_.addShortcut(kNewScrambleItem, kNewScrambleKey);
    platform_.addShortcut(kRestartItem, kRestartKey);
    platform_.addShortcut(kUndoItem, kUndoKey);
    platform_.addShortcut(kRedoItem, kRedoKey);
    platform_.addShortcut(kRedoItem, kOtherRedoKey);
    platform_.addShortcut(kShortcutsItem, kShortcutsKey);
    return true;
}

bool GameShell::Handle(const Event& event) {
    switch (event.kind) {
    case EventKind::MenuChosen:
    case EventKind::ShortcutPressed: return Act(event.id);
    case EventKind::TimerTick:
        // While a solving move still slides, the frames draw the slide.
        if (event.id == kCongratulationTimer && gameState_ == GameState::Solved && !slide_) {
            view_.DrawCongratulationFrame();
        }
        if (event.id == kSolveTimer && solving_) Hint();
        break;
    case EventKind::Restored: platform_.focusCanvas(); break;
    case EventKind::CanvasClick:
        // The later presses of a double or triple click whose first click
        // went on to a new level are no moves on it.
        if (event.multiClick && loadedSinceClick_) break;
        loadedSinceClick_ = false;
        if (solving_) {
            StopSolving();
        } else if (gameState_ == GameState::Solved) {
            NextLevel();
        } else {
            Click(event.x, event.y);
        }
        break;
    case EventKind::CanvasKeyUp: HandleKey(event); break;
    case EventKind::FrameTick: Frame(event.timeUs); break;
    case EventKind::CloseRequested: return false;
    case EventKind::Other: break;
    }
    return true;
}

bool GameShell::Act(int id) {
    switch (id) {
    case kQuitItem: return false;
    case kMusicItem: SwitchMusic(); break;
    case kHowToPlayItem: {
        const HelpText help = HowToPlay();
        platform_.showMessage(help.title, help.heading, help.text);
        break;
    }
    case kShortcutsItem: platform_.showShortcuts(KeyboardShortcuts()); break;
    case kAboutItem: platform_.showAbout(AboutVornexa()); break;
    case kNewScrambleItem: ChooseLevel(currentLevel_); break;
    case kRestartItem: Restart(); break;
    case kUndoItem: Undo(); break;
    case kRedoItem: Redo(); break;
    case kHintItem: Hint(); break;
    case kSolveItem: StartSolving(); break;
    case kFirstUnsolvedItem:
        if (const std::optional<int32_t> level = progress_.FirstUnsolved()) ChooseLevel(*level);
        break;
    case kFullscreenItem: SetFullscreen(!fullscreen_); break;
    case kMarkGapItem: SwitchMarkGap(); break;
    default:
        if (id >= 1 && id <= kLevelCount) {
            ChooseLevel(id);
        } else if (id >= ZoomItem(kZoomFit) && id <= ZoomItem(kZoomLargest)) {
            SetZoom(id - ZoomItem(kZoomFit));
        }
        break;
    }
    return true;
}

void GameShell::HandleKey(const Event& key) {
    if (solving_) {
        if (key.pressSeen) StopSolving();
        return;
    }
    if (key.id == kKeyM) {
        SwitchMusic();
        return;
    }
    if (gameState_ == GameState::Solved) {
        if (key.pressSeen && (key.id == kKeyEnter || key.id == kKeySpace || key.id == kKeyN)) NextLevel();
        return;
    }
    switch (key.id) {
    case kKeyLeft: MoveAndShow(Direction::Left, MoveKind::Played); break;
    case kKeyUp: MoveAndShow(Direction::Up, MoveKind::Played); break;
    case kKeyRight: MoveAndShow(Direction::Right, MoveKind::Played); break;
    case kKeyDown: MoveAndShow(Direction::Down, MoveKind::Played); break;
    case kKeyBackspace: Undo(); break;
    case kKeyH: Hint(); break;
    default: break;
    }
}

void GameShell::Click(int x, int y) {
    if (x < kPlayBoardX || y < kBoardY) return;
    const int column = (x - kPlayBoardX) / kBlockPixels;
    const int row = (y - kBoardY) / kBlockPixels;
    if (column >= kBoardBlocks || row >= kBoardBlocks) return;
    // The gap moves to the block clicked, taking every block on the way one
    // place towards where it was.
    const int32_t dx = 2 * column - board_.gap.x;
    const int32_t dy = 2 * row - board_.gap.y;
    if (dx == 0 && dy != 0) MoveAndShow(dy < 0 ? Direction::Up : Direction::Down, MoveKind::Played, std::abs(dy) / 2);
    if (dy == 0 && dx != 0) {
        MoveAndShow(dx < 0 ? Direction::Left : Direction::Right, MoveKind::Played, std::abs(dx) / 2);
    }
}

void GameShell::ChooseLevel(int32_t level) {
    if (gameState_ == GameState::Solved) platform_.removeTimer(kCongratulationTimer);
    currentLevel_ = level;
    Load();
}

void GameShell::NextLevel() {
    platform_.removeTimer(kCongratulationTimer);
    currentLevel_ = currentLevel_ % kLevelCount + 1;
    Load();
}

void GameShell::Load() {
    StopSolving();
    EndSlide();
    gameState_ = GameState::Playing;
    loadedSinceClick_ = true;
    board_.LoadLevel(currentLevel_, random_);
    start_ = board_;
    history_.clear();
    done_ = 0;
    hints_ = 0;
    hint_.Forget();
    Show();
}

bool GameShell::Move(Direction direction, MoveKind kind) {
    if (!board_.MoveGap(direction)) return false;
    switch (kind) {
    case MoveKind::Played:
    case MoveKind::Hinted:
        // A new move replaces whatever was there to redo.
        history_.resize(done_);
        history_.push_back(direction);
        ++done_;
        break;
    case MoveKind::Undone: --done_; break;
    case MoveKind::Redone: ++done_; break;
    }
    if (kind == MoveKind::Hinted) ++hints_;
    // An undo is a move the other way: it may solve too.
    if (board_.CheckSolved()) {
        if (progress_.RecordSolve(currentLevel_, Moves())) {
            store_.SaveProgress(progress_);
            platform_.setMenuItemChecked(currentLevel_, true);
        }
        platform_.addTimer(kCongratulationTimer, kCongratulationPeriodMs);
        gameState_ = GameState::Solved;
        StopSolving();
    }
    return true;
}

void GameShell::MoveAndShow(Direction direction, MoveKind kind, int count) {
    Slide slide;
    for (int i = 0; i < count && gameState_ == GameState::Playing; ++i) {
        const Gap before = board_.gap;
        if (!Move(direction, kind)) break;
        // The block that was where the gap went now stands where it was.
        slide.blocks.push_back(before);
        slide.dx = before.x - board_.gap.x;
        slide.dy = before.y - board_.gap.y;
    }
    if (slide.blocks.empty()) return;
    Show();
    if (!platform_.animationsEnabled()) {
        EndSlide();
        return;
    }
    // A slide still running ends here: its block is already in its place on
    // the new screen.
    if (!slide_) platform_.startFrameTicks();
    slide_ = std::move(slide);
    slideStartUs_ = platform_.nowUs();
    view_.DrawSlideFrame(board_, *slide_, 0.0);
}

void GameShell::Frame(int64_t timeUs) {
    if (!slide_) return;
    const double part = static_cast<double>(timeUs - slideStartUs_) / kSlideUs;
    if (part >= 1.0) {
        EndSlide();
        view_.DrawSlideFrame(board_, Slide{}, 1.0);
        return;
    }
    view_.DrawSlideFrame(board_, *slide_, EaseOut(part < 0.0 ? 0.0 : part));
}

void GameShell::EndSlide() {
    if (!slide_) return;
    slide_.reset();
    platform_.stopFrameTicks();
}

void GameShell::Undo() {
    if (gameState_ != GameState::Playing || done_ == 0) return;
    StopSolving();
    MoveAndShow(Opposite(history_[done_ - 1]), MoveKind::Undone);
}

void GameShell::Redo() {
    if (gameState_ != GameState::Playing || done_ == history_.size()) return;
    StopSolving();
    MoveAndShow(history_[done_], MoveKind::Redone);
}

void GameShell::Restart() {
    if (done_ == 0) return;
    StopSolving();
    EndSlide();
    if (gameState_ == GameState::Solved) platform_.removeTimer(kCongratulationTimer);
    gameState_ = GameState::Playing;
    // Every move stays to be redone.
    board_ = start_;
    done_ = 0;
    hint_.Forget();
    Show();
}

void GameShell::Hint() {
    if (gameState_ != GameState::Playing) return;
    if (const std::optional<Direction> next = hint_.NextMove(board_)) {
        MoveAndShow(*next, MoveKind::Hinted);
    } else {
        StopSolving();
    }
}

void GameShell::StartSolving() {
    if (gameState_ != GameState::Playing || solving_) return;
    solving_ = true;
    platform_.addTimer(kSolveTimer, kSolvePeriodMs);
    UpdateMenu();
    Hint();
}

void GameShell::StopSolving() {
    if (!solving_) return;
    solving_ = false;
    platform_.removeTimer(kSolveTimer);
    UpdateMenu();
}

void GameShell::SwitchMusic() {
    if (!musicOutput_) return;
    musicOn_ = !musicOn_;
    // The player's choice is kept, also when the output is lost: the next
    // game may find it again.
    Settings changed = settings_;
    changed.musicOn = musicOn_;
    music_.SetPlaying(musicOn_);
    if (!music_.HasOutput()) {
        // The output could not be opened again: the game plays on silently
        // and the item is as it is without one.
        musicOutput_ = false;
        musicOn_ = false;
        platform_.setMenuItemSensitive(kMusicItem, false);
    }
    platform_.setMenuItemChecked(kMusicItem, musicOn_);
    SaveSettings(changed);
}

void GameShell::SetZoom(int zoom) {
    if (fullscreen_) SetFullscreen(false);
    platform_.setCanvasZoom(zoom);
    if (zoom != kZoomFit) platform_.sizeWindowForZoom(zoom);
    for (int each = kZoomFit; each <= kZoomLargest; ++each) platform_.setMenuItemChecked(ZoomItem(each), each == zoom);
    Settings changed = settings_;
    changed.zoom = zoom;
    SaveSettings(changed);
}

void GameShell::SetFullscreen(bool on) {
    fullscreen_ = on;
    platform_.setFullscreen(on);
    platform_.setMenuItemChecked(kFullscreenItem, on);
}

void GameShell::SwitchMarkGap() {
    Settings changed = settings_;
    changed.markGap = !settings_.markGap;
    view_.SetMarkGap(changed.markGap);
    platform_.setMenuItemChecked(kMarkGapItem, changed.markGap);
    SaveSettings(changed);
    Show();
}

std::vector<Menu> GameShell::Menus() const {
    std::vector<Menu> menus = GameMenus(musicOutput_, musicOn_);
    AddProgress(menus, progress_);
    // Between the Game and Help menus.
    menus.insert(menus.end() - (menus.empty() ? 0 : 1), ViewMenu(settings_));
    return menus;
}

void GameShell::SaveSettings(const Settings& changed) {
    if (changed == settings_) return;
    settings_ = changed;
    store_.SaveSettings(settings_);
}

void GameShell::Show() {
    view_.DrawScreen(board_, currentLevel_);
    platform_.setStatusText(gameState_ == GameState::Solved
                                ? SolvedStatus(Moves(), hints_, currentLevel_ % kLevelCount + 1)
                                : PlayingStatus(currentLevel_, Moves(), hints_, progress_.FewestMoves(currentLevel_)));
    UpdateMenu();
}

void GameShell::UpdateMenu() {
    const bool playing = gameState_ == GameState::Playing;
    platform_.setMenuItemSensitive(kRestartItem, done_ > 0);
    platform_.setMenuItemSensitive(kUndoItem, playing && done_ > 0);
    platform_.setMenuItemSensitive(kRedoItem, playing && done_ < history_.size());
    platform_.setMenuItemSensitive(kHintItem, playing);
    platform_.setMenuItemSensitive(kSolveItem, playing && !solving_);
}

}  // namespace vornexa
