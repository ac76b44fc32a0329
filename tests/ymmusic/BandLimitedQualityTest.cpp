// The band-limited output's quality, measured on rendered spectra for a few
// representative cases of each target (tools/qualityreport prints them all):
// aliasing of tones, envelope tones and tones above the audible band, noise
// spectra, muted voices, note timing and loudness against the exact output,
// and the interpolation of sampled sounds.
#include "QualityMeasures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using quality::Output;

namespace {

struct ToneCase {
    uint32_t clock;
    uint32_t period;
};

std::string describe(uint32_t clock, uint32_t period) {
    return "clock " + std::to_string(clock) + ", period " + std::to_string(period);
}

// From the highest tones of each clock down to 50 Hz.
constexpr ToneCase kTones[] = {{2000000, 8},  {1773400, 7},   {1000000, 6},   {2000000, 20},
                               {2000000, 80}, {1773400, 251}, {1000000, 900}, {2000000, 2500}};

TEST(BandLimitedQuality, PureTonesLeaveNoAliasAboveTheBounds) {
    for (const ToneCase& t : kTones) {
        SCOPED_TRACE(describe(t.clock, t.period));
        const auto off = quality::measureTone({t.clock, Output::BandLimited, false}, t.period);
        EXPECT_LE(off.totalDbc, -75.0);
        EXPECT_LE(off.spurDbc, -85.0);
        // With the low-pass on, the fundamental of the highest tones loses up
        // to 15 dB against the 16-bit rounding: the spurs still stay down,
        // and so does all of it before rounding.
        const auto on = quality::measureTone({t.clock, Output::BandLimited, true}, t.period);
        EXPECT_LE(on.spurDbc, -85.0);
        if (quality::toneHz(t.clock, t.period) < 12000.0) {
            EXPECT_LE(on.totalDbc, -75.0);
        }
        EXPECT_LE(quality::measureTone({t.clock, Output::Unrounded, true}, t.period).totalDbc, -100.0);
    }
}

TEST(BandLimitedQuality, ExactTonesAliasAsTheyAlwaysDid) {
    // Period 20 at 2 MHz with the low-pass: -11.7 dBc, its worst spur at 350 Hz.
    const auto exact = quality::measureTone({2000000, Output::Exact, true}, 20);
    EXPECT_NEAR(exact.totalDbc, -11.7, 0.2);
    EXPECT_NEAR(exact.spurHz, 350.0, 10.0);
}

TEST(BandLimitedQuality, EnvelopeTonesLeaveNoSpurAboveMinus70Dbc) {
    for (uint32_t shape : {8u, 10u, 12u, 14u}) {
        for (uint32_t period : {3u, 7u, 16u}) {
            SCOPED_TRACE("shape " + std::to_string(shape) + ", period " + std::to_string(period));
            EXPECT_LE(quality::measureEnvelope({2000000, Output::BandLimited, true}, shape, period).spurDbc, -70.0);
            EXPECT_LE(quality::measureEnvelope({1773400, Output::BandLimited, false}, shape, period).spurDbc, -70.0);
        }
    }
}

TEST(BandLimitedQuality, TonesAboveTheAudibleBandLeaveNoToneBelow20Khz) {
    for (const ToneCase& t : {ToneCase{2000000, 6}, ToneCase{4000000, 6}, ToneCase{8000000, 13}}) {
        SCOPED_TRACE(describe(t.clock, t.period));
        for (bool lowpass : {true, false}) {
            EXPECT_LE(quality::measureUltrasonic({t.clock, Output::BandLimited, lowpass}, t.period).spurDbc, -85.0);
            // The exact output folds them back strongly.
            EXPECT_GE(quality::measureUltrasonic({t.clock, Output::Exact, lowpass}, t.period).spurDbc, -35.0);
        }
    }
}

TEST(BandLimitedQuality, NoiseFollowsTheExactSpectrumWithinOneDecibelPerOctave) {
    for (const ToneCase& n : {ToneCase{2000000, 3}, ToneCase{1773400, 11}, ToneCase{1000000, 31}}) {
        SCOPED_TRACE("clock " + std::to_string(n.clock) + ", noise period " + std::to_string(n.period));
        for (double d : quality::noiseDeviation(n.clock, n.period, true)) EXPECT_LE(std::fabs(d), 1.0);
    }
}

TEST(BandLimitedQuality, AMutedVoiceIsSilentInBothModesAndTheOthersPlayOn) {
    // Three tones at full level on their own frequencies, with and without
    // voice B muted. What is left at B's frequency is the other voices'
    // aliasing: much of it in the exact output, next to none band-limited.
    constexpr uint32_t kPeriods[3] = {284, 225, 190};
    const auto levels = [&](Output output, uint32_t mask) {
        const auto out = quality::renderChip(
            {2000000, output, true},
            [&](Ym2149Emulator& chip) {
                for (int v = 0; v < 3; ++v) {
                    chip.setRegister(2 * v, static_cast<int32_t>(kPeriods[v] & 0xFF));
                    chip.setRegister(2 * v + 1, static_cast<int32_t>(kPeriods[v] >> 8));
                    chip.setRegister(8 + v, 15);
                }
                chip.setRegister(7, 0x38);
                chip.setVoiceMask(mask);
            },
            quality::kRate);
        const auto power = spectrum::powerSpectrum(out.data(), out.size());
        std::vector<double> energy;
        for (uint32_t period : kPeriods)
            energy.push_back(spectrum::toneEnergy(power, 1.0, quality::toneHz(2000000, period)));
        return energy;
    };
    for (Output output : {Output::Exact, Output::BandLimited}) {
        SCOPED_TRACE(output == Output::Exact ? "exact" : "band-limited");
        const auto all = levels(output, 0b111), muted = levels(output, 0b101);
        EXPECT_LE(spectrum::decibels(muted[1] / all[1]), output == Output::Exact ? -50.0 : -100.0);
        EXPECT_NEAR(spectrum::decibels(muted[0] / all[0]), 0.0, 0.01);
        EXPECT_NEAR(spectrum::decibels(muted[2] / all[2]), 0.0, 0.01);
    }
}

TEST(BandLimitedQuality, TheGamesSongKeepsItsTimingAndLoudness) {
    std::ifstream in(VORNEXA_SOURCE_DIR "/game/assets/song.ym", std::ios::binary);
    const songbuilder::Bytes song{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int64_t samples = 30 * quality::kRate;
    const auto exact = quality::renderSong(song, YM_QUALITY_EXACT, samples);
    const auto band = quality::renderSong(song, YM_QUALITY_BANDLIMITED, samples);
    ASSERT_EQ(band.size(), static_cast<size_t>(samples));
    EXPECT_NEAR(quality::rmsDecibels(band), quality::rmsDecibels(exact), 0.5);
    const quality::Onsets onsets = quality::onsetLags(exact, band);
    EXPECT_GE(onsets.count, 100);
    EXPECT_LE(std::fabs(onsets.worstMs), 1.0);
}

TEST(BandLimitedQuality, SampledSoundsLoseTheirImages) {
    // Below, at and above the output rate; the 8-bit samples' own rounding
    // leaves spurs near -64 dBc.
    for (uint32_t hz : {8000u, 44100u, 100000u}) {
        SCOPED_TRACE("tracker voice at " + std::to_string(hz) + " Hz");
        EXPECT_LE(quality::measureTrackerSine(YM_QUALITY_BANDLIMITED, hz).spurDbc, -60.0);
    }
    EXPECT_GE(quality::measureTrackerSine(YM_QUALITY_EXACT, 8000).spurDbc, -30.0);
    EXPECT_LE(quality::measureDigiMixSine(YM_QUALITY_BANDLIMITED, 11025).spurDbc, -60.0);
    EXPECT_GE(quality::measureDigiMixSine(YM_QUALITY_EXACT, 11025).spurDbc, -50.0);
    for (double step : {0.25, 1.5, 3.0}) {
        SCOPED_TRACE("kernel at " + std::to_string(step) + " samples a step");
        EXPECT_LE(quality::measureInterpolator(step).spurDbc, -80.0);
    }
}

}  // namespace
