// ymtool render: plays a song through ymMusicCompute into a WAV or raw file.
#include "Command.h"
#include "SampleWriter.h"
#include "SongFile.h"
#include "ymMusic.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSampleRate = YM_SAMPLE_RATE;

struct Options {
    const char* song = nullptr;
    std::string output;
    bool haveLength = false;
    uint64_t samples = 0;
    bool loop = false;
    bool lowpass = true;
    bool seek = false;
    uint32_t seekMs = 0;
    int32_t chunk = 11025;
};

int badArguments(const char* format, const char* value) {
    std::fprintf(stderr, "ymtool render: ");
    std::fprintf(stderr, format, value);
    std::fprintf(stderr,
                 "\nusage: ymtool render FILE -o OUT [--seconds S | --samples N] [--loop] [--no-lowpass] "
                 "[--seek MS] [--chunk N]\n");
    return ymtool::ExitBadArguments;
}

bool parseUnsigned(const char* text, uint64_t max, uint64_t& value) {
    if (!*text || *text == '-' || *text == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || v > max) return false;
    value = v;
    return true;
}

bool parseSeconds(const char* text, uint64_t& samples) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    // Up to a day of audio.
    if (errno || *end || !(seconds >= 0.0) || seconds > 86400.0) return false;
    samples = static_cast<uint64_t>(std::llround(seconds * kSampleRate));
    return true;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

// Returns 0 when the options are complete, else the exit status.
int parse(int argc, char** argv, Options& o) {
    bool haveSeconds = false, haveSamples = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        uint64_t number = 0;
        if (arg == "-o") {
            const char* v = value();
            if (!v) return badArguments("%s needs a file name", "-o");
            o.output = v;
        } else if (arg == "--seconds") {
            const char* v = value();
            if (!v || !parseSeconds(v, o.samples))
                return badArguments("--seconds needs a number of seconds, not '%s'", v ? v : "");
            haveSeconds = true;
        } else if (arg == "--samples") {
            const char* v = value();
            if (!v || !parseUnsigned(v, uint64_t{kSampleRate} * 86400, o.samples))
                return badArguments("--samples needs a sample count, not '%s'", v ? v : "");
            haveSamples = true;
        } else if (arg == "--loop") {
            o.loop = true;
        } else if (arg == "--no-lowpass") {
            o.lowpass = false;
        } else if (arg == "--seek") {
            const char* v = value();
            if (!v || !parseUnsigned(v, UINT32_MAX, number))
                return badArguments("--seek needs milliseconds, not '%s'", v ? v : "");
            o.seek = true;
            o.seekMs = static_cast<uint32_t>(number);
        } else if (arg == "--chunk") {
            const char* v = value();
            if (!v || !parseUnsigned(v, 1u << 24, number) || number == 0)
                return badArguments("--chunk needs a sample count from 1 to 16777216, not '%s'", v ? v : "");
            o.chunk = static_cast<int32_t>(number);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return badArguments("unknown option '%s'", argv[i]);
        } else if (o.song) {
            return badArguments("more than one song given: '%s'", argv[i]);
        } else {
            o.song = argv[i];
        }
    }
    if (!o.song) return badArguments("%s", "no song given");
    if (o.output.empty()) return badArguments("%s", "no output given (-o OUT)");
    if (haveSeconds && haveSamples) return badArguments("%s", "give --seconds or --samples, not both");
    if (o.output != "-" && !endsWith(o.output, ".wav") && !endsWith(o.output, ".raw"))
        return badArguments("the output '%s' must end in .wav or .raw, or be - for standard output", o.output.c_str());
    o.haveLength = haveSeconds || haveSamples;
    return 0;
}

int run(int argc, char** argv) {
    Options o;
    if (const int status = parse(argc, argv, o)) return status;

    const ymtool::Music music = ymtool::openSong("render", o.song);
    if (!music) return ymtool::ExitBadSong;
    ymMusicSetLoopMode(music.get(), o.loop ? 1 : 0);
    ymMusicSetLowpassFiler(music.get(), o.lowpass ? 1 : 0);
    if (o.seek) ymMusicSeek(music.get(), o.seekMs);

    // Without a length, the song's own length, ending early if the song does.
    uint64_t total = o.samples;
    if (!o.haveLength) {
        SongInfo info{};
        ymMusicGetInfo(music.get(), &info);
        total = static_cast<uint64_t>(info.durationMs) * kSampleRate / 1000;
    }

    ymtool::SampleWriter writer;
    if (!writer.open(o.output, endsWith(o.output, ".wav") ? ymtool::SampleWriter::Wav : ymtool::SampleWriter::Raw)) {
        std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
        return ymtool::ExitBadArguments;
    }
    std::vector<YmS16> buffer(static_cast<std::size_t>(o.chunk));
    for (uint64_t done = 0; done < total;) {
        const int32_t n = static_cast<int32_t>(total - done < static_cast<uint64_t>(o.chunk) ? total - done : o.chunk);
        const bool playing = ymMusicCompute(music.get(), buffer.data(), n) != 0;
        if (!playing && !o.haveLength) break;
        if (!writer.write(buffer.data(), n)) {
            std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
            return ymtool::ExitBadSong;
        }
        done += static_cast<uint64_t>(n);
    }
    if (!writer.close()) {
        std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

const ymtool::RegisterCommand registration({
    "render",
    "FILE -o OUT [--seconds S | --samples N] [--loop] [--no-lowpass] [--seek MS] [--chunk N]",
    "render a song as 16-bit mono 44,100 Hz samples (OUT.wav, OUT.raw, or - for raw on standard output)",
    run,
});

}  // namespace
