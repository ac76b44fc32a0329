// Controls issued from another thread while ymMusicCompute renders: each
// waits for the render in progress, so neither side sees a torn change.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace playertest;
using namespace songbuilder;

namespace {

// Renders 400 buffers of 1000 samples on a second thread while the calling thread cycles through
// eight control calls, until an atomic flag reports the renderer finished. The test below runs it
// against a register dump, a digi-mix and a tracker song, so the same controls meet three kinds of
// playback state. The renderer uses the caller's music object and a local flag, so it is joined
// before the function reads the position or returns.
void hammer(YmMusic* music, int32_t frameCount) {
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        Samples buffer(1000);
        for (int i = 0; i < 400; ++i) ymMusicCompute(music, buffer.data(), static_cast<int32_t>(buffer.size()));
        done = true;
    });
    for (uint32_t i = 0; !done; ++i) {
        switch (i % 8) {
        // Here i is a multiple of 8, so the targets run 0, 8, 16 up to 2992 and then start again
        // at 0.
        case 0: ymMusicSeek(music, i % 3000); break;
        case 1: ymMusicStop(music); break;
        case 2: ymMusicPlay(music); break;
        case 3: ymMusicRestart(music); break;
        case 4: ymMusicSetLoopMode(music, static_cast<YmBool>(i & 8) ? 1 : 0); break;
        case 5: EXPECT_LE(ymMusicGetPos(music), 3000u); break;
        case 6: ymMusicSetQuality(music, static_cast<YmS32>((i >> 3) & 1)); break;
        default: ymMusicGetRegister(music, static_cast<YmS32>(i % 14)); break;
        }
    }
    renderer.join();
    // With the renderer joined, the player's position can be read directly without racing a
    // render.
    EXPECT_GE(music->framePlayer.framePosition(), 0);
    EXPECT_LE(music->framePlayer.framePosition(), frameCount);
}

TEST(PlayerThreads, ControlsWaitForTheRender) {
    {
        SCOPED_TRACE("register dump");
        HeaderDump song;
        song.frames = patternFrames<16>(150);
        auto music = loadSong(song.build());
        hammer(music.get(), 150);
    }
    {
        SCOPED_TRACE("digi-mix");
        MixSong song;
        song.samples = Bytes(3000, 40);
        // About 270 ms in total (three plays of 90 ms), so most seek targets lie past the end.
        song.blocks = {{0, 1000, 2, 11025}, {1000, 2000, 1, 22050}};
        auto music = loadSong(song.build());
        hammer(music.get(), music->song->frameCount);
    }
    {
        SCOPED_TRACE("tracker");
        TrackerSong song;
        song.samples = {trackerSample(Bytes(500, 200), 500)};
        for (int l = 0; l < 150; ++l) song.lines.push_back({TrackerCell{0, 40, true, 8000}, TrackerCell{}});
        auto music = loadSong(song.build());
        hammer(music.get(), 150);
    }
}

}  // namespace
