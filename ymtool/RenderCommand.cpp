// ymtool render: plays songs through ymMusicCompute into WAV or raw files.
#include "Arguments.h"
#include "Command.h"
#include "InputFile.h"
#include "ProgressLine.h"
#include "SampleWriter.h"
#include "SongFile.h"
#include "StopSignals.h"
#include "ymMusic.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSampleRate = YM_SAMPLE_RATE;

struct Options {
    bool haveLength = false;
    uint64_t samples = 0;
    bool loop = false;
    bool lowpass = true;
    bool bandLimited = false;
    bool seek = false;
    uint32_t seekMs = 0;
    int32_t chunk = 11025;
    // --chunk: the frames come as a caller asking for chunk samples at a
    // time hears them; else each at its first sample.
    bool requestedTiming = false;
    bool strict = false;
    YmS32 voiceMask = 0xFF;
};

struct Job {
    std::string input;
    std::string output;
};

// Extensions are matched without regard to case: OUT.WAV is a WAV file.
bool hasExtension(const std::string& text, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return text.size() > n && strcasecmp(text.c_str() + text.size() - n, extension) == 0;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "dir/song.ym" in folder OUT becomes "OUT/song.wav".
std::string outputInFolder(const std::string& folder, const std::string& input) {
    std::string name = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + (folder.back() == '/' ? "" : "/") + name + ".wav";
}

// Returns 0 when the options are complete, else the exit status.
int parseOptions(const ymtool::Arguments& arguments, Options& o) {
    uint64_t number = 0;
    const bool haveSeconds = arguments.has("seconds"), haveSamples = arguments.has("samples");
    if (const char* v = arguments.value("seconds"); v && !ymtool::parseSeconds(v, o.samples))
        return arguments.badValue("seconds", v);
    if (const char* v = arguments.value("samples");
        v && !ymtool::parseUnsigned(v, uint64_t{kSampleRate} * 86400, o.samples))
        return arguments.badValue("samples", v);
    if (const char* v = arguments.value("seek")) {
        if (!ymtool::parseUnsigned(v, UINT32_MAX, number)) return arguments.badValue("seek", v);
        o.seek = true;
        o.seekMs = static_cast<uint32_t>(number);
    }
    if (const char* v = arguments.value("chunk")) {
        if (!ymtool::parseUnsigned(v, 1u << 24, number) || number == 0) return arguments.badValue("chunk", v);
        o.chunk = static_cast<int32_t>(number);
        o.requestedTiming = true;
    }
    if (const char* v = arguments.value("mute")) {
        uint32_t voices = 0;
        if (!ymtool::parseVoices(v, voices)) return arguments.badValue("mute", v);
        o.voiceMask = static_cast<YmS32>(0xFFu & ~voices);
    }
    if (haveSeconds && haveSamples) return arguments.usageError("give --seconds or --samples, not both");
    o.haveLength = haveSeconds || haveSamples;
    o.loop = arguments.has("loop");
    o.lowpass = !arguments.has("no-lowpass");
    o.bandLimited = arguments.has("hq");
    o.strict = arguments.has("strict");
    return 0;
}

// Returns 0 and the jobs, with the folder to make first if any, else the
// exit status.
int planJobs(const ymtool::Arguments& arguments, std::vector<Job>& jobs, std::string& newFolder) {
    const auto& files = arguments.operands();
    if (files.empty()) return arguments.usageError("no song given");
    const char* output = arguments.value("output");
    if (!output || !*output) return arguments.usageError("no output given (-o OUT)");
    const std::string out = output;
    // A trailing slash names a folder, which is made when it is missing.
    const bool existingFolder = isFolder(out);
    const bool folder = existingFolder || out.back() == '/';
    if (folder && !existingFolder) newFolder = out;
    if (files.size() == 1 && !folder) {
        if (out != "-" && !hasExtension(out, ".wav") && !hasExtension(out, ".raw"))
            return arguments.usageError("the output '" + out +
                                        "' must end in .wav or .raw, be - for standard output, or name a folder");
        jobs.push_back({files[0], out});
        return 0;
    }
    if (!folder) return arguments.usageError("with several songs, -o must name a folder, not '" + out + "'");
    std::set<std::string> names;
    for (const char* file : files) {
        if (!std::strcmp(file, "-"))
            return arguments.usageError("a song from standard input needs an output file name, not a folder");
        Job job{file, outputInFolder(out, file)};
        if (!names.insert(job.output).second)
            return arguments.usageError("two songs would both be written to " + job.output);
        jobs.push_back(job);
    }
    return 0;
}

ymtool::WavTexts wavTexts(YmMusic* music) {
    SongInfo info{};
    ymMusicGetInfo(music, &info);
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    return {text(info.title), text(info.author), text(info.comment), std::string("ymtool ") + YMMUSIC_VERSION_STRING};
}

int render(const ymtool::Arguments& arguments, const Job& job, const Options& o, const std::string& label) {
    const ymtool::Music music = ymtool::openSong("render", job.input, o.strict);
    if (!music) return ymtool::ExitBadSong;
    if (o.requestedTiming) ymMusicSetFrameTiming(music.get(), YM_TIMING_REQUESTED);
    ymMusicSetLoopMode(music.get(), o.loop ? 1 : 0);
    ymMusicSetLowpassFiler(music.get(), o.lowpass ? 1 : 0);
    ymMusicSetQuality(music.get(), o.bandLimited ? YM_QUALITY_BANDLIMITED : YM_QUALITY_EXACT);
    ymMusicSetVoiceMask(music.get(), o.voiceMask);
    const uint64_t lengthMs = ymtool::songLengthMs(music.get());
    if (o.seek && o.seekMs > 0 && o.seekMs >= lengthMs)
        return arguments.usageError(ymtool::inputName(job.input) + ": --seek " + std::to_string(o.seekMs) +
                                    " is not within the song, which lasts " + std::to_string(lengthMs) + " ms");
    if (o.seek) ymMusicSeek(music.get(), o.seekMs);

    // Without a length, the song's own length, ending early if the song does.
    const uint64_t total = o.haveLength ? o.samples : lengthMs * kSampleRate / 1000;
    const bool wav = hasExtension(job.output, ".wav");
    const ymtool::WavTexts texts = wavTexts(music.get());
    if (wav && total > ymtool::SampleWriter::maxWavSamples(texts)) {
        std::fprintf(stderr,
                     "ymtool render: %s: %llu samples are too long for a WAV file (at most %llu, about %llu hours); "
                     "write .raw or give a shorter --seconds\n",
                     job.output.c_str(), static_cast<unsigned long long>(total),
                     static_cast<unsigned long long>(ymtool::SampleWriter::maxWavSamples(texts)),
                     static_cast<unsigned long long>(ymtool::SampleWriter::maxWavSamples(texts) / kSampleRate / 3600));
        return ymtool::ExitBadArguments;
    }

    ymtool::SampleWriter writer;
    if (!writer.open(job.output, wav ? ymtool::SampleWriter::Wav : ymtool::SampleWriter::Raw, texts)) {
        std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    ymtool::ProgressLine progress(label, total);
    std::vector<YmS16> buffer(static_cast<std::size_t>(o.chunk));
    for (uint64_t done = 0; done < total;) {
        if (ymtool::stopRequested()) {
            progress.finish();
            std::fprintf(stderr, "ymtool render: %s: interrupted%s\n", job.output.c_str(),
                         job.output == "-" ? "" : "; nothing written");
            return ymtool::ExitBadSong;
        }
        const int32_t n = static_cast<int32_t>(std::min<uint64_t>(total - done, static_cast<uint64_t>(o.chunk)));
        const bool playing = ymMusicCompute(music.get(), buffer.data(), n) != 0;
        if (!playing && !o.haveLength) break;
        if (!writer.write(buffer.data(), n)) {
            progress.finish();
            std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
            return ymtool::ExitBadSong;
        }
        done += static_cast<uint64_t>(n);
        progress.update(done);
    }
    progress.finish();
    if (!writer.close()) {
        std::fprintf(stderr, "ymtool render: %s\n", writer.errorText().c_str());
        return ymtool::ExitBadSong;
    }
    return ymtool::ExitOk;
}

int run(const ymtool::Arguments& arguments) {
    Options options;
    if (const int status = parseOptions(arguments, options)) return status;
    std::vector<Job> jobs;
    std::string newFolder;
    if (const int status = planJobs(arguments, jobs, newFolder)) return status;
    if (!newFolder.empty() && mkdir(newFolder.c_str(), 0777) != 0) {
        std::fprintf(stderr, "ymtool render: %s: cannot make the folder: %s\n", newFolder.c_str(),
                     std::strerror(errno));
        return ymtool::ExitBadSong;
    }
    ymtool::catchStopSignals();
    // Every song is tried; the worst outcome is the exit status.
    int worst = ymtool::ExitOk;
    for (std::size_t i = 0; i < jobs.size() && !ymtool::stopRequested(); ++i) {
        std::string label = "ymtool render: " + (jobs[i].input == "-" ? std::string("standard input") : jobs[i].input);
        if (jobs.size() > 1) label += " [" + std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + "]";
        worst = std::max(worst, render(arguments, jobs[i], options, label));
    }
    return worst;
}

const ymtool::RegisterCommand registration({
    "render",
    "FILE... -o OUT [OPTIONS]",
    "render songs as 16-bit mono 44,100 Hz WAV or raw samples",
    "Renders each song as 16-bit mono samples at 44,100 Hz, exactly as the\n"
    "library computes them, for the song's own length unless --seconds or\n"
    "--samples says otherwise. A WAV file carries the song's title, author and\n"
    "comment in a LIST/INFO chunk. Each file is written under a temporary name\n"
    "and takes its name only when complete. On a terminal a progress line shows\n"
    "on standard error. FILE - reads standard input.",
    {
        {"output", 'o', "OUT", "a file name",
         "OUT.wav, OUT.raw (signed 16-bit little-endian samples),\n"
         "- for raw samples on standard output, or a folder: each\n"
         "song becomes FOLDER/NAME.wav (several songs need a folder;\n"
         "a name ending in / is a folder, made when missing)"},
        {"seconds", 0, "S", "a number of seconds", "render S seconds (a decimal number up to 86400)"},
        {"samples", 0, "N", "a sample count", "render N samples; past the song's end the rest is silence"},
        {"loop", 0, nullptr, nullptr, "loop the song instead of ending it"},
        {"no-lowpass", 0, nullptr, nullptr, "leave out the chip output's low-pass filter"},
        {"hq", 0, nullptr, nullptr,
         "band-limited output: each change of the chip's output at\n"
         "its exact time, without aliased tones, in about twice the\n"
         "time"},
        {"seek", 0, "MS", "milliseconds", "start MS milliseconds into the song, before its end"},
        {"chunk", 0, "N", "a sample count from 1 to 16777216",
         "ask the library for N samples at a time and let each\n"
         "frame start where the request that completes it starts,\n"
         "as the library does by default for a player asking so\n"
         "(the sound server asks for 11025); without it every\n"
         "frame starts at its own first sample"},
        {"mute", 0, "VOICES", "voice letters A to H",
         "silence these voices: letters A, B, C for the chip's\n"
         "voices (D to H exist in tracker songs only), for example\n"
         "--mute AC"},
        ymtool::kStrictOption,
    },
    run,
});

}  // namespace
