// ymtool render: the WAV and raw files it writes, their length, the LIST
// chunk as another reader sees it, muted voices measured with a DFT, several
// songs into a folder, and the progress line on a terminal only.
#include "PseudoTerminal.h"
#include "ToolRunner.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <regex>

using namespace tooltest;
using namespace songbuilder;

namespace {

// Builds the value from the highest byte down, so the bytes 10 27 00 00 in hex give 10,000. The
// cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the upper bits. There
// is no range check: s must hold at least at + 4 bytes.
uint32_t le32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// Amplitude at one frequency: a Hann-windowed DFT bin.
double toneLevel(const std::vector<int16_t>& samples, double hz) {
    double re = 0, im = 0;
    const double n = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The window falls to zero at both ends, so a tone that does not fit a whole number of
        // cycles leaks little into the bins of the other voices. It divides by n - 1 and therefore
        // needs at least two samples.
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1));
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / YM_SAMPLE_RATE;
        re += w * samples[i] * std::cos(phase);
        im -= w * samples[i] * std::sin(phase);
    }
    // Dividing by n makes the result independent of the length, but it is not the peak value: the
    // window halves the sum and the product of two sines halves it again, so a sine of amplitude
    // 2000 reads about 500.
    return std::sqrt(re * re + im * im) / n;
}

// A second of a chord: A, B and C on three tone periods, equal levels.
constexpr uint16_t kChordPeriods[3] = {284, 225, 190};

// Periods 284, 225 and 190 give about 440.1, 555.6 and 657.9 Hz, far enough apart for toneLevel to
// tell the voices from each other over one second.
double chordHz(int voice) { return 2000000.0 / (16.0 * kChordPeriods[voice]); }

// Writes the same chord.ym on each call and returns its path. The 50 frames are identical, so the
// tones hold steady for the whole second, which the level measurements rely on.
std::string chordFile() {
    HeaderDump song;
    song.title = "Chord";
    song.author = "Vornexa tests";
    song.comment = "three notes";
    for (int f = 0; f < 50; ++f) {
        Frame16 p{};
        for (int v = 0; v < 3; ++v) {
            // A tone period is split over two registers, low byte first: 284 is 0x11C, so voice A
            // gets 0x1C and 0x01.
            p[2 * v] = static_cast<uint8_t>(kChordPeriods[v]);
            p[2 * v + 1] = static_cast<uint8_t>(kChordPeriods[v] >> 8);
            p[8 + v] = 0x0D;
        }
        // The mixer bits are active low: bits 0 to 2 clear turn the three tones on, bits 3 to 5
        // set keep noise out of them.
        p[7] = 0x38;
        // In a YM register dump 0xFF here means that the envelope shape is not written in this
        // frame. The voices use fixed levels, so no envelope is heard.
        p[13] = 0xFF;
        song.frames.push_back(p);
    }
    const std::string path = scratch("chord.ym");
    writeFile(path, song.build());
    return path;
}

TEST(RenderCommand, WritesWavAndRawSamples) {
    const std::string song = chordFile();
    const std::string wav = scratch("chord.wav");
    const std::string raw = scratch("chord.raw");
    // 1000 is no multiple of 300, so the render has to stop inside a chunk and still give exactly
    // 1000 samples.
    ASSERT_EQ(ymtool("render " + song + " -o " + wav + " --samples 1000 --chunk 300").status, 0);
    ASSERT_EQ(ymtool("render " + song + " -o " + raw + " --samples 1000 --chunk 300").status, 0);
    const std::string w = readFile(wav);
    const std::string r = readFile(raw);
    // The 44-byte header and the samples as before; the LIST chunk follows them.
    ASSERT_GT(w.size(), 44u + 2000u);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own eight bytes, the tag and the size field, but takes in the
    // LIST chunk after the samples.
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(w, 16), 16u);
    // One 32-bit read covers two 16-bit fields: the format tag in the low half, the channel count
    // in the high half.
    EXPECT_EQ(le32(w, 20), 1u | (1u << 16));  // PCM, mono
    EXPECT_EQ(le32(w, 24), 44100u);
    EXPECT_EQ(le32(w, 28), 88200u);
    EXPECT_EQ(le32(w, 32), 2u | (16u << 16));  // block align 2, 16 bits
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(le32(w, 40), 2000u);
    EXPECT_EQ(w.substr(44, 2000), r);
    EXPECT_EQ(w.substr(2044, 4), "LIST");
    // Without this, two silent renders would pass the comparison above.
    EXPECT_NE(r, std::string(2000, '\0'));

    // Standard output gets the bare samples without a header, so it must equal the raw file byte
    // for byte.
    const Result piped = ymtool("render " + song + " -o - --samples 1000 --chunk 300");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, r);
}

// Python's wave module reads the file, and a walk over its chunks finds the
// song's texts.
TEST(RenderCommand, WavCarriesTheSongsTextsInAListChunk) {
    const std::string song = chordFile();
    const std::string wav = scratch("texts.wav"), raw = scratch("texts.raw"), read = scratch("texts.read");
    ASSERT_EQ(ymtool("render " + song + " -o " + wav + " --samples 4411").status, 0);
    ASSERT_EQ(ymtool("render " + song + " -o " + raw + " --samples 4411").status, 0);
    // Standard error is joined to the output, so that a Python traceback ends up in json and is
    // shown when the exit status is not 0.
    const std::string command = "python3 " VORNEXA_SOURCE_DIR "/tests/ymtool/read_wav.py " + wav + " " + read + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string json;
    char chunk[4096];
    // Reads to the end before pclose, which waits for the script: a script still writing into a
    // full pipe would otherwise not finish normally.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) json.append(chunk, n);
    ASSERT_EQ(pclose(pipe), 0) << json;
    for (const std::string& part : std::initializer_list<std::string>{
             "\"channels\": 1", "\"width\": 2", "\"rate\": 44100", "\"frames\": 4411", "\"riffSizeMatches\": true",
             "\"chunks\": [\"fmt \", \"data\", \"LIST\"]", "\"chunksFillTheFile\": true", "\"INAM\": \"Chord\"",
             "\"IART\": \"Vornexa tests\"", "\"ICMT\": \"three notes\"",
             std::string("\"ISFT\": \"ymtool ") + YMMUSIC_VERSION_STRING + "\""}) {
        EXPECT_TRUE(contains(json, part)) << part << " in " << json;
    }
    EXPECT_EQ(readFile(read), readFile(raw));
}

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// --hq writes what the library renders in the band-limited mode.
TEST(RenderCommand, HqWritesTheBandLimitedOutput) {
    const std::string song = chordFile();
    const std::string exact = scratch("exact.raw"), band = scratch("band.raw");
    // The chunk of 882 matches the requests of the library loop below; the two must ask for
    // samples in the same steps to be compared byte for byte.
    ASSERT_EQ(ymtool("render " + song + " -o " + exact + " --chunk 882").status, 0);
    ASSERT_EQ(ymtool("render " + song + " -o " + band + " --chunk 882 --hq").status, 0);

    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    ASSERT_EQ(ymMusicLoad(music.get(), song.c_str()), 1);
    ymMusicSetQuality(music.get(), YM_QUALITY_BANDLIMITED);
    ymMusicPlay(music.get());
    // Two bytes a sample. The loop counts samples, not bytes, because done is added after the cast
    // to a sample pointer; 50 requests of 882 fill the 44,100 exactly.
    std::string expected(2 * 44100, '\0');
    for (int32_t done = 0; done < 44100; done += 882)
        ymMusicCompute(music.get(), reinterpret_cast<YmS16*>(expected.data()) + done, 882);
    EXPECT_EQ(readFile(band), expected);
    EXPECT_EQ(readFile(exact).size(), expected.size());
    // Shows that --hq had an effect: same length, other samples.
    EXPECT_NE(readFile(exact), expected);
}

// Without --chunk every frame starts at its first sample, as the library's
// steady timing plays it; --chunk N renders as a caller asking for N samples
// at a time hears the song by default, a frame late or split where the
// requests end inside frames.
TEST(RenderCommand, FramesStartAtTheirFirstSampleUnlessChunkAsksOtherwise) {
    HeaderDump busy;
    busy.frames = patternFrames<16>(50, 5);
    const std::string song = scratch("busy.ym"), raw = scratch("busy.raw");
    writeFile(song, busy.build());
    // Plays the song from the start on a new player for each call, so no position or timing
    // setting carries over. The last request is cut to what is left: with 1000 that is 44 full
    // requests and one of 100.
    const auto library = [&](YmS32 timing, int32_t request) {
        MusicPtr music(ymMusicCreate(), ymMusicDestroy);
        EXPECT_EQ(ymMusicLoad(music.get(), song.c_str()), 1);
        ymMusicSetFrameTiming(music.get(), timing);
        std::string out(2 * 44100, '\0');
        for (int32_t done = 0; done < 44100; done += request)
            ymMusicCompute(music.get(), reinterpret_cast<YmS16*>(out.data()) + done, std::min(request, 44100 - done));
        return out;
    };
    ASSERT_EQ(ymtool("render " + song + " -o " + raw).status, 0);
    const std::string steady = library(YM_TIMING_STEADY, 1);
    EXPECT_EQ(readFile(raw), steady);
    // At 882 samples a frame, 1 divides a frame evenly, 1000 runs past its end, and 11025 is
    // twelve and a half frames.
    for (const int32_t chunk : {1, 1000, 11025}) {
        SCOPED_TRACE(chunk);
        ASSERT_EQ(ymtool("render " + song + " -o " + raw + " --force --chunk " + std::to_string(chunk)).status, 0);
        EXPECT_EQ(readFile(raw), library(YM_TIMING_REQUESTED, chunk));
        // The two timings must differ for this song, or the comparisons above could not tell which
        // one the tool had used.
        EXPECT_NE(readFile(raw), steady);
    }
}

TEST(RenderCommand, LengthFollowsTheSong) {
    const std::string song = threeToneSongFile();
    const std::string raw = scratch("len.raw");
    struct Case {
        std::string options;
        std::size_t samples;
    };
    const Case cases[] = {
        {"", 44100},                              // the song's 1,000 ms
        {"--seek 500 --chunk 882", 22050 + 882},  // ends early: 25 frames, then the step that ends it
        {"--seek 500 --chunk 882 --loop", 44100},
        {"--seconds 0.5", 22050},
        {"--samples 50000", 50000},  // past the end, in silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(ymtool("render " + song + " -o " + raw + " --force " + c.options).status, 0);
        // The cases count samples and the file has two bytes for each, so "--seconds 0.5" must
        // leave 44,100 bytes.
        EXPECT_EQ(readFile(raw).size(), 2 * c.samples);
    }

    // A tracker song's lines last 882 samples whatever its frame rate: 100
    // lines at 100 Hz are 2 s, of which the last line is the end.
    TrackerSong tracker;
    tracker.frameRate = 100;
    tracker.samples = {{Bytes(1, 250), 1, {}}};
    tracker.lines.assign(100, {TrackerCell{0, 63, true, 1000}});
    const std::string trackerPath = scratch("tracker100.ym");
    writeFile(trackerPath, tracker.build());
    ASSERT_EQ(ymtool("render " + trackerPath + " -o " + raw + " --force --chunk 882").status, 0);
    const std::vector<int16_t> samples = samplesOf(readFile(raw));
    ASSERT_EQ(samples.size(), 100u * 882);
    // Sample 87,317 is the last one before the final line. It must still sound, so the right
    // length cannot come from silence filling up a song that ended early.
    EXPECT_NE(samples[99 * 882 - 1], 0);
}

TEST(RenderCommand, MutedVoicesAreSilentAndTheOthersPlayOn) {
    const std::string song = chordFile();
    // Uses EXPECT because a lambda that returns a value cannot contain ASSERT, which returns
    // without one.
    const auto render = [&](const std::string& options) {
        const Result r = ymtool("render " + song + " -o - " + options);
        EXPECT_EQ(r.status, 0) << r.err;
        return samplesOf(r.out);
    };
    const std::vector<int16_t> all = render("");
    ASSERT_EQ(all.size(), 44100u);
    // Every sample must be exactly zero, with no constant offset left over. The next line gives
    // the letters in another order and case.
    EXPECT_EQ(render("--mute ABC"), std::vector<int16_t>(all.size(), 0));
    EXPECT_EQ(render("--mute cab"), std::vector<int16_t>(all.size(), 0));

    double full[3];
    for (int v = 0; v < 3; ++v) {
        full[v] = toneLevel(all, chordHz(v));
        // Also keeps the ratios below meaningful, since full[v] is their divisor.
        EXPECT_GT(full[v], 500) << "voice " << v;
    }
    struct Case {
        const char* mute;
        bool sounds[3];
    };
    const Case cases[] = {{"B", {true, false, true}}, {"A", {false, true, true}}, {"AC", {false, true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mute);
        const std::vector<int16_t> muted = render(std::string("--mute ") + c.mute);
        for (int v = 0; v < 3; ++v) {
            const double ratio = toneLevel(muted, chordHz(v)) / full[v];
            if (c.sounds[v]) {
                EXPECT_NEAR(ratio, 1.0, 0.02) << "voice " << v << " should sound as before";
            } else {
                // A thousandth of the former level is 60 dB down; the bound is not zero because
                // the window still lets a trace of the other voices through.
                EXPECT_LT(ratio, 0.001) << "voice " << v << " should be gone";
            }
        }
    }
}

TEST(RenderCommand, SeveralSongsIntoAFolder) {
    const std::string chord = chordFile();
    const std::string tones = threeToneSongFile();
    const std::string folder = scratch("rendered");
    mkdir(folder.c_str(), 0700);
    const Result r = ymtool("render " + chord + " " + tones + " -o " + folder + " --samples 2000");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& song : {chord, tones}) {
        // Cuts the folder and the extension: the 4 stands for the slash and ".ym". For
        // "/t/chord.ym" the length is 11 - 2 - 4 = 5, which gives "chord".
        const std::string name = song.substr(song.rfind('/') + 1, song.size() - song.rfind('/') - 4);
        SCOPED_TRACE(name);
        const std::string wav = readFile(folder + "/" + name + ".wav");
        const Result alone = ymtool("render " + song + " -o - --samples 2000");
        ASSERT_GT(wav.size(), 44u + 4000u);
        EXPECT_EQ(wav.substr(44, 4000), alone.out);
    }
    // One song into a folder as well.
    ASSERT_EQ(ymtool("render " + chord + " -o " + folder + "/ --samples 10 --force").status, 0);
    // Ten samples are 20 bytes of data, so the file of 2000 samples written above really was
    // replaced.
    EXPECT_EQ(le32(readFile(folder + "/chord.wav"), 40), 20u);
}

// Extensions in any case; a trailing slash names a folder, made when
// missing, for one song or several.
TEST(RenderCommand, OutputNamesInAnyCaseAndNewFolders) {
    const std::string tones = threeToneSongFile();
    const std::string chord = chordFile();
    const std::string raw = ymtool("render " + tones + " -o - --samples 100").out;
    struct Case {
        std::string args;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {tones + " -o " + scratch("LOUD.WAV"), {scratch("LOUD.WAV")}},
        {tones + " -o " + scratch("mixed.Raw"), {scratch("mixed.Raw")}},
        {tones + " -o " + scratch("fresh/"), {scratch("fresh/tones.wav")}},
        {tones + " " + chord + " -o " + scratch("fresh2/"), {scratch("fresh2/tones.wav"), scratch("fresh2/chord.wav")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = ymtool("render " + c.args + " --samples 100");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string first = readFile(c.written[0]);
        // Tells the type by the last letter: "mixed.Raw" ends in w, the WAV names in v or V.
        const bool wav = c.written[0].back() != 'w';
        // The first file in each case comes from the tones song, so one reference serves them all;
        // 100 samples are the 200 bytes after the header.
        EXPECT_EQ(wav ? first.substr(44, 200) : first, raw);
        EXPECT_EQ(first.substr(0, 4) == "RIFF", wav);
        for (const std::string& file : c.written) EXPECT_TRUE(exists(file)) << file;
    }
}

TEST(RenderCommand, ShowsProgressOnATerminalOnly) {
    const std::string song = scratch("long.ym");
    writeFile(song, threeToneSong(1500));  // 30 seconds
    const std::string raw = scratch("long.raw");
    const Result quiet = ymtool("render " + song + " -o " + raw);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    // --force is needed because the quiet run has already written the same raw file.
    PseudoTerminal terminal({"render", song, "-o", raw, "--chunk", "441", "--force"});
    ASSERT_TRUE(terminal.started());
    // Waiting also reads what the tool draws, so screen() is filled by this call and must be
    // looked at after it.
    EXPECT_EQ(terminal.waitForExit(60), 0);
    EXPECT_TRUE(contains(terminal.screen(), "\rymtool render: " + song + "   0% 0:00 / 0:30\033[K"))
        << terminal.screen();
    // Cleared at the end.
    EXPECT_EQ(terminal.screen().substr(terminal.screen().size() - 4), "\r\033[K");
    EXPECT_EQ(readFile(raw).size(), 2u * 30 * 44100);
}

// The WAV size limit is checked before anything is rendered or written.
TEST(RenderCommand, RefusesAWavTooLongBeforeRendering) {
    const std::string folder = scratch("too_long");
    mkdir(folder.c_str(), 0700);
    HeaderDump slow;  // 50,000 frames at one a second: about 13.9 hours
    slow.frames = patternFrames<16>(50000);
    slow.frameRate = 1;
    const std::string slowSong = scratch("slow.ym");
    writeFile(slowSong, slow.build());
    // Both lengths overflow the 32-bit sizes of a WAV file: 86,400 s are about 7.6 billion bytes,
    // and the slow song's 50,000 s about 4.4 billion, just above the limit of 4,294,967,295.
    const std::string cases[] = {
        "render " + threeToneSongFile() + " --seconds 86400 --loop -o " + folder + "/day.wav",
        "render " + slowSong + " -o " + folder + "/slow.wav",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const Result r = ymtool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, "samples are too long for a WAV file (at most ")) << r.err;
        // -A lists hidden files too, so a temporary file left under a dotted name would show.
        EXPECT_EQ(shell("ls -A " + folder).out, "");
    }
}

// Ctrl-C during a render stops it and leaves no file behind.
TEST(RenderCommand, AnInterruptedRenderLeavesNothing) {
    const std::string folder = scratch("interrupted");
    mkdir(folder.c_str(), 0700);
    PseudoTerminal terminal({"render", threeToneSongFile(), "--seconds", "3600", "--loop", "-o", folder + "/hour.raw"});
    // Waits for a progress line first, so that the key arrives while the render is running; an
    // empty string means none came within five seconds.
    ASSERT_NE(terminal.waitForStatus(std::regex(R"(ymtool render: .*%)")), "");
    // The terminal turns this byte into SIGINT for the program in its foreground, so the test
    // takes the same path as a user's key press.
    terminal.type("\003");
    // Status 1 means that the tool handled the signal and exited by itself; had the signal killed
    // it, waitForExit would return -1.
    EXPECT_EQ(terminal.waitForExit(), 1);
    EXPECT_TRUE(contains(terminal.screen(), "hour.raw: interrupted; nothing written")) << terminal.screen();
    EXPECT_EQ(shell("ls -A " + folder).out, "");
}

}  // namespace
