// Starting without a usable audio output fails at once and quietly, and a
// stop then touches no device but still stops the music.
#include "ServerTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace servertest;

namespace {

// Standard error of the process while `action` runs.
template <typename Action>
std::string stderrDuring(Action action) {
    std::fflush(stderr);
    const std::string path = testing::TempDir() + "server_stderr.txt";
    std::FILE* capture = std::fopen(path.c_str(), "w+");
    EXPECT_NE(capture, nullptr);
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    std::string text;
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

struct NoDeviceCase {
    const char* name;
    const char* driver;
    const char* diskFile;
};

void PrintTo(const NoDeviceCase& c, std::ostream* out) { *out << c.name; }

class NoDevice : public testing::TestWithParam<NoDeviceCase> {};

TEST_P(NoDevice, StartFailsAndStopsOnlyTheMusic) {
    const NoDeviceCase& c = GetParam();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", c.diskFile, 1);
    MusicPtr music = loadSong(toneSong(200), true);
    ymMusicPlay(music.get());
    ymMusicSeek(music.get(), 2000);
    ASSERT_EQ(ymMusicGetPos(music.get()), 2000u);

    EXPECT_EQ(ymMusicSoundServerStart(music.get()), 0);
    expectIdle();
    // The music stays as it was until the stop, which rewinds and pauses it.
    int16_t samples[900];
    ymMusicCompute(music.get(), samples, 900);
    EXPECT_GT(ymMusicGetPos(music.get()), 2000u);
    EXPECT_EQ(ymMusicSoundServerStop(music.get()), 0);
    EXPECT_EQ(ymMusicGetPos(music.get()), 0u);
    ymMusicCompute(music.get(), samples, 900);
    EXPECT_EQ(std::count(std::begin(samples), std::end(samples), 0), 900) << "still playing after the stop";
    EXPECT_EQ(ymMusicSoundServerStop(music.get()), 0);
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Server, NoDevice,
                         testing::Values(NoDeviceCase{"UnknownDriver", "no-such-driver", ""},
                                         NoDeviceCase{"UnwritableDiskFile", "disk", "/nonexistent-dir/out.raw"}),
                         [](const testing::TestParamInfo<NoDeviceCase>& info) { return std::string(info.param.name); });

TEST(NoDevice, NullHandleOpensNothing) {
    useDiskDriver(testing::TempDir() + "server_null.raw", 1);
    EXPECT_EQ(ymMusicSoundServerStart(nullptr), 0);
    expectIdle();
}

// Where the machine has no sound card, ALSA fails the open and its error
// lines stay off standard error.
TEST(NoDevice, MissingSoundCardPrintsNothing) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    MusicPtr music = loadSong(toneSong(10), false);
    int started = -1;
    const std::string printed = stderrDuring([&] { started = ymMusicSoundServerStart(music.get()); });
    ymMusicSoundServerStop(music.get());
    if (started == 1) GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EQ(started, 0);
    EXPECT_EQ(printed, "");
}

}  // namespace
