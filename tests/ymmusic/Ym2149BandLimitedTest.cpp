// The band-limited renderer steps the chip exactly as the exact renderer
// does: the exact signal rebuilt from its level changes is the exact output
// sample for sample, under random register writes, effects, clock changes
// and resets, and its state (the registers, and the exact output after it)
// stays the exact renderer's.
#include "Ym2149Emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Drums {
    std::vector<std::vector<uint8_t>> samples;
};

// One frame of random writes and triggers, applied alike to every chip given.
template <typename... Chips>
void randomFrame(std::mt19937& random, const Drums& drums, bool effects, Chips&... chips) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto all = [&](auto&& action) { (action(chips), ...); };
    for (int w = pick(0, 14); w > 0; --w) {
        const int reg = pick(0, 25) == 0 ? pick(-2, 16) : pick(0, 13);
        const int kind = pick(0, 20);
        // Small values reach the period thresholds and the fastest envelopes.
        const int value = kind == 0 ? pick(-70000, 70000) : kind < 8 ? pick(0, 9) : pick(0, 255);
        all([&](Ym2149Emulator& c) { c.setRegister(reg, value); });
    }
    if (pick(0, 40) == 0) {
        const uint32_t clock =
            pick(0, 1) ? 1000000u * static_cast<uint32_t>(pick(1, 4)) : static_cast<uint32_t>(pick(1, 9000000));
        all([&](Ym2149Emulator& c) { c.setClock(clock); });
    }
    if (pick(0, 80) == 0) all([](Ym2149Emulator& c) { c.reset(); });
    if (pick(0, 6) == 0) {
        const int on = pick(0, 1);
        all([&](Ym2149Emulator& c) { c.lowpassOn = on; });
    }
    if (!effects) return;
    for (int v = 0; v < 3; ++v) all([&](Ym2149Emulator& c) { c.cancelTimerSid(v); });
    all([](Ym2149Emulator& c) { c.cancelSyncBuzzer(); });
    for (int t = pick(0, 3); t > 0; --t) {
        const int voice = pick(0, 2);
        const int level = pick(0, 255);
        const uint32_t f = pick(0, 12) == 0 ? static_cast<uint32_t>(pick(0, 4000000))
                                            : 2457600u / static_cast<uint32_t>(pick(4, 30000));
        const std::vector<uint8_t>& drum =
            drums.samples[static_cast<size_t>(pick(0, static_cast<int>(drums.samples.size()) - 1))];
        switch (pick(0, 3)) {
        case 0:
            all([&](Ym2149Emulator& c) { c.triggerDrum(voice, drum.data(), static_cast<uint32_t>(drum.size()), f); });
            break;
        case 1: all([&](Ym2149Emulator& c) { c.triggerTimerSid(voice, f, level); }); break;
        case 2: all([&](Ym2149Emulator& c) { c.triggerSinusSid(voice, f, level); }); break;
        default: all([&](Ym2149Emulator& c) { c.triggerSyncBuzzer(f, level); }); break;
        }
    }
}

Drums makeDrums(std::mt19937& random) {
    Drums drums;
    for (size_t n : {1u, 3u, 40u, 900u, 6000u}) {
        std::vector<uint8_t> d(n);
        for (uint8_t& b : d) b = static_cast<uint8_t>(random());
        drums.samples.push_back(d);
    }
    return drums;
}

void compareStepsWithExact(uint32_t seed, bool effects) {
    std::mt19937 random(seed);
    const Drums drums = makeDrums(random);
    Ym2149Emulator exact(2000000, 1, 44100);
    Ym2149Emulator stepped(2000000, 1, 44100);
    std::vector<int16_t> expected, got;
    for (int frame = 0; frame < 50; ++frame) {
        randomFrame(random, drums, effects, exact, stepped);
        const int count = std::uniform_int_distribution<int>(0, 5)(random) == 0
                              ? std::uniform_int_distribution<int>(1, 3)(random)
                              : std::uniform_int_distribution<int>(1, 1400)(random);
        expected.assign(static_cast<size_t>(count), 0);
        got.assign(static_cast<size_t>(count), 0);
        exact.render(expected.data(), count);
        stepped.renderFromSteps(got.data(), count);
        ASSERT_EQ(got, expected) << "seed " << seed << ", frame " << frame;
        for (int r = 0; r < Ym2149Emulator::kRegisterCount; ++r)
            ASSERT_EQ(stepped.getRegister(r), exact.getRegister(r))
                << "seed " << seed << ", frame " << frame << ", R" << r;
    }
}

TEST(BandLimitedSteps, RebuildTheExactOutputOfPlainVoices) {
    for (uint32_t seed = 1; seed <= 80; ++seed) compareStepsWithExact(seed, false);
}

TEST(BandLimitedSteps, RebuildTheExactOutputOfEffectVoices) {
    for (uint32_t seed = 100; seed <= 260; ++seed) compareStepsWithExact(seed, true);
}

}  // namespace
