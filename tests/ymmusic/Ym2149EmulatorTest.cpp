/*
 * Checks Ym2149Emulator sample by sample: registers are written, a stretch is rendered, and the
 * result is compared with raw level sums run through afterFilters. The chip carries its phases,
 * envelope position and filter history from one render to the next. Tests that change a register
 * midway therefore build the expected stream from sample 0 and compare the part after the change.
 * An increment is worked out when a period is written, so a clock has to be set before the periods
 * that should use it.
 */
#include "ChipTestSupport.h"
#include "Ym2149Emulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::ElementsAre;

namespace {

Ym2149Emulator makeChip() { return Ym2149Emulator(2000000, 1, 44100); }

TEST(ChipReset, RendersThreeQuietVoicesThroughTheFilters) {
    Ym2149Emulator chip = makeChip();
    const std::vector<int16_t> on = renderSamples(chip, 1000);
    // The quiet level is 60, three voices of 20. The lowpass weighs three inputs 1/4, 1/2, 1/4 and
    // starts with zero history, so the first outputs are 60 >> 2 = 15 and 15 + 30 = 45. The later
    // fall to 59 and 58 is the constant part being filtered out.
    EXPECT_THAT(std::vector<int16_t>(on.begin(), on.begin() + 10), ElementsAre(15, 45, 60, 60, 60, 60, 60, 60, 59, 58));
    EXPECT_EQ(on, afterFilters(repeated(3 * kVolume0, 1000), true));
    EXPECT_EQ(on[600], 0);

    Ym2149Emulator unfiltered = makeChip();
    unfiltered.lowpassOn = 0;
    const std::vector<int16_t> off = renderSamples(unfiltered, 1000);
    EXPECT_THAT(std::vector<int16_t>(off.begin(), off.begin() + 10),
                ElementsAre(60, 60, 60, 60, 60, 60, 60, 60, 59, 59));
    EXPECT_EQ(off, afterFilters(repeated(3 * kVolume0, 1000), false));
    EXPECT_EQ(off[511], 0);
}

TEST(ChipReset, ReturnsToTheQuietStateButKeepsClockAndFilterSwitch) {
    Ym2149Emulator chip = makeChip();
    chip.lowpassOn = 0;
    // Disturb the state first: registers, mixer inputs, a drum, a timer SID and a sync buzzer,
    // then 300 samples that move the phases and the filter history.
    for (int r = 0; r < 14; ++r) chip.setRegister(r, 0x5A);
    chip.setRegister(7, 0);
    static const uint8_t drum[] = {200, 100};
    chip.triggerDrum(1, drum, 2, 1000);
    chip.triggerTimerSid(0, 3000, 15);
    chip.triggerSyncBuzzer(200, 8);
    renderSamples(chip, 300);

    chip.reset();
    // Register 7 comes back as 0xFF because a set bit there turns an input off; the others return
    // to 0.
    for (int r = 0; r < 14; ++r) EXPECT_EQ(chip.getRegister(r), r == 7 ? 0xFF : 0) << "R" << r;
    EXPECT_EQ(renderSamples(chip, 600), afterFilters(repeated(3 * kVolume0, 600), false));
}

struct MaskCase {
    int reg;
    int written;
    int readBack;
};

TEST(ChipRegisters, StoreMaskedValuesAndReadThemBack) {
    // Coarse periods and the shape keep 4 bits, the noise period and the volumes 5, so 0x35
    // becomes 0x15. Bits above the byte are dropped: 0x1234 reads as 0x34.
    const MaskCase cases[] = {
        {0, 0xFF, 0xFF},  {1, 0xFF, 0x0F},  {2, 0xAB, 0xAB},   {3, 0xFF, 0x0F}, {4, 0x01, 0x01},  {5, 0xF3, 0x03},
        {6, 0xFF, 0x1F},  {7, 0xFF, 0xFF},  {8, 0xFF, 0x1F},   {9, 0x35, 0x15}, {10, 0x0F, 0x0F}, {11, 0xFF, 0xFF},
        {12, 0x80, 0x80}, {13, 0xFF, 0x0F}, {0, 0x1234, 0x34}, {7, -1, 0xFF},
    };
    for (const MaskCase& c : cases) {
        Ym2149Emulator chip = makeChip();
        chip.setRegister(c.reg, c.written);
        EXPECT_EQ(chip.getRegister(c.reg), c.readBack) << "R" << c.reg << " <- " << c.written;
    }
}

TEST(ChipRegisters, NumbersOutsideTheFileReadMinusOneAndWritesChangeNothing) {
    Ym2149Emulator chip = makeChip();
    Ym2149Emulator twin = makeChip();
    for (int reg : {14, 15, 16, -1, 255, 1 << 20}) {
        EXPECT_EQ(chip.getRegister(reg), -1) << reg;
        chip.setRegister(reg, 0xFF);
    }
    chip.setRegister(-8, 0);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(chip.getRegister(r), twin.getRegister(r));
    EXPECT_EQ(renderSamples(chip, 700), renderSamples(twin, 700));
}

// Voice A with tone only at volume 15; B and C stay at volume 0 with both
// inputs off.
void setupTone(Ym2149Emulator& chip, int period) {
    chip.lowpassOn = 0;
    // Register 7 is active low: 0xFE clears bit 0 alone, which lets the tone into voice A and
    // nothing else.
    chip.setRegister(7, 0xFE);
    chip.setRegister(8, 15);
    chip.setRegister(0, period & 0xFF);
    chip.setRegister(1, period >> 8);
}

TEST(ChipTone, PeriodsUpToFiveHoldTheLevel) {
    // Period 5 would be 2,000,000 / (16 x 5) = 25,000 Hz, above half the 44,100 Hz output rate.
    for (int period = 0; period <= 5; ++period) {
        Ym2149Emulator chip = makeChip();
        setupTone(chip, period);
        EXPECT_EQ(renderSamples(chip, 800), afterFilters(repeated(kVolume15 + 2 * kVolume0, 800), false)) << period;
    }
}

// Period 1000 at 2 MHz: increment 12,174,054, so from the parked 2^31 the
// square is high for 177 samples, low for 176, then high again.
std::vector<int32_t> toneFromParkedPhase() {
    // Sample k sees phase 2^31 + k x 12,174,054. At k = 176 this is still below 2^32 and the
    // output high; at k = 177 it wraps and goes low; at k = 353 it has passed 2^31 again and is
    // high.
    std::vector<int32_t> mix = repeated(kVolume15 + 2 * kVolume0, 177);
    append(mix, repeated(2 * kVolume0, 176));
    append(mix, repeated(kVolume15 + 2 * kVolume0, 10));
    return mix;
}

TEST(ChipTone, SquareStartsHighFromTheParkedPhase) {
    Ym2149Emulator chip = makeChip();
    setupTone(chip, 1000);
    EXPECT_EQ(renderSamples(chip, 363), afterFilters(toneFromParkedPhase(), false));
}

TEST(ChipTone, ShortPeriodLeavesNoPhaseMemory) {
    Ym2149Emulator chip = makeChip();
    setupTone(chip, 1000);
    renderSamples(chip, 250);  // 177 high, then 73 of the low half
    chip.setRegister(0, 5);
    chip.setRegister(1, 0);  // period 5 parks the accumulator at 2^31
    chip.setRegister(0, 1000 & 0xFF);
    chip.setRegister(1, 1000 >> 8);
    const std::vector<int32_t> square = toneFromParkedPhase();
    // The 250 samples already rendered belong in the expected input, because the filter history
    // depends on them. Sample 250 then starts a new square instead of finishing the low half.
    std::vector<int32_t> mix(square.begin(), square.begin() + 250);
    append(mix, square);
    const std::vector<int16_t> expected = afterFilters(mix, false);
    EXPECT_EQ(renderSamples(chip, 363), std::vector<int16_t>(expected.begin() + 250, expected.end()));
}

TEST(ChipTone, WritingEitherRegisterOfThePairRecomputesTheIncrement) {
    Ym2149Emulator coarseLast = makeChip();
    setupTone(coarseLast, 0);
    coarseLast.setRegister(0, 1000 & 0xFF);
    // The upper nibble is masked off, so 0xF3 counts as coarse 3 and the period is 3 x 256 + 232 =
    // 1000.
    coarseLast.setRegister(1, 0xF0 | (1000 >> 8));
    EXPECT_EQ(coarseLast.getRegister(1), 3);
    EXPECT_EQ(renderSamples(coarseLast, 363), afterFilters(toneFromParkedPhase(), false));

    Ym2149Emulator fineLast = makeChip();
    setupTone(fineLast, 0);
    fineLast.setRegister(1, 1000 >> 8);
    fineLast.setRegister(0, 1000 & 0xFF);
    EXPECT_EQ(renderSamples(fineLast, 363), afterFilters(toneFromParkedPhase(), false));
}

// Voice A with noise only at volume 15.
void setupNoise(Ym2149Emulator& chip, int period) {
    chip.lowpassOn = 0;
    chip.setRegister(7, 0xF7);
    chip.setRegister(8, 15);
    chip.setRegister(6, period);
}

TEST(ChipNoise, PeriodsBelowThreeHoldTheNoiseHigh) {
    // Period 2 would ask for 2,000,000 / (16 x 2) = 62,500 steps a second, more than one for each
    // output sample.
    for (int period : {0, 1, 2, 32, 33, 34}) {  // 32..34 are 0..2 once masked
        Ym2149Emulator chip = makeChip();
        setupNoise(chip, period);
        EXPECT_EQ(renderSamples(chip, 700), afterFilters(repeated(kVolume15 + 2 * kVolume0, 700), false)) << period;
    }
}

TEST(ChipNoise, ShiftRegisterSequenceAtPeriodThree) {
    // Increment 61,919: the register first advances on sample 2, then on every
    // sample for a while. From the seed 1 the first advance keeps the output
    // high and the next ones flip it.
    Ym2149Emulator chip = makeChip();
    setupNoise(chip, 3);
    const int32_t high = kVolume15 + 2 * kVolume0;
    const int32_t low = 2 * kVolume0;
    // The rate is 2,000,000 / (16 x 3) / 44,100 = 0.945 steps a sample, or 61,919 / 65,536.
    // Samples 0, 1 and 2 see sums of 0, 61,919 and 123,838, and the last is the first to reach
    // 65,536.
    const std::vector<int32_t> mix = {high, high, high, low, high, low, high, low, high, low, high, low};
    EXPECT_EQ(renderSamples(chip, 12), afterFilters(mix, false));
}

TEST(ChipNoise, DroppingBelowThreeForcesTheOutputHigh) {
    Ym2149Emulator chip = makeChip();
    setupNoise(chip, 3);
    renderSamples(chip, 4);  // the noise output is low on sample 3
    chip.setRegister(6, 2);
    const int32_t high = kVolume15 + 2 * kVolume0;
    std::vector<int32_t> mix = {high, high, high, 2 * kVolume0};
    append(mix, repeated(high, 300));
    const std::vector<int16_t> expected = afterFilters(mix, false);
    EXPECT_EQ(renderSamples(chip, 300), std::vector<int16_t>(expected.begin() + 4, expected.end()));
}

// Clock 16 x 44,100 x 3 / k with envelope period 3 moves the envelope one
// position every k samples: one pass of 32 positions lasts 32 k samples.
void setupEnvelope(Ym2149Emulator& chip, int shape, int samplesPerPosition = 1) {
    chip.lowpassOn = 0;
    // The clock has to come before registers 11 and 12, or their increment would still be based on
    // 2 MHz. One sample per position needs 2,116,800 Hz, eight need 264,600 Hz.
    chip.setClock(16 * 44100 * 3 / samplesPerPosition);
    // Bit 4 makes voice A follow the envelope. Register 7 is still 0xFF from the reset state, so
    // neither tone nor noise chops the level.
    chip.setRegister(8, 0x10);
    chip.setRegister(11, 3);
    chip.setRegister(12, 0);
    chip.setRegister(13, shape);
}

// Builds half a pass, 16 positions, for one letter of a ShapeCase: at k = 3 'f' gives volume 12
// and 'r' gives 3.
std::vector<int32_t> ramp(char kind, int samplesPerPosition = 1) {
    std::vector<int32_t> out;
    for (int k = 0; k < 16; ++k) {
        const int volume = kind == 'f' ? 15 - k : kind == 'r' ? k : kind == 'h' ? 15 : 0;
        append(out, repeated(kLevels[volume] + 2 * kVolume0, static_cast<size_t>(samplesPerPosition)));
    }
    return out;
}

// First pass, then the pass that repeats: 'f' falls, 'r' rises, 'h' holds 15,
// '0' holds 0.
struct ShapeCase {
    int shape;
    const char* firstPass;
    const char* laterPasses;
};

TEST(ChipEnvelope, EachShapeRunsItsCourse) {
    const ShapeCase cases[] = {
        {0, "f0", "00"},  {1, "f0", "00"},  {2, "f0", "00"},  {3, "f0", "00"},  {4, "r0", "00"},  {5, "r0", "00"},
        {6, "r0", "00"},  {7, "r0", "00"},  {8, "ff", "ff"},  {9, "f0", "00"},  {10, "fr", "fr"}, {11, "fh", "hh"},
        {12, "rr", "rr"}, {13, "rh", "hh"}, {14, "rf", "rf"}, {15, "r0", "00"},
    };
    // 8 samples per position puts every position change exactly on a sample.
    for (int samplesPerPosition : {1, 8}) {
        for (const ShapeCase& c : cases) {
            std::vector<int32_t> mix;
            // The later pass is taken twice, so a repeating shape has to wrap and a holding one
            // has to stay put: 96 samples, or 768 at eight per position.
            for (const char* pass : {c.firstPass, c.laterPasses, c.laterPasses}) {
                append(mix, ramp(pass[0], samplesPerPosition));
                append(mix, ramp(pass[1], samplesPerPosition));
            }
            Ym2149Emulator chip = makeChip();
            setupEnvelope(chip, c.shape, samplesPerPosition);
            EXPECT_EQ(renderSamples(chip, static_cast<int32_t>(mix.size())), afterFilters(mix, false))
                << "shape " << c.shape << ", " << samplesPerPosition << " samples per position";
        }
    }
}

TEST(ChipEnvelope, EveryShapeWriteRestartsEvenWithTheSameValue) {
    Ym2149Emulator chip = makeChip();
    setupEnvelope(chip, 9);
    renderSamples(chip, 40);  // the fall and 8 samples of the held 0
    chip.setRegister(13, 9);
    // Samples 0 to 39 cover one pass of 32 and 8 samples of the next. Without a restart at sample
    // 40 the voice would stay at volume 0.
    std::vector<int32_t> mix = ramp('f');
    append(mix, ramp('0'));
    append(mix, repeated(ramp('0')[0], 8));
    append(mix, ramp('f'));
    append(mix, ramp('0'));
    const std::vector<int16_t> expected = afterFilters(mix, false);
    EXPECT_EQ(renderSamples(chip, 32), std::vector<int16_t>(expected.begin() + 40, expected.end()));
}

TEST(ChipEnvelope, LongestPeriodStillMovesForward) {
    // Period 65,535 at 2 MHz: increment 5,805, so the first position lasts
    // 23,122 samples.
    Ym2149Emulator chip = makeChip();
    chip.lowpassOn = 0;
    chip.setRegister(8, 0x10);
    chip.setRegister(11, 0xFF);
    chip.setRegister(12, 0xFF);
    chip.setRegister(13, 12);
    // A position is 2^27 of the 32-bit phase. 23,121 x 5,805 = 134,217,405 falls just short of
    // 134,217,728, so position 1 begins one sample later. Shape 12 rises, taking the level from 20
    // at volume 0 to 53 at volume 1.
    std::vector<int32_t> mix = repeated(20 + 2 * kVolume0, 23122);
    append(mix, repeated(53 + 2 * kVolume0, 100));
    EXPECT_EQ(renderSamples(chip, 23222), afterFilters(mix, false));
}

TEST(ChipClock, NewClockWaitsForTheNextPeriodWrite) {
    Ym2149Emulator chip = makeChip();
    setupTone(chip, 1000);
    chip.setClock(4000000);
    EXPECT_EQ(renderSamples(chip, 363), afterFilters(toneFromParkedPhase(), false));

    // At twice the clock, period 2000 sounds like period 1000 did.
    Ym2149Emulator doubled = makeChip();
    doubled.lowpassOn = 0;
    doubled.setClock(4000000);
    doubled.setRegister(7, 0xFE);
    doubled.setRegister(8, 15);
    doubled.setRegister(0, 2000 & 0xFF);
    doubled.setRegister(1, 2000 >> 8);
    EXPECT_EQ(renderSamples(doubled, 363), afterFilters(toneFromParkedPhase(), false));

    // Construction divides the master clock by the prescale.
    Ym2149Emulator prescaled(8000000, 4, 44100);
    prescaled.lowpassOn = 0;
    prescaled.setRegister(7, 0xFE);
    prescaled.setRegister(8, 15);
    prescaled.setRegister(0, 1000 & 0xFF);
    prescaled.setRegister(1, 1000 >> 8);
    EXPECT_EQ(renderSamples(prescaled, 363), afterFilters(toneFromParkedPhase(), false));
}

TEST(ChipLowpass, SwitchingOffAndOnKeepsTheHistory) {
    Ym2149Emulator chip = makeChip();
    EXPECT_THAT(renderSamples(chip, 2), ElementsAre(15, 45));
    chip.lowpassOn = 0;
    EXPECT_THAT(renderSamples(chip, 8), ElementsAre(60, 60, 60, 60, 60, 60, 59, 59));
    // While the lowpass was off its two remembered inputs stayed at 60. Had they followed the
    // unfiltered samples down to 59, the first output here would be 14 + 29 + 14 = 57 instead of
    // 59.
    chip.lowpassOn = 1;
    // (60 >> 1) + (59 >> 2) + (60 >> 2) with the history from before the switch.
    EXPECT_THAT(renderSamples(chip, 3), ElementsAre(59, 58, 57));
    chip.lowpassOn = 7;  // any nonzero value filters
    EXPECT_EQ(renderSamples(chip, 1)[0], 57);
}

TEST(ChipRender, CountZeroOrNegativeWritesNothing) {
    Ym2149Emulator chip = makeChip();
    int16_t buffer[2] = {1234, 1234};
    chip.render(buffer, 0);
    chip.render(buffer, -5);
    EXPECT_THAT(buffer, ElementsAre(1234, 1234));
    // This is still the first sample of a fresh chip, so the two calls did not advance its state
    // either.
    EXPECT_EQ(renderSamples(chip, 1)[0], 15);
}

TEST(ChipRender, SplittingARequestChangesNothing) {
    Ym2149Emulator whole = makeChip();
    Ym2149Emulator pieces = makeChip();
    for (Ym2149Emulator* chip : {&whole, &pieces}) {
        // setupEnvelope turns the lowpass off, so lowpassOn = 1 has to come after it. The other
        // writes keep tone, noise and envelope running across the cuts.
        setupEnvelope(*chip, 10);
        chip->setRegister(7, 0xF0);
        chip->setRegister(6, 7);
        chip->setRegister(0, 77);
        chip->setRegister(9, 0x1C);
        chip->lowpassOn = 1;
    }
    const std::vector<int16_t> expected = renderSamples(whole, 3000);
    std::vector<int16_t> got;
    for (int size : {1, 2, 255, 256, 257, 1, 511, 513, 1204}) appendSamples(got, renderSamples(pieces, size));
    EXPECT_EQ(got, expected);
}

}  // namespace
