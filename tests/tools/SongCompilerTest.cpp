/*
 * Calls the song compiler in-process and checks its result in three ways. The shipped source must
 * reproduce the committed song file exactly, a tiny song is compared field by field with a
 * hand-written YM6 layout, and a table of broken sources must each raise a SongError containing
 * the expected text. The first test notices any change in output, while the second helps to show
 * which part of the format moved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SongCompiler.h"
#include "SongParser.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The expectation is not fatal: a missing file is reported by its path and the test goes on
    // with an empty string.
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SongCompiler, RegeneratesTheCommittedSongByteForByte) {
    const std::string source = ReadFile(VORNEXA_SOURCE_DIR "/game/assets/song.txt");
    const std::string committed = ReadFile(VORNEXA_SOURCE_DIR "/game/assets/song.ym");
    const std::vector<uint8_t> compiled = songc::CompileSong(source);
    // Comparing inside EXPECT_TRUE prints the hint below on a mismatch instead of dumping two long
    // byte vectors.
    EXPECT_TRUE(compiled == std::vector<uint8_t>(committed.begin(), committed.end()))
        << "song.ym is out of date: rebuild the song_assets target";
}

// Two steps of two frames: a4 on voice A, then silence.
const char* const kTinySong = R"(
title "Tiny"
author "Me"
comment "x"
clock 1773400
rate 50
step 2
bar 2
instrument beep
  volume 15 12
end
pattern p beep
  a4 -
end
order
  p - -
end
)";

TEST(SongCompiler, WritesAnInterleavedYm6FileWithItsHeaderAndTexts) {
    const std::vector<uint8_t> ym = songc::CompileSong(kTinySong);
    const std::vector<uint8_t> header = {'Y', 'M',  '6',  '!',  'Z', 'i', 'R', 'f', 'O', 'n',
                                         'K', '!',  0,    0,    0,   4,  // frames
                                         0,   0,    0,    1,             // attributes: interleaved
                                         0,   0,                         // digidrums
                                         0,   0x1B, 0x0F, 0x58,          // 1,773,400 Hz
                                         0,   50,                        // frames per second
                                         0,   0,    0,    0,             // loop frame
                                         0,   0,                         // extra header bytes
                                         'T', 'i',  'n',  'y',  0,   'M', 'e', 0,   'x', 0};
    // The header is followed by 16 registers of 4 frames and the 4-byte end mark: 44 + 64 + 4 =
    // 112 bytes. This has to be fatal, since the comparisons below read at fixed offsets.
    ASSERT_EQ(ym.size(), header.size() + 16 * 4 + 4);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), ym.begin()));

    // Register by register, four frames each.
    const uint8_t* planes = ym.data() + header.size();
    // Interleaved data holds all frames of register 0, then all of register 1, and so on. With 4
    // frames, register 8 takes bytes 32 to 35 after the header.
    auto plane = [&](int reg) { return std::vector<uint8_t>(planes + 4 * reg, planes + 4 * reg + 4); };
    using ::testing::ElementsAre;
    // The period is clock / (16 * f): 1773400 / 7040 is about 251.9, rounded to 252. It fits in
    // the low byte, so register 1 stays 0, and it is kept through the silent step.
    EXPECT_THAT(plane(0), ElementsAre(252, 252, 252, 252));  // a4 = 440 Hz
    EXPECT_THAT(plane(1), ElementsAre(0, 0, 0, 0));
    // A cleared mixer bit switches a source on: 0x3E opens the tone of voice A, and 0x3F closes
    // everything for the rest.
    EXPECT_THAT(plane(7), ElementsAre(0x3E, 0x3E, 0x3F, 0x3F));
    EXPECT_THAT(plane(8), ElementsAre(15, 12, 0, 0));
    EXPECT_THAT(plane(9), ElementsAre(0, 0, 0, 0));
    // 0xFF marks a frame in which the envelope shape is not written, as writing it would restart
    // the envelope.
    EXPECT_THAT(plane(13), ElementsAre(0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_THAT(plane(14), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(plane(15), ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(std::string(ym.end() - 4, ym.end()), "End!");
}

// The message is a fragment to be found in the error text, not the whole of it.
struct BadSource {
    const char* text;
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.message; }

class SongCompilerErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(SongCompilerErrors, NameTheLineAndTheFault) {
    try {
        songc::CompileSong(GetParam().text);
        // Reached when a faulty source compiles without an exception. An exception of another type
        // is not caught below, and GoogleTest reports it as a failure.
        FAIL() << "compiled";
    } catch (const songc::SongError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(GetParam().message));
    }
}

// Lines count from 1: in the first source "p q -" is the ninth. An unclosed block is reported at
// its opening line, not where the text ran out. The range cases sit just outside the limits, with
// volume 16 above 15 and noise 2 below 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongCompilerErrors,
    ::testing::Values(
        BadSource{"bar 2\ninstrument i\nvolume 1\nend\npattern p i\na4 .\nend\norder\np q -\nend\n",
                  "line 9: no pattern 'q'"},
        BadSource{"bar 2\ninstrument i\nvolume 1\nend\npattern p j\na4 .\nend\n", "line 5: no instrument 'j'"},
        BadSource{"bar 3\ninstrument i\nvolume 1\nend\npattern p i\na4 .\nend\n", "has 2 steps, not 3"},
        BadSource{"bar 2\ninstrument i\nvolume 1\nend\npattern p i\nh4 .\nend\n", "line 6: 'h4' is no note"},
        BadSource{"bar 2\ninstrument i\nvolume 1\nend\npattern p i\na4 *x\nend\n", "line 6: no drum 'x'"},
        BadSource{"bar 2\ninstrument i\nvolume 1\nend\npattern p i\na4:q .\nend\n", "line 6: no chord 'q'"},
        BadSource{"instrument i\nvolume 16\nend\n", "line 2: '16' is outside 0 ... 15"},
        BadSource{"instrument i\nvolume 1 |\nend\n", "line 2: the loop mark needs values after it"},
        BadSource{"instrument i\nnoise 2\nend\n", "line 2: '2' is outside 3 ... 31"},
        BadSource{"instrument i\nvolume 1\n", "line 1: 'instrument' has no 'end'"},
        BadSource{"title \"open\n", "line 1: unterminated text"},
        BadSource{"tempo 3\n", "line 1: unknown statement 'tempo'"},
        BadSource{"title \"t\"\n", "the song has no order"}));

}  // namespace
