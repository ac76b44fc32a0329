// ymtool play run as a program on SDL's disk driver: to the end without a
// terminal, several songs in order, keys and a clean exit on a
// pseudo-terminal, and its failures.
#include "PseudoTerminal.h"
#include "ServerTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <regex>

using namespace servertest;

namespace {

// Standard output is discarded by the helper below, so only the exit status and the messages are
// kept.
struct Result {
    int status = -1;
    std::string err;
};

// The process id keeps test programs that run at the same time from writing each other's files.
std::string tempPath(const std::string& name) {
    return testing::TempDir() + "play_" + std::to_string(getpid()) + "_" + name;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before any
// ymtool is started on it.
void writeFile(const std::string& path, const songbuilder::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so a caller sees missing text and no
// exception.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs ymtool with no terminal: standard input from /dev/null.
Result ymtool(const std::string& environment, const std::string& args) {
    const std::string errPath = tempPath("stderr.txt");
    // The shell gives the leading assignments to this one command only, so the test's own
    // environment stays as it is. An empty environment just leaves a space in front.
    const std::string command = environment + " " + YMTOOL_PATH + " " + args + " </dev/null >/dev/null 2>" + errPath;
    const int wait = std::system(command.c_str());
    Result r;
    // system() returns a wait status, not an exit code. A run that did not exit normally becomes
    // -1, which no test expects.
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.err = readText(errPath);
    return r;
}

// The disk driver writes the stream to the file and waits the given milliseconds for each buffer
// instead of keeping a sound card's time. The result is pasted into a shell command unquoted, so
// the path must hold no spaces.
std::string diskDriver(const std::string& file, int delayMs) {
    return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + file + " SDL_DISKAUDIODELAY=" + std::to_string(delayMs);
}

// The song played through SDL's disk driver: silence for the two queued
// buffers, then exactly what ymMusicCompute renders in the given quality
// with every frame at its first sample.
void expectPlaysTheWholeSong(const std::string& options, int32_t quality) {
    const std::string songPath = tempPath("song.ym");
    const std::string capture = tempPath("capture.raw");
    const songbuilder::Bytes song = toneSong(50);  // one second
    writeFile(songPath, song);
    // Twice as fast as real time: the file holds more than the tool waits for.
    const Result r = ymtool(diskDriver(capture, 5), "play " + songPath + options);
    EXPECT_EQ(r.status, 0) << r.err;

    const std::vector<int16_t> played = readSamples(capture);
    std::remove(capture.c_str());
    // One second is 44100 mono samples. The check comes first because the comparison below only
    // covers what was captured, so a short capture could otherwise still match.
    ASSERT_GE(played.size(), std::size_t{2 * kBufferSamples + 44100}) << "stopped before the song's end";
    // Rendered as long as the capture, so that what was played after the song's last frame is
    // compared as well.
    const std::vector<int16_t> reference = renderFromStart(song, false, played.size(), quality, YM_TIMING_STEADY);
    const auto start = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    const auto referenceStart = std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; });
    // The song may begin with silent samples of its own. Taking the reference's first sounding
    // position from the capture's leaves only the silence put in front: if they are at 10 and 2 x
    // kBufferSamples + 10, that is two buffers.
    const auto silence = static_cast<std::size_t>((start - played.begin()) - (referenceStart - reference.begin()));
    EXPECT_GE(silence, std::size_t{2 * kBufferSamples});
    // The start may come late, but by less than one further buffer.
    EXPECT_LT(silence, std::size_t{3 * kBufferSamples});
    const std::size_t compared = played.size() - silence;
    // The range runs over the capture after its silence, which is never longer than the reference,
    // so the comparison cannot read past the reference's end.
    EXPECT_TRUE(std::equal(played.begin() + static_cast<std::ptrdiff_t>(silence), played.end(), reference.begin()))
        << "the captured stream differs from the song over " << compared << " samples";
}

TEST(PlayCommand, PlaysTheWholeSongWithoutATerminal) { expectPlaysTheWholeSong("", YM_QUALITY_EXACT); }

// The option is appended directly to the song's path, hence the space in front of it.
TEST(PlayCommand, PlaysBandLimitedWithHq) { expectPlaysTheWholeSong(" --hq", YM_QUALITY_BANDLIMITED); }

// Another rate, stereo and a gain play what render writes with them: two
// queued buffers of silence, then the song, interleaved left first.
TEST(PlayCommand, PlaysAtTheRateAndInTheLayoutAsked) {
    const std::string songPath = tempPath("stereo.ym"), capture = tempPath("stereo.raw"),
                      rendered = tempPath("stereo.out");
    writeFile(songPath, toneSong(50));
    // Play and render are given this same string, so an option that one of them understood
    // differently would show as differing samples.
    const std::string options = " --rate 48000 --stereo ACB:60 --gain -4";
    const Result r = ymtool(diskDriver(capture, 5), "play " + songPath + options);
    EXPECT_EQ(r.status, 0) << r.err;
    // An earlier process of the same pid may have left the output; render replaces nothing without --force.
    std::remove((rendered + ".raw").c_str());
    const Result render = ymtool("", "render " + songPath + " -o " + rendered + ".raw" + options);
    ASSERT_EQ(render.status, 0) << render.err;

    const std::vector<int16_t> played = readSamples(capture), reference = readSamples(rendered + ".raw");
    std::remove(capture.c_str());
    std::remove((rendered + ".raw").c_str());
    // One second at 48000 Hz in two channels is 96000 values. The exact count also shows that the
    // .raw output is samples alone, with no header in front.
    ASSERT_EQ(reference.size(), 2u * 48000);
    const auto start = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    const auto referenceStart = std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; });
    const auto silence = (start - played.begin()) - (referenceStart - reference.begin());
    // Here the silence must be exact: a quarter second at 48000 Hz is 12000 samples a channel, so
    // two buffers in two channels are 48000 values.
    EXPECT_EQ(silence, 2 * 2 * 12000) << "two buffers of a quarter second, two channels";
    ASSERT_GE(played.size(), static_cast<std::size_t>(silence) + reference.size()) << "stopped before the song's end";
    // This runs over the reference, so whatever the capture holds after the song's end is left out
    // of the comparison.
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), played.begin() + silence))
        << "the captured stream differs from the render";
}

TEST(PlayCommand, Failures) {
    const std::string songPath = tempPath("good.ym");
    writeFile(songPath, toneSong(50));
    const std::string notASong = tempPath("bad.ym");
    writeFile(notASong, songbuilder::Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
    // No driver has this name, so opening the output always fails. The usage errors and the bad
    // songs still expect their own messages, which shows that these do not depend on a working
    // output, and the valid --rate gets as far as the audio failure.
    const std::string noOutput = "SDL_AUDIODRIVER=no-such-driver";
    struct Case {
        std::string environment;
        std::string args;
        int status;
        // Looked for anywhere in the errors, so a case may give just the part that matters to it.
        std::string message;
    };
    const Case cases[] = {
        {noOutput, "play " + notASong, 1, "ymtool play: " + notASong + ": "},
        {noOutput, "play " + tempPath("missing.ym"), 1, "ymtool play: " + tempPath("missing.ym") + ": "},
        {noOutput, "play " + songPath, 1, "ymtool play: no audio output could be opened"},
        {noOutput, "play", 2, "no song given"},
        {noOutput, "play " + songPath + " --seek", 2, "--seek needs milliseconds"},
        {noOutput, "play " + songPath + " --fast", 2, "unknown option '--fast'"},
        {noOutput, "play " + songPath + " --mute Z", 2, "--mute needs voice letters A to H, not 'Z'"},
        {noOutput, "play " + songPath + " --rate 48000", 1, "ymtool play: no audio output could be opened"},
        {noOutput, "play " + songPath + " --stereo ABX", 2, "--stereo needs a layout"},
        {noOutput, "play " + songPath + " --gain=+50", 2, "--gain needs decibels from -60 to 40, not '+50'"},
        {noOutput, "play " + notASong + " " + notASong, 1, "not a YM song: unknown format tag"},
    };
    for (const Case& c : cases) {
        const Result r = ymtool(c.environment, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

// A steady tone on voice A alone: period 125 is 1,000 Hz.
songbuilder::Bytes steadyToneSong(std::size_t frames) {
    // The period gives 2,000,000 / (16 x 125) = 1000 Hz with the builder's default clock. In the
    // mixer register a cleared bit switches a source on, so 0x3E leaves only the tone of voice A,
    // which register 8 sets to its full fixed volume.
    songbuilder::HeaderDump song;
    song.title = "Steady";
    for (std::size_t f = 0; f < frames; ++f) {
        songbuilder::Frame16 p{};
        p[0] = 125;
        p[7] = 0x3E;
        p[8] = 15;
        p[13] = 0xFF;
        song.frames.push_back(p);
    }
    return song.build();
}

// Correlates the samples with a cosine and a sine of one frequency, a single bin of a Fourier
// transform. A sine of amplitude A at hz gives about A / 2 and other frequencies nearly cancel
// over a long window. It assumes mono at 44100 Hz and does not check the range, so from + count
// must lie within the samples.
double levelAt(const std::vector<int16_t>& samples, std::size_t from, std::size_t count, double hz) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0;
        re += samples[from + i] * std::cos(phase);
        im -= samples[from + i] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(count);
}

// Two songs on one stream: the first exactly as a render of it, then after
// a pause the second, whole.
TEST(PlayCommand, PlaysSeveralSongsInOrder) {
    const std::string first = tempPath("first.ym"), second = tempPath("second.ym");
    const std::string capture = tempPath("two.raw");
    const songbuilder::Bytes song = toneSong(50);
    writeFile(first, song);
    writeFile(second, steadyToneSong(50));
    const Result r = ymtool(diskDriver(capture, 5), "play " + first + " " + second);
    EXPECT_EQ(r.status, 0) << r.err;

    const std::vector<int16_t> played = readSamples(capture);
    std::remove(capture.c_str());
    const auto start = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(start, played.end());
    const std::vector<int16_t> reference = renderFromStart(song, false, 44100, YM_QUALITY_EXACT, YM_TIMING_STEADY);
    const auto referenceStart = std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; });
    const auto lead = referenceStart - reference.begin();
    // The place of the song's own first sample in the capture, found by stepping back over the
    // silence that the song itself begins with.
    const std::size_t firstAt = static_cast<std::size_t>(start - played.begin() - lead);
    ASSERT_GE(played.size(), firstAt + 44100);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), played.begin() + static_cast<std::ptrdiff_t>(firstAt)))
        << "the first song differs";

    // The second song starts after the first one's end and silence.
    const std::size_t firstEnd = firstAt + 44100 + 1000;
    std::size_t secondAt = firstEnd;
    while (secondAt < played.size() && std::abs(played[secondAt]) < 2000) ++secondAt;
    // If no loud sample is found, secondAt ends at the size of the capture and this fails, so it
    // catches a missing song as well as a short one. It also keeps the windows below in range.
    ASSERT_GE(played.size(), secondAt + 44100) << "the second song is missing or cut short";
    const double steady = levelAt(played, secondAt + 2000, 40000, 1000.0);
    EXPECT_GT(steady, 1000.0);
    // The 1000 Hz tone belongs to the second song alone, so it has to be at least ten times weaker
    // in the first. Together with the level above, this proves the order.
    EXPECT_LT(levelAt(played, firstAt, 40000, 1000.0), steady / 10);
    // Covers the samples from 40,000 to 44,000 of the second song, close to its end at 44,100,
    // where a song cut off early would have lost the tone.
    EXPECT_GT(levelAt(played, secondAt + 40000, 4000, 1000.0), steady / 2) << "the second song ends early";
}

// The parameter is the text typed to end the run, so the whole session is repeated for each way
// out.
class PlayOnTerminal : public testing::TestWithParam<const char*> {};

TEST_P(PlayOnTerminal, ShowsStatusTakesKeysAndRestoresTheTerminal) {
    const std::string songPath = tempPath("terminal.ym");
    writeFile(songPath, toneSong(1500));  // 30 seconds
    // With --loop the song never ends by itself, so the exit below can only come from the key. The
    // audio goes to /dev/null because only the status line matters here.
    tooltest::PseudoTerminal terminal({"play", songPath, "--loop"},
                                      {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}});
    ASSERT_TRUE(terminal.started());
    // Time, bar, frame, a meter per voice from the volume registers (A at
    // 15, B at 8 to 15, C silent), format and title.
    EXPECT_NE(terminal.waitForStatus(std::regex(
                  R"(^0:0\d\.\d / 0:30\.0 \[[#-]{16}\] \d+/1500 A#### B##[#.]{2} C\.\.\.\. YM 6 \| Title$)")),
              "");
    // The paused text fills the same 16 columns as the bar, 5 + 6 + 5, so the rest of the line
    // does not move.
    terminal.type(" ");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(/ 0:30\.0 \[ {5}paused {5}\] .* YM 6 \| Title$)")), "");
    terminal.type(" ");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"( C\.\.\.\. YM 6 \| Title$)")), "");
    // Each right arrow is five seconds. At 10 s of 30 the bar has 16 x 10 / 30, about 5 cells
    // filled, and the range up to 7 leaves time for the playing to go on before the line is read.
    terminal.type("\033[C\033[C");  // ten seconds on
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:1\d\.\d / 0:30\.0 \[#{5,7}-+\] (\d+)/1500 )")), "");
    // One left arrow takes back five seconds, from a little over 10 s to a little over 5 s.
    terminal.type("\033[D");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:0[5-9]\.\d / )")), "");
    // The digit switches the first voice off and, typed again, back on. The full meter must
    // return, since A's volume stays at 15.
    terminal.type("1");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"( A off B)")), "");
    terminal.type("1");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"( A#### B)")), "");

    terminal.type(GetParam());
    // Ctrl-C has to end in a normal exit with status 0 like the quit key, not in a death by
    // signal, or the terminal would not be put back.
    EXPECT_EQ(terminal.waitForExit(), 0);
    const termios restored = terminal.settings();
    // Key-by-key input needs line editing and echo turned off. If they stayed off, the shell would
    // be left without visible typing.
    EXPECT_TRUE(restored.c_lflag & ICANON);
    EXPECT_TRUE(restored.c_lflag & ECHO);
}

INSTANTIATE_TEST_SUITE_P(Play, PlayOnTerminal, testing::Values("q", "\003"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // One parameter is a control character, which cannot stand in a test
                             // name, so the name is chosen from the first character.
                             return std::string(info.param[0] == 'q' ? "QuitKey" : "CtrlC");
                         });

// The frame in the status line follows the time: frame = time x rate.
TEST(PlayCommand, StatusFrameFollowsTheTime) {
    const std::string songPath = tempPath("frames.ym");
    writeFile(songPath, toneSong(1500));
    tooltest::PseudoTerminal terminal({"play", songPath, "--seek", "12340"},
                                      {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}});
    const std::string line = terminal.waitForStatus(std::regex(R"(^0:1\d\.\d / 0:30\.0 )"));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(line, match, std::regex(R"(^0:(\d\d)\.(\d) / 0:30\.0 \[[#-]+\] (\d+)/1500 )")))
        << line;
    // The time is counted in tenths of a second: "12" and "3" become 123.
    const int tenths = std::stoi(match[1]) * 10 + std::stoi(match[2]);
    const int frame = std::stoi(match[3]);
    // A tenth is 5 frames at 50 a second, and the shown time hides how far into its tenth the song
    // is. At 12.34 s the line says 12.3 and the frame is 617, between 123 x 5 = 615 and 620.
    EXPECT_GE(frame, tenths * 5);
    EXPECT_LE(frame, tenths * 5 + 5);
    terminal.type("q");
    EXPECT_EQ(terminal.waitForExit(), 0);
}

// n and p move through the songs, voices start muted with --mute.
TEST(PlayCommand, NextAndPreviousSongAndMutedVoices) {
    const std::string first = tempPath("keys1.ym"), second = tempPath("keys2.ym");
    writeFile(first, toneSong(1500));
    writeFile(second, steadyToneSong(1500));
    // A lower-case letter names a voice as well. The mute belongs to the run, not to the song, so
    // B must still be off after the change to the second one.
    tooltest::PseudoTerminal terminal({"play", first, second, "--mute", "b"},
                                      {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}});
    EXPECT_NE(terminal.waitForStatus(std::regex(R"( A#### B off C\.\.\.\. \[1/2\] YM 6 \| Title$)")), "");
    terminal.type("n");
    // The time has to be below ten seconds again, as the new song plays from its start. Waiting
    // for the line before typing on makes sure that each key has taken effect.
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(^0:0\d\.\d / .* B off .*\[2/2\] YM 6 \| Steady$)")), "");
    terminal.type("p");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(\[1/2\] YM 6 \| Title$)")), "");
    terminal.type("n");
    EXPECT_NE(terminal.waitForStatus(std::regex(R"(\[2/2\] YM 6 \| Steady$)")), "");
    // n past the last song ends the run.
    terminal.type("n");
    // No quit key is typed, so the exit with status 0 comes from n alone.
    EXPECT_EQ(terminal.waitForExit(), 0);
}

}  // namespace
