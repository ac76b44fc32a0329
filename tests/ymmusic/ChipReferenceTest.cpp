/*
 * Runs the emulator against a reference model on long random sequences. Each of the 40 frames of a
 * sequence applies the same register writes, clock changes, resets and, depending on the scenario,
 * effects and filter switches to both chips, then renders the same number of samples from both and
 * compares samples and registers. State carries over from frame to frame, so a difference may stem
 * from an earlier frame than the one reported.
 */
#include "ReferenceChip.h"
#include "Ym2149Emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Without effects no trigger or cancel is issued; without switchFilter both chips keep the
// low-pass setting they start with.
struct Scenario {
    bool effects;
    bool switchFilter;
};

// Drives the emulator and the sample-by-sample model with the same random
// register writes, effect triggers, clock changes and filter switches, in
// requests of random length, and compares every sample and register.
void compareOnRandomSequence(uint32_t seed, Scenario scenario) {
    std::mt19937 random(seed);
    // The draws share one generator, so adding or reordering a pick changes what follows for every
    // seed. The distribution's results are up to the standard library, so a seed repeats a
    // sequence only with the same library.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    std::vector<std::vector<uint8_t>> drums;
    // The drums are complete before the first trigger, so the data pointers passed to both chips
    // stay valid until the end.
    for (int n : {1, 2, 7, 300, 5000}) {
        std::vector<uint8_t> drum(static_cast<size_t>(n));
        for (uint8_t& b : drum) b = static_cast<uint8_t>(pick(0, 255));
        drums.push_back(drum);
    }

    Ym2149Emulator chip(2000000, 1, 44100);
    ReferenceChip model(2000000, 1, 44100);
    // Random values must be drawn before the call: an action that picked its own would give the
    // two chips different ones.
    auto both = [&](auto&& action) {
        action(chip);
        action(model);
    };
    auto timerFrequency = [&] {
        // One time in ten anything from 0 to 3,000,000 Hz, otherwise 122 to 614,400 Hz.
        return pick(0, 9) == 0 ? static_cast<uint32_t>(pick(0, 3000000)) : 2457600u / pick(4, 20000);
    };

    std::vector<int16_t> got, expected;
    for (int frame = 0; frame < 40; ++frame) {
        const int writes = pick(0, 16);
        for (int w = 0; w < writes; ++w) {
            // About one write in 21 may fall outside registers 0 to 13, where both must react
            // alike.
            const int reg = pick(0, 20) == 0 ? pick(-3, 20) : pick(0, 13);
            // Small values reach the period thresholds and the fastest envelopes.
            const int kind = pick(0, 30);
            const int value = kind == 0 ? pick(-100000, 100000) : kind < 10 ? pick(0, 7) : pick(0, 255);
            both([&](auto& c) { c.setRegister(reg, value); });
        }
        if (pick(0, 30) == 0) {
            const uint32_t clock = pick(0, 1) ? 1000000u * pick(1, 4) : static_cast<uint32_t>(pick(1, 8000000));
            both([&](auto& c) { c.setClock(clock); });
        }
        if (pick(0, 60) == 0) both([](auto& c) { c.reset(); });
        if (scenario.effects) {
            // The cancels leave drums alone, so a long one can run on through several frames.
            for (int v = 0; v < 3; ++v) both([&](auto& c) { c.cancelTimerSid(v); });
            both([](auto& c) { c.cancelSyncBuzzer(); });
            const int triggers = pick(0, 3);
            for (int t = 0; t < triggers; ++t) {
                const int voice = pick(0, 2);
                const uint32_t f = timerFrequency();
                const int level = pick(0, 255);
                switch (pick(0, 3)) {
                case 0: {
                    const auto& drum = drums[static_cast<size_t>(pick(0, 4))];
                    const uint32_t size = pick(0, 8) == 0 ? 0 : static_cast<uint32_t>(drum.size());
                    both([&](auto& c) { c.triggerDrum(voice, drum.data(), size, f); });
                    break;
                }
                case 1: both([&](auto& c) { c.triggerTimerSid(voice, f, level); }); break;
                case 2: both([&](auto& c) { c.triggerSinusSid(voice, f, level); }); break;
                default: both([&](auto& c) { c.triggerSyncBuzzer(f, level); }); break;
                }
            }
        }
        if (scenario.switchFilter && pick(0, 3) == 0) {
            // The value 2 checks that both treat a setting other than 0 and 1 alike.
            const int on = pick(0, 2);
            chip.lowpassOn = on;
            model.lowpassOn = on;
        }
        // Zero and negative counts come with empty buffers, so neither chip may write a sample for
        // them.
        const int count = pick(0, 4) == 0 ? pick(-2, 3) : pick(1, 1500);
        got.assign(static_cast<size_t>(count > 0 ? count : 0), 0);
        expected.assign(got.size(), 0);
        chip.render(got.data(), count);
        model.render(expected.data(), count);
        ASSERT_EQ(got, expected) << "seed " << seed << ", frame " << frame;
        // Includes -1 and 14, just outside the registers written in normal use.
        for (int r = -1; r <= 14; ++r)
            ASSERT_EQ(chip.getRegister(r), model.getRegister(r)) << "seed " << seed << ", R" << r;
    }
}

TEST(ChipAgainstModel, PlainVoicesWithTheFilterOnAndOff) {
    for (uint32_t seed = 1; seed <= 60; ++seed) compareOnRandomSequence(seed, {false, true});
}

TEST(ChipAgainstModel, EffectVoicesWithTheFilterOnAndOff) {
    // The tests use separate seed ranges, so the seed in a failure message also tells which
    // scenario to rerun.
    for (uint32_t seed = 1000; seed <= 1100; ++seed) compareOnRandomSequence(seed, {true, true});
}

TEST(ChipAgainstModel, EffectVoicesWithTheFilterAlwaysOn) {
    for (uint32_t seed = 5000; seed <= 5030; ++seed) compareOnRandomSequence(seed, {true, false});
}

}  // namespace
