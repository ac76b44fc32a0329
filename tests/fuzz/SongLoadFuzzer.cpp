// Feeds arbitrary bytes to the memory load and, when a song comes out, plays
// a little of it, also in another output format, and moves its position
// around.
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

    // Frames in an output format of the length's next bits: another rate,
    // stereo, float or 16-bit, either mode.
    static constexpr YmS32 kRates[4] = {8000, 22050, 96000, 192000};
    const YmOutputFormat format{sizeof(YmOutputFormat),
                                kRates[(size >> 4) & 3],
                                2,
                                static_cast<YmS32>(YM_STEREO_ABC + (size >> 6) % 6),
                                60,
                                (size >> 9) & 1 ? YM_SAMPLE_F32 : YM_SAMPLE_S16,
                                YM_DITHER_AUTO};
    ymMusicSetOutputFormat(music, &format);
    ymMusicSetQuality(music, static_cast<YmS32>((size >> 10) & 1));
    static float frames[2 * 2048];
    ymMusicRenderFrames(music, frames, 2048);
    ymMusicSeek(music, length / 3);
    ymMusicRenderFrames(music, frames, 700);
    ymMusicSetQuality(music, YM_QUALITY_EXACT);
    return 0;
}
