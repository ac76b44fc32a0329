// ymtool render's output formats as other programs read them (sox and
// flac), gain and its clip count, repeat and fade lengths, refusing to
// replace a file, and songs rendered side by side.
#include "PseudoTerminal.h"
#include "ToolRunner.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>

using namespace tooltest;
using namespace songbuilder;

namespace {

constexpr std::size_t kFrameSamples = 882;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Half a second of intro on one tone, then one second of loop on another,
// all three voices at full level: loud enough to clip with some gain.
std::string introLoopSong() {
    HeaderDump song;
    song.title = "Intro and loop";
    song.author = "Vornexa tests";
    song.comment = "\xe9t\xe9";  // Latin-1, as old songs carry it
    song.loopFrame = 25;
    for (int f = 0; f < 75; ++f) {
        Frame16 p{};
        const uint16_t period = f < 25 ? 300 : 150;
        for (int v = 0; v < 3; ++v) {
            p[2 * v] = static_cast<uint8_t>(period + v);
            p[2 * v + 1] = static_cast<uint8_t>((period + v) >> 8);
            p[8 + v] = 0x0F;
        }
        p[7] = 0x38;
        p[13] = 0xFF;
        song.frames.push_back(p);
    }
    const std::string path = scratch("introloop.ym");
    writeFile(path, song.build());
    return path;
}

uint16_t le16(const std::string& s, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Each sample type in its WAV format as sox reads it; the 16-bit, 24-bit
// and float files hold the same signal, sample for sample, since the exact
// output is whole 16-bit steps.
TEST(RenderFormat, SoxReadsEverySampleType) {
    const std::string song = introLoopSong();
    struct Case {
        const char* options;
        const char* rate;
        const char* channels;
        const char* bits;
        const char* encoding;
        uint16_t tag;
        const char* samples;
    };
    const Case cases[] = {
        {"--format s16", "44100", "1", "16", "Signed Integer PCM", 1, "66150"},
        {"--format s24", "44100", "1", "24", "Signed Integer PCM", 0xFFFE, "66150"},
        {"--format f32", "44100", "1", "32", "Floating Point PCM", 3, "66150"},
        {"--rate 48000 --stereo ABC --format f32", "48000", "2", "32", "Floating Point PCM", 3, "72000"},
        {"--rate 22050 --stereo cab:40 --format s24", "22050", "2", "24", "Signed Integer PCM", 0xFFFE, "33075"},
    };
    std::string reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string wav = scratch("type.wav");
        const Result r = ymtool("render " + song + " -o " + wav + " --force " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(trimmed(shell("soxi -r " + wav).out), c.rate);
        EXPECT_EQ(trimmed(shell("soxi -c " + wav).out), c.channels);
        EXPECT_EQ(trimmed(shell("soxi -b " + wav).out), c.bits);
        EXPECT_EQ(trimmed(shell("soxi -e " + wav).out), c.encoding);
        EXPECT_EQ(trimmed(shell("soxi -s " + wav).out), c.samples);
        EXPECT_EQ(le16(readFile(wav), 20), c.tag);
        if (std::string(c.rate) != "44100") continue;
        const Result decoded = shell("sox " + wav + " -t s32 -");
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        ASSERT_EQ(decoded.out.size(), 66150u * 4);
        if (reference.empty()) reference = decoded.out;
        EXPECT_TRUE(decoded.out == reference) << "the samples differ from the 16-bit file's";
    }
    // Left comes first: in ABC voice A alone is all on the left, in CBA all
    // on the right.
    for (const char* layout : {"ABC", "CBA"}) {
        SCOPED_TRACE(layout);
        const std::vector<int16_t> stereo =
            samplesOf(ymtool("render " + song + " -o - --mute BC --stereo " + layout).out);
        ASSERT_EQ(stereo.size(), 2 * 66150u);
        int left = 0, right = 0;
        for (std::size_t i = 0; i < stereo.size(); i += 2) {
            left = std::max(left, std::abs(stereo[i]));
            right = std::max(right, std::abs(stereo[i + 1]));
        }
        EXPECT_GT(layout[0] == 'A' ? left : right, 3000);
        EXPECT_EQ(layout[0] == 'A' ? right : left, 0);
    }
}

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// 44,100 Hz mono 16-bit without dither is what ymMusicCompute gives in whole
// frames, in both modes.
TEST(RenderFormat, TheDefaultOutputIsTheLibrarysOwn) {
    const std::string song = introLoopSong();
    for (const bool bandLimited : {false, true}) {
        SCOPED_TRACE(bandLimited);
        MusicPtr music(ymMusicCreate(), ymMusicDestroy);
        ASSERT_EQ(ymMusicLoad(music.get(), song.c_str()), 1);
        ymMusicSetQuality(music.get(), bandLimited ? YM_QUALITY_BANDLIMITED : YM_QUALITY_EXACT);
        std::vector<int16_t> expected(75 * kFrameSamples);
        for (std::size_t done = 0; done < expected.size(); done += kFrameSamples)
            ymMusicCompute(music.get(), expected.data() + done, kFrameSamples);
        const Result r = ymtool("render " + song + " -o - " + (bandLimited ? "--hq --dither none" : ""));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(samplesOf(r.out), expected);
    }
    // Dither is on by default with --hq only, and then moves some samples by a step.
    const std::vector<int16_t> plain = samplesOf(ymtool("render " + song + " -o - --hq --dither none").out);
    const std::vector<int16_t> dithered = samplesOf(ymtool("render " + song + " -o - --hq").out);
    ASSERT_EQ(plain.size(), dithered.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_LE(std::abs(plain[i] - dithered[i]), 2);
        moved += plain[i] != dithered[i];
    }
    EXPECT_GT(moved, plain.size() / 4);
    // And in the exact mode when asked.
    EXPECT_NE(ymtool("render " + song + " -o - --dither tpdf").out, ymtool("render " + song + " -o -").out);
}

// A FLAC file decodes to the samples of the WAV file of the same type, also
// with dither (the same generator, the same seed), also on standard output;
// the song's texts are its Vorbis comments, in UTF-8.
TEST(RenderFormat, FlacDecodesToTheSamplesOfTheWavFile) {
    const std::string song = introLoopSong();
    const std::string flac = scratch("song.flac"), wav = scratch("song.wav"), piped = scratch("piped.flac");
    struct Case {
        const char* options;
        const char* sampleFormat;  // of sox's raw output
    };
    const Case cases[] = {{"", "s16"}, {"--hq", "s16"}, {"--format s24 --gain -3", "s24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(ymtool("render " + song + " -q --force -o " + flac + " " + c.options).status, 0);
        ASSERT_EQ(ymtool("render " + song + " -q --force -o " + wav + " " + c.options).status, 0);
        const Result fromFlac = shell("flac -d -c -s --force-raw-format --endian=little --sign=signed " + flac);
        const Result fromWav = shell(std::string("sox ") + wav + " -t " + c.sampleFormat + " -");
        ASSERT_EQ(fromFlac.status, 0) << fromFlac.err;
        EXPECT_EQ(fromFlac.out.size(), 66150u * (std::string(c.sampleFormat) == "s24" ? 3 : 2));
        EXPECT_TRUE(fromFlac.out == fromWav.out) << "the FLAC file holds other samples";
    }
    ASSERT_EQ(ymtool("render " + song + " --format flac -o - > " + piped).status, 0);
    ASSERT_EQ(ymtool("render " + song + " --force -o " + flac).status, 0);
    const std::string decode = "flac -d -c -s --force-raw-format --endian=little --sign=signed ";
    EXPECT_TRUE(shell(decode + piped).out == shell(decode + flac).out);

    const Result tags = shell("metaflac --export-tags-to=- " + flac);
    EXPECT_EQ(tags.out,
              std::string("TITLE=Intro and loop\nARTIST=Vornexa tests\nCOMMENT=\xc3\xa9t\xc3\xa9\nENCODER=ymtool ") +
                  YMMUSIC_VERSION_STRING + "\n");
    EXPECT_EQ(trimmed(shell("metaflac --show-total-samples --show-sample-rate --show-bps " + flac).out),
              "66150\n44100\n16");
}

// --repeat plays the intro once and the loop part N times; --fade brings
// the last seconds down to silence wherever the render ends, and leaves
// everything before them as it was.
TEST(RenderFormat, RepeatAndFadeLengths) {
    const std::string song = introLoopSong();
    const auto render = [&](const std::string& options) {
        const Result r = ymtool("render " + song + " -o - " + options);
        EXPECT_EQ(r.status, 0) << r.err;
        return samplesOf(r.out);
    };
    struct Length {
        const char* options;
        std::size_t samples;
    };
    const Length lengths[] = {
        {"", 75 * kFrameSamples},
        {"--repeat 1", 75 * kFrameSamples},
        {"--repeat 3", (25 + 3 * 50) * kFrameSamples},
        {"--repeat 3 --rate 48000", (25 + 3 * 50) * 960},
        {"--repeat 2 --fade 0.5", (25 + 2 * 50) * kFrameSamples},
        {"--seconds 0.25 --fade 2", 11025},
    };
    for (const Length& c : lengths) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(render(c.options).size(), c.samples);
    }

    // The loop part comes back as the loop plays it.
    const std::vector<int16_t> repeated = render("--repeat 3");
    const std::vector<int16_t> looped = render("--loop --samples " + std::to_string(repeated.size()));
    EXPECT_EQ(repeated, looped);

    struct Fade {
        std::string options;
        std::string plain;
        std::size_t fadeSamples;
    };
    const Fade fades[] = {
        {"--fade 0.5", "", 22050},
        {"--seconds 0.25 --fade 2", "--seconds 0.25", 11025},  // longer than the render: all of it
        // The song ends before the length planned from it: the fade follows the end.
        {"--seek 500 --chunk 882 --fade 0.1", "--seek 500 --chunk 882", 4410},
    };
    for (const Fade& c : fades) {
        SCOPED_TRACE(c.options);
        const std::vector<int16_t> faded = render(c.options), plain = render(c.plain);
        ASSERT_EQ(faded.size(), plain.size());
        ASSERT_GT(faded.size(), 1000u);
        const std::size_t start = plain.size() > c.fadeSamples ? plain.size() - c.fadeSamples : 0;
        const std::size_t skipped = c.fadeSamples - (plain.size() - start);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(start), faded.begin()));
        for (std::size_t i = start; i < plain.size(); ++i) {
            const double gain = static_cast<double>(c.fadeSamples - 1 - (i - start + skipped)) / c.fadeSamples;
            ASSERT_NEAR(faded[i], plain[i] * gain, 1.0) << "sample " << i;
        }
        EXPECT_EQ(faded.back(), 0);
    }
}

// Gain scales the samples; what goes past full scale clips, and the
// summary counts it. -q leaves the summary out.
TEST(RenderFormat, GainClipsAndCountsTheClippedSamples) {
    const std::string song = introLoopSong();
    const std::vector<int16_t> plain = samplesOf(ymtool("render " + song + " -o -").out);
    const int16_t peak = *std::max_element(plain.begin(), plain.end());
    ASSERT_GT(peak, 8000);  // so that 12 dB clips it
    struct Case {
        double db;
        const char* text;
    };
    const Case cases[] = {{12.0, "12"}, {-6.0, "-6"}, {0.0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double gain = std::pow(10.0, c.db / 20.0);
        std::size_t clipped = 0;
        std::vector<int16_t> expected(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const double v = std::nearbyint(static_cast<double>(static_cast<float>(plain[i] / 32768.0 * gain)) * 32768);
            clipped += v > 32767 || v < -32768;
            expected[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        const Result r = ymtool("render " + song + " -o - --gain " + c.text);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(samplesOf(r.out), expected);
        EXPECT_TRUE(contains(r.err, ": 0:01.5 of 44,100 Hz mono, 16-bit, gain ")) << r.err;
        if (clipped) {
            ASSERT_GT(clipped, 1000u);
            ASSERT_LT(clipped, 1000000u);
            const std::string thousands = std::to_string(clipped % 1000 + 1000).substr(1);
            EXPECT_TRUE(contains(r.err, "; " + std::to_string(clipped / 1000) + "," + thousands + " samples clipped\n"))
                << r.err;
        } else {
            EXPECT_TRUE(contains(r.err, "; none clipped\n")) << r.err;
        }
        EXPECT_EQ(ymtool("render " + song + " -o - -q --gain " + c.text).err, "");
    }
    // Float keeps what lies beyond full scale, and says so.
    const Result floats = ymtool("render " + song + " -o " + scratch("loud.wav") + " --force --format f32 --gain 12");
    EXPECT_TRUE(contains(floats.err, " samples beyond full scale (kept)\n")) << floats.err;
}

// An existing file is kept unless --force is given, for every command that
// writes one; devices are written as before.
TEST(RenderFormat, ReplacesAFileOnlyWithForce) {
    const std::string song = introLoopSong();
    const std::string target = scratch("kept.out");
    const std::string commands[] = {
        "render " + song + " -o " + target + ".wav",
        "render " + song + " -o " + target + ".flac",
        "pack " + song + " -o " + target + ".wav",
        "unpack " + scratch("kept.lzh") + " -o " + target + ".wav",
    };
    ASSERT_EQ(ymtool("pack " + song + " -o " + scratch("kept.lzh") + " --force").status, 0);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::string path = command.substr(command.rfind(' ') + 1);
        writeFile(path, Bytes{'o', 'l', 'd'});
        const Result refused = ymtool(command);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(contains(refused.err, path + ": the file exists; give --force to overwrite it\n")) << refused.err;
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(ymtool(command + " --force").status, 0);
        EXPECT_NE(readFile(path), "old");
    }
    EXPECT_EQ(ymtool("pack " + song + " -o /dev/null").status, 0);
}

// Songs render side by side into whole files equal to a render of each
// alone; each message is one whole line, and the worst status is the exit
// status.
TEST(RenderFormat, SongsRenderSideBySide) {
    const std::string folder = scratch("side_by_side"), alone = scratch("alone.wav");
    mkdir(folder.c_str(), 0700);
    std::string songs;
    for (int i = 0; i < 6; ++i) {
        const std::string path = scratch("song" + std::to_string(i) + ".ym");
        writeFile(path, threeToneSong(static_cast<std::size_t>(20 + 10 * i)));
        songs += " " + path;
    }
    for (int i = 0; i < 3; ++i) {
        const std::string junk = scratch("junk" + std::to_string(i) + ".ym");
        writeFile(junk, Bytes(100, static_cast<uint8_t>('x')));
        songs += " " + junk;
    }
    const Result r = ymtool("render" + songs + " -o " + folder + " -j 4 --gain -1");
    EXPECT_EQ(r.status, 1);
    std::size_t lines = 0, failures = 0, summaries = 0;
    for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        const std::string line = r.err.substr(at, end - at);
        EXPECT_EQ(line.rfind("ymtool render: ", 0), 0u) << line;
        failures += contains(line, "junk") && contains(line, ".ym: not a YM song: unknown format tag");
        summaries += contains(line, ".wav: 0:0") && contains(line, "; none clipped");
    }
    EXPECT_EQ(failures, 3u) << r.err;
    EXPECT_EQ(summaries, 6u) << r.err;
    EXPECT_EQ(lines, 9u) << r.err;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "song" + std::to_string(i);
        ASSERT_EQ(ymtool("render " + scratch(name + ".ym") + " -q --force --gain -1 -o " + alone).status, 0);
        EXPECT_TRUE(readFile(folder + "/" + name + ".wav") == readFile(alone));
    }
    EXPECT_EQ(shell("ls " + folder + " | wc -l").out, "6\n");
}

// On a terminal, songs rendering side by side share one progress line: the
// songs done, those running and the share of the whole; cleared at the end.
TEST(RenderFormat, SongsSideBySideShareOneProgressLine) {
    const std::string folder = scratch("progress");
    mkdir(folder.c_str(), 0700);
    std::vector<std::string> args = {"render"};
    for (int i = 0; i < 3; ++i) {
        args.push_back(scratch("long" + std::to_string(i) + ".ym"));
        writeFile(args.back(), threeToneSong(1500));  // 30 seconds
    }
    for (const char* option : {"-o", folder.c_str(), "-j", "3"}) args.push_back(option);
    PseudoTerminal terminal(args);
    ASSERT_TRUE(terminal.started());
    EXPECT_EQ(terminal.waitForExit(60), 0);
    const std::string screen = terminal.screen();
    EXPECT_TRUE(
        std::regex_search(screen, std::regex("\rymtool render: [0-2] of 3 done, [1-3] running, +[0-9]+%\033\\[K")))
        << screen;
    EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K");
    EXPECT_EQ(shell("ls " + folder + " | wc -l").out, "3\n");
}

}  // namespace
