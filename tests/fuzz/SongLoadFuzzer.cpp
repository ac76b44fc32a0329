// Feeds arbitrary bytes to the memory load and, when a song comes out, plays
// a little of it and moves its position around.
#include "ymMusic.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Archive members that declare a large unpacked size spend every run filling
// megabytes with the depacker, which has a fuzzer of its own; here they
// would only slow the search through the decoder and the player.
constexpr uint32_t kMaxUnpackedBytes = 1u << 20;

bool isLargeMember(const uint8_t* data, size_t size) {
    if (size < 15 || data[0] == 0 || std::memcmp(data + 2, "-lh5-", 5) != 0) return false;
    const uint32_t unpacked =
        uint32_t{data[11]} | uint32_t{data[12]} << 8 | uint32_t{data[13]} << 16 | uint32_t{data[14]} << 24;
    return unpacked > kMaxUnpackedBytes;
}

YmMusic* sharedMusic() {
    static YmMusic* music = ymMusicCreate();
    return music;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (isLargeMember(data, size)) return 0;
    YmMusic* music = sharedMusic();
    // The length's low bits choose the settings, so the bytes stay a song.
    ymMusicSetLoopMode(music, size & 1);
    ymMusicSetLoadFlags(music, static_cast<YmS32>((size >> 1) & 3));
    ymMusicSetFrameTiming(music, static_cast<YmS32>((size >> 3) & 1));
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
