/*
 * Plays scripted games on GameShell with fakes for the platform, the view, the music and the
 * store, and checks the calls it makes and the state it reaches. A test queues steps on the
 * platform fake; they wait until Run asks for an event and finds the event queue dry, and then
 * either queue events or check what the earlier events did. The fakes write into one shared log,
 * so a check also sees the order of calls across them. A script has to end with a close or Quit,
 * or Run would go on asking for events.
 */
#include "GameShell.h"
#include "ProgressMenu.h"
#include "Solver.h"
#include "ViewMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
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

// The modifiers come in a fixed order, Ctrl before Shift, so that the result can be compared as
// text. Codes without a case are printed as characters, which suits letters and digits: 0x4E with
// control gives "Ctrl+N". A key of 0 has no readable name, so callers that may meet one test for
// it first.
std::string KeyName(const Shortcut& key) {
    std::string name = std::string(key.control ? "Ctrl+" : "") + (key.shift ? "Shift+" : "");
    switch (key.key) {
    case 0x08: return name + "Backspace";
    case 0x0D: return name + "Enter";
    case 0x20: return name + "Space";
    case 0x25: return name + "Left";
    case 0x26: return name + "Up";
    case 0x27: return name + "Right";
    case 0x28: return name + "Down";
    case 0x70: return name + "F1";
    case 0x7A: return name + "F11";
    case 0xBF: return name + "/";
    default: return name + static_cast<char>(key.key);
    }
}

// A scripted platform: events come from a queue, which the test's steps
// refill whenever it runs dry; every call the shell makes is logged.
class FakePlatform : public Platform {
public:
    // The log belongs to the test and is shared with the other fakes; it must outlive this object.
    explicit FakePlatform(std::vector<std::string>& log) : log_(log) {}

    bool windowOpens = true;
    bool menuBarWorks = true;
    // Off, so that a move is shown in one step and the logs of most tests hold no slide frames.
    bool animations = false;
    // The clock stands still until a step sets it, which makes the parts of a slide exact numbers.
    int64_t now = 0;
    // The last state reported for each identifier. These calls stay out of the log, because they
    // would otherwise turn up between the entries that tests compare whole.
    std::map<int, bool> sensitive;
    std::vector<KeyGroup> shortcutsShown;
    std::vector<Menu> menus;
    std::string status;
    std::string message;
    AboutInfo about;
    // Events are handed out before any further step runs, so a step sees the shell after it has
    // dealt with everything queued earlier.
    std::deque<Event> events;
    std::deque<std::function<void()>> steps;

    bool openWindow(int width, int height, const char* title) override {
        log_.push_back("openWindow " + std::to_string(width) + "x" + std::to_string(height) + " " + title);
        return windowOpens;
    }
    Image* createCanvas(int width, int height) override {
        log_.push_back("createCanvas " + std::to_string(width) + "x" + std::to_string(height));
        // The fake holds its one canvas by value: the shell gets a pointer to the member and owns
        // nothing, and a second call would give the same address again.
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
        log_.push_back("addShortcut " + std::to_string(id) + " " + KeyName(key));
    }
    void setMenuItemSensitive(int id, bool on) override { sensitive[id] = on; }
    bool animationsEnabled() override { return animations; }
    int64_t nowUs() override { return now; }
    void startFrameTicks() override { log_.push_back("startFrameTicks"); }
    void stopFrameTicks() override { log_.push_back("stopFrameTicks"); }
    void showShortcuts(const std::vector<KeyGroup>& groups) override {
        log_.push_back("showShortcuts");
        shortcutsShown = groups;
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
        // Joined by a newline, so that a test can find where the text begins: right after the
        // first one.
        message = heading + "\n" + text;
    }
    void showAbout(const AboutInfo& shown) override {
        log_.push_back("showAbout");
        about = shown;
    }
    Event waitEvent() override {
        // A step that only checks queues no event, so the loop goes on to the next step until an
        // event turns up. Each step is moved out and removed before it runs, so it may change the
        // queue of steps without touching itself.
        while (events.empty() && !steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        }
        if (events.empty()) {
            // Returning a close makes Run come to its end, so a script that is too short fails its
            // test instead of hanging it.
            ADD_FAILURE() << "the shell asked for an event after the script ended";
            return Event{EventKind::CloseRequested, 0};
        }
        const Event event = events.front();
        events.pop_front();
        return event;
    }

    void restoreWindow(const WindowState& state) override {
        log_.push_back("restoreWindow " + std::to_string(state.width) + "x" + std::to_string(state.height) +
                       (state.maximised ? " maximised" : ""));
    }
    // Empty unless a test sets a window, which stands for a platform that cannot tell its size;
    // the shell then leaves the kept window as it was.
    std::optional<WindowState> windowState() const override { return window; }
    void setCanvasZoom(int zoom) override { log_.push_back("setCanvasZoom " + std::to_string(zoom)); }
    void sizeWindowForZoom(int zoom) override { log_.push_back("sizeWindowForZoom " + std::to_string(zoom)); }
    void setFullscreen(bool on) override { log_.push_back(on ? "fullscreen" : "unfullscreen"); }

    std::optional<WindowState> window;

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
    // Any drawing call on the platform fails the running test. The null result lets the calls that
    // return an image and those that return nothing share this helper.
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

    // Set after construction, since the shell itself needs the view first. Tests that build shells
    // of their own may leave it null, and their entries then lack the "solved" mark.
    const GameShell* shell = nullptr;
    const Image* canvas = nullptr;
    // Copies of the board as it was at each draw of a screen or a slide frame, the start-up screen
    // at index 0. Congratulation frames add none.
    std::vector<BoardModel> drawnBoards;

    void CreateImages(Image* given) override {
        log_.push_back("CreateImages");
        canvas = given;
    }
    void FillSineTable() override { log_.push_back("FillSineTable"); }
    void DrawScreen(const BoardModel& board, int32_t level) override {
        std::string entry = "DrawScreen " + std::to_string(level);
        // The state is read during the draw, so the mark shows that the shell had already turned
        // to Solved when it drew the finished picture, not merely soon after.
        if (shell != nullptr && shell->State() == GameState::Solved) entry += " solved";
        log_.push_back(entry);
        drawnBoards.push_back(board);
    }
    void DrawCongratulationFrame() override { log_.push_back("DrawCongratulationFrame"); }
    void DrawSlideFrame(const BoardModel& board, const Slide& slide, double part) override {
        // std::to_string writes a double with six decimals, hence entries such as "DrawSlideFrame
        // 1 0.875000": one block, seven eighths of the way.
        std::string entry = "DrawSlideFrame " + std::to_string(slide.blocks.size()) + " " + std::to_string(part);
        log_.push_back(entry);
        slides.push_back(slide);
        drawnBoards.push_back(board);
    }
    std::vector<Slide> slides;
    void SetMarkGap(bool on) override { log_.push_back(on ? "SetMarkGap on" : "SetMarkGap off"); }

private:
    std::vector<std::string>& log_;
};

class FakeMusic : public MusicPort {
public:
    explicit FakeMusic(std::vector<std::string>& log) : log_(log) {}

    bool output = true;
    // Whether switching on finds the output again.
    bool reopens = true;

    void StartMusic() override { log_.push_back("StartMusic"); }
    void StopMusic() override { log_.push_back("StopMusic"); }
    bool HasOutput() const override { return output; }
    void SetPlaying(bool playing) override {
        log_.push_back(playing ? "ResumeMusic" : "PauseMusic");
        // The output is lost at the moment of switching on, so the shell can learn of it only by
        // asking HasOutput again after this call.
        if (playing && !reopens) output = false;
    }

private:
    std::vector<std::string>& log_;
};

// A release whose press the canvas is not known to have had. Arrows, Backspace, H and M act on it
// all the same; going on after a solve with Enter, Space or N, and stopping Solve with a key, take
// a release made by Pressed.
Event Key(int code) { return {EventKind::CanvasKeyUp, code}; }
// Undo by Ctrl+Z reaches the shell as the identifier of its shortcut; the release of the Z key is
// a separate event that does nothing.
const Event kControlZ{EventKind::ShortcutPressed, kUndoItem};
Event ShortcutOf(int id) { return {EventKind::ShortcutPressed, id}; }
// A key the player gave the canvas: its press went there too.
Event Pressed(int code) {
    Event key{EventKind::CanvasKeyUp, code};
    key.pressSeen = true;
    return key;
}
Event ClickAt(int x, int y) {
    Event click{EventKind::CanvasClick};
    click.x = x;
    click.y = y;
    return click;
}
// The second or third press of a double or triple click.
Event MultiClickAt(int x, int y) {
    Event click = ClickAt(x, y);
    click.multiClick = true;
    return click;
}
Event Frame(int64_t timeUs) {
    Event frame{EventKind::FrameTick};
    frame.timeUs = timeUs;
    return frame;
}
Event Choose(int id) { return {EventKind::MenuChosen, id}; }
Event Tick(int id = kCongratulationTimer) { return {EventKind::TimerTick, id}; }
// A click without a place of its own. It serves to go on after a solve, where the place does not
// matter; during play it hits no block.
const Event kClick{EventKind::CanvasClick, 0};
const Event kClose{EventKind::CloseRequested, 0};
constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr int kBackspace = 0x08;

// The arrow that moves the gap in the given direction. It turns the moves of a solution, which are
// moves of the gap too, into key events. The return after the switch is there for the compiler, as
// each direction has its case.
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
    // Members are built in the order they are declared: the log has to come before the fakes,
    // which keep references to it, and the fakes before the shell, which is given them.
    std::vector<std::string> log;
    FakePlatform platform{log};
    FakeView view{log};
    FakeMusic music{log};
    Random random;
    GameShell shell{platform, view, music, random};

    GameShellTest() { view.shell = &shell; }

    void Then(std::function<void()> step) { platform.steps.push_back(std::move(step)); }
    // The events are copied into the step and join the queue when the step runs, not when the test
    // calls this.
    void Then(std::vector<Event> events) {
        Then([this, events] { platform.events.insert(platform.events.end(), events.begin(), events.end()); });
    }
    // Queues the arrow keys that solve the board as it stands at that point.
    void ThenSolve() {
        // The solution is worked out inside the step, because the scramble exists only once Run
        // has loaded a level and the earlier events have been played. It is played with arrow
        // keys, so the solve counts moves but no hints.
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

    // Up to here a test has only queued its steps; this is where they run. Locals that steps
    // capture by reference must therefore still be alive at this call, and statements written
    // before it take effect before the first step.
    int RunToClose() {
        Then({kClose});
        return shell.Run();
    }
};

TEST_F(GameShellTest, StartsUpInOrderAndShutsDownOnClose) {
    // The whole log is compared, so the order is part of the check: the window is restored and
    // zoomed before the canvas is made, the images exist before the first screen, and the music
    // stops last. Identifier 67 comes twice because Redo has two keys.
    EXPECT_EQ(RunToClose(), 0);
    // The status line follows the first screen; the congratulation timer
    // waits for a solve.
    // Without kept settings the window and view are the designed ones.
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa", "restoreWindow 0x0", "setCanvasZoom 0",
                                 "SetMarkGap off", "createCanvas 640x480", "CreateImages", "FillSineTable",
                                 "StartMusic", "DrawScreen 1", "status Level 1 \u00b7 0 moves", "focusCanvas",
                                 "buildMenuBar", "addShortcut 64 Ctrl+N", "addShortcut 65 Ctrl+R",
                                 "addShortcut 66 Ctrl+Z", "addShortcut 67 Ctrl+Shift+Z", "addShortcut 67 Ctrl+Y",
                                 "addShortcut 70 Ctrl+Shift+/", "StopMusic"));
    // The view must draw on the very canvas that the platform handed out, so the addresses are
    // compared.
    EXPECT_EQ(view.canvas, platform.canvas());
    EXPECT_EQ(shell.CurrentLevel(), 1);
    EXPECT_EQ(shell.State(), GameState::Playing);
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
    // Gives a zero character for a label without an underscore and for one that ends in it, since
    // nothing follows to be the mnemonic. "1_2" gives '2', "12_" gives zero.
    const std::size_t at = label.find('_');
    return at == std::string::npos || at + 1 == label.size() ? '\0' : label[at + 1];
}

// Every label of a menu has a mnemonic of its own.
void ExpectDistinctMnemonics(const std::vector<MenuItem>& items, const std::string& where) {
    // Collects the mnemonics of one menu level; a submenu starts afresh through the recursion,
    // since its letters need to differ only among themselves. In the submenu 11 to 20 just the
    // last digits, 1 to 9 and 0, can keep all ten apart.
    std::string taken;
    for (const MenuItem& item : items) {
        if (item.separator) continue;
        const char mnemonic = MnemonicOf(item.label);
        EXPECT_NE(mnemonic, '\0') << item.label << " in " << where;
        EXPECT_EQ(taken.find(mnemonic), std::string::npos) << item.label << " in " << where;
        taken += mnemonic;
        if (!item.children.empty()) ExpectDistinctMnemonics(item.children, Shown(item.label));
    }
}

TEST_F(GameShellTest, BuildsTheGameViewAndHelpMenusWithMnemonicsAndShortcuts) {
    RunToClose();
    ASSERT_EQ(platform.menus.size(), 3u);
    const Menu& game = platform.menus[0];
    EXPECT_EQ(Shown(game.title), "Game");
    // Label, identifier, the key shown beside it, whether it starts sensitive.
    struct Expected {
        const char* label;
        int id;
        const char* key;
        bool sensitive;
    };
    // The order matters beyond this table: the checks below reach into the menu by index, with the
    // five level submenus at 8 to 12, the first unsolved level at 13, Music at 15 and Quit at 16.
    // An item added in between shifts them.
    const Expected items[] = {{"New scramble", kNewScrambleItem, "Ctrl+N", true},
                              {"Restart level", kRestartItem, "Ctrl+R", false},
                              {"", 0, "", true},
                              {"Undo", kUndoItem, "Ctrl+Z", false},
                              {"Redo", kRedoItem, "Ctrl+Shift+Z", false},
                              {"Hint", kHintItem, "H", true},
                              {"Solve", kSolveItem, "", true},
                              {"", 0, "", true},
                              {"1-10", 0, "", true},
                              {"11-20", 0, "", true},
                              {"21-30", 0, "", true},
                              {"31-40", 0, "", true},
                              {"41-50", 0, "", true},
                              {"First unsolved level", kFirstUnsolvedItem, "", true},
                              {"", 0, "", true},
                              {"Music", kMusicItem, "M", true},
                              {"Quit", kQuitItem, "", true}};
    // An assertion and not an expectation, because the loop below indexes both lists up to this
    // size.
    ASSERT_EQ(game.items.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const MenuItem& item = game.items[i];
        SCOPED_TRACE(items[i].label);
        EXPECT_EQ(item.separator, *items[i].label == '\0');
        EXPECT_EQ(Shown(item.label), items[i].label);
        EXPECT_EQ(item.id, items[i].id);
        // The key shown beside a label is not the same field as the item's own shortcut. The shell
        // takes the shown ones itself, by addShortcut at start-up or as plain keys on the canvas;
        // Ctrl+U, Ctrl+Q and F1 sit in the shortcut field and do not appear among the addShortcut
        // calls.
        EXPECT_EQ(item.shownKey.key == 0 ? "" : KeyName(item.shownKey), items[i].key);
        EXPECT_EQ(item.sensitive, items[i].sensitive);
    }
    for (int i = 0; i < 5; ++i) {
        const MenuItem& submenu = game.items[8 + i];
        ASSERT_EQ(submenu.children.size(), 10u);
        for (int j = 1; j <= 10; ++j) {
            // A level's item has the level number as its identifier: the fifth submenu's tenth
            // item is 10 * 4 + 10 = 50. That is why other tests load level 31 with Choose(31).
            EXPECT_EQ(submenu.children[j - 1].id, 10 * i + j);
            EXPECT_EQ(Shown(submenu.children[j - 1].label), std::to_string(10 * i + j));
            EXPECT_TRUE(submenu.children[j - 1].children.empty());
            EXPECT_TRUE(submenu.children[j - 1].checkable) << "ticked once solved";
            EXPECT_TRUE(submenu.children[j - 1].tickStays);
            EXPECT_FALSE(submenu.children[j - 1].checked);
        }
    }
    const MenuItem& music = game.items[15];
    const MenuItem& firstUnsolved = game.items[13];
    EXPECT_EQ(KeyName(firstUnsolved.shortcut), "Ctrl+U");
    EXPECT_TRUE(music.checkable);
    EXPECT_TRUE(music.checked);
    EXPECT_EQ(music.shortcut.key, 0) << "the canvas takes M itself";
    const MenuItem& quit = game.items[16];
    EXPECT_EQ(KeyName(quit.shortcut), "Ctrl+Q");

    const Menu& view = platform.menus[1];
    EXPECT_EQ(Shown(view.title), "View");
    std::vector<std::string> viewItems;
    // Each item becomes one line of text with its key as a decimal code: 49 to 51 and 48 are the
    // digits 1 to 3 and 0, 122 is the 0x7A of F11, and 0 means that the item has no shortcut.
    for (const MenuItem& item : view.items) {
        viewItems.push_back(item.separator ? "-"
                                           : Shown(item.label) + (item.shortcut.control ? " Ctrl+" : " ") +
                                                 std::to_string(item.shortcut.key) + (item.checked ? " ticked" : ""));
    }
    EXPECT_THAT(viewItems, ElementsAre("Zoom 1x Ctrl+49", "Zoom 2x Ctrl+50", "Zoom 3x Ctrl+51",
                                       "Fit to window Ctrl+48 ticked", "-", "Fullscreen 122", "Mark the gap 0"));

    const Menu& help = platform.menus[2];
    EXPECT_EQ(Shown(help.title), "Help");
    ASSERT_EQ(help.items.size(), 3u);
    EXPECT_EQ(Shown(help.items[0].label), "How to play");
    EXPECT_EQ(help.items[0].id, kHowToPlayItem);
    EXPECT_EQ(KeyName(help.items[0].shortcut), "F1");
    EXPECT_EQ(Shown(help.items[1].label), "Keyboard shortcuts");
    EXPECT_EQ(help.items[1].id, kShortcutsItem);
    EXPECT_EQ(KeyName(help.items[1].shownKey), "Ctrl+Shift+/");
    EXPECT_EQ(Shown(help.items[2].label), "About Vornexa");
    EXPECT_EQ(help.items[2].id, kAboutItem);

    // The menu titles are wrapped as items, so that the same check covers the menu bar, where two
    // titles must not share a mnemonic either.
    std::vector<MenuItem> titles;
    for (const Menu& menu : platform.menus) {
        titles.push_back(MenuItem{menu.title, 0, false, false, false, true, {}, {}, {}});
        ExpectDistinctMnemonics(menu.items, Shown(menu.title));
    }
    ExpectDistinctMnemonics(titles, "the menu bar");
}

TEST_F(GameShellTest, WithoutAWindowReportsAndFailsBeforeAnythingElse) {
    // The shell is already built when this is set; it opens the window in Run, so the change still
    // counts.
    platform.windowOpens = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(shell.Run(), 1);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("vornexa: cannot open the game window"));
    // The single entry shows that no canvas, music or menu was started, and that there is nothing
    // to stop either.
    EXPECT_THAT(log, ElementsAre("openWindow 640x480 Vornexa"));
}

TEST_F(GameShellTest, QuitAndCloseEndTheSameWay) {
    for (const Event& end : {Choose(kQuitItem), kClose}) {
        // Each ending gets its own log, fakes and shell, so the second pass starts from a shell
        // that has not run yet.
        std::vector<std::string> ending;
        FakePlatform endingPlatform(ending);
        FakeView endingView(ending);
        FakeMusic endingMusic(ending);
        GameShell endingShell(endingPlatform, endingView, endingMusic, random);
        // The queue is filled before Run, without steps. The key after the ending must stay in it:
        // one event left over proves that the loop stopped at the first.
        endingPlatform.events = {end, Key(kUp)};
        EXPECT_EQ(endingShell.Run(), 0);
        EXPECT_EQ(ending.back(), "StopMusic");
        EXPECT_EQ(endingPlatform.events.size(), 1u) << "events after the end were handled";
    }
}

TEST_F(GameShellTest, IgnoresWhatThePlayingStateDoesNotTakeAndRefocusesOnRestore) {
    // Clears the start-up calls away. The events that follow sit at the borders of what the shell
    // takes: 0x24 and 0x29 are the codes on either side of the four arrows, and the items 0 and 51
    // lie just outside the levels. Of them all, Restored alone leaves an entry.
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
    // The four moves cancel out, so the last board equals the first, yet the count is 4: a move
    // back made with an arrow is a new move, unlike an undo, which lowers the count.
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 1", "status Level 1 \u00b7 1 move", "DrawScreen 1",
                                     "status Level 1 \u00b7 2 moves", "DrawScreen 1", "status Level 1 \u00b7 3 moves",
                                     "DrawScreen 1", "status Level 1 \u00b7 4 moves"));
        ASSERT_EQ(view.drawnBoards.size(), 5u);
        // The gap is placed in cells and a block is two cells wide, so one move up takes it from
        // 10 to 8.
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
        // Only the tail of the log is compared, since the number of moves before it depends on the
        // solution. The size is asserted first, because end() - 3 needs three entries.
        ASSERT_GE(log.size(), 3u);
        EXPECT_THAT(std::vector<std::string>(log.end() - 3, log.end()),
                    ElementsAre("addTimer 123 20", "DrawScreen 1 solved",
                                "status Solved in " + std::to_string(shell.Moves()) +
                                    " moves \u00b7 click or press Enter for level 2"));
        EXPECT_EQ(view.drawnBoards.back().playBoard, view.drawnBoards.back().targetBoard);
        log.clear();
    });
    // Once the level is solved the arrows do nothing. Of the three ticks the one with identifier 5
    // belongs to no timer of the shell, so two frames are drawn.
    Then({Key(kUp), Key(kRight), Key(kLeft), Key(kDown), Tick(), Tick(5), Tick(), Event{EventKind::Restored, 0}});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawCongratulationFrame", "DrawCongratulationFrame", "focusCanvas"));
        log.clear();
    });
    // A double click arrives as two clicks: only the first finds the level solved.
    Then({kClick, kClick, Tick()});
    ThenExpect([this] {
        // One load from two clicks and a late tick: the second click meets level 2 in play and
        // hits no block, and the tick comes after its timer was removed, so neither adds an entry.
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 2", "status Level 2 \u00b7 0 moves"));
        EXPECT_EQ(shell.CurrentLevel(), 2);
        EXPECT_EQ(shell.State(), GameState::Playing);
    });
    RunToClose();
}

TEST_F(GameShellTest, TheLaterPressesOfAClickThatWentOnMoveNothingOnTheNewLevel) {
    // A point three blocks along the gap's column, so that a click there moves.
    const auto inGapColumn = [this] {
        // Works in canvas pixels: a cell is 16 wide, a block 32, and the 5 keeps the point inside
        // the block. With the gap at y = 10, block 5, (5 + 3) % 6 is block 2, so y is 96 + 64 + 5
        // = 165. From block 2 the same sum leads back to 5, so each click is worth three moves.
        const BoardModel& board = shell.Board();
        return std::pair{80 + 16 * board.gap.x + 5, 96 + 32 * ((board.gap.y / 2 + 3) % 6) + 5};
    };
    ThenSolve();
    Then({kClick});
    // The point is worked out in a step of its own, when level 2 is loaded and its gap is known.
    // Assigning the queue loses nothing, as steps run only when it is empty.
    Then([&] {
        const auto [x, y] = inGapColumn();
        platform.events = {MultiClickAt(x, y), MultiClickAt(x, y)};
    });
    ThenExpect([this] {
        EXPECT_EQ(shell.CurrentLevel(), 2);
        EXPECT_EQ(shell.Moves(), 0) << "a double or triple click moved blocks on the new level";
    });
    // A new click there moves, and so do the later presses of a double click
    // that began on this level.
    Then([&] {
        const auto [x, y] = inGapColumn();
        // This plain click starts a new series on level 2, after which the multiple click further
        // down counts as well and brings the moves from 3 to 6.
        platform.events = {ClickAt(x, y)};
    });
    ThenExpect([this] { EXPECT_EQ(shell.Moves(), 3); });
    Then([&] {
        const auto [x, y] = inGapColumn();
        platform.events = {MultiClickAt(x, y)};
    });
    ThenExpect([this] { EXPECT_EQ(shell.Moves(), 6); });
    RunToClose();
}

TEST_F(GameShellTest, LevelsRunFromFortyNineToFiftyAndRoundToOne) {
    // Starts next to the end, so that two solves cover both the ordinary step to the next level
    // and the return from 50 to 1.
    Then({Choose(49)});
    ThenSolve();
    Then({kClick});
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 50); });
    ThenSolve();
    ThenExpect([this] {
        EXPECT_THAT(platform.status, HasSubstr("all fifty pictures are done \u00b7 click or press Enter for level 1"));
    });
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
        // The status has to be matched by its beginning, because the best count is the length of
        // the solution just played. It is shown although this shell was given no store, so the
        // result is remembered within the run.
        EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen 31",
                                     ::testing::StartsWith("status Level 31 \u00b7 0 moves \u00b7 best ")));
        EXPECT_EQ(shell.State(), GameState::Playing);
        EXPECT_EQ(view.drawnBoards.back().gap.x, 0);
        EXPECT_EQ(view.drawnBoards.back().gap.y, 10);
        EXPECT_EQ(view.drawnBoards.back().playBoard[1][11], 0);
    });
    RunToClose();
}

TEST_F(GameShellTest, LoadsAfterTheFirstFollowFromTheFixedSeed) {
    // The k-th load after start-up draws the same numbers whichever level it
    // loads, and a replay of the same level scrambles it afresh.
    Random reference;
    // The reference starts with the first load after start-up, not with start-up itself. Its load
    // of level 1 stands for the shell's load of level 7: the boards differ but use up the same
    // draws, so both generators are level again when 50 is loaded twice.
    reference.seed(kScrambleSeed);
    BoardModel secondLoad;
    BoardModel skipped;
    skipped.LoadLevel(1, reference);
    secondLoad.LoadLevel(50, reference);
    BoardModel thirdLoad;
    thirdLoad.LoadLevel(50, reference);

    Then({Choose(7), Choose(50), Choose(50)});
    ThenExpect([&] {
        // The start-up board is at 0 and level 7 at 1, so the two loads of level 50 are at 2 and
        // 3.
        ASSERT_EQ(view.drawnBoards.size(), 4u);
        EXPECT_EQ(view.drawnBoards[2].playBoard, secondLoad.playBoard);
        EXPECT_EQ(view.drawnBoards[3].playBoard, thirdLoad.playBoard);
        EXPECT_NE(view.drawnBoards[2].playBoard, view.drawnBoards[3].playBoard);
    });
    RunToClose();
}

TEST_F(GameShellTest, PlaysOnWithoutAMenuBar) {
    // A menu bar that fails is no reason to stop, unlike a window that does: Run still plays, goes
    // on to level 2 and returns 0.
    platform.menuBarWorks = false;
    ThenSolve();
    Then({kClick});
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 2); });
    EXPECT_EQ(RunToClose(), 0);
}

TEST_F(GameShellTest, TheCongratulationTimerRunsOnlyWhileALevelIsSolved) {
    ThenExpect([this] { EXPECT_THAT(log, Not(Contains(HasSubstr("Timer")))) << "no timer before a solve"; });
    ThenSolve();
    // Goes on from the solved level 1, which removes the timer, then picks level 3 during play,
    // where no timer runs and none may be touched. The second pair comes from solving level 3 and
    // loading it again; the load of level 4 finds the timer gone.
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

TEST_F(GameShellTest, BackspaceAndControlZTakeMovesBackToTheStartAndCount) {
    const BoardModel* start = nullptr;
    ThenExpect([&] { start = &view.drawnBoards.back(); });
    // The release of Z is no undo, with Control or without; Backspace with
    // no history left does nothing.
    Then({Key(kUp), Key(kRight), Key(kUp), Key(kBackspace), Key('Z'), kControlZ, Key(kBackspace)});
    ThenMark();
    Then({Key(kBackspace), kControlZ});
    ThenExpect([&] {
        EXPECT_THAT(log, ElementsAre()) << "nothing left to take back";
        EXPECT_EQ(shell.Board().playBoard, view.drawnBoards.front().playBoard);
        EXPECT_EQ(shell.Board().gap.x, 0);
        EXPECT_EQ(shell.Board().gap.y, 10);
        EXPECT_EQ(shell.Moves(), 0) << "each undo takes its move off the count";
        EXPECT_EQ(platform.status, "Level 1 \u00b7 0 moves");
        // The start, three moves and three undos make seven boards. The first undo is at 4 and
        // must look like the board after two moves, at 2.
        ASSERT_EQ(view.drawnBoards.size(), 7u);
        EXPECT_EQ(view.drawnBoards[4].playBoard, view.drawnBoards[2].playBoard) << "the third move taken back";
    });
    RunToClose();
    EXPECT_NE(start, nullptr);
}

TEST_F(GameShellTest, LoadingALevelClearsTheHistoryAndTheCounts) {
    // Two moves are still open to undo when level 5 is loaded; taking them back there would apply
    // moves of one level to the board of another.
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
    // Undo is refused by key and by shortcut alike, so the finished picture cannot be broken up by
    // a stray press. Restart is the way back to the same scramble.
    Then({Key(kBackspace), kControlZ, Key('H')});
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
        // Solved inside the step, so that the keys fit the scramble the shell has just made.
        const auto solution = SolveBoard(shell.Board());
        ASSERT_TRUE(solution.has_value());
        ASSERT_GT(solution->moves.size(), 3u);
        BoardModel near = shell.Board();
        // Queues all moves but the last three and follows them on a copy, which ends up as the
        // shell's board will be when the hints begin. The bound is written as i + 3, since a
        // subtraction from an unsigned size could wrap.
        for (std::size_t i = 0; i + 3 < solution->moves.size(); ++i) {
            platform.events.push_back(Key(KeyCode(solution->moves[i])));
            near.MoveGap(solution->moves[i]);
        }
        const auto finish = SolveBoard(near);
        ASSERT_TRUE(finish.has_value() && finish->shortest);
        // At most 3, because the three moves left over already finish the picture. The solver may
        // know a shorter way from there, so the number is taken from it and not assumed.
        fewest = finish->moves.size();
    });
    ThenExpect([&] { before = shell.Moves(); });
    // Three presses are enough for any finish of up to three moves; those after the solve do
    // nothing and add neither a hint nor a move.
    Then({Key('H'), Key('H'), Key('H')});
    ThenExpect([&] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        EXPECT_EQ(shell.Hints(), static_cast<int32_t>(fewest));
        EXPECT_EQ(shell.Moves(), before + static_cast<int32_t>(fewest));
        // The status uses the singular for one hint, so the expected text has to follow the number
        // found above.
        const std::string hints = fewest == 1 ? "1 hint" : std::to_string(fewest) + " hints";
        EXPECT_EQ(platform.status, "Solved in " + std::to_string(shell.Moves()) + " moves \u00b7 " + hints +
                                       " \u00b7 click or press Enter for level 2");
    });
    RunToClose();
}

TEST_F(GameShellTest, HintsOneAfterAnotherSolveTheHardestLevel) {
    Then({Choose(50)});
    // Each press is a step of its own, so the shell has dealt with one hint before the next is
    // queued.
    for (int i = 0; i < 400; ++i) Then({Key('H')});
    // The level is solved long before the presses run out; the rest do nothing.
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        // No arrow was pressed, so each move was a hint and the two counts must agree.
        EXPECT_EQ(shell.Hints(), shell.Moves());
        EXPECT_LT(shell.Hints(), 400);
    });
    RunToClose();
}

TEST_F(GameShellTest, TheCountIsTheMovesFromTheStartToTheBoardShown) {
    // Each step and the count and hints the status line then shows.
    const std::pair<Event, const char*> steps[] = {
        {Key(kUp), "1 move"},
        {Key('H'), "2 moves \u00b7 1 hint"},
        {Key(kBackspace), "1 move \u00b7 1 hint"},
        {ShortcutOf(kRedoItem), "2 moves \u00b7 1 hint"},
        {ShortcutOf(kRedoItem), "2 moves \u00b7 1 hint"},  // nothing left to redo
        {kControlZ, "1 move \u00b7 1 hint"},
        {kControlZ, "0 moves \u00b7 1 hint"},
        {kControlZ, "0 moves \u00b7 1 hint"},  // nothing left to undo
        {ShortcutOf(kRedoItem), "1 move \u00b7 1 hint"},
        {Key(kRight), "2 moves \u00b7 1 hint"},  // a new move: the hint's move is gone for good
        {ShortcutOf(kRedoItem), "2 moves \u00b7 1 hint"},
        {ShortcutOf(kRestartItem), "0 moves \u00b7 1 hint"},
        {ShortcutOf(kRedoItem), "1 move \u00b7 1 hint"},
        {ShortcutOf(kNewScrambleItem), "0 moves"},
    };
    // Undo and redo change the count of moves but leave the hints alone, so a hint cannot be
    // hidden by taking it back. A restart keeps the hints too and goes back to 0 moves with redo
    // still open; a new scramble clears both counts.
    for (const auto& [event, status] : steps) {
        Then({event});
        ThenExpect([this, status] { EXPECT_EQ(platform.status, std::string("Level 1 \u00b7 ") + status); });
    }
    RunToClose();
}

TEST_F(GameShellTest, RedoReplaysWhatWasTakenBackAndRestartKeepsItAll) {
    std::vector<BoardModel> boards;
    // Records the boards from within the script: index 0 is the start and index n the board after
    // n moves, to which the undos and redos below are compared.
    ThenExpect([&] { boards.push_back(shell.Board()); });
    for (int key : {kUp, kRight, kUp}) {
        Then({Key(key)});
        ThenExpect([&] { boards.push_back(shell.Board()); });
    }
    Then({kControlZ, kControlZ});
    ThenExpect([&] { EXPECT_EQ(shell.Board().playBoard, boards[1].playBoard); });
    Then({ShortcutOf(kRedoItem)});
    ThenExpect([&] { EXPECT_EQ(shell.Board().playBoard, boards[2].playBoard); });
    Then({ShortcutOf(kRestartItem)});
    ThenExpect([&] {
        EXPECT_EQ(shell.Board().playBoard, boards[0].playBoard);
        EXPECT_EQ(shell.Board().gap.y, 10);
    });
    // Four redos for three moves: the restart kept the whole history, and the fourth finds nothing
    // more to replay.
    Then({ShortcutOf(kRedoItem), ShortcutOf(kRedoItem), ShortcutOf(kRedoItem), ShortcutOf(kRedoItem)});
    ThenExpect([&] {
        EXPECT_EQ(shell.Board().playBoard, boards[3].playBoard);
        EXPECT_EQ(shell.Moves(), 3);
    });
    RunToClose();
}

TEST_F(GameShellTest, ItemsThatCannotActAreGreyedOut) {
    struct Sensitivity {
        bool restart, undo, redo, hint, solve;
    };
    // Only queues a check; the text and the wanted values are copied into it, since it runs long
    // after this call has returned.
    const auto expect = [this](const char* when, Sensitivity want) {
        ThenExpect([this, when, want] {
            SCOPED_TRACE(when);
            // Indexing the map gives false for an identifier the shell has not reported yet. A
            // wanted true therefore proves a call, while a wanted false also holds without one.
            EXPECT_EQ(platform.sensitive[kRestartItem], want.restart);
            EXPECT_EQ(platform.sensitive[kUndoItem], want.undo);
            EXPECT_EQ(platform.sensitive[kRedoItem], want.redo);
            EXPECT_EQ(platform.sensitive[kHintItem], want.hint);
            EXPECT_EQ(platform.sensitive[kSolveItem], want.solve);
        });
    };
    expect("at the start", {false, false, false, true, true});
    Then({Key(kUp)});
    expect("after a move", {true, true, false, true, true});
    Then({Key(kBackspace)});
    expect("after undoing it", {false, false, true, true, true});
    Then({ShortcutOf(kRedoItem)});
    expect("after redoing it", {true, true, false, true, true});
    ThenSolve();
    // Restart is the one action of the five left after a solve. It keeps the moves, so the next
    // check finds Redo open and Undo closed at the start of the same scramble.
    expect("solved", {true, false, false, false, false});
    Then({ShortcutOf(kRestartItem)});
    expect("restarted after the solve", {false, false, true, true, true});
    Then({Choose(kSolveItem)});
    // Solve makes its first move at once, which gives Undo and Restart something to do and
    // discards the moves that Redo held. Hint stays on during the playing, and Solve itself goes
    // grey until the playing ends.
    expect("while Solve plays", {true, true, false, true, false});
    Then({ShortcutOf(kNewScrambleItem)});
    expect("a new scramble", {false, false, false, true, true});
    RunToClose();
}

TEST_F(GameShellTest, MKeyAndMusicItemSwitchTheMusicInEitherState) {
    ThenMark();
    // Key and menu item are two ways to the same switch, so one undoes the other. The music
    // changes first and the tick follows, which lets the tick show what the music really does.
    Then({Key('M'), Choose(kMusicItem)});
    ThenExpect([this] {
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
    // The shell asks for the output in Run, after this line, and then builds the menu with the
    // item grey and without a tick.
    music.output = false;
    ThenMark();
    Then({Key('M'), Choose(kMusicItem)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre());
        EXPECT_FALSE(shell.MusicOn());
    });
    RunToClose();
    const MenuItem& item = platform.menus.at(0).items.at(15);
    EXPECT_EQ(item.id, kMusicItem);
    EXPECT_FALSE(item.sensitive);
    EXPECT_FALSE(item.checked);
}

TEST_F(GameShellTest, HelpItemsShowHowToPlayAndAboutInEitherState) {
    ThenMark();
    Then({Choose(kHowToPlayItem)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("showMessage How to play"));
        // The first lines say which way the arrows move, the mouse rule and the way on.
        EXPECT_EQ(platform.message.find("An arrow key moves the gap: the block beside it slides in"),
                  platform.message.find('\n') + 1);
        for (const char* key : {"A click on a block in the gap's row or column", "click the picture or press Enter",
                                "Backspace", "Ctrl+Z", "Ctrl+Y", "H:", "M:", "F1", "Ctrl+?", "Ctrl+Q"}) {
            EXPECT_THAT(platform.message, HasSubstr(key));
        }
    });
    ThenSolve();
    ThenMark();
    // The tick after the item shows that the window with the credits does not hold up the loop:
    // the solved level goes on moving behind it.
    Then({Choose(kAboutItem), Tick()});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("showAbout", "DrawCongratulationFrame")) << "the wobble goes on";
        const AboutInfo& about = platform.about;
        EXPECT_EQ(about.name, "Vornexa");
        EXPECT_EQ(about.version, VORNEXA_VERSION);
        EXPECT_EQ(about.copyright, "Copyright (c) 2026 The Vornexa developers");
        std::vector<std::string> groups;
        for (const auto& [what, names] : about.credits) {
            groups.push_back(what);
            EXPECT_THAT(names, ElementsAre("The Vornexa developers")) << what;
        }
        EXPECT_THAT(groups, ElementsAre("Authors", "Pictures", "Song \u201cGapwalker\u201d", "Font"));
        EXPECT_THAT(about.licence, HasSubstr("MIT License"));
        EXPECT_THAT(about.licence, HasSubstr("Permission is hereby granted, free of charge"));
    });
    RunToClose();
}

TEST_F(GameShellTest, KeyReleasesAfterTheMenuShortcutsChangeNothing) {
    // F1, Ctrl+Q and Ctrl+Z act as the keys go down; their release then
    // reaches the canvas as well, without its press, also while solved.
    ThenMark();
    Then({Key(0x70), Key('Q'), Key('Z'), Key(0x11)});
    ThenExpect([this] { EXPECT_THAT(log, ElementsAre()); });
    ThenSolve();
    ThenMark();
    // These are the keys that go on after a solve or act with Ctrl. Without their press on the
    // canvas they may be left over from a shortcut or a menu, so they must not load the next
    // level.
    Then({Key('N'), Key(0x0D), Key(0x20), Key('R'), Key('Y')});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre());
        EXPECT_EQ(shell.State(), GameState::Solved);
    });
    RunToClose();
}

TEST_F(GameShellTest, EnterSpaceAndNGoOnAfterASolveAsTheClickDoes) {
    // Each pass solves the level it finds and goes on with another key, so three passes lead from
    // level 1 to 4.
    for (int key : {0x0D, 0x20, int{'N'}}) {
        ThenSolve();
        ThenMark();
        Then({Pressed(key)});
        ThenExpect([this] {
            // The expected level is read when the step runs. By then the shell is on the new
            // level, the one whose number must stand in the log.
            EXPECT_THAT(log, ElementsAre("removeTimer 123", "DrawScreen " + std::to_string(shell.CurrentLevel()),
                                         "status Level " + std::to_string(shell.CurrentLevel()) + " \u00b7 0 moves"));
        });
    }
    ThenExpect([this] { EXPECT_EQ(shell.CurrentLevel(), 4); });
    // While playing they do nothing.
    ThenMark();
    Then({Pressed(0x0D), Pressed(0x20), Pressed('N')});
    ThenExpect([this] { EXPECT_THAT(log, ElementsAre()); });
    RunToClose();
}

// The board after the moves of the gap from the start of level 1's first
// scramble as the shell made it.
BoardModel After(BoardModel board, const std::vector<std::pair<Direction, int>>& moves) {
    // The board comes by value, so the caller's stays as it was. A move that the edge refuses
    // fails the test, which guards against a case with too many moves.
    for (const auto& [direction, count] : moves) {
        for (int i = 0; i < count; ++i) EXPECT_TRUE(board.MoveGap(direction));
    }
    return board;
}

TEST_F(GameShellTest, AClickSlidesTheBlocksBetweenItAndTheGapOneMoveEach) {
    // The gap starts at block (0, 5), the bottom-left; blocks are 32 pixels
    // from (80, 96).
    struct Case {
        const char* what;
        int x, y;
        std::vector<std::pair<Direction, int>> moves;
    };
    // The points test the edges of the board, which spans 80 to 271 across and 96 to 287 down. 80
    // + 31 is the last pixel of the first column and 80 + 32 the first of the second; 79 and 96 +
    // 192 lie one pixel outside. For the first case (165 - 96) / 32 is row 2, three blocks above
    // the gap in row 5.
    const Case cases[] = {
        {"three blocks up the column", 80 + 5, 96 + 32 * 2 + 5, {{Direction::Up, 3}}},
        {"the top of the column", 80 + 31, 96, {{Direction::Up, 5}}},
        {"the right end of the row", 80 + 191, 96 + 191, {{Direction::Right, 5}}},
        {"the next block of the row", 80 + 32, 96 + 170, {{Direction::Right, 1}}},
        {"the gap itself", 80 + 10, 96 + 170, {}},
        {"a block off the gap's lines", 80 + 40, 96 + 40, {}},
        {"the target board", 384 + 10, 96 + 170, {}},
        {"the held block", 312 + 4, 256 + 4, {}},
        {"left of the board", 79, 96 + 170, {}},
        {"below the board", 80 + 10, 96 + 192, {}},
    };
    // A fresh shell for each case puts the gap back at the bottom left, where the listed moves
    // start.
    for (const Case& c : cases) {
        std::vector<std::string> clickLog;
        FakePlatform clickPlatform(clickLog);
        FakeView clickView(clickLog);
        FakeMusic clickMusic(clickLog);
        GameShell clickShell(clickPlatform, clickView, clickMusic, random);
        BoardModel expected;
        clickPlatform.steps.push_back([&] {
            // The wanted board is made from the shell's own scramble before the click, so it must
            // be worked out here, once Run has loaded the level.
            expected = After(clickShell.Board(), c.moves);
            clickPlatform.events.push_back(ClickAt(c.x, c.y));
        });
        clickPlatform.steps.push_back([&] {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(clickShell.Board().playBoard, expected.playBoard);
            // A click slides along one line, so a case has at most one run of moves and the first
            // pair holds the whole count.
            const int count = c.moves.empty() ? 0 : c.moves.front().second;
            EXPECT_EQ(clickShell.Moves(), count);
            EXPECT_EQ(clickView.drawnBoards.size(), count == 0 ? 1u : 2u) << "one screen for the whole click";
            // Undo takes back one block at a time, the farthest first.
            clickPlatform.events.push_back(kControlZ);
        });
        clickPlatform.steps.push_back([&] {
            SCOPED_TRACE(c.what);
            if (c.moves.empty()) return;
            const auto [direction, count] = c.moves.front();
            // The block farthest from the gap moved last and is undone first. One move in the
            // opposite direction from the final board gives the same result, so after three moves
            // two remain.
            EXPECT_EQ(clickShell.Board().playBoard, After(expected, {{Opposite(direction), 1}}).playBoard);
            EXPECT_EQ(clickShell.Moves(), count - 1);
        });
        // The close is queued by the last step, not up front: events go before steps, so a close
        // already waiting would end Run before a single check had run.
        clickPlatform.steps.push_back([&] { clickPlatform.events.push_back(kClose); });
        clickShell.Run();
    }
}

TEST_F(GameShellTest, MovesSlideOnTheFrameClockAndStopTickingAtTheEnd) {
    platform.animations = true;
    ThenMark();
    Then([this] {
        // The time is set in the same step as the key, because the shell takes the start of the
        // slide from this clock and measures the frames against it.
        platform.now = 1000000;
        platform.events = {Key(kUp), Frame(1000000), Frame(1050000)};
    });
    ThenExpect([this] {
        // The first slide frame is drawn with the move itself and the second by the tick at the
        // same time, both at 0. The parts fit 1 - (1 - t)^3 over 100 ms: 50 ms give t = 0.5 and 1
        // - 0.125 = 0.875.
        EXPECT_THAT(log,
                    ElementsAre("DrawScreen 1", "status Level 1 \u00b7 1 move", "startFrameTicks",
                                "DrawSlideFrame 1 0.000000", "DrawSlideFrame 1 0.000000", "DrawSlideFrame 1 0.875000"));
        // A sliding block is listed at the place it will reach, in cells, and the offset is the
        // way it travels: it ends at y = 10 and came 2 cells down, from 8.
        const Slide& slide = view.slides.back();
        EXPECT_EQ(slide.blocks.front().x, 0);
        EXPECT_EQ(slide.blocks.front().y, 10) << "the block slid down into the gap's old place";
        EXPECT_EQ(slide.dx, 0);
        EXPECT_EQ(slide.dy, 2);
        log.clear();
    });
    // The end draws the composed screen itself, and nothing ticks after it.
    Then({Frame(1100000), Frame(1116000), Tick(), Tick(kSolveTimer)});
    ThenExpect([this] {
        // The frame at 100 ms closes the slide with no blocks in motion and part 1. The later
        // frame and both timer ticks find nothing running and leave no entry.
        EXPECT_THAT(log, ElementsAre("stopFrameTicks", "DrawSlideFrame 0 1.000000"));
        log.clear();
    });
    // A move during a slide ends it at once and slides on its own clock; a
    // click slides its whole line together.
    Then([this] {
        platform.now = 2000000;
        platform.events = {Key(kRight), Frame(2060000)};
    });
    Then([this] {
        // The gap is now in column 1, row 4, and the click is in row 0 of that column, so four
        // blocks slide together and the count goes from 2 to 6.
        platform.now = 2070000;
        platform.events = {ClickAt(80 + 32 + 5, 96 + 5), Frame(2080000)};
    });
    ThenExpect([this] {
        // startFrameTicks comes once: the click arrives 70 ms into the first slide, while the
        // ticks still run. By the same curve 60 ms give 1 - 0.064 = 0.936, and 10 ms into the new
        // slide give 1 - 0.729 = 0.271.
        EXPECT_THAT(log, ElementsAre("DrawScreen 1", "status Level 1 \u00b7 2 moves", "startFrameTicks",
                                     "DrawSlideFrame 1 0.000000", "DrawSlideFrame 1 0.936000", "DrawScreen 1",
                                     "status Level 1 \u00b7 6 moves", "DrawSlideFrame 4 0.000000",
                                     "DrawSlideFrame 4 0.271000"));
        EXPECT_EQ(view.slides.back().dy, 2);
        log.clear();
    });
    // Loading a level ends a slide without drawing it.
    Then({Choose(9)});
    ThenExpect(
        [this] { EXPECT_THAT(log, ElementsAre("stopFrameTicks", "DrawScreen 9", "status Level 9 \u00b7 0 moves")); });
    RunToClose();
}

TEST_F(GameShellTest, WithAnimationsOffMovesShowAtOnce) {
    ThenMark();
    // The stray frame must do nothing, as no slide was started. The click at the top of the column
    // finds the gap one row up already, so it adds four moves to the one before.
    Then({Key(kUp), ClickAt(80 + 5, 96 + 5), Frame(5)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("DrawScreen 1", "status Level 1 \u00b7 1 move", "DrawScreen 1",
                                     "status Level 1 \u00b7 5 moves"));
    });
    RunToClose();
}

TEST_F(GameShellTest, SolvePlaysTheHintsToTheEndAndAnyKeyOrClickStopsIt) {
    ThenMark();
    Then({Choose(kSolveItem), Tick(kSolveTimer)});
    ThenExpect([this] {
        EXPECT_TRUE(shell.Solving());
        // The timer starts before the first move is made, so its entry leads the log.
        EXPECT_EQ(log.front(), "addTimer 124 166");
        EXPECT_EQ(shell.Moves(), 2) << "one move at once, one a tick";
        EXPECT_EQ(shell.Hints(), 2);
        log.clear();
    });
    // A key whose press went elsewhere (the menu's Return) does not stop it.
    Then({Key(0x0D), Pressed(kUp)});
    ThenExpect([this] {
        // The arrow is used up by stopping: it moves no block, and no screen is drawn.
        EXPECT_THAT(log, ElementsAre("removeTimer 124")) << "the key only stops it";
        EXPECT_FALSE(shell.Solving());
    });
    Then({Choose(kSolveItem), ClickAt(80 + 5, 96 + 5)});
    // The click would slide blocks if Solve were not playing. Here it only stops it, so the third
    // move is the one Solve made when it was chosen again.
    ThenExpect([this] {
        EXPECT_FALSE(shell.Solving());
        EXPECT_EQ(shell.Moves(), 3);
    });
    Then({Choose(kSolveItem)});
    // More ticks than the level needs; once it is solved the timer is removed and the rest are
    // ignored.
    for (int i = 0; i < 200; ++i) Then({Tick(kSolveTimer)});
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        EXPECT_FALSE(shell.Solving());
        EXPECT_THAT(log, Contains("removeTimer 124"));
    });
    RunToClose();
}

TEST_F(GameShellTest, SolveFinishesTheHardestLevel) {
    Then({Choose(50), Choose(kSolveItem)});
    for (int i = 0; i < 400; ++i) Then({Tick(kSolveTimer)});
    ThenExpect([this] {
        EXPECT_EQ(shell.State(), GameState::Solved);
        // Holds because Solve made all the moves of this level, and each of its moves counts as a
        // hint.
        EXPECT_EQ(shell.Hints(), shell.Moves());
    });
    RunToClose();
}

TEST_F(GameShellTest, TheShortcutsWindowListsEveryKey) {
    Then({ShortcutOf(kShortcutsItem)});
    ThenExpect([this] {
        std::vector<std::string> keys;
        for (const KeyGroup& group : platform.shortcutsShown) {
            for (const KeyHelp& line : group.lines) {
                EXPECT_FALSE(line.what.empty());
                for (const Shortcut& key : line.keys) keys.push_back(KeyName(key));
            }
        }
        // The list must match key for key, though in any order, so a key that is added to the
        // shell's help or dropped from it has to be changed here too.
        EXPECT_THAT(keys, ::testing::UnorderedElementsAre("Left", "Up", "Right", "Down", "Backspace", "Ctrl+Z",
                                                          "Ctrl+Shift+Z", "Ctrl+Y", "H", "Enter", "Space", "N",
                                                          "Ctrl+N", "Ctrl+R", "M", "F1", "Ctrl+Shift+/", "Ctrl+Q",
                                                          "Ctrl+U", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+0", "F11"));
    });
    RunToClose();
}

// A store that hands out what a test put in and counts what comes back.
class FakeStore : public SettingsStore {
public:
    Settings settings;
    Progress progress;
    int settingsSaved = 0;
    int progressSaved = 0;

    Settings LoadSettings() override { return settings; }
    Progress LoadProgress() override { return progress; }
    void SaveSettings(const Settings& saved) override {
        // What is saved replaces what was loaded, so a second shell on the same store starts from
        // what the first one left.
        settings = saved;
        ++settingsSaved;
    }
    void SaveProgress(const Progress& saved) override {
        progress = saved;
        ++progressSaved;
    }
};

class RememberingShellTest : public GameShellTest {
protected:
    FakeStore store;
    // A second shell beside the one of the base class, on the same fakes but with a store. The
    // tests below run this one; the other is built and stays idle.
    GameShell remembering{platform, view, music, random, store};

    RememberingShellTest() { view.shell = &remembering; }

    // Hides the function of the same name in the base class, which would run the shell without a
    // store. ThenSolve does the same for the board it solves.
    int RunToClose() {
        Then({kClose});
        return remembering.Run();
    }
    void ThenSolve() {
        Then([this] {
            const auto solution = SolveBoard(remembering.Board());
            ASSERT_TRUE(solution.has_value());
            for (Direction direction : solution->moves) platform.events.push_back(Key(KeyCode(direction)));
        });
    }
    const MenuItem* Item(int id) const {
        // A std::function, because a lambda cannot call itself by name. Items with children are
        // passed over and searched inside instead, as submenus have the identifier 0. The result
        // shows the menu as it was built; later ticks appear in the log alone.
        std::function<const MenuItem*(const std::vector<MenuItem>&)> find =
            [&](const std::vector<MenuItem>& items) -> const MenuItem* {
            for (const MenuItem& item : items) {
                if (item.children.empty() && item.id == id) return &item;
                if (const MenuItem* found = find(item.children)) return found;
            }
            return nullptr;
        };
        for (const Menu& menu : platform.menus) {
            if (const MenuItem* found = find(menu.items)) return found;
        }
        return nullptr;
    }
};

TEST_F(RememberingShellTest, StartsWithTheKeptSettingsAndLevel) {
    // Filled after the shell was built and still found, because the shell loads its settings and
    // progress in Run. The values are, in order: music off, zoom 2, a window of 1300 by 1030,
    // maximised, and the gap marked.
    store.settings = Settings{false, 2, 1300, 1030, true, true};
    ASSERT_TRUE(store.progress.RecordSolve(13, 42));
    remembering.SetFirstLevel(13);
    RunToClose();
    // Music that was switched off is still started and then paused before the first screen, so
    // that the switch has a stream to resume later.
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 10),
                ElementsAre("openWindow 640x480 Vornexa", "restoreWindow 1300x1030 maximised", "setCanvasZoom 2",
                            "SetMarkGap on", "createCanvas 640x480", "CreateImages", "FillSineTable", "StartMusic",
                            "PauseMusic", "DrawScreen 13"));
    EXPECT_THAT(log, Contains("status Level 13 \u00b7 0 moves \u00b7 best 42"));
    EXPECT_THAT(log, Not(Contains("sizeWindowForZoom 2"))) << "the kept window size wins";
    EXPECT_FALSE(remembering.MusicOn());
    EXPECT_FALSE(Item(kMusicItem)->checked);
    EXPECT_TRUE(Item(ZoomItem(2))->checked);
    EXPECT_FALSE(Item(kZoomFitItem)->checked);
    EXPECT_TRUE(Item(kMarkGapItem)->checked);
    EXPECT_TRUE(Item(13)->checked);
    EXPECT_FALSE(Item(12)->checked);
    EXPECT_EQ(store.settingsSaved, 0);
    EXPECT_EQ(store.progressSaved, 0);
}

TEST_F(RememberingShellTest, AZoomWithoutAKeptWindowSizesTheWindowForIt) {
    // The window size is left at 0, which means that none was kept, so the zoom decides the size
    // instead.
    store.settings.zoom = 3;
    RunToClose();
    EXPECT_THAT(log, Contains("sizeWindowForZoom 3"));
}

TEST_F(RememberingShellTest, NothingIsSavedWhilePlayAndLevelsChangeNoSetting) {
    // "Fit to window" is already chosen, so choosing it again is no change and must not write
    // either.
    Then({Key(kUp), Key(kRight), Key(kBackspace), Key('H'), Choose(7), Choose(kHowToPlayItem), Choose(kZoomFitItem)});
    platform.window = WindowState{};  // the designed window
    RunToClose();
    EXPECT_EQ(store.settingsSaved, 0);
    EXPECT_EQ(store.progressSaved, 0);
}

TEST_F(RememberingShellTest, EachChangedSettingIsSavedOnceAsItChanges) {
    Then({Key('M')});
    ThenExpect([this] {
        EXPECT_EQ(store.settingsSaved, 1);
        EXPECT_FALSE(store.settings.musicOn);
    });
    ThenMark();
    Then({Choose(ZoomItem(2))});
    ThenExpect([this] {
        // The four zoom items act as one choice, so each gets its tick sent anew: 80 is the fit,
        // and 81 to 83 are the zooms 1 to 3.
        EXPECT_THAT(log, ElementsAre("setCanvasZoom 2", "sizeWindowForZoom 2", "setMenuItemChecked 80 off",
                                     "setMenuItemChecked 81 off", "setMenuItemChecked 82 on",
                                     "setMenuItemChecked 83 off"));
        EXPECT_EQ(store.settingsSaved, 2);
        EXPECT_EQ(store.settings.zoom, 2);
    });
    ThenMark();
    Then({Choose(kMarkGapItem)});
    ThenExpect([this] {
        // The mark is part of the picture, so the screen is drawn again at once and does not wait
        // for the next move.
        EXPECT_THAT(log, ElementsAre("SetMarkGap on", "setMenuItemChecked 85 on", "DrawScreen 1",
                                     "status Level 1 \u00b7 0 moves"));
        EXPECT_TRUE(store.settings.markGap);
        EXPECT_EQ(store.settingsSaved, 3);
    });
    // The window's last size is kept at shutdown, and only when it changed.
    platform.window = WindowState{900, 700, false};
    RunToClose();
    EXPECT_EQ(store.settingsSaved, 4);
    // Three changes in the menus and one of the window make four saves, and the last one holds
    // them all together.
    EXPECT_EQ(store.settings, (Settings{false, 2, 900, 700, false, true}));
    EXPECT_EQ(log.back(), "StopMusic");
}

TEST_F(RememberingShellTest, MusicThatCannotComeBackLeavesTheSwitchOffAsWithoutAnOutput) {
    music.reopens = false;
    ThenMark();
    Then({Key('M'), Key('M')});
    ThenExpect([this] {
        // The tick is sent as off twice: first for the switch, then because the output was asked
        // for again and is gone. From then on the item is grey and M does nothing.
        EXPECT_THAT(log, ElementsAre("PauseMusic", "setMenuItemChecked 61 off", "ResumeMusic",
                                     "setMenuItemChecked 61 off"));
        EXPECT_FALSE(remembering.MusicOn());
        EXPECT_FALSE(platform.sensitive.at(kMusicItem));
        EXPECT_TRUE(store.settings.musicOn) << "the player asked for the music, which the next game may find";
        log.clear();
    });
    Then({Key('M'), Choose(kMusicItem)});
    ThenExpect([this] { EXPECT_THAT(log, ElementsAre()); });
    EXPECT_EQ(RunToClose(), 0);
    EXPECT_EQ(log.back(), "StopMusic");
}

TEST_F(RememberingShellTest, TheWindowAtShutdownIsSavedOnlyWhenItChanged) {
    // The kept size equals the one the platform will report at the close, so the first run has
    // nothing to write.
    store.settings.windowWidth = 900;
    store.settings.windowHeight = 700;
    platform.window = WindowState{900, 700, false};
    RunToClose();
    EXPECT_EQ(store.settingsSaved, 0);

    // Maximised from the designed size: the designed size is kept, and the state.
    store.settings = Settings{};
    platform.window = WindowState{0, 0, true};
    Then({kClose});
    // A new shell for each further run. The count of saves goes on across them, so the 1 below
    // means one save here and none in the run after it.
    GameShell(platform, view, music, random, store).Run();
    EXPECT_EQ(store.settingsSaved, 1);
    EXPECT_TRUE(store.settings.maximised);
    EXPECT_EQ(store.settings.windowWidth, 0);

    // A platform that cannot tell leaves the kept window alone.
    store.settings.windowWidth = 900;
    store.settings.windowHeight = 700;
    platform.window.reset();
    Then({kClose});
    GameShell(platform, view, music, random, store).Run();
    EXPECT_EQ(store.settingsSaved, 1);
    EXPECT_EQ(store.settings.windowWidth, 900);
}

TEST_F(RememberingShellTest, FullscreenGoesAndComesBackAndAZoomEndsIt) {
    ThenMark();
    Then({Choose(kFullscreenItem)});
    ThenExpect([this] {
        EXPECT_THAT(log, ElementsAre("fullscreen", "setMenuItemChecked 84 on"));
        EXPECT_TRUE(remembering.Fullscreen());
    });
    ThenMark();
    Then({Choose(kFullscreenItem), Choose(kFullscreenItem), Choose(ZoomItem(1))});
    ThenExpect([this] {
        // The last zoom ends the fullscreen first and sets the canvas afterwards. The calls after
        // the seventh are those of an ordinary zoom and are left out here.
        EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 7),
                    ElementsAre("unfullscreen", "setMenuItemChecked 84 off", "fullscreen", "setMenuItemChecked 84 on",
                                "unfullscreen", "setMenuItemChecked 84 off", "setCanvasZoom 1"));
        EXPECT_FALSE(remembering.Fullscreen());
    });
    RunToClose();
}

TEST_F(RememberingShellTest, ASolveIsKeptWithItsFewestMovesAndTicksItsLevel) {
    ThenSolve();
    int32_t firstMoves = 0;
    ThenExpect([&] {
        // The length of the solve is known only now; it is kept for the status line checked after
        // the return to level 1.
        firstMoves = remembering.Moves();
        EXPECT_EQ(store.progressSaved, 1);
        EXPECT_EQ(store.progress.FewestMoves(1), firstMoves);
        EXPECT_THAT(log, Contains("setMenuItemChecked 1 on"));
    });
    Then({kClick, Choose(1)});
    ThenExpect([&] { EXPECT_EQ(platform.status, "Level 1 \u00b7 0 moves \u00b7 best " + std::to_string(firstMoves)); });
    RunToClose();
}

TEST_F(RememberingShellTest, ASolveInMoreMovesThanTheBestWritesNothing) {
    // A best of 1 move cannot be beaten by any solve, so the result must leave both the store and
    // its count of saves alone.
    ASSERT_TRUE(store.progress.RecordSolve(1, 1));
    ThenSolve();
    ThenExpect([this] { EXPECT_EQ(remembering.State(), GameState::Solved); });
    RunToClose();
    EXPECT_EQ(store.progressSaved, 0);
    EXPECT_EQ(store.progress.FewestMoves(1), 1);
}

TEST_F(RememberingShellTest, FirstUnsolvedLevelSkipsTheSolvedOnesAndStaysOnceAllAre) {
    // The gap at 3 shows that the item looks for the lowest level without a solve and not for the
    // one after the highest solved.
    for (int32_t level : {1, 2, 4}) ASSERT_TRUE(store.progress.RecordSolve(level, 10));
    Then({Choose(kFirstUnsolvedItem)});
    ThenExpect([this] { EXPECT_EQ(remembering.CurrentLevel(), 3); });
    Then([this] {
        // Written straight into the store, for the next shell to load; the running one goes on
        // with the progress it loaded at its start.
        for (int32_t level = 1; level <= kLevelCount; ++level) store.progress.RecordSolve(level, 10);
        platform.events.push_back(Choose(20));
    });
    RunToClose();

    // All solved: the item leaves the level as it is.
    log.clear();
    // The close is queued with the events, since RunToClose would run the fixture's own shell and
    // not this one.
    GameShell again{platform, view, music, random, store};
    view.shell = &again;
    Then({Choose(9), Choose(kFirstUnsolvedItem), kClose});
    again.Run();
    EXPECT_EQ(again.CurrentLevel(), 9);
}

}  // namespace
}  // namespace vornexa
