// spectrogram: draws the spectrograms of two renders side by side as a PNG.
//
//   spectrogram LEFT.raw RIGHT.raw OUT.png
//
// The inputs are 16-bit mono 44,100 Hz samples (ymtool render ... -o X.raw).
// Time runs left to right, frequency from 0 at the bottom to 22.05 kHz at the
// top, with ticks every 5 kHz at the panels' edges. Each column is a windowed
// DFT of 8,192 samples, each pixel the mean power of its bins; the colour
// goes from black at -135 dB to white at -25 dB of a full-scale sine, through
// violet, red and yellow.
#include "PngWrite.h"
#include "SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kPanelWidth = 480;
constexpr int kHeight = 384;
constexpr int kGap = 6;
constexpr std::size_t kFft = 8192;
constexpr double kFloorDb = -135.0;
constexpr double kTopDb = -25.0;

bool readSamples(const char* path, std::vector<int16_t>& samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples.size() >= kFft;
}

// Black, violet, red, yellow, white along t in [0, 1].
png_color colour(double t) {
    static constexpr double stops[5][3] = {{0, 0, 0}, {90, 20, 130}, {215, 50, 50}, {250, 200, 40}, {255, 255, 255}};
    t = std::clamp(t, 0.0, 1.0) * 4.0;
    const int i = std::min(3, static_cast<int>(t));
    const double f = t - i;
    png_color c;
    c.red = static_cast<png_byte>(stops[i][0] + f * (stops[i + 1][0] - stops[i][0]));
    c.green = static_cast<png_byte>(stops[i][1] + f * (stops[i + 1][1] - stops[i][1]));
    c.blue = static_cast<png_byte>(stops[i][2] + f * (stops[i + 1][2] - stops[i][2]));
    return c;
}

// One panel, as palette indices: a column per stretch of the samples.
void drawPanel(const std::vector<int16_t>& samples, std::vector<uint8_t>& pixels, int left, int width) {
    // A full-scale sine's energy in the window's spectrum, for 0 dB.
    std::vector<double> sine(kFft);
    for (std::size_t i = 0; i < kFft; ++i)
        sine[i] = 32767.0 * std::sin(2.0 * std::numbers::pi * 0.1 * static_cast<double>(i));
    const double fullScale = spectrum::toneEnergy(spectrum::powerSpectrum(sine.data(), kFft), 1.0, 0.1 * kFft);
    const std::size_t bins = kFft / 2;
    for (int x = 0; x < kPanelWidth; ++x) {
        const std::size_t start = (samples.size() - kFft) * static_cast<std::size_t>(x) / (kPanelWidth - 1);
        const auto power = spectrum::powerSpectrum(samples.data() + start, kFft);
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t from = bins * static_cast<std::size_t>(kHeight - 1 - y) / kHeight;
            const std::size_t to = std::max(from + 1, bins * static_cast<std::size_t>(kHeight - y) / kHeight);
            double mean = 0.0;
            for (std::size_t k = from; k < to; ++k) mean += power[k];
            mean /= static_cast<double>(to - from);
            const double t = (spectrum::decibels(mean / fullScale) - kFloorDb) / (kTopDb - kFloorDb);
            auto index = static_cast<uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255.0));
            // Ticks every 5 kHz at both edges, in white.
            const double hz = 22050.0 * (kHeight - 1 - y) / kHeight;
            const bool tick = std::fmod(hz, 5000.0) < 22050.0 / kHeight && hz > 1.0;
            if (tick && (x < 8 || x >= kPanelWidth - 8)) index = 255;
            pixels[static_cast<std::size_t>(y) * width + left + x] = index;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: spectrogram LEFT.raw RIGHT.raw OUT.png\n");
        return 2;
    }
    std::vector<int16_t> left, right;
    for (int i : {1, 2}) {
        if (!readSamples(argv[i], i == 1 ? left : right)) {
            std::fprintf(stderr, "spectrogram: %s: not readable or shorter than %zu samples\n", argv[i], kFft);
            return 1;
        }
    }
    vornexa::PngDescription png;
    png.width = 2 * kPanelWidth + kGap;
    png.height = kHeight;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i) png.palette.push_back(colour(i / 255.0));
    png.samples.assign(static_cast<std::size_t>(png.width) * kHeight, 255);
    drawPanel(left, png.samples, 0, png.width);
    drawPanel(right, png.samples, kPanelWidth + kGap, png.width);
    if (!vornexa::WritePngFile(png, argv[3])) {
        std::fprintf(stderr, "spectrogram: %s: cannot write\n", argv[3]);
        return 1;
    }
    return 0;
}
