// ymtool play: plays a song through the sound server. On a terminal it shows
// a live status line and takes keys (space pauses, arrows seek by 5 s, q
// quits); without one it plays to the end. Ctrl-C and SIGTERM stop cleanly.
#include "Command.h"
#include "SongFile.h"
#include "ymMusic.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the sound server has queued before the song is heard.
constexpr int64_t kLatencyMs = 500;
// Kept playing after the song's estimated end, so its last buffer is heard.
constexpr int64_t kTailMs = 250;
constexpr int64_t kSeekStepMs = 5000;
constexpr int kTickMs = 100;
constexpr int kBarWidth = 24;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a signal ends the wait at once
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int badArguments(const char* message, const char* value) {
    std::fprintf(stderr, "ymtool play: ");
    std::fprintf(stderr, message, value);
    std::fprintf(stderr, "\nusage: ymtool play FILE [--loop] [--seek MS]\n");
    return ymtool::ExitBadArguments;
}

bool parseMilliseconds(const char* text, uint32_t& value) {
    if (!*text || *text == '-' || *text == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || v > UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Raw keys without echo while playing; restored on every way out.
class RawTerminal {
public:
    RawTerminal() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        if (active_) std::fputs("\033[?25l", stdout);  // hide the cursor
    }
    ~RawTerminal() {
        if (!active_) return;
        std::fputs("\033[?25h\n", stdout);
        std::fflush(stdout);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

std::string clockText(int64_t ms) {
    if (ms < 0) ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms / 100 % 10));
    return text;
}

// Song texts may hold any bytes; control characters would break the line.
std::string printable(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

int terminalColumns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

class Player {
public:
    Player(YmMusic* music, const SongInfo& info, bool loop)
        : music_(music), info_(info), loop_(loop), seekable_(ymMusicIsSeekable(music) != 0) {}

    void start(int64_t positionMs) {
        songMs_ = positionMs;
        audibleFrom_ = Clock::now() + std::chrono::milliseconds(kLatencyMs);
        last_ = Clock::now();
    }

    // Advances the song clock by the time the song was heard since the last
    // call.
    void tick() {
        const Clock::time_point now = Clock::now();
        const Clock::time_point from = last_ > audibleFrom_ ? last_ : audibleFrom_;
        if (!paused_ && now > from)
            songMs_ += std::chrono::duration_cast<std::chrono::milliseconds>(now - from).count();
        last_ = now;
    }

    bool finished() const { return !loop_ && songMs_ >= info_.durationMs + kTailMs; }

    void togglePause() {
        paused_ = !paused_;
        if (paused_) ymMusicPause(music_);
        else ymMusicPlay(music_);
    }

    void seekBy(int64_t deltaMs) {
        if (!seekable_ || info_.durationMs <= 0) return;
        int64_t target = positionMs() + deltaMs;
        if (target < 0) target = 0;
        if (target >= info_.durationMs) target = loop_ ? target - info_.durationMs : info_.durationMs - 1;
        ymMusicSeek(music_, static_cast<YmU32>(target));
        songMs_ = target;
    }

    // The rendered position where the library knows it, else the clock
    // (digi-mix songs seek but report no position).
    int64_t positionMs() const {
        if (seekable_) {
            const int64_t rendered = ymMusicGetPos(music_);
            if (rendered > 0 || songMs_ == 0) return rendered;
        }
        if (info_.durationMs <= 0) return songMs_;
        if (loop_) return songMs_ % info_.durationMs;
        return songMs_ < info_.durationMs ? songMs_ : info_.durationMs;
    }

    void drawStatus() const {
        const int64_t position = positionMs();
        const int64_t length = info_.durationMs;
        std::string bar(kBarWidth, '-');
        if (length > 0) {
            const int64_t filled = position * kBarWidth / length;
            for (int64_t i = 0; i < filled && i < kBarWidth; ++i) bar[static_cast<std::size_t>(i)] = '#';
        }
        std::string line = clockText(position) + " / " + clockText(length) + " [" + bar + "] " +
                           printable(info_.formatName) + " | " + printable(info_.title);
        if (paused_) line += " (paused)";
        const std::size_t width = static_cast<std::size_t>(terminalColumns() - 1);
        if (line.size() > width) line.resize(width);
        std::printf("\r%s\033[K", line.c_str());
        std::fflush(stdout);
    }

private:
    YmMusic* music_;
    SongInfo info_;
    bool loop_;
    bool seekable_;
    bool paused_ = false;
    int64_t songMs_ = 0;
    Clock::time_point audibleFrom_;
    Clock::time_point last_;
};

// Space, q and the arrow keys (both cursor-key modes); false on q.
bool handleKeys(Player& player) {
    char keys[64];
    const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
    for (ssize_t i = 0; i < n; ++i) {
        if (keys[i] == 'q' || keys[i] == 'Q') return false;
        if (keys[i] == ' ') player.togglePause();
        if (keys[i] == '\033' && i + 2 < n && (keys[i + 1] == '[' || keys[i + 1] == 'O')) {
            if (keys[i + 2] == 'C') player.seekBy(kSeekStepMs);
            if (keys[i + 2] == 'D') player.seekBy(-kSeekStepMs);
            i += 2;
        }
    }
    return true;
}

int run(int argc, char** argv) {
    const char* song = nullptr;
    bool loop = false;
    bool seek = false;
    uint32_t seekMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--loop")) {
            loop = true;
        } else if (!std::strcmp(argv[i], "--seek")) {
            if (i + 1 >= argc || !parseMilliseconds(argv[i + 1], seekMs))
                return badArguments("--seek needs milliseconds, not '%s'", i + 1 < argc ? argv[i + 1] : "");
            seek = true;
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return badArguments("unknown option '%s'", argv[i]);
        } else if (song) {
            return badArguments("more than one song given: '%s'", argv[i]);
        } else {
            song = argv[i];
        }
    }
    if (!song) return badArguments("%s", "no song given");

    const ymtool::Music music = ymtool::openSong("play", song);
    if (!music) return ymtool::ExitBadSong;
    ymMusicSetLoopMode(music.get(), loop ? 1 : 0);
    SongInfo info{};
    ymMusicGetInfo(music.get(), &info);
    int64_t startMs = 0;
    if (seek) {
        if (ymMusicIsSeekable(music.get())) {
            ymMusicSeek(music.get(), seekMs);
            // A seek past the end starts the song over.
            startMs = seekMs < static_cast<uint32_t>(info.durationMs) ? seekMs : 0;
        } else {
            std::fprintf(stderr, "ymtool play: %s cannot seek; playing from the start\n", song);
        }
    }

    catchStopSignals();
    if (!ymMusicSoundServerStart(music.get())) {
        std::fprintf(stderr, "ymtool play: no audio output could be opened\n");
        return ymtool::ExitBadSong;
    }
    ymMusicPlay(music.get());

    Player player(music.get(), info, loop);
    player.start(startMs);
    const bool interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    {
        std::unique_ptr<RawTerminal> terminal;
        if (interactive) terminal = std::make_unique<RawTerminal>();
        while (!stopRequested) {
            player.tick();
            if (player.finished()) break;
            if (!interactive) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
                continue;
            }
            player.drawStatus();
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, kTickMs) > 0 && !handleKeys(player)) break;
        }
    }
    // The stream stops before the object goes.
    ymMusicSoundServerStop(music.get());
    return ymtool::ExitOk;
}

const ymtool::RegisterCommand registration({
    "play",
    "FILE [--loop] [--seek MS]",
    "play a song on the audio output (space pauses, arrows seek 5 s, q quits)",
    run,
});

}  // namespace
