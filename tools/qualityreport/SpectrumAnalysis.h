// Spectra of rendered output for the sound-quality measurements: a power
// spectrum under a 7-term Blackman-Harris window (sidelobes below -180 dB),
// the aliased energy around a tone, and band energies.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace spectrum {

// Half the window's main lobe in bins, plus one: a tone's energy lies within
// this many bins of its frequency.
constexpr int kLobe = 8;

// |X[k]|^2 for k = 0 ... N/2 of the windowed samples; bins of rate / N Hz.
inline double window(std::size_t i, std::size_t n) {
    static constexpr double a[7] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                    0.01081174209837, 0.00077658482522, 0.00001388721735};
    double w = 0.0;
    for (int k = 0; k < 7; ++k)
        w += (k % 2 ? -a[k] : a[k]) * std::cos(2.0 * std::numbers::pi * k * static_cast<double>(i) / n);
    return w;
}

template <typename Sample>
std::vector<double> powerSpectrum(const Sample* samples, std::size_t n) {
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<double>(samples[i]) * window(i, n);
    fftw_execute(plan);
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return power;
}

inline double decibels(double ratio) { return 10.0 * std::log10(ratio > 1e-30 ? ratio : 1e-30); }

struct Aliases {
    double fundamental = 0.0;  // energy of the fundamental
    double totalDbc = 0.0;     // everything else that is no harmonic, up to the band's top
    double spurDbc = 0.0;      // the strongest of it in one lobe
    double spurHz = 0.0;
};

// The energy within a lobe of `frequency` Hz.
inline double toneEnergy(const std::vector<double>& power, double binHz, double frequency) {
    const long centre = std::lround(frequency / binHz);
    double sum = 0.0;
    for (long k = centre - kLobe; k <= centre + kLobe; ++k)
        if (k >= 0 && k < static_cast<long>(power.size())) sum += power[static_cast<std::size_t>(k)];
    return sum;
}

// The aliased energy of a tone of `frequency` Hz (which may lie above the
// band): every bin up to `topHz` that is neither DC nor within a lobe of a
// harmonic below half the rate, relative to the fundamental's energy or, when
// given, to `reference`.
inline Aliases toneAliases(const std::vector<double>& power, double binHz, double frequency, double topHz,
                           double reference = 0.0) {
    const std::size_t top = std::min(power.size() - 1, static_cast<std::size_t>(topHz / binHz));
    std::vector<char> excluded(power.size(), 0);
    for (int k = 0; k < kLobe && k < static_cast<int>(power.size()); ++k) excluded[static_cast<std::size_t>(k)] = 1;
    const double nyquist = binHz * static_cast<double>(power.size() - 1);
    for (int h = 1; h * frequency < nyquist; ++h) {
        const long centre = std::lround(h * frequency / binHz);
        for (long k = centre - kLobe; k <= centre + kLobe; ++k)
            if (k >= 0 && k < static_cast<long>(power.size())) excluded[static_cast<std::size_t>(k)] = 1;
    }
    Aliases result;
    result.fundamental = toneEnergy(power, binHz, frequency);
    const double base = reference > 0.0 ? reference : result.fundamental;
    double total = 0.0;
    double spur = 0.0;
    std::size_t spurBin = 0;
    double window = 0.0;
    const auto free = [&](std::size_t k) { return excluded[k] ? 0.0 : power[k]; };
    for (std::size_t k = 0; k <= top; ++k) {
        total += free(k);
        window += free(k);
        if (k >= 2 * kLobe + 1) window -= free(k - 2 * kLobe - 1);
        if (window > spur) {
            spur = window;
            spurBin = k > static_cast<std::size_t>(kLobe) ? k - kLobe : 0;
        }
    }
    result.totalDbc = decibels(total / base);
    result.spurDbc = decibels(spur / base);
    result.spurHz = static_cast<double>(spurBin) * binHz;
    return result;
}

// What white noise of `variance` per sample leaves in each bin of the power
// spectrum of n samples.
inline std::vector<double> whiteNoiseSpectrum(double variance, std::size_t n) {
    double energy = 0.0;
    for (std::size_t i = 0; i < n; ++i) energy += window(i, n) * window(i, n);
    return std::vector<double>(n / 2 + 1, variance * energy);
}

// The energy between two frequencies.
inline double bandEnergy(const std::vector<double>& power, double binHz, double lowHz, double highHz) {
    double sum = 0.0;
    const auto first = static_cast<std::size_t>(std::ceil(lowHz / binHz));
    for (std::size_t k = first; k < power.size() && static_cast<double>(k) * binHz < highHz; ++k) sum += power[k];
    return sum;
}

}  // namespace spectrum
