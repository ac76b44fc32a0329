// ymtool render: plays songs into WAV, FLAC or raw files, several side by
// side.
#include "Arguments.h"
#include "AudioFileWriter.h"
#include "Command.h"
#include "FadeOut.h"
#include "InputFile.h"
#include "OutputSettings.h"
#include "ProgressLine.h"
#include "SampleWriter.h"
#include "SongFile.h"
#include "StopSignals.h"
#include "ymMusic.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using ymtool::Container;
using ymtool::SampleEncoding;

// Turns the command line into checked options and a list of jobs, which worker threads take from a
// shared counter until none is left or a stop is requested. A job opens its song, sets the player
// up and moves blocks of float frames through gain and fade into the writer for its container.
// Options and jobs are complete before the first thread starts and are only read after that; the
// threads share the counter, the worst status and the progress line. Within a job the length is
// planned after the player is set up and before the writer opens, because the writer is given it.
constexpr int32_t kBlockFrames = 4096;
constexpr uint64_t kMaxRepeat = 10000;
constexpr uint64_t kMaxJobs = 256;
// The fade holds back its frames: two minutes of 192 kHz stereo are 184 MB.
constexpr uint64_t kMaxFadeSeconds = 120;

// What parseOptions settles, with lengths and the fade already in frames at the output rate. A
// given length and a nonzero repeat exclude each other, and a nonzero chunk comes only with
// settings that leave the format alone, so later code need not test for these mixtures.
struct Options {
    ymtool::OutputSettings sound;
    // Needed beside frames, whose 0 could not tell a missing length from a given one.
    bool haveLength = false;
    uint64_t frames = 0;
    uint64_t repeat = 0;  // 0: the song once, as it is
    uint64_t fadeFrames = 0;
    bool loop = false;
    bool lowpass = true;
    bool bandLimited = false;
    bool seek = false;
    uint32_t seekMs = 0;
    int32_t chunk = 0;  // 0: whole blocks in the output format
    bool strict = false;
    // One bit for each voice that is heard, so the default lets all eight through.
    YmS32 voiceMask = 0xFF;
    bool quiet = false;
    bool force = false;
    unsigned jobs = 1;
};

struct Job {
    std::string input;
    std::string output;
    Container container = Container::Raw;
};

// Extensions are matched without regard to case: OUT.WAV is a WAV file.
bool hasExtension(const std::string& text, const char* extension) {
    // The text must be longer than the extension: a bare ".wav" has no name in front and does not
    // match.
    const std::size_t n = std::strlen(extension);
    return text.size() > n && strcasecmp(text.c_str() + text.size() - n, extension) == 0;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as no folder.
bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// "dir/song.ym" in folder OUT becomes "OUT/song.wav" (or .flac).
std::string outputInFolder(const std::string& folder, const std::string& input, const char* extension) {
    std::string name = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts, so a.b.ym becomes a.b.wav. A dot in first place starts the name
    // and not an extension: .song becomes .song.wav.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    // back() needs a folder that is not empty; planJobs refuses an empty output before it gets
    // here.
    return folder + (folder.back() == '/' ? "" : "/") + name + extension;
}

// Returns 0 when the options are complete, else the exit status.
int parseOptions(const ymtool::Arguments& arguments, Options& o) {
    // The sound settings come first because the lengths and the fade below are converted, or
    // bounded, with their rate.
    if (const int status = ymtool::parseOutputSettings(arguments, o.sound)) return status;
    const auto rate = static_cast<uint32_t>(o.sound.rate);
    uint64_t number = 0;
    const bool haveSeconds = arguments.has("seconds"), haveSamples = arguments.has("samples");
    if (const char* v = arguments.value("seconds"); v && !ymtool::parseSeconds(v, o.frames, rate))
        return arguments.badValue("seconds", v);
    // The bound is one day of frames. At 192 kHz that is 16,588,800,000, which needs the product
    // in 64 bits.
    if (const char* v = arguments.value("samples"); v && !ymtool::parseUnsigned(v, uint64_t{rate} * 86400, o.frames))
        return arguments.badValue("samples", v);
    if (const char* v = arguments.value("seek")) {
        if (!ymtool::parseUnsigned(v, UINT32_MAX, number)) return arguments.badValue("seek", v);
        o.seek = true;
        o.seekMs = static_cast<uint32_t>(number);
    }
    if (const char* v = arguments.value("chunk")) {
        // Zero is refused because a chunk of 0 means in Options that no chunk was asked for.
        if (!ymtool::parseUnsigned(v, 1u << 24, number) || number == 0) return arguments.badValue("chunk", v);
        o.chunk = static_cast<int32_t>(number);
    }
    if (const char* v = arguments.value("mute")) {
        uint32_t voices = 0;
        if (!ymtool::parseVoices(v, voices)) return arguments.badValue("mute", v);
        // parseVoices gives the voices to silence and the mask holds those to keep: voices 5
        // leaves 0xFA.
        o.voiceMask = static_cast<YmS32>(0xFFu & ~voices);
    }
    if (const char* v = arguments.value("repeat")) {
        if (!ymtool::parseUnsigned(v, kMaxRepeat, o.repeat) || o.repeat == 0) return arguments.badValue("repeat", v);
    }
    // The fade is bounded after its conversion to frames: 120 seconds at 44,100 Hz allow
    // 5,292,000.
    if (const char* v = arguments.value("fade");
        v && (!ymtool::parseSeconds(v, o.fadeFrames, rate) || o.fadeFrames > uint64_t{rate} * kMaxFadeSeconds))
        return arguments.badValue("fade", v);
    if (const char* v = arguments.value("jobs")) {
        if (!ymtool::parseUnsigned(v, kMaxJobs, number) || number == 0) return arguments.badValue("jobs", v);
        o.jobs = static_cast<unsigned>(number);
    } else {
        // hardware_concurrency returns 0 when the number is not known; one job then runs at a
        // time.
        o.jobs = std::max(1u, std::thread::hardware_concurrency());
    }
    if (haveSeconds && haveSamples) return arguments.usageError("give --seconds or --samples, not both");
    o.haveLength = haveSeconds || haveSamples;
    if (o.repeat && o.haveLength) return arguments.usageError("give --repeat or a length, not both");
    if (o.chunk && o.sound.changesFormat())
        return arguments.usageError(
            "--chunk renders 44,100 Hz mono as a player asks for it; it takes no --rate or "
            "--stereo");
    // A repeat needs the player to loop, or it would stop at the song's end; the planned frame
    // count then ends the render.
    o.loop = arguments.has("loop") || o.repeat > 0;
    o.lowpass = !arguments.has("no-lowpass");
    o.bandLimited = arguments.has("hq");
    o.quiet = arguments.has("quiet");
    o.force = arguments.has("force");
    o.strict = arguments.has("strict");
    return 0;
}

// The container that an output name asks for, or false.
bool containerOf(const std::string& out, Container& container) {
    // Standard output has no extension to go by and starts as raw; planJobs turns it into FLAC
    // when the format asks for that.
    if (out == "-" || hasExtension(out, ".raw")) container = Container::Raw;
    else if (hasExtension(out, ".wav")) container = Container::Wav;
    else if (hasExtension(out, ".flac")) container = Container::Flac;
    else return false;
    return true;
}

// Returns 0 and the jobs, with the folder to make first if any, else the
// exit status.
int planJobs(const ymtool::Arguments& arguments, const Options& o, std::vector<Job>& jobs, std::string& newFolder) {
    const auto& files = arguments.operands();
    if (files.empty()) return arguments.usageError("no song given");
    const char* output = arguments.value("output");
    if (!output || !*output) return arguments.usageError("no output given (-o OUT)");
    const std::string out = output;
    // A trailing slash names a folder, which is made when it is missing.
    const bool existingFolder = isFolder(out);
    const bool folder = existingFolder || out.back() == '/';
    // The folder is only noted here. run makes it once the whole plan has been accepted, so a
    // refused command line leaves no new folder behind.
    if (folder && !existingFolder) newFolder = out;
    if (files.size() == 1 && !folder) {
        Job job{files[0], out};
        if (!containerOf(out, job.container))
            return arguments.usageError("the output '" + out +
                                        "' must end in .flac, .wav or .raw, be - for standard output, or name a "
                                        "folder");
        // This has to come before the next test: --format flac with -o - passes as FLAC, while the
        // same format with OUT.wav is refused.
        if (o.sound.flac && out == "-") job.container = Container::Flac;
        if (o.sound.flac && job.container != Container::Flac)
            return arguments.usageError("--format flac writes FLAC: name the output '.flac' or -");
        jobs.push_back(job);
    } else {
        if (!folder) return arguments.usageError("with several songs, -o must name a folder, not '" + out + "'");
        const bool flac = o.sound.flac;
        std::set<std::string> names;
        for (const char* file : files) {
            // Standard input has no file name from which a name in the folder could be made.
            if (!std::strcmp(file, "-"))
                return arguments.usageError("a song from standard input needs an output file name, not a folder");
            Job job{file, outputInFolder(out, file, flac ? ".flac" : ".wav"), flac ? Container::Flac : Container::Wav};
            // a/x.ym and b/x.ym both lead to OUT/x.wav, and two threads could be writing it at
            // once.
            if (!names.insert(job.output).second)
                return arguments.usageError("two songs would both be written to " + job.output);
            jobs.push_back(job);
        }
    }
    // Looking at the first job is enough: the list is not empty here, and jobs for a folder all
    // get the same container.
    if (jobs.front().container == Container::Flac && o.sound.encoding == SampleEncoding::F32)
        return arguments.usageError("FLAC holds 16- or 24-bit samples, not float: use --format s16 or s24");
    return 0;
}

// The library may leave a text null, which a std::string cannot be built from; such a text becomes
// an empty one.
ymtool::SongTexts songTexts(YmMusic* music) {
    SongInfo info{};
    ymMusicGetInfo(music, &info);
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    return {text(info.title), text(info.author), text(info.comment), std::string("ymtool ") + YMMUSIC_VERSION_STRING};
}

// The render's planned length in frames: as asked, or the song's own length
// from the seek on, or with --repeat the intro once and the loop part that
// many times.
uint64_t plannedFrames(YmMusic* music, const Options& o) {
    // A given length is used as it stands, whatever the seek or the song's own length.
    if (o.haveLength) return o.frames;
    const uint64_t rate = static_cast<uint64_t>(o.sound.rate);
    const uint64_t lengthMs = ymtool::songLengthMs(music);
    if (o.repeat) {
        const YmSongDetails d = ymtool::songDetails(music);
        // A song without frames, or a tracker song, loops as a whole.
        const bool looped =
            d.frameCount > 0 && d.frameRate > 0 && d.loopFrame < d.frameCount && d.kind != YM_SONG_KIND_TRACKER;
        // With 3000 frames at 50 a second, a loop from frame 500 and a repeat of 3, this gives 500
        // + 3 * 2500 = 8000 song frames, or 7,056,000 output frames at 44,100 Hz.
        const uint64_t introFrames = looped ? d.loopFrame : 0;
        const uint64_t frames = looped ? introFrames + o.repeat * (d.frameCount - introFrames) : 0;
        // Both ways multiply before they divide, so a fraction is lost only once, at the end. A
        // song of 10,000 ms that loops as a whole, played twice, gives 882,000 frames at 44,100
        // Hz.
        return looped ? frames * rate / d.frameRate : o.repeat * lengthMs * rate / 1000;
    }
    // The player's requests run on to the song's end as they always did.
    if (o.chunk) return lengthMs * rate / 1000;
    // The limit keeps the unsigned subtraction below from wrapping round. A song of 60,000 ms from
    // 15,000 on leaves 45,000 ms, or 1,984,500 frames at 44,100 Hz.
    const uint64_t fromMs = o.seek ? std::min<uint64_t>(o.seekMs, lengthMs) : 0;
    return (lengthMs - fromMs) * rate / 1000;
}

// Frames of the song as floats at full scale +-1.0, with the gain: from
// ymMusicRenderFrames in the output format, or with --chunk from
// ymMusicCompute in requests of that size, as a player asks for them.
class FrameSource {
public:
    // Keeps a pointer to the song and a reference to the options without owning either, so both
    // must outlive the source. The gain is worked out once, here.
    FrameSource(YmMusic* music, const Options& o) : music_(music), o_(o), gain_(o.sound.linearGain()) {}

    // False when the library refuses the format.
    bool start() {
        // ymMusicCompute is used without setting a format; parseOptions has already refused
        // --chunk with settings that would change it.
        if (o_.chunk) return true;
        const YmOutputFormat format = o_.sound.floatFormat();
        return ymMusicSetOutputFormat(music_, &format) != 0;
    }

    // Both the size render gives its buffer and the most it asks of read at a time.
    int32_t blockFrames() const { return o_.chunk ? o_.chunk : kBlockFrames; }

    // Up to count frames; fewer, or 0, where the song has ended (with a
    // length given, silence instead).
    int32_t read(float* out, int32_t count) {
        // Counts interleaved values and not frames: 4096 stereo frames are 8192 values.
        const auto samples = static_cast<std::size_t>(count) * static_cast<std::size_t>(o_.sound.channels);
        if (o_.chunk) {
            computed_.resize(samples);
            // A result of 0 marks the song's end. Without a given length that ends the render;
            // with one, the block still counts in full, so that the asked length is reached.
            const bool playing = ymMusicCompute(music_, computed_.data(), count) != 0;
            if (!playing && !o_.haveLength) return 0;
            // Scaling from 16 bits and the gain are one factor: at gain 1, 16384 becomes 0.5 and
            // -32768 becomes -1.0.
            for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<float>(computed_[i] * (gain_ / 32768.0));
            return count;
        }
        int32_t n = ymMusicRenderFrames(music_, out, count);
        // If 1000 of 4096 stereo frames came back, values 2000 to 8191 are cleared and the block
        // counts as full. Without a given length the short count goes back to the caller.
        if (n < count && o_.haveLength) {
            std::fill(out + static_cast<std::size_t>(n) * static_cast<std::size_t>(o_.sound.channels), out + samples,
                      0.0f);
            n = count;
        }
        // n already includes any silence added above, which the gain leaves at zero.
        if (gain_ != 1.0) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(n) * static_cast<std::size_t>(o_.sound.channels); ++i)
                out[i] = static_cast<float>(out[i] * gain_);
        }
        return n;
    }

private:
    YmMusic* music_;
    const Options& o_;
    double gain_;
    std::vector<YmS16> computed_;
};

// Minutes, seconds and tenths, cut off and not rounded: 3,307,500 frames at 44,100 Hz are 750
// tenths and give "1:15.0". Minutes run on past 59, and rate must not be 0.
std::string timeText(uint64_t frames, uint32_t rate) {
    const uint64_t tenths = frames * 10 / rate;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
    return text;
}

// Runs the jobs on one or more threads. It holds references to the arguments, options and jobs,
// which the caller must keep alive until run returns; by then the threads have been joined.
class Renderer {
public:
    Renderer(const ymtool::Arguments& arguments, const Options& o, const std::vector<Job>& jobs)
        : arguments_(arguments), o_(o), jobs_(jobs), progress_("ymtool render", jobs.size(), !o.quiet) {}

    // Every song is tried; the worst outcome is the exit status.
    int run() {
        // More threads than jobs would find nothing to do. A single one is not started at all: the
        // calling thread does the work itself.
        const unsigned threads = std::min<unsigned>(o_.jobs, static_cast<unsigned>(jobs_.size()));
        if (threads <= 1) {
            work();
        } else {
            std::vector<std::thread> workers;
            for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
            // The threads use this object's members, so they must all be finished before the line
            // is cleared and the status read.
            for (std::thread& worker : workers) worker.join();
        }
        progress_.finish();
        return worst_.load();
    }

private:
    void work() {
        // The atomic increment gives each index to one thread only. The stop test comes first, so
        // that no further job is taken once a stop is requested; a thread that draws an index past
        // the end leaves the loop.
        for (std::size_t i; !ymtool::stopRequested() && (i = next_++) < jobs_.size();) {
            const int status = render(i);
            // Raises the shared status to the maximum without a lock. A failed exchange loads the
            // present value into seen: if this job has 1 and another thread has just stored 2, the
            // loop ends and the 2 stays.
            for (int seen = worst_.load(); status > seen && !worst_.compare_exchange_weak(seen, status);) {
            }
        }
    }

    // Hands the status back so that a caller can report and return in one statement. The message
    // goes through the progress line, which other threads may be drawing.
    int fail(const std::string& message, int status) {
        progress_.print("ymtool render: " + message + "\n");
        return status;
    }

    // Takes one job from opening the song to the summary and returns its exit status. What can be
    // refused from the options and the song is tested before the writer opens; from then on each
    // failure also ends the job's entry in the progress line.
    int render(std::size_t index) {
        const Job& job = jobs_[index];
        const ymtool::OutputSettings& sound = o_.sound;
        // Found out before the song is opened, so no time goes into a render that could not be
        // kept. The writer is told about force as well.
        if (!o_.force && isRegularFile(job.output))
            return fail(job.output + ": " + ymtool::kFileExistsText, ymtool::ExitBadSong);
        std::string error;
        const ymtool::Music music = ymtool::tryOpenSong(job.input, o_.strict, error);
        if (!music) return fail(error, ymtool::ExitBadSong);
        // --chunk: the frames come as a caller asking for chunk samples at a
        // time hears them; else each at its first sample.
        if (o_.chunk) ymMusicSetFrameTiming(music.get(), YM_TIMING_REQUESTED);
        ymMusicSetLoopMode(music.get(), o_.loop ? 1 : 0);
        ymMusicSetLowpassFiler(music.get(), o_.lowpass ? 1 : 0);
        ymMusicSetQuality(music.get(), o_.bandLimited ? YM_QUALITY_BANDLIMITED : YM_QUALITY_EXACT);
        ymMusicSetVoiceMask(music.get(), o_.voiceMask);
        FrameSource source(music.get(), o_);
        if (!source.start())
            return fail(job.input + ": the library renders no " + sound.describe(), ymtool::ExitBadSong);
        const uint64_t lengthMs = ymtool::songLengthMs(music.get());
        // This can only be tested here, as it takes the song's length. The start of the song is
        // always accepted, even when the length is 0.
        if (o_.seek && o_.seekMs > 0 && o_.seekMs >= lengthMs) {
            progress_.print(arguments_.usageText(ymtool::inputName(job.input) + ": --seek " +
                                                 std::to_string(o_.seekMs) + " is not within the song, which lasts " +
                                                 std::to_string(lengthMs) + " ms"));
            return ymtool::ExitBadArguments;
        }
        if (o_.seek) ymMusicSeek(music.get(), o_.seekMs);

        ymtool::StreamFormat format;
        format.rate = sound.rate;
        format.channels = sound.channels;
        format.encoding = sound.encoding;
        // ymMusicCompute's samples are rounded already: they get dither only when asked.
        format.dither = sound.dither == ymtool::OutputSettings::Tpdf ||
                        (sound.dither == ymtool::OutputSettings::Auto && o_.bandLimited && !o_.chunk);
        const uint64_t total = plannedFrames(music.get(), o_);
        const ymtool::SongTexts texts = songTexts(music.get());
        const auto rate = static_cast<uint32_t>(sound.rate);
        // The planned length is tested before the output is opened, so a render that cannot fit
        // fails at once and not after hours of work.
        if (job.container == Container::Wav && total > ymtool::SampleWriter::maxWavFrames(format, texts)) {
            const uint64_t most = ymtool::SampleWriter::maxWavFrames(format, texts);
            return fail(job.output + ": " + std::to_string(total) + " samples are too long for a WAV file (at most " +
                            std::to_string(most) + ", about " + std::to_string(most / rate / 3600) +
                            " hours); write .raw or .flac or give a shorter --seconds",
                        ymtool::ExitBadArguments);
        }

        const auto writer = ymtool::makeAudioFileWriter(job.container);
        if (!writer->open(job.output, format, texts, total, o_.force))
            return fail(writer->errorText(), ymtool::ExitBadSong);
        std::string label = "ymtool render: " + (job.input == "-" ? std::string("standard input") : job.input);
        if (jobs_.size() > 1) label += " [" + std::to_string(index + 1) + "/" + std::to_string(jobs_.size()) + "]";
        progress_.start(index, label, total, rate);
        // A fade longer than the render is the whole render.
        ymtool::FadeOut fade(std::min(o_.fadeFrames, total), sound.channels);
        // Sized for the largest block and reused; read is never asked for more than this holds.
        std::vector<float> block(static_cast<std::size_t>(source.blockFrames()) *
                                 static_cast<std::size_t>(sound.channels));
        // What the fade lets go, which lags behind what was read because the fade holds frames
        // back. The count to write therefore comes from this vector's size and not from n.
        std::vector<float> ready;
        const auto frameCount = [&] {
            return static_cast<int32_t>(ready.size() / static_cast<std::size_t>(sound.channels));
        };
        uint64_t done = 0;
        while (done < total) {
            // Tested once per block, so a stop takes effect after the block in hand. The return
            // skips close, without which the output is not completed.
            if (ymtool::stopRequested()) {
                progress_.end(index);
                return fail(job.output + ": interrupted" + (job.output == "-" ? "" : "; nothing written"),
                            ymtool::ExitBadSong);
            }
            const int32_t n = source.read(
                block.data(),
                static_cast<int32_t>(std::min<uint64_t>(total - done, static_cast<uint64_t>(source.blockFrames()))));
            // The song may end before the planned length. What was read so far is still finished
            // and closed below, and done tells how long it is.
            if (n <= 0) break;
            fade.push(block.data(), static_cast<std::size_t>(n), ready);
            if (!writer->write(ready.data(), frameCount())) {
                progress_.end(index);
                return fail(writer->errorText(), ymtool::ExitBadSong);
            }
            done += static_cast<uint64_t>(n);
            progress_.update(index, done);
        }
        // The frames the fade still holds are the end of the render; without this step they would
        // be missing from the file. It serves both ways out of the loop, the full length and an
        // early end.
        fade.finish(ready);
        // close runs only after a successful write, so a file that lacks its last frames is not
        // completed.
        const bool written = writer->write(ready.data(), frameCount()) && writer->close();
        progress_.end(index);
        if (!written) return fail(writer->errorText(), ymtool::ExitBadSong);
        // The summary appears only when a gain was given or samples went beyond full scale; a
        // plain render ends without one.
        if (!o_.quiet && (sound.gainGiven || writer->clipped() > 0)) {
            const uint64_t clipped = writer->clipped();
            std::string line = (job.output == "-" ? std::string("standard output") : job.output) + ": " +
                               timeText(done, rate) + " of " + sound.describe();
            if (sound.gainGiven) line += ", gain " + gainText();
            if (sound.encoding == SampleEncoding::F32)
                line += clipped ? "; " + ymtool::withThousands(clipped) + " samples beyond full scale (kept)"
                                : "; none beyond full scale";
            else line += clipped ? "; " + ymtool::withThousands(clipped) + " samples clipped" : "; none clipped";
            progress_.print("ymtool render: " + line + "\n");
        }
        return ymtool::ExitOk;
    }

    // The sign is always shown: 3 gives "+3.0 dB".
    std::string gainText() const {
        char text[32];
        std::snprintf(text, sizeof text, "%+.1f dB", o_.sound.gainDb);
        return text;
    }

    const ymtool::Arguments& arguments_;
    const Options& o_;
    const std::vector<Job>& jobs_;
    ymtool::ProgressLine progress_;
    std::atomic<std::size_t> next_{0};
    std::atomic<int> worst_{ymtool::ExitOk};
};

// Every check of options and jobs comes before the folder is made and the first song opened.
// Options and jobs live here until the Renderer is done with them.
int run(const ymtool::Arguments& arguments) {
    Options options;
    if (const int status = parseOptions(arguments, options)) return status;
    std::vector<Job> jobs;
    std::string newFolder;
    if (const int status = planJobs(arguments, options, jobs, newFolder)) return status;
    // mkdir makes the last part of the path only, so the folder above it must exist already. The
    // process's umask narrows the mode.
    if (!newFolder.empty() && mkdir(newFolder.c_str(), 0777) != 0) {
        std::fprintf(stderr, "ymtool render: %s: cannot make the folder: %s\n", newFolder.c_str(),
                     std::strerror(errno));
        return ymtool::ExitBadSong;
    }
    // Comes before any thread starts, so that every job can see a stop request from its first
    // block on.
    ymtool::catchStopSignals();
    return Renderer(arguments, options, jobs).run();
}

// The option names here are the ones parseOptions and planJobs look up, so a renamed option has to
// change in both places. Entries with null for their value are plain switches, read with has. The
// limits in the texts repeat the constants and bounds used in parsing.
const ymtool::RegisterCommand registration({
    "render",
    "FILE... -o OUT [OPTIONS]",
    "render songs as WAV, FLAC or raw samples",
    "Renders each song, by default as 16-bit mono samples at 44,100 Hz exactly\n"
    "as the library computes them, for the song's own length unless --seconds,\n"
    "--samples or --repeat says otherwise. A WAV file carries the song's title,\n"
    "author and comment in a LIST/INFO chunk, a FLAC file in Vorbis comments.\n"
    "Each file is written under a temporary name and takes its name only when\n"
    "complete; an existing file is replaced only with --force. Several songs\n"
    "render side by side. On a terminal a progress line shows on standard\n"
    "error. FILE - reads standard input.",
    {
        {"output", 'o', "OUT", "a file name",
         "OUT.wav, OUT.flac, OUT.raw (little-endian samples), - for\n"
         "raw samples on standard output, or a folder: each song\n"
         "becomes FOLDER/NAME.wav (several songs need a folder;\n"
         "a name ending in / is a folder, made when missing)"},
        ymtool::kRateOption,
        ymtool::kStereoOption,
        {"format", 0, "TYPE", "s16, s24, f32 or flac",
         "s16, s24 (WAVE_FORMAT_EXTENSIBLE in a WAV file), f32\n"
         "(IEEE float), or flac: 16-bit FLAC, as an OUT.flac is;\n"
         "OUT.flac with s24 is 24-bit FLAC"},
        ymtool::kGainOption,
        {"dither", 0, "TYPE", "none or tpdf",
         "dither of 16- and 24-bit samples: tpdf or none (by\n"
         "default tpdf with --hq and without --chunk)"},
        {"seconds", 0, "S", "a number of seconds", "render S seconds (a decimal number up to 86400)"},
        {"samples", 0, "N", "a sample count", "render N samples; past the song's end the rest is silence"},
        {"repeat", 0, "N", "a count from 1 to 10000", "the song's intro once and its loop part N times"},
        {"fade", 0, "S", "a number of seconds up to 120",
         "fade out over the last S seconds of the render (all of it\n"
         "when it is shorter)"},
        {"loop", 0, nullptr, nullptr, "loop the song instead of ending it"},
        {"no-lowpass", 0, nullptr, nullptr, "leave out the chip output's low-pass filter"},
        {"hq", 0, nullptr, nullptr,
         "band-limited output: each change of the chip's output at\n"
         "its exact time, without aliased tones, in about twice the\n"
         "time"},
        {"seek", 0, "MS", "milliseconds", "start MS milliseconds into the song, before its end"},
        {"chunk", 0, "N", "a sample count from 1 to 16777216",
         "ask the library for N samples at a time through\n"
         "ymMusicCompute, as a player would (44,100 Hz mono), and\n"
         "let each frame start where the request that completes it\n"
         "starts (the sound server asks for 11025); without it\n"
         "every frame starts at its own first sample"},
        {"mute", 0, "VOICES", "voice letters A to H",
         "silence these voices: letters A, B, C for the chip's\n"
         "voices (D to H exist in tracker songs only), for example\n"
         "--mute AC"},
        {"jobs", 'j', "N", "a count from 1 to 256", "render N songs side by side (as many as the machine has cores)"},
        {"force", 0, nullptr, nullptr, "replace output files that exist"},
        {"quiet", 'q', nullptr, nullptr, "no progress line and no summary"},
        ymtool::kStrictOption,
    },
    run,
});

}  // namespace
