// ymtool info and render run as a separate program: arguments, exit
// statuses, messages, and the files they write.
#include "SongBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace songbuilder;

namespace {

// Runs the ymtool program through the shell and checks its exit status, its two output streams and
// the files it leaves. Each test first writes its input into the folder from dir(), then passes a
// command line to ymtool(), which returns standard output from a pipe and standard error from a
// file as one Result. The expected sizes follow from the built songs: 50 frames at 50 per second
// are one second, 44100 samples of two bytes.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// A folder of this test's own, as CTest runs the tests side by side.
std::string dir() {
    // Built on the first call and kept for the process. That call must come from inside a running
    // test, since current_test_info() is null outside one.
    static const std::string path = [] {
        std::string d = testing::TempDir() + "ymtool_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                        "_" + std::to_string(getpid()) + "/";
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ymtool starts to read the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Result ymtool(const std::string& args) {
    const std::string errPath = dir() + "ymtool_stderr.txt";
    // The shell splits args at spaces, so paths in it must hold none. Each run overwrites the same
    // error file.
    const std::string command = std::string(YMTOOL_PATH) + " " + args + " 2>" + errPath;
    Result r{-1, {}, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char chunk[4096];
    // Standard output is drained before pclose, as a child blocked on a full pipe would not exit.
    // Appending by length keeps zero bytes in binary output.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.out.append(chunk, n);
    const int wait = pclose(pipe);
    // A wait status without a normal exit becomes -1, which matches none of the statuses expected
    // here.
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.err = readFile(errPath);
    return r;
}

// Goes from the highest byte down, so 44 AC 00 00 gives 0xAC44, 44100. The caller must make sure
// that four bytes exist from at.
uint32_t le32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// One second of a YM3 song: 50 frames of three tones.
std::string songFile() {
    RegisterDump song;
    song.frames = patternFrames<14>(50);
    // Mixer value 0x38 turns the three tones on and noise off; the volumes are the fixed levels
    // 15, 12 and 10, without the envelope.
    for (auto& f : song.frames) f[7] = 0x38, f[8] = 0x0F, f[9] = 0x0C, f[10] = 0x0A;
    const std::string path = dir() + "tones.ym";
    writeFile(path, song.build());
    return path;
}

TEST(Ymtool, RejectsBadArgumentsAndBadSongs) {
    const std::string song = songFile();
    const std::string junk = dir() + "junk.ym";
    writeFile(junk, Bytes{'N', 'O', 'P', 'E', 0, 1, 2, 3});
    const std::string out = dir() + "x.wav";
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    // Status 2 stands for a refused command line, including an output that cannot be opened, and
    // status 1 for an input song that is missing or unreadable.
    const Case cases[] = {
        {"", 2, "usage"},
        {"frobnicate", 2, "unknown command"},
        {"info", 2, "no song given"},
        {"info --xml " + song, 2, "unknown option"},
        {"info " + song + " " + song, 2, "more than one song"},
        {"render " + song, 2, "no output"},
        {"render -o " + out, 2, "no song given"},
        {"render " + song + " -o " + dir() + "x.mp3", 2, ".wav or .raw"},
        {"render " + song + " -o " + out + " --seconds soon", 2, "--seconds"},
        {"render " + song + " -o " + out + " --seconds -1", 2, "--seconds"},
        {"render " + song + " -o " + out + " --samples 10 --seconds 1", 2, "not both"},
        {"render " + song + " -o " + out + " --chunk 0", 2, "--chunk"},
        {"render " + song + " -o " + out + " --seek", 2, "--seek"},
        {"render " + song + " -o " + out + " --loud", 2, "unknown option"},
        {"render " + song + " -o /nonexistent/dir/x.wav", 2, "cannot open"},
        {"info " + dir() + "missing.ym", 1, "File not Found"},
        {"render " + junk + " -o " + out, 1, "Unknow YM format !"},
        {"info --json " + junk, 1, "Unknow YM format !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = ymtool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ymtool("--help").status, 0);
}

TEST(Ymtool, RenderWritesWavAndRawSamples) {
    const std::string song = songFile();
    const std::string wav = dir() + "tones.wav";
    const std::string raw = dir() + "tones.raw";
    // 1000 is no multiple of 300: three full chunks make 900 samples, and the last must be cut to
    // 100.
    ASSERT_EQ(ymtool("render " + song + " -o " + wav + " --samples 1000 --chunk 300").status, 0);
    ASSERT_EQ(ymtool("render " + song + " -o " + raw + " --samples 1000 --chunk 300").status, 0);
    const std::string w = readFile(wav);
    const std::string r = readFile(raw);
    // Must stop the test on a wrong size, because the reads at fixed offsets below rely on the 44
    // header bytes being there.
    ASSERT_EQ(w.size(), 44u + 2000u);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    EXPECT_EQ(le32(w, 4), 36u + 2000u);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(w, 16), 16u);
    EXPECT_EQ(le32(w, 20), 1u | (1u << 16));  // PCM, mono
    EXPECT_EQ(le32(w, 24), 44100u);
    EXPECT_EQ(le32(w, 28), 88200u);
    EXPECT_EQ(le32(w, 32), 2u | (16u << 16));  // block align 2, 16 bits
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(le32(w, 40), 2000u);
    EXPECT_EQ(w.substr(44), r);
    // Without this, two silent renders would also compare equal.
    EXPECT_NE(r, std::string(2000, '\0'));

    // With "-" as output the samples go to standard output without a header, so they must equal
    // the raw file.
    const Result piped = ymtool("render " + song + " -o - --samples 1000 --chunk 300");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, r);
}

TEST(Ymtool, RenderLengthFollowsTheSong) {
    const std::string song = songFile();
    const std::string raw = dir() + "len.raw";
    struct Case {
        std::string options;
        std::size_t samples;
    };
    // One frame is 44100 / 50 = 882 samples. With --loop the song does not end at its last frame,
    // so the render from 500 ms still reaches the full 44100.
    const Case cases[] = {
        {"", 44100},                              // the song's 1,000 ms
        {"--seek 500 --chunk 882", 22050 + 882},  // ends early: 25 frames, then the step that ends it
        {"--seek 500 --chunk 882 --loop", 44100},
        {"--seconds 0.5", 22050},
        {"--samples 50000", 50000},  // past the end, in silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(ymtool("render " + song + " -o " + raw + " " + c.options).status, 0);
        EXPECT_EQ(readFile(raw).size(), 2 * c.samples);
    }
}

TEST(Ymtool, InfoPrintsTheSongAsTextOrJson) {
    HeaderDump song;
    song.frames = patternFrames<16>(125);  // 2.5 s at 50 frames per second
    song.title = "Say \"hi\"\\";
    song.author = "J\xe9r\xf4me";
    song.comment = "line\nbreak \xc3\xa9";
    const std::string path = dir() + "info.ym";
    writeFile(path, song.build());

    const Result json = ymtool("info --json " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    // The 125 frames last 2500 ms; durationSeconds drops the half second and gives 2.
    for (const char* part : {"\"title\": \"Say \\\"hi\\\"\\\\\"", "\"author\": \"J\\u00e9r\\u00f4me\"",
                             "\"comment\": \"line\\nbreak \xc3\xa9\"", "\"formatName\": \"YM 6\"",
                             "\"playerName\": \"YM-Chip driver\"", "\"durationMs\": 2500", "\"durationSeconds\": 2",
                             "\"seekable\": true", "\"frameRate\": 50", "\"frames\": 125"}) {
        EXPECT_NE(json.out.find(part), std::string::npos) << part << " in " << json.out;
    }
    EXPECT_EQ(json.out.front(), '{');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");

    const Result text = ymtool("info " + path);
    ASSERT_EQ(text.status, 0);
    for (const char* part :
         {"format:     YM 6", "duration:   0:02.500 (2500 ms)", "frames:     125", "frame rate: 50 Hz"}) {
        EXPECT_NE(text.out.find(part), std::string::npos) << part << " in " << text.out;
    }
}

}  // namespace
