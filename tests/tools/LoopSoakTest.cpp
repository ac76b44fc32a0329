// The soak's checks on songs whose frames outlast a request of the sound
// server: fewer than four frames a second, where the first request ends
// before any frame is written.
#include "LoopSoak.h"
#include "SongBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

TEST(LoopSoak, SongsOfFewerThanFourFramesASecondPassEveryCheck) {
    for (const uint16_t rate : {1, 3}) {
        SCOPED_TRACE(rate);
        // One steady tone on voice A, and changing registers that stay
        // silent (voices B and C, noise, envelope) without effects: every
        // repeat sounds alike, and the positions and registers tell.
        songbuilder::HeaderDump song;
        song.frameRate = rate;
        song.frames = songbuilder::patternFrames<16>(12);
        for (auto& frame : song.frames) {
            frame[0] = 0x40, frame[1] = 0x01;
            frame[3] &= 0x0F;
            frame[7] = 0x3E;
            frame[8] = 0x0F, frame[9] = frame[10] = 0;
        }
        song.loopFrame = 4;
        const std::string path = testing::TempDir() + "soak_" + std::to_string(getpid()) + ".ym";
        const songbuilder::Bytes bytes = song.build();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        SoakFigures figures;
        std::string error;
        const uint64_t seconds = 36u / rate;  // three passes and more
        ASSERT_TRUE(soakSong(path, seconds, nullptr, figures, error)) << error;
        std::remove(path.c_str());
        EXPECT_TRUE(figures.passed(0.1)) << figures.firstFailure << "; " << figures.worstDeviationDb << " dB";
        EXPECT_EQ(figures.positionChecks, figures.requests);
        EXPECT_GE(figures.wrapsExpected, 2u);
        EXPECT_GT(figures.frameRegisterChecks, 0u);
        EXPECT_GT(figures.requestRegisterChecks, 0u);
    }
}

}  // namespace
