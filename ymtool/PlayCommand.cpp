// ymtool play: plays songs one after the other through the sound server. On
// a terminal it shows a live status line and takes keys (space pauses,
// arrows seek by 5 s, n and p go to the next and previous song, 1 to 8
// toggle voices, q quits); without one it plays every song to its end.
// Ctrl-C and SIGTERM stop cleanly.
#include "Arguments.h"
#include "Command.h"
#include "FormatPlayback.h"
#include "InputFile.h"
#include "OutputSettings.h"
#include "SongFile.h"
#include "StopSignals.h"
#include "ymMusic.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What the sound server has queued before the song is heard.
constexpr int64_t kLatencyMs = 500;
// Kept playing after the song's estimated end, so its last buffer is heard.
constexpr int64_t kTailMs = 250;
constexpr int64_t kSeekStepMs = 5000;
constexpr int kTickMs = 100;
constexpr int kBarWidth = 16;
constexpr int kMeterCells = 4;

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

bool isChipSong(const YmSongDetails& details) {
    return details.kind != YM_SONG_KIND_TRACKER && details.kind != YM_SONG_KIND_DIGIMIX;
}

int voiceCount(const YmSongDetails& details) {
    if (details.kind == YM_SONG_KIND_TRACKER) return static_cast<int>(details.trackerVoiceCount);
    return details.kind == YM_SONG_KIND_DIGIMIX ? 1 : 3;
}

enum class Outcome { Ended, Next, Previous, Quit };

// One song's clock, keys and status line.
class Player {
public:
    Player(YmMusic* music, uint32_t& voiceMask, bool loop)
        : music_(music), voiceMask_(voiceMask), loop_(loop), seekable_(ymMusicIsSeekable(music) != 0) {
        ymMusicGetInfo(music, &info_);
        details_ = ymtool::songDetails(music);
        lengthMs_ = static_cast<int64_t>(ymtool::songLengthMs(music));
    }

    int64_t lengthMs() const { return lengthMs_; }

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

    bool finished() const { return !loop_ && songMs_ >= lengthMs_ + kTailMs; }

    // Space, n, p, q, the voice digits and the arrow keys (both cursor-key
    // modes); Ended while the song plays on.
    Outcome handleKeys() {
        char keys[64];
        const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
        for (ssize_t i = 0; i < n; ++i) {
            const char key = keys[i];
            if (key == 'q' || key == 'Q') return Outcome::Quit;
            if (key == 'n' || key == 'N') return Outcome::Next;
            if (key == 'p' || key == 'P') return Outcome::Previous;
            if (key == ' ') togglePause();
            if (key >= '1' && key < '1' + voiceCount(details_)) toggleVoice(key - '1');
            if (key == '\033' && i + 2 < n && (keys[i + 1] == '[' || keys[i + 1] == 'O')) {
                if (keys[i + 2] == 'C') seekBy(kSeekStepMs);
                if (keys[i + 2] == 'D') seekBy(-kSeekStepMs);
                i += 2;
            }
        }
        return Outcome::Ended;
    }

    // "0:10.2 / 0:30.0 [#####-----------] 510/1500 A###. B~~~~ C off [1/2] YM 6 | Title", the
    // bar reading "paused" while paused; the title last, where a narrow
    // terminal cuts the line.
    void drawStatus(const std::string& place) const {
        const int64_t position = positionMs();
        std::string bar(kBarWidth, '-');
        if (paused_) {
            bar = std::string(kBarWidth, ' ').replace(kBarWidth / 2 - 3, 6, "paused");
        } else if (lengthMs_ > 0) {
            const int64_t filled = position * kBarWidth / lengthMs_;
            for (int64_t i = 0; i < filled && i < kBarWidth; ++i) bar[static_cast<std::size_t>(i)] = '#';
        }
        std::string line = clockText(position) + " / " + clockText(lengthMs_) + " [" + bar + "] ";
        if (const uint32_t rate = ymtool::playedFrameRate(details_); rate > 0) {
            // A position is the start time of its frame, truncated: rounding
            // up gives the frame back.
            const int64_t frame = (position * rate + 999) / 1000;
            line += std::to_string(frame) + "/" + std::to_string(details_.frameCount) + " ";
        }
        line += meters() + place + printable(info_.formatName) + " | " + printable(info_.title);
        const std::size_t width = static_cast<std::size_t>(terminalColumns() - 1);
        if (line.size() > width) line.resize(width);
        std::printf("\r%s\033[K", line.c_str());
        std::fflush(stdout);
    }

private:
    void togglePause() {
        paused_ = !paused_;
        if (paused_) ymMusicPause(music_);
        else ymMusicPlay(music_);
    }

    void toggleVoice(int voice) {
        voiceMask_ ^= 1u << voice;
        ymMusicSetVoiceMask(music_, static_cast<YmS32>(voiceMask_));
    }

    void seekBy(int64_t deltaMs) {
        if (!seekable_ || lengthMs_ <= 0) return;
        int64_t target = positionMs() + deltaMs;
        if (target < 0) target = 0;
        if (target >= lengthMs_) target = loop_ ? target - lengthMs_ : lengthMs_ - 1;
        target = std::min<int64_t>(target, UINT32_MAX);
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
        if (lengthMs_ <= 0) return songMs_;
        if (loop_) return songMs_ % lengthMs_;
        return songMs_ < lengthMs_ ? songMs_ : lengthMs_;
    }

    // Per voice its letter and four cells: the chip's volume register as
    // '#', '~' while the envelope drives it; other songs only show which
    // voices play.
    std::string meters() const {
        std::string out;
        for (int v = 0; v < voiceCount(details_); ++v) {
            out += static_cast<char>('A' + v);
            if (!((voiceMask_ >> v) & 1u)) {
                out += " off";
            } else if (!isChipSong(details_)) {
                out += " on ";
            } else {
                const YmS32 level = ymMusicGetRegister(music_, 8 + v);
                const int cells = (level & 0x10) ? kMeterCells : ((level & 0x0F) + 3) / 4;
                out += std::string(static_cast<std::size_t>(cells), (level & 0x10) ? '~' : '#') +
                       std::string(static_cast<std::size_t>(kMeterCells - cells), '.');
            }
            out += ' ';
        }
        return out;
    }

    YmMusic* music_;
    uint32_t& voiceMask_;
    SongInfo info_{};
    YmSongDetails details_{};
    int64_t lengthMs_ = 0;
    bool loop_;
    bool seekable_;
    bool paused_ = false;
    int64_t songMs_ = 0;
    Clock::time_point audibleFrom_;
    Clock::time_point last_;
};

struct Options {
    bool loop = false;
    bool bandLimited = false;
    bool quiet = false;
    bool seek = false;
    uint32_t seekMs = 0;
    uint32_t voiceMask = 0xFF;
};

// The songs of one run, read when their turn comes; standard input is read
// once and kept.
class Playlist {
public:
    explicit Playlist(const std::vector<const char*>& files) : files_(files.begin(), files.end()) {}

    std::size_t size() const { return files_.size(); }

    bool load(YmMusic* music, std::size_t index) {
        const std::string& file = files_[index];
        if (file != "-") {
            std::vector<uint8_t> bytes;
            return ymtool::loadSong(music, "play", file, bytes);
        }
        if (!standardInputRead_) {
            standardInputRead_ = true;
            standardInputLoads_ = ymtool::loadSong(music, "play", file, standardInput_);
            return standardInputLoads_;
        }
        return standardInputLoads_ &&
               ymMusicLoadMemory(music, standardInput_.data(), static_cast<YmU32>(standardInput_.size()));
    }

    const std::string& name(std::size_t index) const { return files_[index]; }

private:
    std::vector<std::string> files_;
    std::vector<uint8_t> standardInput_;
    bool standardInputRead_ = false;
    bool standardInputLoads_ = false;
};

// Plays the loaded song until it ends or a key moves on.
Outcome playSong(YmMusic* music, const Options& options, uint32_t& voiceMask, const std::string& name,
                 const std::string& place, bool interactive) {
    Player player(music, voiceMask, options.loop);
    int64_t startMs = 0;
    if (options.seek) {
        if (ymMusicIsSeekable(music)) {
            ymMusicSeek(music, options.seekMs);
            // A seek past the end starts the song over.
            startMs = options.seekMs < player.lengthMs() ? options.seekMs : 0;
        } else {
            std::fprintf(stderr, "ymtool play: %s cannot seek; playing from the start\n",
                         ymtool::inputName(name).c_str());
        }
    }
    ymMusicPlay(music);
    player.start(startMs);
    while (!ymtool::stopRequested()) {
        player.tick();
        if (player.finished()) return Outcome::Ended;
        if (!interactive) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            continue;
        }
        if (!options.quiet) player.drawStatus(place);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, kTickMs) <= 0) continue;
        const Outcome outcome = player.handleKeys();
        if (outcome != Outcome::Ended) return outcome;
    }
    return Outcome::Quit;
}

int run(const ymtool::Arguments& arguments) {
    Options options;
    options.loop = arguments.has("loop");
    options.bandLimited = arguments.has("hq");
    options.quiet = arguments.has("quiet");
    ymtool::OutputSettings sound;
    if (const int status = ymtool::parseOutputSettings(arguments, sound)) return status;
    // The sound server plays 44,100 Hz mono as it is; anything else plays
    // through an output of ymtool's own.
    const bool ownOutput = sound.changesFormat() || sound.gainGiven;
    if (const char* v = arguments.value("seek")) {
        uint64_t ms = 0;
        if (!ymtool::parseUnsigned(v, UINT32_MAX, ms)) return arguments.badValue("seek", v);
        options.seek = true;
        options.seekMs = static_cast<uint32_t>(ms);
    }
    if (const char* v = arguments.value("mute")) {
        uint32_t voices = 0;
        if (!ymtool::parseVoices(v, voices)) return arguments.badValue("mute", v);
        options.voiceMask = 0xFFu & ~voices;
    }
    const auto& files = arguments.operands();
    if (files.empty()) return arguments.usageError("no song given");

    const ymtool::Music music(ymMusicCreate(), ymMusicDestroy);
    if (!music) {
        std::fprintf(stderr, "ymtool play: out of memory\n");
        return ymtool::ExitBadSong;
    }
    ymMusicSetLoopMode(music.get(), options.loop ? 1 : 0);
    ymMusicSetQuality(music.get(), options.bandLimited ? YM_QUALITY_BANDLIMITED : YM_QUALITY_EXACT);
    ymMusicSetVoiceMask(music.get(), static_cast<YmS32>(options.voiceMask));
    ymtool::useToolSettings(music.get(), arguments.has("strict"));
    ymtool::catchStopSignals();

    // Songs that do not load are passed over, and the exit status says so.
    Playlist playlist(files);
    bool failed = false;
    std::size_t index = 0;
    while (index < playlist.size() && !playlist.load(music.get(), index)) {
        failed = true;
        ++index;
    }
    if (index == playlist.size()) return ymtool::ExitBadSong;
    ymtool::FormatPlayback playback;
    if (ownOutput ? !playback.start(music.get(), sound, options.bandLimited) : !ymMusicSoundServerStart(music.get())) {
        std::fprintf(stderr, "ymtool play: no audio output could be opened\n");
        return ymtool::ExitBadSong;
    }
    const bool interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    {
        std::unique_ptr<RawTerminal> terminal;
        if (interactive) terminal = std::make_unique<RawTerminal>();
        for (;;) {
            std::string place;
            if (playlist.size() > 1)
                place.append("[")
                    .append(std::to_string(index + 1))
                    .append("/")
                    .append(std::to_string(playlist.size()))
                    .append("] ");
            const Outcome outcome =
                playSong(music.get(), options, options.voiceMask, playlist.name(index), place, interactive);
            if (outcome == Outcome::Quit) break;
            // p goes back one song, staying on the first.
            std::size_t next = outcome == Outcome::Previous ? (index > 0 ? index - 1 : 0) : index + 1;
            if (interactive) std::fputs("\r\033[K", stdout);
            std::fflush(stdout);
            while (next < playlist.size() && !playlist.load(music.get(), next)) {
                failed = true;
                ++next;
            }
            if (next >= playlist.size()) break;
            index = next;
        }
    }
    // The stream stops before the object goes.
    if (ownOutput) playback.stop();
    else ymMusicSoundServerStop(music.get());
    return failed ? ymtool::ExitBadSong : ymtool::ExitOk;
}

const ymtool::RegisterCommand registration({
    "play",
    "FILE... [OPTIONS]",
    "play songs on the audio output, one after the other",
    "Plays each song on the default audio output. On a terminal a status line\n"
    "shows the time, the frame, a level meter per voice from the chip's volume\n"
    "registers, the format and the title, and these keys work:\n"
    "  space  pause and go on        left, right  seek 5 seconds back or on\n"
    "  n, p   next, previous song    1 to 8       mute or unmute voice A to H\n"
    "  q      quit (as does Ctrl-C)\n"
    "Without a terminal every song plays to its end. FILE - reads standard input.",
    {
        {"loop", 0, nullptr, nullptr, "loop each song instead of ending it (n goes on)"},
        {"hq", 0, nullptr, nullptr, "band-limited output, without aliased tones (as for render)"},
        {"seek", 0, "MS", "milliseconds", "start each song MS milliseconds in"},
        ymtool::kRateOption,
        ymtool::kStereoOption,
        ymtool::kGainOption,
        {"quiet", 'q', nullptr, nullptr, "no status line; the keys still work"},
        {"mute", 0, "VOICES", "voice letters A to H",
         "start with these voices silent: letters A, B, C for the\n"
         "chip's voices (D to H exist in tracker songs only), for\n"
         "example --mute AC"},
        ymtool::kStrictOption,
    },
    run,
});

}  // namespace
