// qualityreport: measures the chip's band-limited output against its exact
// output and prints the tables.
#include "SpectrumAnalysis.h"
#include "Ym2149Emulator.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr double kTopHz = 20000.0;

struct Setting {
    uint32_t clock;
    bool bandLimited;
    bool lowpass;
};

// One second of voice A's square tone at full level, after half a second
// for the DC removal to settle.
std::vector<int16_t> renderTone(const Setting& s, uint32_t period) {
    Ym2149Emulator chip(s.clock, 1, kRate);
    chip.bandLimitedOn = s.bandLimited;
    chip.lowpassOn = s.lowpass;
    chip.setRegister(0, static_cast<int32_t>(period & 0xFF));
    chip.setRegister(1, static_cast<int32_t>(period >> 8));
    chip.setRegister(7, 0x3E);
    chip.setRegister(8, 15);
    std::vector<int16_t> out(kRate * 3 / 2);
    chip.render(out.data(), static_cast<int32_t>(out.size()));
    return std::vector<int16_t>(out.end() - kRate, out.end());
}

// The tone's frequency as the chip's counter runs it.
double toneHz(uint32_t clock, uint32_t period) {
    const auto inc =
        static_cast<uint32_t>((static_cast<uint64_t>(clock) << 28) / (static_cast<uint64_t>(kRate) * period));
    return inc * static_cast<double>(kRate) / 4294967296.0;
}

// Four seconds of voice A's noise at full level.
std::vector<int16_t> renderNoise(const Setting& s, uint32_t period) {
    Ym2149Emulator chip(s.clock, 1, kRate);
    chip.bandLimitedOn = s.bandLimited;
    chip.lowpassOn = s.lowpass;
    chip.setRegister(6, static_cast<int32_t>(period));
    chip.setRegister(7, 0x37);
    chip.setRegister(8, 15);
    std::vector<int16_t> out(kRate * 9 / 2);
    chip.render(out.data(), static_cast<int32_t>(out.size()));
    return std::vector<int16_t>(out.end() - 4 * kRate, out.end());
}

// Energy per octave band, averaged over one-second spectra.
std::vector<double> octaveBands(const std::vector<int16_t>& samples, const std::vector<double>& edges) {
    std::vector<double> bands(edges.size() - 1, 0.0);
    for (std::size_t start = 0; start + kRate <= samples.size(); start += kRate) {
        const auto power = spectrum::powerSpectrum(samples.data() + start, kRate);
        for (std::size_t b = 0; b + 1 < edges.size(); ++b)
            bands[b] += spectrum::bandEnergy(power, 1.0, edges[b], edges[b + 1]);
    }
    return bands;
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        const std::vector<double> edges = {62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
        const uint32_t clocks[3] = {1000000, 1773400, 2000000};
        for (bool lowpass : {true, false}) {
            double worst = 0;
            for (uint32_t clock : clocks) {
                for (uint32_t period = 3; period <= 31; ++period) {
                    const auto exact = octaveBands(renderNoise({clock, false, lowpass}, period), edges);
                    const auto band = octaveBands(renderNoise({clock, true, lowpass}, period), edges);
                    std::printf("lp%d clock %7u noise %2u:", lowpass, clock, period);
                    for (std::size_t b = 0; b < exact.size(); ++b) {
                        const double d = spectrum::decibels(band[b] / exact[b]);
                        if (std::fabs(d) > std::fabs(worst)) worst = d;
                        std::printf(" %+5.2f", d);
                    }
                    std::printf("\n");
                }
            }
            std::printf("lp%d worst %+.2f dB\n", lowpass, worst);
        }
        return 0;
    }
    const uint32_t clocks[3] = {1000000, 1773400, 2000000};
    for (bool bandLimited : {false, true}) {
        for (bool lowpass : {true, false}) {
            double worstTotal = -999, worstSpur = -999;
            for (uint32_t clock : clocks) {
                for (uint32_t period = 6; period <= 4095; period = period < 40 ? period + 1 : period * 107 / 100) {
                    const double hz = toneHz(clock, period);
                    if (hz < 50.0 || hz > 16000.0) continue;
                    const std::vector<int16_t> out = renderTone({clock, bandLimited, lowpass}, period);
                    const auto power = spectrum::powerSpectrum(out.data(), out.size());
                    const spectrum::Aliases a = spectrum::toneAliases(power, 1.0, hz, kTopHz);
                    if (a.totalDbc > worstTotal) worstTotal = a.totalDbc;
                    if (a.spurDbc > worstSpur) worstSpur = a.spurDbc;
                    std::printf("%s lp%d clock %7u period %4u %8.1f Hz: total %6.1f spur %6.1f at %5.0f\n",
                                bandLimited ? "BL" : "EX", lowpass, clock, period, hz, a.totalDbc, a.spurDbc, a.spurHz);
                }
            }
            std::printf("%s lp%d worst total %.1f spur %.1f\n", bandLimited ? "BL" : "EX", lowpass, worstTotal,
                        worstSpur);
        }
    }
}
