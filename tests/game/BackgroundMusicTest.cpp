// BackgroundMusic against a recording stand-in for the music library, which
// this test program defines in place of the real one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackgroundMusic.h"
#include "embedded_song_lzh.h"
#include "ymMusic.h"

namespace {

std::vector<std::string> calls;
YmBool serverStarts = 1;
YmMusic* const kHandle = reinterpret_cast<YmMusic*>(0x1234);

void Record(const std::string& call, YmMusic* music) {
    calls.push_back(music == kHandle ? call : call + " on a wrong handle");
}

}  // namespace

extern "C" {
YmMusic* ymMusicCreate(void) {
    calls.push_back("create");
    return kHandle;
}
YmBool ymMusicLoadMemory(YmMusic* music, const void* data, YmU32 size) {
    const bool song = data == vornexa_data::song_lzh && size == vornexa_data::song_lzh_size;
    Record(song ? "load song" : "load other data", music);
    return 0;  // a failed load must not stop the music from being started
}
YmBool ymMusicSetLoopMode(YmMusic* music, YmBool loop) {
    Record("loop " + std::to_string(loop), music);
    return loop;
}
YmBool ymMusicSoundServerStart(YmMusic* music) {
    Record("start server", music);
    return serverStarts;
}
void ymMusicPlay(YmMusic* music) { Record("play", music); }
void ymMusicPause(YmMusic* music) { Record("pause", music); }
YmBool ymMusicSoundServerPause(YmMusic* music, YmBool paused) {
    Record(paused ? "pause server" : "resume server", music);
    return 1;
}
YmS32 ymMusicSoundServerStop(YmMusic* music) {
    Record("stop server", music);
    return 1;
}
void ymMusicDestroy(YmMusic* music) { Record("destroy", music); }
}

namespace {

using ::testing::ElementsAre;

class BackgroundMusicTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(BackgroundMusicTest, StartsTheLoopingSongAndPlaysOnceTheServerRuns) {
    serverStarts = 1;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    music.StopMusic();
    EXPECT_THAT(calls, ElementsAre("create", "load song", "loop 1", "start server", "play", "stop server", "destroy"));
}

TEST_F(BackgroundMusicTest, StaysSilentWithoutAnAudioOutputAndStillShutsDown) {
    serverStarts = 0;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    EXPECT_FALSE(music.HasOutput());
    // Nothing plays, so there is nothing to switch.
    music.SetPlaying(false);
    music.SetPlaying(true);
    music.StopMusic();
    EXPECT_THAT(calls, ElementsAre("create", "load song", "loop 1", "start server", "stop server", "destroy"));
}

TEST_F(BackgroundMusicTest, SwitchingOffPausesTheDeviceAndOnResumesIt) {
    serverStarts = 1;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    EXPECT_TRUE(music.HasOutput());
    music.SetPlaying(false);
    music.SetPlaying(true);
    music.StopMusic();
    EXPECT_FALSE(music.HasOutput());
    EXPECT_THAT(calls, ElementsAre("create", "load song", "loop 1", "start server", "play", "pause server",
                                   "resume server", "stop server", "destroy"));
}

}  // namespace
