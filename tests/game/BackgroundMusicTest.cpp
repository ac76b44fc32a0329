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
// How many starts of the stream find an audio output.
int serverStarts = 1;
YmU32 position = 0;
// The address is only compared and never dereferenced, so it need not point to an object.
YmMusic* const kHandle = reinterpret_cast<YmMusic*>(0x1234);

void Record(const std::string& call, YmMusic* music) {
    // A call with another handle gets a changed text, so the comparison at the end of the test
    // fails and shows which call it was.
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
    return serverStarts-- > 0 ? 1 : 0;
}
void ymMusicPlay(YmMusic* music) { Record("play", music); }
void ymMusicPause(YmMusic* music) { Record("pause", music); }
YmU32 ymMusicGetPos(YmMusic* music) {
    Record("get pos", music);
    return position;
}
YmU32 ymMusicSeek(YmMusic* music, YmU32 timeMs) {
    Record("seek " + std::to_string(timeMs), music);
    position = timeMs;
    return timeMs;
}
// As the library's: it stops (rewinds) the object, whether or not a stream runs.
YmS32 ymMusicSoundServerStop(YmMusic* music) {
    Record("stop server", music);
    position = 0;
    return 1;
}
void ymMusicDestroy(YmMusic* music) { Record("destroy", music); }
}

namespace {

using ::testing::ElementsAre;

class BackgroundMusicTest : public ::testing::Test {
protected:
    // The log outlives each test, so without this a test would also see the calls of the one
    // before it.
    void SetUp() override { calls.clear(); }
};

TEST_F(BackgroundMusicTest, StartsTheLoopingSongAndPlaysOnceTheServerRuns) {
    serverStarts = 1;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    music.StopMusic();
    // ElementsAre accepts no extra calls, so this also proves that StopMusic does not pause first.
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
    // Neither play nor pause may appear, yet the server is stopped and the handle destroyed
    // although the start failed.
    EXPECT_THAT(calls, ElementsAre("create", "load song", "loop 1", "start server", "stop server", "destroy"));
}

TEST_F(BackgroundMusicTest, OffStopsTheStreamAndOnStartsItAgainWhereTheSongWas) {
    serverStarts = 2;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    EXPECT_TRUE(music.HasOutput());
    calls.clear();
    position = 73460;
    music.SetPlaying(false);
    music.SetPlaying(false);
    // The song is held before its position is read, so no buffer moves it
    // on before the stop; the stop closes the device.
    EXPECT_THAT(calls, ElementsAre("pause", "get pos", "stop server"));
    calls.clear();
    music.SetPlaying(true);
    music.SetPlaying(true);
    EXPECT_THAT(calls, ElementsAre("seek 73460", "play", "start server"));
    EXPECT_TRUE(music.HasOutput());
    // Quitting with the music off makes the same calls as ever: a stop of
    // the stream that no longer runs, then the object goes.
    music.SetPlaying(false);
    calls.clear();
    music.StopMusic();
    EXPECT_FALSE(music.HasOutput());
    EXPECT_THAT(calls, ElementsAre("stop server", "destroy"));
}

TEST_F(BackgroundMusicTest, WhenTheOutputCannotOpenAgainTheMusicStaysSilent) {
    serverStarts = 1;
    vornexa::BackgroundMusic music;
    music.StartMusic();
    music.SetPlaying(false);
    music.SetPlaying(true);
    EXPECT_FALSE(music.HasOutput());
    calls.clear();
    music.SetPlaying(false);
    music.SetPlaying(true);
    EXPECT_THAT(calls, ElementsAre()) << "nothing to switch any more";
    music.StopMusic();
    EXPECT_THAT(calls, ElementsAre("stop server", "destroy"));
}

}  // namespace
