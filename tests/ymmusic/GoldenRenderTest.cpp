// Rendered output of one song of each kind in both modes, pinned by
// checksum so that any change to what the player or the chip produces shows
// up.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace playertest;
using namespace songbuilder;

namespace {

// Builds frames of 14 register values and two timer counts, p[14] for slot 1 and p[15] for slot 2.
// Sums are cut to a byte: at f = 64, 0x40 + 64 * 3 = 256 becomes 0. YM5 frames hold no effect
// type, so there the type stays 0 and slot 1 is filled in each frame.
std::vector<Frame16> busyFrames(std::size_t count, bool ym6) {
    std::vector<Frame16> frames(count);
    for (std::size_t f = 0; f < count; ++f) {
        Frame16& p = frames[f];
        const auto b = [](std::size_t v) { return static_cast<uint8_t>(v); };
        p = {b(0x40 + f * 3),
             b(0x01),
             b(0x90 - f),
             b(0x00),
             b(0x20 + f * 5),
             b(0x02 + (f & 1)),
             b(0x06),
             b(f % 4 == 0 ? 0x30 : 0x38),
             b(0x0F),
             b(0x0C),
             b(f % 3 == 0 ? 0x10 : 0x0A),
             b(0x80),
             b(0x02),
             b(f % 6 == 0 ? 0x0A : 0xFF),
             0,
             0};
        // Slot 1 walks through the timer effects on voice A; slot 2 plays a
        // digidrum on voice B every fourth frame.
        const uint8_t type = ym6 ? static_cast<uint8_t>((f / 5) % 4) : 0;
        // For YM6 the type changes every five frames: 0 in frames 0 to 4, 1 in 5 to 9, then 2 and
        // 3, and 0 again from frame 20. Type 1 is the digidrum, which is left to slot 2, so slot 1
        // stays empty in those frames.
        if (type != 1) {
            // The effect shares its byte with the tone period, so the bits are or-ed in: type 2
            // makes 0x01 into 0x91 and the low four bits keep the period.
            p[1] |= static_cast<uint8_t>((type << 6) | 0x10);
            p[6] |= 0x40;  // predivisor 10
            p[14] = static_cast<uint8_t>(40 + f % 50);
        }
        if (f % 4 == 0) {
            // YM6 needs the type in the top two bits, 0x40 for a digidrum, besides the voice bits
            // 0x20; YM5 takes the voice bits alone.
            p[3] |= ym6 ? 0x60 : 0x20;
            p[8] |= 0x20;  // predivisor 4
            // On drum frames voice B's volume byte holds the drum number: 0 in frame 0, 1 in frame
            // 4, 0 in frame 8. It must stay below the number of drums in the song, which is two.
            p[9] = static_cast<uint8_t>(f / 4 % 2);
            p[15] = 60;
        }
    }
    return frames;
}

// A sawtooth around 128 that stays within 83 to 172. With step 7 it starts 83, 90, 97 and falls
// back from 167 to 84 at i = 13.
Bytes drum(std::size_t size, int step) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(128 + ((static_cast<int>(i) * step) % 90) - 45);
    return out;
}

#if defined(__OPTIMIZE__)
// GCC and Clang define __OPTIMIZE__ in optimized builds. The flag selects between the two
// band-limited checksums of YM5 and YM2.
constexpr bool kOptimized = true;
#else
constexpr bool kOptimized = false;
#endif

TEST(GoldenRender, EachKindRendersAsBefore) {
    struct Case {
        const char* name;
        Bytes song;
        uint64_t checksum;
        uint64_t bandLimitedChecksum;
    };
    HeaderDump ym6;
    ym6.frames = busyFrames(100, true);
    ym6.drums = {drum(700, 7), drum(300, 13)};
    HeaderDump ym5 = ym6;
    ym5.tag = "YM5!";
    // Rebuilt, not kept from the YM6 copy, because the two formats mark their effects differently.
    // The drums are shared.
    ym5.frames = busyFrames(100, false);

    RegisterDump ym2;
    ym2.tag = "YM2!";
    for (std::size_t f = 0; f < 100; ++f) {
        const auto b = [](std::size_t v) { return static_cast<uint8_t>(v); };
        // Byte 10 starts a drum every eighth frame: the top bit marks it and the low bits count
        // up, from 0x80 in frame 0 to 0x8C in frame 96.
        ym2.frames.push_back({b(0x60 + f), b(0x01), b(0x30 + 2 * f), b(0x01), b(0x10), b(0x00), b(0x04), b(0x30),
                              b(0x0E), b(0x0B), b(f % 8 == 0 ? 0x80 | (f / 8 % 40) : 0x09), b(0x40), b(120 + f % 60),
                              b(f % 10 == 0 ? 0x00 : 0xFF)});
    }

    MixSong mix;
    mix.samples.resize(4000);
    for (std::size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] = static_cast<uint8_t>((i * i / 7) ^ (i >> 3));
    // The blocks cover the 4000 samples end to end. One pass lasts about 0.58 s, so the two
    // seconds pulled below also cross the loop three times.
    mix.blocks = {{0, 1500, 2, 11025}, {1500, 2000, 1, 16000}, {3500, 500, 3, 8000}};

    TrackerSong tracker;
    tracker.voiceCount = 3;
    tracker.attributes = 1u << 28;
    tracker.samples = {trackerSample(drum(900, 5), 400), trackerSample(drum(2000, 3), 0),
                       trackerSample(drum(300, 17), 300)};
    for (int l = 0; l < 100; ++l) {
        tracker.lines.push_back(
            {TrackerCell{static_cast<uint8_t>(l % 8 == 0 ? 0 : 0xFF), 50, true, static_cast<uint16_t>(3000 + 40 * l)},
             TrackerCell{static_cast<uint8_t>(l % 16 == 0 ? 1 : 0xFF), 63, false, 8000},
             TrackerCell{static_cast<uint8_t>(l % 3 == 0 ? 2 : 0xFF), static_cast<uint8_t>(l % 64), l % 2 == 0,
                         static_cast<uint16_t>(l % 5 == 0 ? 0 : 6000)}});
    }

    const Case cases[] = {
        {"YM6", ym6.build(), 10801786239641382243ull, 105780652071957031ull},
        {"YM5", ym5.build(), 1167398171318102457ull, kOptimized ? 984554705669537485ull : 16178777829631991944ull},
        {"YM2", ym2.build(), 2933159579856285308ull, kOptimized ? 17587224637661769444ull : 4196721118436911527ull},
        {"MIX1", mix.build(), 1723725495451318031ull, 16189646717697814640ull},
        {"YMT2", tracker.build(), 10865637917879173628ull, 839777032132576099ull},
    };
    // The band-limited kernels run fused multiply-adds where the processor
    // has them and the compiler fuses them, which round differently: the
    // checksums are those of such a processor, in optimized and in
    // unoptimized builds.
#if defined(__x86_64__) || defined(__i386__)
    const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    const bool fused = false;
#endif
    for (const Case& c : cases) {
        for (int32_t quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
            // Without fused multiply-add the sums round differently and no checksum here applies,
            // so only the exact quality is checked on such a machine.
            if (quality == YM_QUALITY_BANDLIMITED && !fused) continue;
            SCOPED_TRACE(std::string(c.name) + (quality == YM_QUALITY_EXACT ? ", exact" : ", band-limited"));
            auto music = loadSong(c.song, true);
            ymMusicSetQuality(music.get(), quality);
            // The request size is part of what is pinned: under the default frame timing, register
            // songs sound different when asked for in other pieces, so another size needs new
            // checksums.
            Samples out = pull(music.get(), 2 * 44100, 11025);
            const auto [low, high] = std::minmax_element(out.begin(), out.end());
            // Keeps a silent or nearly silent render from being pinned as a valid result when
            // checksums are renewed.
            EXPECT_GT(*high - *low, 4000) << "the song should be audible";
            if (quality == YM_QUALITY_BANDLIMITED) {
                // And without the low-pass, which takes another path.
                auto unfiltered = loadSong(c.song, true);
                ymMusicSetQuality(unfiltered.get(), quality);
                ymMusicSetLowpassFiler(unfiltered.get(), 0);
                const Samples more = pull(unfiltered.get(), 44100, 11025);
                // One checksum covers both renders, the two filtered seconds followed by one
                // unfiltered second, so their order and lengths matter.
                out.insert(out.end(), more.begin(), more.end());
            }
            EXPECT_EQ(fnv1a(out), quality == YM_QUALITY_EXACT ? c.checksum : c.bandLimitedChecksum);
        }
    }
}

}  // namespace
