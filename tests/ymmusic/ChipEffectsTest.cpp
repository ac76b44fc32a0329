/*
 * Checks the chip's drum, SID, sync-buzzer and sinus-SID effects sample by sample. Most tests
 * write down the mixer signal they expect as volume levels, pass it through afterFilters and
 * compare it with the rendered output; others read the volume register after single samples. The
 * DC removal depends on what was rendered before, so an expected signal has to start at the chip's
 * first sample, even where only a later part is compared.
 */
#include "ChipTestSupport.h"
#include "Ym2149Emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Ym2149Emulator makeQuietChip() { return Ym2149Emulator(2000000, 1, 44100); }

// Multiplies before dividing, so only the final result is truncated: byte 0x60 gives 4,080 and
// byte 255 gives 10,837, just below kVolume15.
int32_t drumLevel(uint8_t byte) { return byte * 255 / 6; }

// Voice A's term plus the two quiet voices.
int32_t withQuietVoices(int32_t level) { return level + 2 * kVolume0; }

TEST(ChipDrum, SizeOneHoldsItsByteThenTheVoiceKeepsTheLastLevel) {
    static const uint8_t drum[] = {0x60};
    Ym2149Emulator chip = makeQuietChip();
    chip.lowpassOn = 0;
    // 4,410 Hz: increment 3,276, so the position reaches 1.0 after 11 samples.
    chip.triggerDrum(0, drum, 1, 4410);
    // Ten steps of 3,276 reach 32,760, just short of the 32,768 that stand for 1.0. The drum
    // therefore still sounds in the eleventh sample, the one rendered after the write to register
    // 8.
    std::vector<int16_t> got = renderSamples(chip, 10);
    chip.setRegister(8, 5);  // overridden while the drum runs
    appendSamples(got, renderSamples(chip, 1));
    // Writes voice B only, which shows that voice A keeps the drum's level after the end until its
    // own register is written.
    chip.setRegister(9, 5);
    appendSamples(got, renderSamples(chip, 20));
    chip.setRegister(8, 5);  // the drum has ended: the write now holds
    appendSamples(got, renderSamples(chip, 20));

    std::vector<int32_t> mix = repeated(withQuietVoices(drumLevel(0x60)), 11);
    append(mix, repeated(drumLevel(0x60) + kLevels[5] + kVolume0, 20));
    append(mix, repeated(2 * kLevels[5] + kVolume0, 20));
    EXPECT_EQ(got, afterFilters(mix, false));
    EXPECT_EQ(chip.getRegister(8), 5);
}

struct DrumCase {
    uint32_t frequency;
    std::vector<int> bytesPlayed;  // indices into the drum, one per sample
};

TEST(ChipDrum, FrequencySetsTheStepThroughTheSamples) {
    static const uint8_t drum[] = {10, 60, 110, 160, 210};
    // The step is the frequency divided by 44,100. At 88,200 Hz it is 2, so bytes 0, 2 and 4 play
    // and position 6 ends the drum; at 1,000,000 Hz the first step of about 22.7 already passes
    // the five bytes.
    const DrumCase cases[] = {
        {44100, {0, 1, 2, 3, 4}}, {22050, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
        {88200, {0, 2, 4}},  // above the output rate: skips samples
        {132300, {0, 3}},         {1000000, {0}},
    };
    for (const DrumCase& c : cases) {
        Ym2149Emulator chip = makeQuietChip();
        chip.lowpassOn = 0;
        chip.triggerDrum(0, drum, 5, c.frequency);
        std::vector<int32_t> mix;
        for (int index : c.bytesPlayed) mix.push_back(withQuietVoices(drumLevel(drum[index])));
        // After the end the voice keeps the last level.
        append(mix, repeated(mix.back(), 5));
        EXPECT_EQ(renderSamples(chip, static_cast<int32_t>(mix.size())), afterFilters(mix, false)) << c.frequency;
    }
}

TEST(ChipDrum, SwitchesToneAndNoiseOffUntilTheMixerIsWritten) {
    static const uint8_t drum[] = {255};
    Ym2149Emulator chip = makeQuietChip();
    chip.lowpassOn = 0;
    chip.setRegister(7, 0x38);  // all tones on, all noises off
    chip.triggerDrum(0, drum, 1, 44100);
    // At 44,100 Hz this one sample plays the whole drum, so the mixer stays off even after the
    // drum's end.
    renderSamples(chip, 1);
    // Period 100: the square would change every 18 samples if it were heard.
    chip.setRegister(0, 100);
    // One sample more than is rendered next: the drum sample above has already entered the DC
    // removal, so it is computed here too and then dropped from the comparison.
    std::vector<int32_t> mix = repeated(withQuietVoices(drumLevel(255)), 201);
    const std::vector<int16_t> expected = afterFilters(mix, false);
    EXPECT_EQ(renderSamples(chip, 200), std::vector<int16_t>(expected.begin() + 1, expected.end()));

    // The value is the one register 7 was given before the drum; the write itself brings the tone
    // back.
    chip.setRegister(7, 0x38);
    const std::vector<int16_t> tone = renderSamples(chip, 100);
    // A square at the held level of 10,837 swings by more than 10,000, while a steady level would
    // only drift by about 2,100 over 100 samples through the DC removal.
    EXPECT_GT(*std::max_element(tone.begin(), tone.end()) - *std::min_element(tone.begin(), tone.end()), 10000);
}

TEST(ChipDrum, NullDataOrSizeZeroIsIgnored) {
    static const uint8_t drum[] = {255};
    Ym2149Emulator chip = makeQuietChip();
    Ym2149Emulator untouched = makeQuietChip();
    chip.triggerDrum(0, nullptr, 10, 8000);
    chip.triggerDrum(1, drum, 0, 8000);
    EXPECT_EQ(renderSamples(chip, 600), renderSamples(untouched, 600));
}

TEST(ChipSid, SwitchesTheLevelAtTheTimerRateAndWritesTheRegister) {
    Ym2149Emulator chip = makeQuietChip();
    chip.lowpassOn = 0;
    // 4,410 Hz: the accumulator falls by 214,744,950 per sample from 0, so bit
    // 31 is clear for sample 0, set for 10 samples, then clear again.
    chip.triggerTimerSid(0, 4410, 0x3F);
    std::vector<int32_t> registers;
    for (int i = 0; i < 24; ++i) {
        renderSamples(chip, 1);
        registers.push_back(chip.getRegister(8));
    }
    // Level 0x3F shows up as 15, its low four bits. After 10 steps the accumulator is still just
    // above the middle, so bit 31 stays set; step 11 clears it, and step 21 wraps below zero and
    // sets it again for the last three samples.
    std::vector<int32_t> expectedRegisters = {0};
    append(expectedRegisters, repeated(15, 10));
    append(expectedRegisters, repeated(0, 10));
    append(expectedRegisters, repeated(15, 3));
    EXPECT_EQ(registers, expectedRegisters);

    Ym2149Emulator same = makeQuietChip();
    same.lowpassOn = 0;
    same.triggerTimerSid(0, 4410, 15);
    std::vector<int32_t> mix;
    for (int32_t r : expectedRegisters) mix.push_back(withQuietVoices(r == 15 ? kVolume15 : kVolume0));
    // Renders in a single request what the loop above rendered one sample at a time.
    EXPECT_EQ(renderSamples(same, 24), afterFilters(mix, false));
}

TEST(ChipSid, TurnsEnvelopeModeOffAndKeepsItsPhaseAcrossCancel) {
    Ym2149Emulator chip = makeQuietChip();
    // Bit 4 hands voice A's level to the envelope; the effect has to clear it.
    chip.setRegister(8, 0x1F);
    chip.triggerTimerSid(0, 4410, 9);
    renderSamples(chip, 3);
    chip.cancelTimerSid(0);
    EXPECT_EQ(chip.getRegister(8), 9);  // written by the effect, bit 4 gone
    renderSamples(chip, 5);             // the timer runs on while cancelled
    EXPECT_EQ(chip.getRegister(8), 9);
    // Had the trigger restarted the square, the next sample would be low, as sample 0 is. Three
    // samples before the cancel and five after it put the square at sample 8 instead.
    chip.triggerTimerSid(0, 4410, 9);
    // Samples 8, 9 and 10 of the square are high, 11 is low.
    for (int expected : {9, 9, 9, 0}) {
        renderSamples(chip, 1);
        EXPECT_EQ(chip.getRegister(8), expected);
    }
}

TEST(ChipSid, FreezesARunningDrumUntilCancelled) {
    static const uint8_t drum[] = {10, 60, 110, 160, 210};
    Ym2149Emulator chip = makeQuietChip();
    chip.lowpassOn = 0;
    chip.triggerDrum(0, drum, 5, 44100);
    const std::vector<int16_t> start = renderSamples(chip, 2);
    chip.triggerTimerSid(0, 4410, 15);
    const std::vector<int16_t> sid = renderSamples(chip, 12);
    chip.cancelTimerSid(0);
    const std::vector<int16_t> rest = renderSamples(chip, 6);

    // The drum plays bytes 10 and 60, stands still for the 12 SID samples (one low, ten high, one
    // low), then goes on with 110. Had it run on underneath, only the held 210 would follow.
    std::vector<int32_t> mix = {withQuietVoices(drumLevel(10)), withQuietVoices(drumLevel(60)),
                                withQuietVoices(kVolume0)};
    append(mix, repeated(withQuietVoices(kVolume15), 10));
    mix.push_back(withQuietVoices(kVolume0));
    for (uint8_t byte : {110, 160, 210, 210, 210, 210}) mix.push_back(withQuietVoices(drumLevel(byte)));
    std::vector<int16_t> got = start;
    appendSamples(got, sid);
    appendSamples(got, rest);
    EXPECT_EQ(got, afterFilters(mix, false));
}

// Clock 16 x 44,100 x 3 with envelope period 3: one envelope position per sample.
void runEnvelopeFast(Ym2149Emulator& chip, int shape) {
    chip.lowpassOn = 0;
    chip.setClock(16 * 44100 * 3);
    // Bit 4 makes voice A follow the envelope, so each rendered sample shows one envelope
    // position.
    chip.setRegister(8, 0x10);
    chip.setRegister(11, 3);
    chip.setRegister(13, shape);
}

int32_t level(int volume) { return kLevels[volume]; }

TEST(ChipSyncBuzzer, RestartsTheEnvelopeAtTheTimerRate) {
    Ym2149Emulator chip = makeQuietChip();
    runEnvelopeFast(chip, 8);
    renderSamples(chip, 5);  // positions 0..4 of the falling shape
    // 4,410 Hz: the first restart follows sample 0, the next one sample 10.
    chip.triggerSyncBuzzer(4410, 0x1C);
    EXPECT_EQ(chip.getRegister(13), 8);  // the shape changes without a register write
    const std::vector<int16_t> got = renderSamples(chip, 23);

    std::vector<int32_t> mix;
    for (int v = 15; v >= 11; --v) mix.push_back(withQuietVoices(level(v)));
    mix.push_back(withQuietVoices(level(5)));  // shape 12 at position 5
    // Of the 0x1C passed to the trigger, the low four bits select shape 12, which rises. Restarts
    // after samples 0, 10 and 20 give two runs of ten levels and the first two levels of a third.
    for (int v = 0; v <= 9; ++v) mix.push_back(withQuietVoices(level(v)));
    for (int v = 0; v <= 9; ++v) mix.push_back(withQuietVoices(level(v)));
    mix.push_back(withQuietVoices(level(0)));
    mix.push_back(withQuietVoices(level(1)));
    const std::vector<int16_t> expected = afterFilters(mix, false);
    // The first five samples were rendered before the trigger and only serve to bring the filter
    // state up to date.
    EXPECT_EQ(got, std::vector<int16_t>(expected.begin() + 5, expected.end()));
}

TEST(ChipSyncBuzzer, CancelLetsTheEnvelopeRunOn) {
    Ym2149Emulator chip = makeQuietChip();
    runEnvelopeFast(chip, 12);
    chip.triggerSyncBuzzer(4410, 12);
    renderSamples(chip, 4);  // restart after sample 0, then positions 0, 1, 2
    chip.cancelSyncBuzzer();
    const std::vector<int16_t> got = renderSamples(chip, 30);
    std::vector<int32_t> mix = {withQuietVoices(level(0))};
    // Without the cancel, the next restart would cut the ramp after level 9. Here it climbs to 15
    // and starts over by itself; the signal is then cut to the 4 + 30 samples rendered.
    for (int pass = 0; pass < 3; ++pass) {
        for (int v = 0; v < 16; ++v) mix.push_back(withQuietVoices(level(v)));
    }
    mix.resize(34);
    const std::vector<int16_t> expected = afterFilters(mix, false);
    EXPECT_EQ(got, std::vector<int16_t>(expected.begin() + 4, expected.end()));
}

TEST(ChipSinusSid, LevelRisesFromZeroToThePeakAndBack) {
    Ym2149Emulator chip = makeQuietChip();
    // 441 Hz: one cycle of the shape every 200 samples.
    chip.triggerSinusSid(1, 441, 0x2C);
    // The peak of 12 checked below is the low four bits of the 0x2C passed in.
    std::vector<int> levels;
    for (int i = 0; i < 400; ++i) {
        renderSamples(chip, 1);
        levels.push_back(chip.getRegister(9));
    }
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 12);
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 0);
    // max_element returns the first of equal values, and the rounded level reaches 12 before the
    // middle of the cycle, hence the tolerance around 100.
    const auto peak = std::max_element(levels.begin(), levels.begin() + 200) - levels.begin();
    EXPECT_NEAR(static_cast<double>(peak), 100.0, 15.0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.begin() + peak));
    // Read backwards from sample 199 to the peak, the levels must rise, which means that they fall
    // from the peak to the end of the first cycle.
    EXPECT_TRUE(std::is_sorted(levels.rbegin() + 200, levels.rend() - peak));
    EXPECT_EQ(*std::min_element(levels.begin() + 190, levels.begin() + 210), 0);
    EXPECT_EQ(*std::max_element(levels.begin() + 200, levels.end()), 12);

    // The call that cancels a timer SID ends this effect too, after which a written volume stays.
    chip.cancelTimerSid(1);
    chip.setRegister(9, 3);
    renderSamples(chip, 50);
    EXPECT_EQ(chip.getRegister(9), 3);
}

}  // namespace
