/*
 * Turns the options for rate, stereo, gain, format and dither into an OutputSettings, and that
 * into what the rest of the program needs: a library format, a gain factor and a line of
 * description. parseOutputSettings stops at the first bad value, and an option not given leaves
 * its field as it was. One table of layouts serves both ways, for reading a name and for
 * describing the setting.
 */
#include "OutputSettings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ymtool {
namespace {

// These four bounds are also written out in the option texts below, which have to be changed with
// them.
constexpr int32_t kMinRate = 8000;
constexpr int32_t kMaxRate = 192000;
constexpr double kMinGainDb = -60.0;
constexpr double kMaxGainDb = 40.0;

struct Layout {
    const char* name;
    int32_t value;
};
// The names are in lower case because parseStereo lowers what it is given before comparing;
// describe raises them again for display.
constexpr Layout kLayouts[] = {
    {"mono", YM_STEREO_MONO}, {"abc", YM_STEREO_ABC}, {"acb", YM_STEREO_ACB}, {"bac", YM_STEREO_BAC},
    {"bca", YM_STEREO_BCA},   {"cab", YM_STEREO_CAB}, {"cba", YM_STEREO_CBA},
};

std::string lower(const std::string& text) {
    std::string out = text;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// LAYOUT or LAYOUT:SEPARATION.
bool parseStereo(const char* text, OutputSettings& s) {
    const std::string value = lower(text);
    const std::size_t colon = value.find(':');
    // Without a colon, find gives npos and substr takes the whole text. "ABC:50" splits into "abc"
    // and a separation of 50.
    const std::string name = value.substr(0, colon);
    const Layout* found = nullptr;
    for (const Layout& layout : kLayouts)
        if (name == layout.name) found = &layout;
    if (!found) return false;
    // Two channels for MONO as well, which puts the same mix on both. These fields are set before
    // the separation is checked, so after false the settings may be half changed.
    s.channels = 2;
    s.stereoLayout = found->value;
    if (colon == std::string::npos) return true;
    uint64_t separation = 0;
    if (!parseUnsigned(value.c_str() + colon + 1, 100, separation)) return false;
    s.separation = static_cast<int32_t>(separation);
    return true;
}

bool parseGain(const char* text, double& db) {
    // strtod would stop at once on an empty text with end at its terminating zero, which the test
    // below would take for a valid 0 dB.
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    db = std::strtod(text, &end);
    // The whole text must be a number, so "3dB" is refused. The range test also refuses what
    // strtod reads as infinity or NaN, since every comparison with NaN is false.
    return !errno && !*end && db >= kMinGainDb && db <= kMaxGainDb;
}

}  // namespace

const Option kRateOption = {"rate", 0, "HZ", "a sample rate from 8000 to 192000",
                            "samples per second, 8000 to 192000 (44100)"};
const Option kStereoOption = {"stereo", 0, "LAYOUT",
                              "a layout ABC, ACB, BAC, BCA, CAB, CBA or MONO, with :SEPARATION from 0 to 100",
                              "two channels: the voices left, centre and right (ABC,\n"
                              "ACB, BAC, BCA, CAB, CBA), or MONO for the mono mix on\n"
                              "both; LAYOUT:SEPARATION from 0 to 100 % (100), ABC:50"};
const Option kGainOption = {"gain", 0, "DB", "decibels from -60 to 40",
                            "louder or softer by DB decibels; what passes full\n"
                            "scale clips"};

// Decibels of amplitude: 0 gives 1.0, 20 gives 10.0 and -6 about 0.5.
double OutputSettings::linearGain() const { return std::pow(10.0, gainDb / 20.0); }

// Asks for undithered 32-bit float whatever the encoding and dither fields say. Those two and the
// gain are not part of the format, so the caller has to apply them to the rendered samples.
YmOutputFormat OutputSettings::floatFormat() const {
    YmOutputFormat format{};
    format.size = sizeof format;
    format.sampleRate = rate;
    format.channels = channels;
    format.stereoLayout = stereoLayout;
    format.separation = separation;
    format.sampleType = YM_SAMPLE_F32;
    format.dither = YM_DITHER_NONE;
    return format;
}

// Gives for example "44,100 Hz mono, 16-bit" or "44,100 Hz stereo ABC 50 %, 24-bit". Gain, dither
// and FLAC are not mentioned.
std::string OutputSettings::describe() const {
    std::string text = withThousands(static_cast<uint64_t>(rate)) + " Hz ";
    if (channels == 1) text += "mono";
    for (const Layout& layout : kLayouts) {
        if (channels == 1 || layout.value != stereoLayout) continue;
        std::string name = layout.name;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        text += stereoLayout == YM_STEREO_MONO ? "stereo, the mono mix on both sides"
                                               : "stereo " + name + " " + std::to_string(separation) + " %";
    }
    switch (encoding) {
    case SampleEncoding::S16: return text + ", 16-bit";
    case SampleEncoding::S24: return text + ", 24-bit";
    case SampleEncoding::F32: return text + ", 32-bit float";
    }
    return text;
}

// Returns 0 when all values are good, else what badValue returns. Fields set before the bad value
// keep their new contents.
int parseOutputSettings(const Arguments& arguments, OutputSettings& s) {
    uint64_t number = 0;
    if (const char* v = arguments.value("rate")) {
        // parseUnsigned is given the upper bound, the lower one is tested here; the value then
        // fits the int32_t it is cast to.
        if (!parseUnsigned(v, kMaxRate, number) || number < kMinRate) return arguments.badValue("rate", v);
        s.rate = static_cast<int32_t>(number);
    }
    if (const char* v = arguments.value("stereo"); v && !parseStereo(v, s)) return arguments.badValue("stereo", v);
    if (const char* v = arguments.value("gain")) {
        if (!parseGain(v, s.gainDb)) return arguments.badValue("gain", v);
        // Tells a given "--gain 0" from no gain at all, which gainDb alone could not.
        s.gainGiven = true;
    }
    if (const char* v = arguments.value("format")) {
        const std::string name = lower(v);
        if (name == "s16") s.encoding = SampleEncoding::S16;
        else if (name == "s24") s.encoding = SampleEncoding::S24;
        else if (name == "f32") s.encoding = SampleEncoding::F32;
        else if (name == "flac") s.flac = true;
        else return arguments.badValue("format", v);
    }
    if (const char* v = arguments.value("dither")) {
        const std::string name = lower(v);
        if (name == "none") s.dither = OutputSettings::None;
        else if (name == "tpdf") s.dither = OutputSettings::Tpdf;
        else return arguments.badValue("dither", v);
    }
    return 0;
}

std::string withThousands(uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the number of digits still to come is a multiple of three: in 44100
        // that is before the third digit, with three left. The test for i keeps 100 from starting
        // with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace ymtool
