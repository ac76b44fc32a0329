// The band-limited output of ymMusicRenderFrames, measured on rendered
// spectra for representative tones (tools/qualityreport prints them all):
// float samples, 16-bit samples with TPDF dither against the floor the
// rounding leaves, at 44,100, 48,000 and 96,000 Hz, and the stereo balance.
#include "QualityMeasures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToneCase {
    uint32_t clock;
    uint32_t period;
};

// From the highest tones of each clock down to 50 Hz.
constexpr ToneCase kTones[] = {{2000000, 8},  {1773400, 7},   {1000000, 6},   {2000000, 15},
                               {2000000, 80}, {1773400, 251}, {1000000, 900}, {2000000, 2500}};

std::string describe(uint32_t rate, const ToneCase& t) {
    return std::to_string(rate) + " Hz, clock " + std::to_string(t.clock) + ", period " + std::to_string(t.period);
}

TEST(OutputFormatQuality, FloatSamplesLeaveNoAliasAboveTheBounds) {
    for (uint32_t rate : {44100u, 48000u, 96000u}) {
        for (const ToneCase& t : kTones) {
            SCOPED_TRACE(describe(rate, t));
            quality::Format f{};
            f.rate = rate;
            f.lowpass = false;
            const auto off = quality::measureFormatTone(t.clock, t.period, f).aliases;
            EXPECT_LE(off.totalDbc, -105.0);
            EXPECT_LE(off.spurDbc, -110.0);
            // The low-pass takes up to 15 dB off the highest tones' fundamental
            // and so lifts what is left against it.
            f.lowpass = true;
            if (quality::toneHz(t.clock, t.period, rate) < 15000.0) {
                const auto on = quality::measureFormatTone(t.clock, t.period, f).aliases;
                EXPECT_LE(on.totalDbc, -105.0);
                EXPECT_LE(on.spurDbc, -110.0);
            }
        }
    }
}

// TPDF dither turns the rounding into noise: no spur stands above it, and
// all of it is what the rounding of a dithered signal leaves.
TEST(OutputFormatQuality, Dithered16BitSamplesLeaveOnlyTheFloor) {
    for (uint32_t rate : {44100u, 48000u, 96000u}) {
        for (const ToneCase& t : kTones) {
            SCOPED_TRACE(describe(rate, t));
            quality::Format f{};
            f.rate = rate;
            f.lowpass = false;
            f.sampleType = YM_SAMPLE_S16;
            const auto dithered = quality::measureFormatTone(t.clock, t.period, f);
            EXPECT_LE(dithered.aliases.spurDbc, -100.0);
            EXPECT_NEAR(dithered.aliases.totalDbc, dithered.floorDbc, 1.0);
        }
    }
    // Without dither the rounding leaves spurs of the tone's pattern.
    quality::Format plain{};
    plain.lowpass = false;
    plain.sampleType = YM_SAMPLE_S16;
    plain.dither = YM_DITHER_NONE;
    EXPECT_GE(quality::measureFormatTone(1773400, 892, plain).aliases.spurDbc, -95.0);
}

TEST(OutputFormatQuality, StereoAbcCarriesEachSideVoiceAndHalfTheCentre) {
    const auto balance = quality::measureStereoBalance(2000000, 142, 379);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        EXPECT_NEAR(balance.sideVoiceDb[c], 0.0, 0.1);
        EXPECT_NEAR(balance.centreVoiceDb[c], -6.02, 0.1);
    }
}

}  // namespace
