// The sound options that render and play share: --rate, --stereo and
// --gain; and those of render alone: --format and --dither.
#pragma once

#include "Arguments.h"
#include "ymMusic.h"

#include <cstdint>
#include <string>

namespace ymtool {

enum class SampleEncoding { S16, S24, F32 };

struct OutputSettings {
    int32_t rate = YM_SAMPLE_RATE;
    int32_t channels = 1;
    int32_t stereoLayout = YM_STEREO_MONO;
    int32_t separation = 100;
    double gainDb = 0.0;
    bool gainGiven = false;
    SampleEncoding encoding = SampleEncoding::S16;
    bool flac = false;  // --format flac
    // TPDF dither of integer output: by default in band-limited mode only.
    enum Dither { Auto, None, Tpdf } dither = Auto;

    bool changesFormat() const { return rate != YM_SAMPLE_RATE || channels != 1; }
    double linearGain() const;
    // The library's format for float frames of these settings.
    YmOutputFormat floatFormat() const;
    // "48,000 Hz stereo ABC 100 %, 24-bit"
    std::string describe() const;
};

// The options that render and play share, for their option tables.
extern const Option kRateOption;
extern const Option kStereoOption;
extern const Option kGainOption;

// Reads whichever of these options the command takes; 0, or the exit status
// after the usage error.
int parseOutputSettings(const Arguments& arguments, OutputSettings& settings);

// "1,234,567"
std::string withThousands(uint64_t number);

}  // namespace ymtool
