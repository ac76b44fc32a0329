// ymtool play run as a program on SDL's disk driver: to the end without a
// terminal, keys and a clean exit on a pseudo-terminal, and its failures.
#include "ServerTestSupport.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>

using namespace servertest;

namespace {

struct Result {
    int status = -1;
    std::string err;
};

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "play_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const songbuilder::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs ymtool with no terminal: standard input from /dev/null.
Result ymtool(const std::string& environment, const std::string& args) {
    const std::string errPath = tempPath("stderr.txt");
    const std::string command = environment + " " + YMTOOL_PATH + " " + args + " </dev/null >/dev/null 2>" + errPath;
    const int wait = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.err = readText(errPath);
    return r;
}

std::string diskDriver(const std::string& file, int delayMs) {
    return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + file + " SDL_DISKAUDIODELAY=" + std::to_string(delayMs);
}

TEST(PlayCommand, PlaysTheWholeSongWithoutATerminal) {
    const std::string songPath = tempPath("song.ym");
    const std::string capture = tempPath("capture.raw");
    const songbuilder::Bytes song = toneSong(50);  // one second
    writeFile(songPath, song);
    // Twice as fast as real time: the file holds more than the tool waits for.
    const Result r = ymtool(diskDriver(capture, 5), "play " + songPath);
    EXPECT_EQ(r.status, 0) << r.err;

    const std::vector<int16_t> played = readSamples(capture);
    std::remove(capture.c_str());
    ASSERT_GE(played.size(), std::size_t{2 * kBufferSamples + 44100}) << "stopped before the song's end";
    const std::vector<int16_t> reference = renderFromStart(song, false, played.size());
    const auto start = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    const auto referenceStart = std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; });
    const auto silence = static_cast<std::size_t>((start - played.begin()) - (referenceStart - reference.begin()));
    EXPECT_GE(silence, std::size_t{2 * kBufferSamples});
    EXPECT_LT(silence, std::size_t{3 * kBufferSamples});
    const std::size_t compared = played.size() - silence;
    EXPECT_TRUE(std::equal(played.begin() + static_cast<std::ptrdiff_t>(silence), played.end(), reference.begin()))
        << "the captured stream differs from the song over " << compared << " samples";
}

TEST(PlayCommand, Failures) {
    const std::string songPath = tempPath("good.ym");
    writeFile(songPath, toneSong(50));
    const std::string notASong = tempPath("bad.ym");
    writeFile(notASong, songbuilder::Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
    const std::string noOutput = "SDL_AUDIODRIVER=no-such-driver";
    struct Case {
        std::string environment;
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {noOutput, "play " + notASong, 1, "ymtool play: " + notASong + ": "},
        {noOutput, "play " + tempPath("missing.ym"), 1, "ymtool play: " + tempPath("missing.ym") + ": "},
        {noOutput, "play " + songPath, 1, "ymtool play: no audio output could be opened"},
        {noOutput, "play", 2, "no song given"},
        {noOutput, "play " + songPath + " --seek", 2, "--seek needs milliseconds"},
        {noOutput, "play " + songPath + " --fast", 2, "unknown option '--fast'"},
    };
    for (const Case& c : cases) {
        const Result r = ymtool(c.environment, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

// ymtool on a pseudo-terminal.
class Terminal {
public:
    explicit Terminal(const std::string& songPath) {
        child_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
            execl(YMTOOL_PATH, YMTOOL_PATH, "play", songPath.c_str(), "--loop", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return child_ > 0; }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads until the newest status line matches; the line, or "" after
    // five seconds.
    std::string waitForStatus(const std::regex& pattern) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t end = screen_.rfind("\033[K");
            const std::size_t begin = end == std::string::npos ? std::string::npos : screen_.rfind('\r', end);
            if (begin != std::string::npos) {
                const std::string line = screen_.substr(begin + 1, end - begin - 1);
                if (std::regex_search(line, pattern)) return line;
            }
            readSome();
        }
        return "";
    }

    // The exit status, or -1 when it does not exit within five seconds.
    int waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            readSome();
        }
        return -1;
    }

    termios settings() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

private:
    void readSome() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) return;
        char chunk[4096];
        const ssize_t n = read(master_, chunk, sizeof chunk);
        if (n > 0) screen_.append(chunk, static_cast<std::size_t>(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the child has closed the terminal
    }

    int master_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    std::string screen_;
};

class PlayOnTerminal : public testing::TestWithParam<const char*> {};

TEST_P(PlayOnTerminal, ShowsStatusTakesKeysAndRestoresTheTerminal) {
    const std::string songPath = tempPath("terminal.ym");
    writeFile(songPath, toneSong(1500));  // 30 seconds
    Terminal terminal(songPath);
    ASSERT_TRUE(terminal.started());
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:0\d\.\d / 0:30\.0 \[[#-]+\] YM 6 \| Title$)")), "");
    terminal.type(" ");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(\(paused\)$)")), "");
    terminal.type(" ");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(Title$)")), "");
    terminal.type("\033[C\033[C");  // ten seconds on
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:1\d\.\d / 0:30\.0 \[#{8,11}-+\])")), "");
    terminal.type("\033[D");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:0[5-9]\.\d / )")), "");

    terminal.type(GetParam());
    EXPECT_EQ(terminal.waitForExit(), 0);
    const termios restored = terminal.settings();
    EXPECT_TRUE(restored.c_lflag & ICANON);
    EXPECT_TRUE(restored.c_lflag & ECHO);
}

INSTANTIATE_TEST_SUITE_P(Play, PlayOnTerminal, testing::Values("q", "\003"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'q' ? "QuitKey" : "CtrlC");
                         });

}  // namespace
