// The band-limited renderer steps the chip exactly as the exact renderer
// does: the exact signal rebuilt from its level changes is the exact output
// sample for sample, under random register writes, effects, clock changes,
// muted voices and resets, and its state (the registers) stays the exact
// renderer's.
// Switching between the modes while playing neither jumps nor loses the exact
// output.
#include "Ym2149Emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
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
    if (pick(0, 8) == 0) {
        const auto mask = static_cast<uint32_t>(pick(0, 7));
        all([&](Ym2149Emulator& c) { c.setVoiceMask(mask); });
    }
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

TEST(BandLimitedNoise, PlaysTheExactNoiseOneKernelDelayLater) {
    // Noise changes stay on the sample grid; only the DC removal's and the
    // low-pass's rounding differ, once the band-limited start (the voices'
    // first level is a step like any register write) has left the DC ring.
    for (uint32_t clock : {1000000u, 2000000u, 4000000u}) {
        for (int period : {3, 9, 31}) {
            for (int lowpass : {0, 1}) {
                SCOPED_TRACE("clock " + std::to_string(clock) + ", noise " + std::to_string(period));
                Ym2149Emulator exact(clock, 1, 44100), band(clock, 1, 44100);
                band.bandLimitedOn = 1;
                std::vector<int16_t> e(20000), b(20000);
                for (Ym2149Emulator* chip : {&exact, &band}) {
                    chip->lowpassOn = lowpass;
                    chip->setRegister(6, period);
                    chip->setRegister(7, 0x37);
                    chip->setRegister(8, 15);
                }
                for (int32_t done = 0; done < 20000; done += 700) {
                    exact.render(e.data() + done, std::min(700, 20000 - done));
                    band.render(b.data() + done, std::min(700, 20000 - done));
                }
                for (size_t n = 600; n + BandLimitedSynth::kDelay < e.size(); ++n)
                    ASSERT_NEAR(b[n + BandLimitedSynth::kDelay], e[n], 2) << "sample " << n;
            }
        }
    }
}

constexpr int32_t kFrame = 882;

// Frame f of a short song: a 50 Hz square on voice A (an edge every 441
// samples, the first at 0) whose volume changes every frame, and on voice B
// a tone of 15.9 samples a cycle, so that the band-limited output, one
// kernel delay later, is nearly in phase with the exact one.
void writeFrame(Ym2149Emulator& chip, int32_t f) {
    static constexpr int32_t kVolumes[6] = {15, 9, 13, 6, 11, 14};
    chip.setRegister(0, 2500 & 0xFF);
    chip.setRegister(1, 2500 >> 8);
    chip.setRegister(2, 45);
    chip.setRegister(7, 0x3C);
    chip.setRegister(8, kVolumes[f % 6]);
    chip.setRegister(9, 12);
}

struct Renders {
    std::vector<int16_t> exact, bandLimited, switched;
};

// The song in three chips: always exact, always band-limited, and one whose
// mode flips at the given samples (between two renders, as a caller would).
Renders renderWithSwitches(const std::vector<int32_t>& switches, int32_t frames) {
    Ym2149Emulator exact(2000000, 1, 44100), band(2000000, 1, 44100), switched(2000000, 1, 44100);
    band.bandLimitedOn = 1;
    const auto total = static_cast<size_t>(frames * kFrame);
    Renders r{std::vector<int16_t>(total), std::vector<int16_t>(total), std::vector<int16_t>(total)};
    size_t next = 0;
    for (int32_t f = 0; f < frames; ++f) {
        for (Ym2149Emulator* chip : {&exact, &band, &switched}) writeFrame(*chip, f);
        exact.render(r.exact.data() + f * kFrame, kFrame);
        band.render(r.bandLimited.data() + f * kFrame, kFrame);
        int32_t done = f * kFrame;
        for (; next < switches.size() && switches[next] < (f + 1) * kFrame; ++next) {
            switched.render(r.switched.data() + done, switches[next] - done);
            switched.bandLimitedOn = !switched.bandLimitedOn;
            done = switches[next];
        }
        switched.render(r.switched.data() + done, (f + 1) * kFrame - done);
    }
    return r;
}

// No click: the output stays between the two modes' outputs, give or take
// the difference of their DC removals (which start from different pasts),
// and never steps further than the larger of their steps plus what moving
// from one to the other adds.
void expectNoClick(const Renders& r, int32_t from, int32_t to) {
    for (int32_t n = from; n < to; ++n) {
        const int32_t e = r.exact[n], b = r.bandLimited[n], s = r.switched[n];
        ASSERT_GE(s, std::min(e, b) - 1200) << "sample " << n;
        ASSERT_LE(s, std::max(e, b) + 1200) << "sample " << n;
        const auto step = [&](const std::vector<int16_t>& x) { return std::abs(x[n] - x[n - 1]); };
        ASSERT_LE(step(r.switched), std::max(step(r.exact), step(r.bandLimited)) + 200) << "sample " << n;
    }
}

TEST(BandLimitedSwitch, CrossfadesWithoutAClickAndResumesTheExactOutput) {
    // Both switches in the middle of a flat stretch of the square, where a
    // hard cut from one output to the other would show.
    const int32_t toBand = 10 * 441 + 220, toExact = 30 * 441 + 220, frames = 25;
    const Renders r = renderWithSwitches({toBand, toExact}, frames);
    for (int32_t n = 0; n < toBand; ++n) ASSERT_EQ(r.switched[n], r.exact[n]) << "sample " << n;
    expectNoClick(r, toBand - 50, toBand + 1000);
    // Band-limited once the exact renderer's DC has left the ring.
    for (int32_t n = toBand + 1000; n < toExact; ++n) ASSERT_NEAR(r.switched[n], r.bandLimited[n], 2) << "sample " << n;
    expectNoClick(r, toExact - 50, toExact + 1000);
    // Exact again, bit for bit, once the band-limited DC has left the ring.
    for (int32_t n = toExact + 1000; n < frames * kFrame; ++n) ASSERT_EQ(r.switched[n], r.exact[n]) << "sample " << n;
}

TEST(BandLimitedSwitch, SettlesToTheExactOutputAfterSwitchesAtAnyRender) {
    std::vector<int32_t> switches;
    for (int32_t at = 300; at < 9000; at += 37 + at % 150) switches.push_back(at);
    if (switches.size() % 2) switches.push_back(9100);
    const int32_t frames = 14;
    const Renders r = renderWithSwitches(switches, frames);
    expectNoClick(r, 300, 10000);
    for (int32_t n = 10500; n < frames * kFrame; ++n) ASSERT_EQ(r.switched[n], r.exact[n]) << "sample " << n;
}

}  // namespace
