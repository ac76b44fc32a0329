// Feeds arbitrary bytes to the memory load and, when a song comes out, plays
// a little of it and moves its position around.
#include "ymMusic.h"

#include <cstddef>
#include <cstdint>

namespace {
YmMusic* sharedMusic() {
    static YmMusic* music = ymMusicCreate();
    return music;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YmMusic* music = sharedMusic();
    ymMusicSetLoopMode(music, size & 1);
    if (!ymMusicLoadMemory(music, data, static_cast<YmU32>(size))) return 0;

    SongInfo info;
    ymMusicGetInfo(music, &info);
    static YmS16 buffer[2048];
    ymMusicCompute(music, buffer, 2048);
    const YmU32 length = static_cast<YmU32>(info.durationMs);
    ymMusicSeek(music, length / 2);
    ymMusicCompute(music, buffer, 1000);
    ymMusicGetPos(music);
    ymMusicSeek(music, length);
    ymMusicCompute(music, buffer, 2048);
    ymMusicRestart(music);
    ymMusicCompute(music, buffer, 100);
    ymMusicGetPos(music);
    return 0;
}
