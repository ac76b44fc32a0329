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

    bool windowOpens = true;
    bool menuBarWorks = true;
    std::vector<Menu> menus;
    std::deque<Event> events;
    std::deque<std::function<void()>> steps;

    bool openWindow(int width, int height, const char* title) override {
        log_.push_back("openWindow " + std::to_string(width) + "x" + std::to_string(height) + " " + title);
        return windowOpens;
    }
    Image* createCanvas(int width, int height) override {
        log_.push_back("createCanvas " + std::to_string(width) + "x" + std::to_string(height));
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
    Event waitEvent() override {
        while (events.empty() && !steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        }
        if (events.empty()) {
            ADD_FAILURE() << "the shell asked for an event after the script ended";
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
        if (shell != nullptr && shell->State() == GameState::Solved) entry += " solved";
        log_.push_back(entry);
        drawnBoards.push_back(board);
    }
    void DrawCongratulationFrame() override { log_.push_back("DrawCongratulationFrame"); }

private:
    std::vector<std::string>& log_;
};

class FakeMusic : public MusicPort {
public:
    explicit FakeMusic(std::vector<std::string>& log) : log_(log) {}
    void StartMusic() override { log_.push_back("StartMusic"); }
    void StopMusic() override { log_.push_back("StopMusic"); }
    bool HasOutput() const override { return true; }
    void SetPlaying(bool playing) override { log_.push_back(playing ? "ResumeMusic" : "PauseMusic"); }

private:
    std::vector<std::string>& log_;
};

Event Key(int code) { return {EventKind::CanvasKeyUp, code}; }
Event Choose(int id) { return {EventKind::MenuChosen, id}; }
Event Tick(int id = kCongratulationTimer) { return {EventKind::TimerTick, id}; }
const Event kClick{EventKind::CanvasClick, 0};
const Event kClose{EventKind::CloseRequested, 0};
constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

int KeyCode(Direction direction) {
    switch (direction) {
    case Direction::Left: return kLeft;
    case Direction::Up: return kUp;
    case Direction::Right: return kRight;
    case Direction::Down: return kDown;
    }
    return 0;
}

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
        Then([this, events] { platform.events.insert(platform.events.end(), events.begin(), events.end()); });
    }
    // Queues the arrow keys that solve the board as it stands at that point.
    void ThenSolve() {
        Then([this] {
            const auto solution = SolveBoard(shell.Board());
            ASSERT_TRUE(solution.has_value());
            for (Direction direction : solution->moves) platform.events.push_back(Key(KeyCode(direction)));
        });
    }
    // Clears the log at that point, so that a check sees only what follows.
    void ThenMark() {
        Then([this] { log.clear(); });
    }
    void ThenExpect(std::function<void()> check) { Then(std::move(check)); }

    int RunToClose() {
        Then({kClose});
        return shell.Run();
    }
};

TEST_F(GameShellTest, StartsUpInOrderAndShutsDownOnClose) {
    EXPECT_EQ(RunToClose(), 0);
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa", "createCanvas 640x480", "CreateImages", "FillSineTable",
                                 "StartMusic", "DrawScreen 1", "focusCanvas", "buildMenuBar", "StopMusic"))
        << "the congratulation timer waits for a solve";
    EXPECT_EQ(view.canvas, platform.canvas());
    EXPECT_EQ(shell.CurrentLevel(), 1);
    EXPECT_EQ(shell.State(), GameState::Playing);
    const BoardModel& first = view.drawnBoards.at(0);
    EXPECT_EQ(first.gap.x, 0);
    EXPECT_EQ(first.gap.y, 10);
    EXPECT_EQ(first.playBoard[0][10], 0);
}

TEST_F(GameShellTest, BuildsTheGameMenu) {
    RunToClose();
    ASSERT_EQ(platform.menus.size(), 1u);
    const Menu& game = platform.menus[0];
    EXPECT_EQ(game.title, "Game");
    ASSERT_EQ(game.items.size(), 7u);
    const char* const ranges[] = {"1-10", "11-20", "21-30", "31-40", "41-50"};
    for (int i = 0; i < 5; ++i) {
        const MenuItem& submenu = game.items[i];
        EXPECT_EQ(submenu.label, ranges[i]);
        EXPECT_EQ(submenu.id, 0);
        ASSERT_EQ(submenu.children.size(), 10u);
        for (int j = 1; j <= 10; ++j) {
            EXPECT_EQ(submenu.children[j - 1].id, 10 * i + j);
            EXPECT_EQ(submenu.children[j - 1].label, std::to_string(10 * i + j));
            EXPECT_TRUE(submenu.children[j - 1].children.empty());
        }
    }
    EXPECT_TRUE(game.items[5].separator);
    EXPECT_EQ(game.items[6].label, "Quit");
    EXPECT_EQ(game.items[6].id, 60);
}

TEST_F(GameShellTest, WithoutAWindowReportsAndFailsBeforeAnythingElse) {
    platform.windowOpens = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shell.Run(), 1);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("vornexa: cannot open the game window"));
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa"));
}

TEST_F(GameShellTest, QuitAndCloseEndTheSameWay) {
    for (const Event& end : {Choose(kQuitItem), kClose}) {
        std::vector<std::string> ending;
        FakePlatform endingPlatform(ending);
        FakeView endingView(ending);
        FakeMusic endingMusic(ending);
        GameShell endingShell(endingPlatform, endingView, endingMusic, random);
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
        EXPECT_THAT(log, ElementsAre("focusCanvas"));
        EXPECT_EQ(shell.Board().gap.x, 0);
        EXPECT_EQ(shell.Board().gap.y, 10);
    });
    RunToClose();
}

TEST_F(GameShellTest, ArrowKeysMoveTheGapAndRedraw) {
    ThenMark();
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 1", "DrawScreen 1", "DrawScreen 1", "DrawScreen 1"));
        ASSERT_EQ(view.drawnBoards.size(), 5u);
        EXPECT_EQ(view.drawnBoards[1].gap.y, 8);
        EXPECT_EQ(view.drawnBoards[2].gap.x, 2);
        EXPECT_EQ(view.drawnBoards[4].playBoard, view.drawnBoards[0].playBoard);
    });
    RunToClose();
}

TEST_F(GameShellTest, SolvingCongratulatesUntilTheClickLoadsTheNextLevel) {
    ThenSolve();
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        ASSERT_GE(log.size(), 2u);
        EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
                    ElementsAre("addTimer 123 20", "DrawScreen 1 solved"));
        EXPECT_EQ(view.drawnBoards.back().playBoard, view.drawnBoards.back().targetBoard);
        log.clear();
    });
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown), Tick(), Tick(5), Tick(), Event{EventKind::Restored, 0}});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawCongratulationFrame", "DrawCongratulationFrame", "focusCanvas"));
        log.clear();
    });
    // A double click arrives as two clicks: only the first finds the level solved.
    Then({kClick, kClick, Tick()});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 2"));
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
    ThenMark();
    Then({kClick});
    ThenExpect([this] {
        EXPECT_EQ(shell.CurrentLevel(), 1);
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 1"));
    });
    RunToClose();
}

TEST_F(GameShellTest, MenuLoadsALevelAtOnceAlsoWhileSolved) {
    ThenMark();
    Then({Choose(31)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 31"));
        EXPECT_EQ(shell.CurrentLevel(), 31);
    });
    ThenSolve();
    ThenMark();
    // The load stops the timer; a tick already on its way draws nothing.
    Then({Choose(31), Tick(), Tick()});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 31"));
        EXPECT_EQ(shell.State(), GameState::Playing);
        EXPECT_EQ(view.drawnBoards.back().gap.x, 0);
        EXPECT_EQ(view.drawnBoards.back().gap.y, 10);
        EXPECT_EQ(view.drawnBoards.back().playBoard[1][11], 0);
    });
    RunToClose();
}

TEST_F(GameShellTest, TheCongratulationTimerRunsOnlyWhileALevelIsSolved) {
    ThenExpect([this] { EXPECT_THAT(log, Not(Contains(HasSubstr("Timer")))) << "no timer before a solve"; });
    ThenSolve();
    Then({kClick, Choose(3)});
    ThenSolve();
    Then({Choose(3), Choose(4)});
    ThenExpect([this] {
        std::vector<std::string> timers;
        for (const std::string& entry : log) {
            if (entry.find("Timer") != std::string::npos) timers.push_back(entry);
        }
        // Loading a level from the menu while playing leaves the timers alone.
        EXPECT_THAT(timers, ElementsAre("addTimer 123 20", "removeTimer 123", "addTimer 123 20", "removeTimer 123"));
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
    skipped.LoadLevel(1, reference);
    secondLoad.LoadLevel(50, reference);
    BoardModel thirdLoad;
    thirdLoad.LoadLevel(50, reference);

    Then({Choose(7), Choose(50), Choose(50)});
    ThenExpect([&] {
        ASSERT_EQ(view.drawnBoards.size(), 4u);
        EXPECT_EQ(view.drawnBoards[2].playBoard, secondLoad.playBoard);
        EXPECT_EQ(view.drawnBoards[3].playBoard, thirdLoad.playBoard);
        EXPECT_NE(view.drawnBoards[2].playBoard, view.drawnBoards[3].playBoard);
    });
    RunToClose();
}

TEST_F(GameShellTest, PlaysOnWithoutAMenuBar) {
    platform.menuBarWorks = false;
    ThenSolve();
    Then({kClick});
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 2); });
    EXPECT_EQ(RunToClose(), 0);
}

}  // namespace
}  // namespace vornexa
