/*
 * Runs the real game shell against a fake platform, view and music port that write their calls to
 * one shared log, so a test can check the order of calls across all three. A test first queues
 * steps, which either feed events or check the state, and then calls Run. The fake platform runs
 * the next step when the shell asks for an event and none is left, so a check sees the effects of
 * the events queued before it. The solver supplies the moves wherever a test needs a finished
 * level.
 */
#include "GameShell.h"
#include "Solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vornexa {

// The shell never looks inside an image; the fakes hand out these.
struct Image {
    int width;
    int height;
};

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A scripted platform: events come from a queue, which the test's steps
// refill whenever it runs dry; every call the shell makes is logged.
class FakePlatform : public Platform {
public:
    explicit FakePlatform(std::vector<std::string>& log) : log_(log) {}

    // Tests clear these two before Run to make the window or the menu bar fail.
    bool windowOpens = true;
    bool menuBarWorks = true;
    std::vector<Menu> menus;
    std::string status;
    std::string message;
    AboutInfo about;
    std::deque<Event> events;
    // Unlike events, steps run inside waitEvent and may read the shell's state or add events that
    // depend on it.
    std::deque<std::function<void()>> steps;

    bool openWindow(int width, int height, const char* title) override {
        log_.push_back("openWindow " + std::to_string(width) + "x" + std::to_string(height) + " " + title);
        return windowOpens;
    }
    Image* createCanvas(int width, int height) override {
        log_.push_back("createCanvas " + std::to_string(width) + "x" + std::to_string(height));
        // The canvas is a member of the fake, so its address stays the same and a test can check
        // that the view was given this very image.
        canvas_ = Image{width, height};
        return &canvas_;
    }
    void focusCanvas() override { log_.push_back("focusCanvas"); }
    bool buildMenuBar(const std::vector<Menu>& built) override {
        log_.push_back("buildMenuBar");
        menus = built;
        return menuBarWorks;
    }
    void addTimer(int id, int periodMs) override {
        log_.push_back("addTimer " + std::to_string(id) + " " + std::to_string(periodMs));
    }
    void removeTimer(int id) override { log_.push_back("removeTimer " + std::to_string(id)); }
    void addShortcut(int id, Shortcut key) override {
        // The cast appends the key as a character, so the undo shortcut is logged as "Ctrl+Z" and
        // not with a number.
        log_.push_back("addShortcut " + std::to_string(id) + (key.control ? " Ctrl+" : " ") +
                       static_cast<char>(key.key));
    }
    void setMenuItemChecked(int id, bool checked) override {
        log_.push_back("setMenuItemChecked " + std::to_string(id) + (checked ? " on" : " off"));
    }
    void setStatusText(const std::string& text) override {
        log_.push_back("status " + text);
        status = text;
    }
    void showMessage(const std::string& title, const std::string& heading, const std::string& text) override {
        log_.push_back("showMessage " + title);
        message = heading + "\n" + text;
    }
    void showAbout(const AboutInfo& shown) override {
        log_.push_back("showAbout");
        about = shown;
    }
    Event waitEvent() override {
        // Loops because a step that only checks or clears the log adds no event. It stops at the
        // first step that does, which leaves later steps waiting until those events have been
        // handled.
        while (events.empty() && !steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        }
        if (events.empty()) {
            ADD_FAILURE() << "the shell asked for an event after the script ended";
            // A close request lets Run return, so a script without an ending fails instead of
            // looping for ever.
            return Event{EventKind::CloseRequested, 0};
        }
        const Event event = events.front();
        events.pop_front();
        return event;
    }

    const Image* canvas() const { return &canvas_; }

    // The shell draws only through its view, never on the platform itself.
    Image* createImage(int, int) override { return Unexpected(); }
    Image* decodePng(const uint8_t*, std::size_t) override { return Unexpected(); }
    Image* copyRegion(const Image*, int, int, int, int) override { return Unexpected(); }
    void freeImage(Image*) override { Unexpected(); }
    void beginDraw(Image*) override { Unexpected(); }
    void endDraw(Image*) override { Unexpected(); }
    void fillRect(Image*, int, int, int, int, Colour) override { Unexpected(); }
    void drawImage(Image*, const Image*, int, int) override { Unexpected(); }
    void drawImageAlpha(Image*, const Image*, int, int) override { Unexpected(); }

private:
    // Returns an image pointer so that the overrides with a result can pass it straight on; the
    // void ones ignore it.
    Image* Unexpected() {
        ADD_FAILURE() << "the shell drew on the platform directly";
        return nullptr;
    }

    std::vector<std::string>& log_;
    Image canvas_{0, 0};
};

class FakeView : public GameView {
public:
    explicit FakeView(std::vector<std::string>& log) : log_(log) {}

    // Set by the fixture. It stays null for a view built on its own, and DrawScreen then leaves
    // out the state.
    const GameShell* shell = nullptr;
    const Image* canvas = nullptr;
    std::vector<BoardModel> drawnBoards;

    void CreateImages(Image* given) override {
        log_.push_back("CreateImages");
        canvas = given;
    }
    void FillSineTable() override { log_.push_back("FillSineTable"); }
    void DrawScreen(const BoardModel& board, int32_t level) override {
        std::string entry = "DrawScreen " + std::to_string(level);
        // Records the state at the moment of drawing, which shows that the shell has switched to
        // Solved before it draws the finished board.
        if (shell != nullptr && shell->State() == GameState::Solved) entry += " solved";
        log_.push_back(entry);
        // Keeps a copy of each board drawn. Index 0 is the start-up screen, and each later redraw
        // adds one.
        drawnBoards.push_back(board);
    }
    void DrawCongratulationFrame() override { log_.push_back("DrawCongratulationFrame"); }

private:
    std::vector<std::string>& log_;
};

class FakeMusic : public MusicPort {
public:
    explicit FakeMusic(std::vector<std::string>& log) : log_(log) {}

    bool output = true;

    void StartMusic() override { log_.push_back("StartMusic"); }
    void StopMusic() override { log_.push_back("StopMusic"); }
    bool HasOutput() const override { return output; }
    void SetPlaying(bool playing) override { log_.push_back(playing ? "ResumeMusic" : "PauseMusic"); }

private:
    std::vector<std::string>& log_;
};

Event Key(int code) { return {EventKind::CanvasKeyUp, code}; }
const Event kControlZ{EventKind::ShortcutPressed, kUndoShortcut};
Event Choose(int id) { return {EventKind::MenuChosen, id}; }
Event Tick(int id = kCongratulationTimer) { return {EventKind::TimerTick, id}; }
const Event kClick{EventKind::CanvasClick, 0};
const Event kClose{EventKind::CloseRequested, 0};
constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr int kBackspace = 0x08;

// Turns a solver move into the key a player would press, so that solutions go through the shell's
// own key handling.
int KeyCode(Direction direction) {
    switch (direction) {
    case Direction::Left: return kLeft;
    case Direction::Up: return kUp;
    case Direction::Right: return kRight;
    case Direction::Down: return kDown;
    }
    return 0;
}

// Members are built in this order: the log comes first because the fakes keep references to it,
// and the shell comes last because it is built from the others. The tests queue their script
// first, and none of it runs before Run.
class GameShellTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    FakePlatform platform{log};
    FakeView view{log};
    FakeMusic music{log};
    Random random;
    GameShell shell{platform, view, music, random};

    GameShellTest() { view.shell = &shell; }

    void Then(std::function<void()> step) { platform.steps.push_back(std::move(step)); }
    void Then(std::vector<Event> events) {
        // The events are copied into the step, since the caller's list is gone by the time it
        // runs.
        Then([this, events] { platform.events.insert(platform.events.end(), events.begin(), events.end()); });
    }
    // Queues the arrow keys that solve the board as it stands at that point.
    void ThenSolve() {
        // Solving waits until the step runs, because the board depends on the events before it.
        // The ASSERT leaves just this lambda, not the test.
        Then([this] {
            const auto solution = SolveBoard(shell.Board());
            ASSERT_TRUE(solution.has_value());
            for (Direction direction : solution->moves) platform.events.push_back(Key(KeyCode(direction)));
        });
    }
    // Clears the log at that point, so that a check sees only what follows.
    void ThenMark() {
        // As the first step of a script, this runs at the shell's first request for an event and
        // so drops the start-up calls from the log.
        Then([this] { log.clear(); });
    }
    void ThenExpect(std::function<void()> check) { Then(std::move(check)); }

    // Adds the close request as the last step and runs the whole script. Code after this call sees
    // the final state, and anything to be checked midway has to be queued before it.
    int RunToClose() {
        Then({kClose});
        return shell.Run();
    }
};

TEST_F(GameShellTest, StartsUpInOrderAndShutsDownOnClose) {
    EXPECT_EQ(RunToClose(), 0);
    // The status line follows the first screen; the congratulation timer
    // waits for a solve.
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa", "createCanvas 640x480", "CreateImages", "FillSineTable",
                                 "StartMusic", "DrawScreen 1", "status Level 1 \u00b7 0 moves", "focusCanvas",
                                 "buildMenuBar", "addShortcut 1 Ctrl+Z", "StopMusic"));
    EXPECT_EQ(view.canvas, platform.canvas());
    EXPECT_EQ(shell.CurrentLevel(), 1);
    EXPECT_EQ(shell.State(), GameState::Playing);
    // Boards are indexed column first, so [0][10] is the cell at the gap's own position, and 0
    // marks it as empty.
    const BoardModel& first = view.drawnBoards.at(0);
    EXPECT_EQ(first.gap.x, 0);
    EXPECT_EQ(first.gap.y, 10);
    EXPECT_EQ(first.playBoard[0][10], 0);
}

// The label as shown, without the mark of its mnemonic.
std::string Shown(const std::string& label) {
    std::string shown;
    for (char c : label) {
        if (c != '_') shown += c;
    }
    return shown;
}

// The mnemonic: the character after the underscore.
char MnemonicOf(const std::string& label) {
    const std::size_t at = label.find('_');
    // Yields '\0' when there is no underscore or nothing follows it; "Ab_cd" yields 'c'.
    return at == std::string::npos || at + 1 == label.size() ? '\0' : label[at + 1];
}

// Every label of a menu has a mnemonic of its own.
void ExpectDistinctMnemonics(const std::vector<MenuItem>& items, const std::string& where) {
    std::string taken;
    for (const MenuItem& item : items) {
        if (item.separator) continue;
        const char mnemonic = MnemonicOf(item.label);
        EXPECT_NE(mnemonic, '\0') << item.label << " in " << where;
        EXPECT_EQ(taken.find(mnemonic), std::string::npos) << item.label << " in " << where;
        taken += mnemonic;
        // A submenu starts with an empty set of its own, so it may reuse letters of the menu above
        // it.
        if (!item.children.empty()) ExpectDistinctMnemonics(item.children, Shown(item.label));
    }
}

TEST_F(GameShellTest, BuildsTheGameAndHelpMenusWithMnemonicsAndShortcuts) {
    // The menus are handed over during start-up, so the checks can read the fake's copy after the
    // run.
    RunToClose();
    ASSERT_EQ(platform.menus.size(), 2u);
    const Menu& game = platform.menus[0];
    EXPECT_EQ(Shown(game.title), "Game");
    ASSERT_EQ(game.items.size(), 8u);
    const char* const ranges[] = {"1-10", "11-20", "21-30", "31-40", "41-50"};
    for (int i = 0; i < 5; ++i) {
        const MenuItem& submenu = game.items[i];
        EXPECT_EQ(Shown(submenu.label), ranges[i]);
        // A submenu has id 0, while a level item's id is its level number: i = 3 and j = 1 give id
        // 31 with the label "31". Choose(31) therefore loads level 31.
        EXPECT_EQ(submenu.id, 0);
        ASSERT_EQ(submenu.children.size(), 10u);
        for (int j = 1; j <= 10; ++j) {
            EXPECT_EQ(submenu.children[j - 1].id, 10 * i + j);
            EXPECT_EQ(Shown(submenu.children[j - 1].label), std::to_string(10 * i + j));
            EXPECT_TRUE(submenu.children[j - 1].children.empty());
        }
    }
    EXPECT_TRUE(game.items[5].separator);
    const MenuItem& music = game.items[6];
    EXPECT_EQ(Shown(music.label), "Music");
    EXPECT_EQ(music.id, kMusicItem);
    EXPECT_TRUE(music.checkable);
    EXPECT_TRUE(music.checked);
    EXPECT_TRUE(music.sensitive);
    // The key shown beside the item is separate from the shortcut attached to it: M is displayed,
    // but no shortcut is set.
    EXPECT_EQ(music.shownKey.key, 'M');
    EXPECT_EQ(music.shortcut.key, 0) << "the canvas takes M itself";
    const MenuItem& quit = game.items[7];
    EXPECT_EQ(Shown(quit.label), "Quit");
    EXPECT_EQ(quit.id, 60);
    EXPECT_EQ(quit.shortcut.key, 'Q');
    EXPECT_TRUE(quit.shortcut.control);

    const Menu& help = platform.menus[1];
    EXPECT_EQ(Shown(help.title), "Help");
    ASSERT_EQ(help.items.size(), 2u);
    EXPECT_EQ(Shown(help.items[0].label), "How to play");
    EXPECT_EQ(help.items[0].id, kHowToPlayItem);
    EXPECT_EQ(help.items[0].shortcut.key, 0x70);
    EXPECT_FALSE(help.items[0].shortcut.control);
    EXPECT_EQ(Shown(help.items[1].label), "About Vornexa");
    EXPECT_EQ(help.items[1].id, kAboutItem);

    // The titles share the menu bar, so they need distinct mnemonics too. Wrapping them as items
    // without children lets the same check serve them.
    std::vector<MenuItem> titles;
    for (const Menu& menu : platform.menus) {
        titles.push_back(MenuItem{menu.title, 0, false, false, false, true, {}, {}, {}});
        ExpectDistinctMnemonics(menu.items, Shown(menu.title));
    }
    ExpectDistinctMnemonics(titles, "the menu bar");
}

TEST_F(GameShellTest, WithoutAWindowReportsAndFailsBeforeAnythingElse) {
    platform.windowOpens = false;
    ::testing::internal::CaptureStderr();
    // No close request is queued, because Run must return before it waits for an event.
    EXPECT_EQ(shell.Run(), 1);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("vornexa: cannot open the game window"));
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa"));
}

TEST_F(GameShellTest, QuitAndCloseEndTheSameWay) {
    for (const Event& end : {Choose(kQuitItem), kClose}) {
        std::vector<std::string> ending;
        // Each ending gets its own shell, fakes and log, so the second run starts from nothing.
        FakePlatform endingPlatform(ending);
        FakeView endingView(ending);
        FakeMusic endingMusic(ending);
        GameShell endingShell(endingPlatform, endingView, endingMusic, random);
        // The key after the end must stay in the queue, which is why one event is left over below.
        endingPlatform.events = {end, Key(kUp)};
        EXPECT_EQ(endingShell.Run(), 0);
        EXPECT_EQ(ending.back(), "StopMusic");
        EXPECT_EQ(endingPlatform.events.size(), 1u) << "events after the end were handled";
    }
}

TEST_F(GameShellTest, IgnoresWhatThePlayingStateDoesNotTakeAndRefocusesOnRestore) {
    ThenMark();
    // Right after loading, the gap touches the left and bottom edges.
    Then({Key(kLeft), Key(kDown), kClick, Tick(), Tick(7), Key(0x24), Key(0x29), Key('A'), Event{EventKind::Other, 0},
          Event{EventKind::Restored, 0}, Choose(0), Choose(51)});
    ThenExpect([this] {
        // The single call comes from the Restored event. Choose(0) and Choose(51) lie just outside
        // the levels 1 to 50 and load nothing.
        EXPECT_THAT(log, ElementsAre("focusCanvas"));
        EXPECT_EQ(shell.Board().gap.x, 0);
        EXPECT_EQ(shell.Board().gap.y, 10);
    });
    RunToClose();
}

TEST_F(GameShellTest, ArrowKeysMoveTheGapAndRedraw) {
    ThenMark();
    // The gap moves two cells at a time and ends where it began: (0,10), (0,8), (2,8), (0,8),
    // (0,10).
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 1", "status Level 1 \u00b7 1 move", "DrawScreen 1",
                                     "status Level 1 \u00b7 2 moves", "DrawScreen 1", "status Level 1 \u00b7 3 moves",
                                     "DrawScreen 1", "status Level 1 \u00b7 4 moves"));
        // The start-up board plus one for each of the four moves, so index n is the board after
        // move n.
        ASSERT_EQ(view.drawnBoards.size(), 5u);
        EXPECT_EQ(view.drawnBoards[1].gap.y, 8);
        EXPECT_EQ(view.drawnBoards[2].gap.x, 2);
        // Retracing the path puts each displaced piece back where it was.
        EXPECT_EQ(view.drawnBoards[4].playBoard, view.drawnBoards[0].playBoard);
    });
    RunToClose();
}

TEST_F(GameShellTest, SolvingCongratulatesUntilTheClickLoadsTheNextLevel) {
    ThenSolve();
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        ASSERT_GE(log.size(), 3u);
        // The number of moves before this depends on the solution, so only the last three entries
        // are compared.
        EXPECT_THAT(std::vector<std::string>(log.end() - 3, log.end()),
                    ElementsAre("addTimer 123 20", "DrawScreen 1 solved",
                                "status Solved in " + std::to_string(shell.Moves()) +
                                    " moves \u00b7 click the picture for level 2"));
        EXPECT_EQ(view.drawnBoards.back().playBoard, view.drawnBoards.back().targetBoard);
        log.clear();
    });
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown), Tick(), Tick(5), Tick(), Event{EventKind::Restored, 0}});
    ThenExpect([this] {
        // The two ticks of the congratulation timer draw one frame each. The arrow keys and the
        // tick of timer 5 leave no trace, and restoring the window still returns the focus.
        EXPECT_THAT(log, ElementsAre("DrawCongratulationFrame", "DrawCongratulationFrame", "focusCanvas"));
        log.clear();
    });
    // A double click arrives as two clicks: only the first finds the level solved.
    Then({kClick, kClick, Tick()});
    ThenExpect([this] {
        // The second click and the late tick arrive while level 2 is being played, so they add
        // nothing.
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 2", "status Level 2 \u00b7 0 moves"));
        EXPECT_EQ(shell.CurrentLevel(), 2);
        EXPECT_EQ(shell.State(), GameState::Playing);
    });
    RunToClose();
}

TEST_F(GameShellTest, LevelsRunFromFortyNineToFiftyAndRoundToOne) {
    Then({Choose(49)});
    ThenSolve();
    Then({kClick});
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 50); });
    ThenSolve();
    // The status line must already name the level the click will load, and after 50 that is 1.
    ThenExpect([this] { EXPECT_THAT(platform.status, HasSubstr("click the picture for level 1")); });
    ThenMark();
    Then({kClick});
    ThenExpect([this] {
        EXPECT_EQ(shell.CurrentLevel(), 1);
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 1", "status Level 1 \u00b7 0 moves"));
    });
    RunToClose();
}

TEST_F(GameShellTest, MenuLoadsALevelAtOnceAlsoWhileSolved) {
    ThenMark();
    Then({Choose(31)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 31", "status Level 31 \u00b7 0 moves"));
        EXPECT_EQ(shell.CurrentLevel(), 31);
    });
    ThenSolve();
    ThenMark();
    // The load stops the timer; a tick already on its way draws nothing.
    Then({Choose(31), Tick(), Tick()});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 31", "status Level 31 \u00b7 0 moves"));
        // Choosing the level that has just been solved loads it again instead of keeping the
        // finished picture.
        EXPECT_EQ(shell.State(), GameState::Playing);
        EXPECT_EQ(view.drawnBoards.back().gap.x, 0);
        EXPECT_EQ(view.drawnBoards.back().gap.y, 10);
        // The cell diagonally next to the gap's position is empty as well.
        EXPECT_EQ(view.drawnBoards.back().playBoard[1][11], 0);
    });
    RunToClose();
}

TEST_F(GameShellTest, LoadsAfterTheFirstFollowFromTheFixedSeed) {
    // The k-th load after start-up draws the same numbers whichever level it
    // loads, and a replay of the same level scrambles it afresh.
    Random reference;
    reference.seed(kScrambleSeed);
    BoardModel secondLoad;
    BoardModel skipped;
    // Stands for the first load after start-up. The script loads level 7 there and this loads
    // level 1, which shows that the level does not change how many numbers are drawn.
    skipped.LoadLevel(1, reference);
    secondLoad.LoadLevel(50, reference);
    BoardModel thirdLoad;
    thirdLoad.LoadLevel(50, reference);

    Then({Choose(7), Choose(50), Choose(50)});
    ThenExpect([&] {
        // Index 0 is the start-up screen and 1 is level 7, so 2 and 3 are the two loads of level
        // 50 that the reference boards predict.
        ASSERT_EQ(view.drawnBoards.size(), 4u);
        EXPECT_EQ(view.drawnBoards[2].playBoard, secondLoad.playBoard);
        EXPECT_EQ(view.drawnBoards[3].playBoard, thirdLoad.playBoard);
        EXPECT_NE(view.drawnBoards[2].playBoard, view.drawnBoards[3].playBoard);
    });
    RunToClose();
}

TEST_F(GameShellTest, PlaysOnWithoutAMenuBar) {
    // A menu bar that cannot be built must not end the game, unlike a window that cannot be
    // opened.
    platform.menuBarWorks = false;
    ThenSolve();
    Then({kClick});
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 2); });
    EXPECT_EQ(RunToClose(), 0);
}

TEST_F(GameShellTest, TheCongratulationTimerRunsOnlyWhileALevelIsSolved) {
    ThenExpect([this] { EXPECT_THAT(log, Not(Contains(HasSubstr("Timer")))) << "no timer before a solve"; });
    ThenSolve();
    // The click ends the solved state and stops the timer; Choose(3) then loads while playing and
    // must not stop it again.
    Then({kClick, Choose(3)});
    ThenSolve();
    Then({Choose(3), Choose(4)});
    ThenExpect([this] {
        std::vector<std::string> timers;
        for (const std::string& entry : log) {
            // Matches both addTimer and removeTimer, and leaves their order intact.
            if (entry.find("Timer") != std::string::npos) timers.push_back(entry);
        }
        // Loading a level from the menu while playing leaves the timers alone.
        EXPECT_THAT(timers, ElementsAre("addTimer 123 20", "removeTimer 123", "addTimer 123 20", "removeTimer 123"));
    });
    RunToClose();
}

TEST_F(GameShellTest, BackspaceAndControlZTakeMovesBackToTheStartAndCount) {
    const BoardModel* start = nullptr;
    ThenExpect([&] { start = &view.drawnBoards.back(); });
    // The release of Z is no undo, with Control or without; Backspace with
    // no history left does nothing.
    Then({Key(kUp), Key(kRight), Key(kUp), Key(kBackspace), Key('Z'), kControlZ, Key(kBackspace)});
    // By now three moves and three undos have run: the gap went (0,10), (0,8), (2,8), (2,6) and
    // back the same way.
    ThenMark();
    Then({Key(kBackspace), kControlZ});
    ThenExpect([&] {
        EXPECT_THAT(log, ElementsAre()) << "nothing left to take back";
        EXPECT_EQ(shell.Board().playBoard, view.drawnBoards.front().playBoard);
        EXPECT_EQ(shell.Board().gap.x, 0);
        EXPECT_EQ(shell.Board().gap.y, 10);
        // Taking a move back counts as a move itself: 3 + 3 = 6.
        EXPECT_EQ(shell.Moves(), 6);
        EXPECT_EQ(platform.status, "Level 1 \u00b7 6 moves");
        // The start-up board plus six redraws. Index 4 follows the first undo and must equal index
        // 2, the board after the second move.
        ASSERT_EQ(view.drawnBoards.size(), 7u);
        EXPECT_EQ(view.drawnBoards[4].playBoard, view.drawnBoards[2].playBoard) << "the third move taken back";
    });
    RunToClose();
    EXPECT_NE(start, nullptr);
}

TEST_F(GameShellTest, LoadingALevelClearsTheHistoryAndTheCounts) {
    // The two moves give level 1 a history, which loading level 5 must drop.
    Then({Key(kUp), Key(kRight), Choose(5)});
    ThenMark();
    Then({Key(kBackspace), kControlZ});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre());
        EXPECT_EQ(shell.Moves(), 0);
        EXPECT_EQ(platform.status, "Level 5 \u00b7 0 moves");
    });
    RunToClose();
}

TEST_F(GameShellTest, AfterASolveUndoAndHintsDoNothingUntilTheNextLevel) {
    ThenSolve();
    ThenMark();
    Then({Key(kBackspace), kControlZ, Key('H')});
    // Neither undo nor a hint may disturb the finished board or lead back out of the solved state.
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre()) << "the solved picture stays";
        EXPECT_EQ(shell.State(), GameState::Solved);
    });
    Then({kClick});
    ThenMark();
    Then({Key(kBackspace)});
    ThenExpect([this] { EXPECT_THAT(log, ElementsAre()) << "the solve of level 1 is no history of level 2"; });
    RunToClose();
}

TEST_F(GameShellTest, HintsPlayAShortestFinishAndCountAsMoves) {
    // Three moves short of a solution, hints finish in the fewest moves
    // there are.
    std::size_t fewest = 0;
    int32_t before = 0;
    Then([this, &fewest] {
        const auto solution = SolveBoard(shell.Board());
        ASSERT_TRUE(solution.has_value());
        ASSERT_GT(solution->moves.size(), 3u);
        BoardModel near = shell.Board();
        // Presses all but the last three moves and repeats them on a local copy, because the shell
        // will not handle the keys until this step is over. Writing i + 3 < size avoids a
        // subtraction on an unsigned size.
        for (std::size_t i = 0; i + 3 < solution->moves.size(); ++i) {
            platform.events.push_back(Key(KeyCode(solution->moves[i])));
            near.MoveGap(solution->moves[i]);
        }
        const auto finish = SolveBoard(near);
        // The first solution need not be the shortest, so the rest is solved again from here and
        // must be reported as shortest. It may take fewer than three moves.
        ASSERT_TRUE(finish.has_value() && finish->shortest);
        fewest = finish->moves.size();
    });
    // Reads the count after the queued moves and before the first hint.
    ThenExpect([&] { before = shell.Moves(); });
    // Three presses are enough; if the finish is shorter, the surplus ones find the level solved
    // and do nothing.
    Then({Key('H'), Key('H'), Key('H')});
    ThenExpect([&] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        EXPECT_EQ(shell.Hints(), static_cast<int32_t>(fewest));
        EXPECT_EQ(shell.Moves(), before + static_cast<int32_t>(fewest));
        const std::string hints = fewest == 1 ? "1 hint" : std::to_string(fewest) + " hints";
        EXPECT_EQ(platform.status, "Solved in " + std::to_string(shell.Moves()) + " moves \u00b7 " + hints +
                                       " \u00b7 click the picture for level 2");
    });
    RunToClose();
}

TEST_F(GameShellTest, HintsOneAfterAnotherSolveTheHardestLevel) {
    Then({Choose(50)});
    // 400 is an upper bound on the presses, not the length of a solution.
    for (int i = 0; i < 400; ++i) Then({Key('H')});
    // The level is solved long before the presses run out; the rest do nothing.
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        // No move was made by hand, so the two counts must agree.
        EXPECT_EQ(shell.Hints(), shell.Moves());
        EXPECT_LT(shell.Hints(), 400);
    });
    RunToClose();
}

TEST_F(GameShellTest, StatusLineCountsMovesUndosAndHints) {
    Then({Key(kUp)});
    ThenExpect([this] { EXPECT_EQ(platform.status, "Level 1 \u00b7 1 move"); });
    Then({Key('H')});
    ThenExpect([this] { EXPECT_EQ(platform.status, "Level 1 \u00b7 2 moves \u00b7 1 hint"); });
    // The undo is the third move and the new hint the fourth. Taking back a hinted move does not
    // lower the hint count, so this hint is the second.
    Then({Key(kBackspace), Key('H')});
    ThenExpect([this] { EXPECT_EQ(platform.status, "Level 1 \u00b7 4 moves \u00b7 2 hints"); });
    RunToClose();
}

TEST_F(GameShellTest, MKeyAndMusicItemSwitchTheMusicInEitherState) {
    ThenMark();
    Then({Key('M'), Choose(kMusicItem)});
    ThenExpect([this] {
        // The key and the menu item drive the same switch: the key turns the music off and the
        // item turns it on again, and each time the check mark follows.
        EXPECT_THAT(log,
                    ElementsAre("PauseMusic", "setMenuItemChecked 61 off", "ResumeMusic", "setMenuItemChecked 61 on"));
        EXPECT_TRUE(shell.MusicOn());
    });
    ThenSolve();
    ThenMark();
    Then({Key('M')});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("PauseMusic", "setMenuItemChecked 61 off"));
        EXPECT_EQ(shell.State(), GameState::Solved);
    });
    RunToClose();
}

TEST_F(GameShellTest, WithoutAnAudioOutputTheMusicSwitchIsOff) {
    // Has to be set before the run, since the menu built at start-up already reflects it.
    music.output = false;
    ThenMark();
    Then({Key('M'), Choose(kMusicItem)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre());
        EXPECT_FALSE(shell.MusicOn());
    });
    RunToClose();
    const MenuItem& item = platform.menus.at(0).items.at(6);
    EXPECT_EQ(item.id, kMusicItem);
    // The item stays in the menu at its usual place, but greyed out and unchecked.
    EXPECT_FALSE(item.sensitive);
    EXPECT_FALSE(item.checked);
}

TEST_F(GameShellTest, HelpItemsShowHowToPlayAndAboutInEitherState) {
    ThenMark();
    Then({Choose(kHowToPlayItem)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("showMessage How to play"));
        // The text has to mention each of these controls, so a change to the keys must be carried
        // over to the help.
        for (const char* key : {"Arrow keys", "Backspace", "Ctrl+Z", "H:", "M:", "F1", "Ctrl+Q", "click the picture"}) {
            EXPECT_THAT(platform.message, HasSubstr(key));
        }
    });
    ThenSolve();
    ThenMark();
    Then({Choose(kAboutItem), Tick()});
    ThenExpect([this] {
        // The tick after the dialog still draws a frame, so showing it has not stopped the timer.
        EXPECT_THAT(log, ElementsAre("showAbout", "DrawCongratulationFrame")) << "the wobble goes on";
        const AboutInfo& about = platform.about;
        EXPECT_EQ(about.name, "Vornexa");
        EXPECT_EQ(about.version, VORNEXA_VERSION);
        EXPECT_EQ(about.copyright, "Copyright (c) 2026 The Vornexa developers");
        // Collects the headings in order, so that a missing, added or moved group fails the
        // comparison after the loop.
        std::vector<std::string> groups;
        for (const auto& [what, names] : about.credits) {
            groups.push_back(what);
            EXPECT_THAT(names, ElementsAre("The Vornexa developers")) << what;
        }
        EXPECT_THAT(groups, ElementsAre("Authors", "Pictures", "Song \u201cGapwalker\u201d", "Font"));
    });
    RunToClose();
}

TEST_F(GameShellTest, KeyReleasesAfterTheMenuShortcutsChangeNothing) {
    // F1, Ctrl+Q and Ctrl+Z act as the keys go down; their release then
    // reaches the canvas as well.
    ThenMark();
    Then({Key(0x70), Key('Q'), Key('Z'), Key(0x11)});
    // An empty log means that no help message appeared, no undo took place and the music was not
    // stopped by these releases.
    ThenExpect([this] { EXPECT_THAT(log, ElementsAre()); });
    RunToClose();
}

}  // namespace
}  // namespace vornexa
