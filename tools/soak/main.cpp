// soak: hours of looped playback of register-dump songs through the library,
// checked as they play (see LoopSoak.h), with the figures and the time taken
// printed per song. The soak of the game's song and the every-effect song:
//   effectsong 60 effects.ym
//   soak game/assets/song.lzh effects.ym
// Exit status: 0 when every check held, 1 when one failed, 2 on bad usage or
// a song that cannot be played.
#include "LoopSoak.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kDefaultSeconds = 10 * 3600;
// Used for the usage text, the printed result and the exit status, so the three agree.
constexpr double kToleranceDb = 0.1;

// The stream is a parameter because --help prints to standard output, while mistakes go to
// standard error.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: soak [--seconds N] SONG...\n"
                 "Plays each YM2-YM6 song looped for N seconds of audio (default %llu, ten hours) in\n"
                 "requests of 11,025 samples and a frame at a time, checking the position at every\n"
                 "request, the registers of every frame against the first pass, and every pass's\n"
                 "loudness within %.1f dB of the first.\n",
                 static_cast<unsigned long long>(kDefaultSeconds), kToleranceDb);
}

bool parseSeconds(const char* text, uint64_t& seconds) {
    // strtoull would accept leading blanks and a sign, and turn "-1" into a huge number, so the
    // first character must be a digit. text is null when --seconds is the last argument.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoull sets errno on overflow but doesn't clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    // end stops at the first character that isn't a digit, so "60s" is refused. The upper limit,
    // 366 days, is 31,622,400 seconds.
    const unsigned long long value = std::strtoull(text, &end, 10);
    // An hour of audio is 159 million samples; a year still fits 64 bits.
    if (errno != 0 || *end != '\0' || value == 0 || value > 366ull * 24 * 3600) return false;
    // Written only once every check has passed, so a refused text leaves the caller's value alone.
    seconds = value;
    return true;
}

void printFigures(const std::string& path, const SoakFigures& f, uint64_t seconds) {
    // %llu expects unsigned long long, which uint64_t isn't on every platform.
    const auto u = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    std::printf("%s: %d frames at %u Hz, loop from frame %d\n", path.c_str(), f.frameCount, f.frameRate,
                f.loopStartFrame);
    std::printf("  audio:      %llu s (%.2f h) in %llu requests of 11025 samples, %llu passes completed\n", u(seconds),
                static_cast<double>(seconds) / 3600.0, u(f.requests), u(f.passes));
    std::printf("  position:   %llu requests checked, %llu wrong; %llu wraps seen, %llu expected\n",
                u(f.positionChecks), u(f.positionErrors), u(f.wrapsSeen), u(f.wrapsExpected));
    std::printf(
        "  registers:  %llu frames checked frame by frame, %llu differ; %llu request ends checked, %llu differ\n",
        u(f.frameRegisterChecks), u(f.frameRegisterErrors), u(f.requestRegisterChecks), u(f.requestRegisterErrors));
    std::printf("  loudness:   pass %llu at %.4f dBFS; furthest pass %llu, %.6f dB from it (limit %.1f dB)\n",
                u(f.referencePass), f.referenceDb, u(f.worstPass), f.worstDeviationDb, kToleranceDb);
    // Gives 0 when no time was measured instead of dividing by zero. Ten hours of audio rendered
    // in 60 seconds print as 600 times real time.
    const auto timesRealTime = [seconds](double s) { return s > 0 ? static_cast<double>(seconds) / s : 0.0; };
    std::printf("  time:       %.1f s in all; the requests of 11025 samples took %.1f s, %.0f times real time\n",
                f.wallSeconds, f.requestRenderSeconds, timesRealTime(f.requestRenderSeconds));
    if (!f.firstFailure.empty()) std::printf("  first failure: %s\n", f.firstFailure.c_str());
    std::printf("  result:     %s\n", f.passed(kToleranceDb) ? "pass" : "FAIL");
    // Puts each song's report out as soon as it is done, even when the output goes to a file or
    // pipe, since the next song may take long.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seconds = kDefaultSeconds;
    std::vector<std::string> songs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // Songs are played only after all arguments are read, so the length applies to every song,
        // including those named before the option. If it is given twice, the last one counts.
        if (arg == "--seconds") {
            if (!parseSeconds(i + 1 < argc ? argv[++i] : nullptr, seconds)) {
                std::fprintf(stderr, "soak: --seconds needs a whole number of seconds, 1 to a year\n");
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" doesn't get here; it is taken as a song path.
            std::fprintf(stderr, "soak: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else {
            songs.push_back(arg);
        }
    }
    if (songs.empty()) {
        usage(stderr);
        return 2;
    }
    // Progress rewrites its own line with carriage returns, so it is shown only on a terminal and
    // kept out of redirected logs.
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    bool allPassed = true;
    for (const std::string& path : songs) {
        SoakFigures figures;
        std::string error;
        const auto progress = [&](double done) {
            if (showProgress) std::fprintf(stderr, "\r%s: %3.0f%%", path.c_str(), done * 100.0);
        };
        const bool played = soakSong(path, seconds, progress, figures, error);
        // Returns to the line start and erases it, so the report or error doesn't begin on top of
        // the last percentage.
        if (showProgress) std::fprintf(stderr, "\r\033[K");
        // A song that can't be played ends the whole run with status 2, even if an earlier one
        // failed its checks. Reports already printed stand, and the remaining songs aren't tried.
        if (!played) {
            std::fprintf(stderr, "soak: %s: %s\n", path.c_str(), error.c_str());
            return 2;
        }
        printFigures(path, figures, seconds);
        // A failed song makes the final status 1 but doesn't stop the songs after it.
        allPassed = allPassed && figures.passed(kToleranceDb);
    }
    return allPassed ? 0 : 1;
}
