// The measurements of the band-limited output against the exact output, for
// the report and the tests: rendered tones, envelope tones and noise through
// the chip, note onsets and loudness of whole songs, and the images left by
// the interpolation of sampled sounds.
#pragma once

#include "SampleInterpolator.h"
#include "SongBuilder.h"
#include "SpectrumAnalysis.h"
#include "Ym2149Emulator.h"
#include "ymMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace quality {

constexpr int32_t kRate = YM_SAMPLE_RATE;
// Aliases count up to the top of the audible band.
constexpr double kTopHz = 20000.0;

enum class Output { Exact, BandLimited, Unrounded };

struct Setting {
    uint32_t clock;
    Output output;
    bool lowpass;
};

// `length` samples of the chip set up by `setup`, after `settle` samples for
// the DC removal to settle.
inline std::vector<double> renderChip(const Setting& s, const std::function<void(Ym2149Emulator&)>& setup,
                                      int32_t length, int32_t settle = kRate / 2) {
    auto chip = std::make_unique<Ym2149Emulator>(s.clock, 1, kRate);
    chip->bandLimitedOn = s.output != Output::Exact;
    chip->lowpassOn = s.lowpass;
    setup(*chip);
    const auto total = static_cast<std::size_t>(settle + length);
    std::vector<double> out(total);
    if (s.output == Output::Unrounded) {
        std::vector<float> levels(total);
        chip->renderUnrounded(levels.data(), static_cast<int32_t>(total));
        std::copy(levels.begin(), levels.end(), out.begin());
    } else {
        std::vector<int16_t> samples(total);
        chip->render(samples.data(), static_cast<int32_t>(total));
        std::copy(samples.begin(), samples.end(), out.begin());
    }
    out.erase(out.begin(), out.begin() + settle);
    return out;
}

// The frequency a tone period plays at, from the chip's counter increment.
inline double toneHz(uint32_t clock, uint32_t period, uint32_t rate = kRate) {
    const auto inc =
        static_cast<uint32_t>((static_cast<uint64_t>(clock) << 28) / (static_cast<uint64_t>(rate) * period));
    return inc * static_cast<double>(rate) / 4294967296.0;
}

// Voice A's square tone at full level.
inline void setTone(Ym2149Emulator& chip, uint32_t period) {
    chip.setRegister(0, static_cast<int32_t>(period & 0xFF));
    chip.setRegister(1, static_cast<int32_t>(period >> 8));
    chip.setRegister(7, 0x3E);
    chip.setRegister(8, 15);
}

// One second of the tone through a windowed DFT.
inline spectrum::Aliases measureTone(const Setting& s, uint32_t period) {
    const auto out = renderChip(
        s, [&](Ym2149Emulator& chip) { setTone(chip, period); }, kRate);
    return spectrum::toneAliases(spectrum::powerSpectrum(out.data(), out.size()), 1.0, toneHz(s.clock, period), kTopHz);
}

// The envelope's fundamental: one cycle is 16 positions for the saw shapes
// (8, 12), 32 for the triangles (10, 14); zero when the period holds it.
inline double envelopeHz(uint32_t clock, uint32_t period, uint32_t shape) {
    if (period < 3) return 0.0;
    const auto inc =
        static_cast<uint32_t>((static_cast<uint64_t>(clock) << 23) / (static_cast<uint64_t>(kRate) * period));
    return inc * static_cast<double>(kRate) / ((shape == 10 || shape == 14) ? 4294967296.0 : 2147483648.0);
}

// Voice A playing envelope `shape` alone at envelope period `period`.
inline spectrum::Aliases measureEnvelope(const Setting& s, uint32_t shape, uint32_t period) {
    const auto out = renderChip(
        s,
        [&](Ym2149Emulator& chip) {
            chip.setRegister(7, 0x3F);
            chip.setRegister(8, 0x10);
            chip.setRegister(11, static_cast<int32_t>(period & 0xFF));
            chip.setRegister(12, static_cast<int32_t>(period >> 8));
            chip.setRegister(13, static_cast<int32_t>(shape));
        },
        kRate);
    return spectrum::toneAliases(spectrum::powerSpectrum(out.data(), out.size()), 1.0,
                                 envelopeHz(s.clock, period, shape), kTopHz);
}

// A tone above the audible band: its strongest and total energy below 20 kHz
// relative to the fundamental of a full-level 1 kHz tone.
inline spectrum::Aliases measureUltrasonic(const Setting& s, uint32_t period) {
    const auto reference = static_cast<uint32_t>(std::lround(s.clock / (16.0 * 1000.0)));
    const auto ref = renderChip(
        s, [&](Ym2149Emulator& chip) { setTone(chip, reference); }, kRate);
    const double full =
        spectrum::toneEnergy(spectrum::powerSpectrum(ref.data(), ref.size()), 1.0, toneHz(s.clock, reference));
    const auto out = renderChip(
        s, [&](Ym2149Emulator& chip) { setTone(chip, period); }, kRate);
    return spectrum::toneAliases(spectrum::powerSpectrum(out.data(), out.size()), 1.0, toneHz(s.clock, period), kTopHz,
                                 full);
}

inline const std::vector<double>& octaveEdges() {
    static const std::vector<double> edges = {62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    return edges;
}

// Energy per octave band of voice A's noise at full level, summed over four
// one-second spectra.
inline std::vector<double> noiseBands(const Setting& s, uint32_t period) {
    const auto out = renderChip(
        s,
        [&](Ym2149Emulator& chip) {
            chip.setRegister(6, static_cast<int32_t>(period));
            chip.setRegister(7, 0x37);
            chip.setRegister(8, 15);
        },
        4 * kRate);
    const auto& edges = octaveEdges();
    std::vector<double> bands(edges.size() - 1, 0.0);
    for (std::size_t start = 0; start + kRate <= out.size(); start += kRate) {
        const auto power = spectrum::powerSpectrum(out.data() + start, kRate);
        for (std::size_t b = 0; b + 1 < edges.size(); ++b)
            bands[b] += spectrum::bandEnergy(power, 1.0, edges[b], edges[b + 1]);
    }
    return bands;
}

// Band-limited minus exact energy per octave band, in dB.
inline std::vector<double> noiseDeviation(uint32_t clock, uint32_t period, bool lowpass) {
    const auto exact = noiseBands({clock, Output::Exact, lowpass}, period);
    const auto band = noiseBands({clock, Output::BandLimited, lowpass}, period);
    std::vector<double> deviation(exact.size());
    for (std::size_t b = 0; b < exact.size(); ++b) deviation[b] = spectrum::decibels(band[b] / exact[b]);
    return deviation;
}

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// The first `samples` samples of a song file or song image, played once.
inline std::vector<int16_t> renderSong(const songbuilder::Bytes& image, int32_t quality, int64_t samples,
                                       bool lowpass = true) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    if (!ymMusicLoadMemory(music.get(), image.data(), static_cast<YmU32>(image.size()))) return {};
    ymMusicSetQuality(music.get(), quality);
    ymMusicSetLowpassFiler(music.get(), lowpass ? 1 : 0);
    ymMusicPlay(music.get());
    std::vector<int16_t> out(static_cast<std::size_t>(samples));
    for (int64_t done = 0; done < samples; done += 11025) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(11025, samples - done));
        ymMusicCompute(music.get(), out.data() + done, n);
    }
    return out;
}

inline double rmsDecibels(const std::vector<int16_t>& samples) {
    double sum = 0.0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

struct Onsets {
    int32_t count = 0;
    double medianMs = 0.0;
    double worstMs = 0.0;  // the largest magnitude
};

// Note onsets of the exact output (a 10 ms frame at least four times as
// loud as the one before, above -50 dB of full scale) and, for each, the lag
// of the band-limited output there: the peak of their cross-correlation over
// 20 ms from 5 ms before the onset, within 2 ms either way, refined by a
// parabola through the peak.
inline Onsets onsetLags(const std::vector<int16_t>& exact, const std::vector<int16_t>& band) {
    constexpr int32_t kFrame = kRate / 100;
    constexpr int32_t kReach = kRate / 500;
    const auto energy = [&](std::size_t start) {
        double e = 0.0;
        for (std::size_t i = start; i < start + kFrame; ++i) e += static_cast<double>(exact[i]) * exact[i];
        return e;
    };
    const double threshold = kFrame * std::pow(32768.0 * std::pow(10.0, -50.0 / 20.0), 2.0);
    std::vector<double> lags;
    const std::size_t limit = std::min(exact.size(), band.size());
    for (std::size_t f = 1; (f + 3) * kFrame + kReach < limit; ++f) {
        const double before = energy((f - 1) * kFrame);
        const double now = energy(f * kFrame);
        if (now < threshold || now < 4.0 * before) continue;
        const std::size_t from = f * kFrame - kFrame / 2;
        const auto correlation = [&](int32_t lag) {
            double c = 0.0;
            for (std::size_t i = from; i < from + 2 * kFrame; ++i)
                c += static_cast<double>(exact[i]) * band[static_cast<std::size_t>(static_cast<int64_t>(i) + lag)];
            return c;
        };
        int32_t best = -kReach;
        double bestValue = correlation(best);
        for (int32_t lag = -kReach + 1; lag <= kReach; ++lag) {
            const double c = correlation(lag);
            if (c > bestValue) {
                bestValue = c;
                best = lag;
            }
        }
        double lag = best;
        if (best > -kReach && best < kReach) {
            const double l = correlation(best - 1), r = correlation(best + 1);
            const double curve = l - 2.0 * bestValue + r;
            if (curve < 0.0) lag += 0.5 * (l - r) / curve;
        }
        lags.push_back(lag * 1000.0 / kRate);
        ++f;  // the next onset at least a frame later
    }
    Onsets result;
    result.count = static_cast<int32_t>(lags.size());
    if (lags.empty()) return result;
    for (double l : lags)
        if (std::fabs(l) > std::fabs(result.worstMs)) result.worstMs = l;
    std::sort(lags.begin(), lags.end());
    result.medianMs = lags[lags.size() / 2];
    return result;
}

// Bytes of a sine of `cycles` per sample, offset-binary (tracker) or signed
// (digi-mix) 8-bit, at 7/8 of full scale.
inline songbuilder::Bytes sineBytes(std::size_t size, double cycles, bool signedBytes) {
    songbuilder::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        const long v = std::lround(112.0 * std::sin(2.0 * std::numbers::pi * cycles * static_cast<double>(i)));
        bytes[i] = static_cast<uint8_t>(signedBytes ? v : v + 128);
    }
    return bytes;
}

// The source sine's cycles per sample: irrational, so that neither the
// images nor the 8-bit rounding fall on the tone's harmonics.
constexpr double kSineCycles = 0.0713 + 1e-4 * std::numbers::pi;

// Half a second of a tracker voice playing a long sine sample at `hz`
// samples a second (above 65,535 with the song's frequency shift), after
// 0.1 s: the images (and the 8-bit sample's rounding) around the sine.
inline spectrum::Aliases measureTrackerSine(int32_t quality, uint32_t hz) {
    songbuilder::TrackerSong song;
    song.voiceCount = 1;
    uint32_t shift = 0;
    while ((hz >> shift) > 65535) ++shift;
    song.attributes = shift << 28;
    song.samples = {{sineBytes(65535, kSineCycles, false), 0, std::nullopt, 0}};
    for (int l = 0; l < 40; ++l)
        song.lines.push_back({songbuilder::TrackerCell{static_cast<uint8_t>(l == 0 ? 0 : 0xFF), 63, false,
                                                       static_cast<uint16_t>(hz >> shift)}});
    const auto out = renderSong(song.build(), quality, kRate * 6 / 10, false);
    const std::vector<int16_t> window(out.begin() + kRate / 10, out.end());
    const double hzPlayed = static_cast<double>(hz >> shift << shift);
    return spectrum::toneAliases(spectrum::powerSpectrum(window.data(), window.size()), 2.0, kSineCycles * hzPlayed,
                                 kTopHz);
}

// The same through a digi-mix block of `rate` samples a second.
inline spectrum::Aliases measureDigiMixSine(int32_t quality, uint16_t rate) {
    songbuilder::MixSong song;
    song.samples = sineBytes(static_cast<std::size_t>(rate), kSineCycles, true);
    song.blocks = {{0, rate, 1, rate}};
    const auto out = renderSong(song.build(), quality, kRate * 6 / 10, false);
    const std::vector<int16_t> window(out.begin() + kRate / 10, out.end());
    return spectrum::toneAliases(spectrum::powerSpectrum(window.data(), window.size()), 2.0, kSineCycles * rate,
                                 kTopHz);
}

// The interpolation kernel alone on an unrounded sine stepped `step` source
// samples per output sample: one second.
inline spectrum::Aliases measureInterpolator(double step) {
    const SampleInterpolator interpolator(step);
    std::vector<double> out(kRate);
    for (int32_t k = 0; k < kRate; ++k) {
        const double position = 1000.0 + k * step;
        const auto index = static_cast<int64_t>(position);
        out[static_cast<std::size_t>(k)] = interpolator.at(index, static_cast<float>(position - index), [](int64_t j) {
            return static_cast<float>(28000.0 * std::sin(2.0 * std::numbers::pi * kSineCycles * j));
        });
    }
    return spectrum::toneAliases(spectrum::powerSpectrum(out.data(), out.size()), 1.0, kSineCycles * step * kRate,
                                 kTopHz);
}

// The output of ymMusicRenderFrames, band-limited.
struct Format {
    uint32_t rate = kRate;
    int32_t sampleType = YM_SAMPLE_F32;
    int32_t dither = YM_DITHER_AUTO;
    bool lowpass = true;
    int32_t channels = 1;
    int32_t layout = YM_STEREO_MONO;
};

// A song at `clock` whose first frame sets the voices' periods (0: silent)
// at full level and holds them, 1.5 s long.
inline songbuilder::Bytes toneSong(uint32_t clock, const uint32_t (&periods)[3]) {
    songbuilder::HeaderDump song;
    song.clock = clock;
    songbuilder::Frame16 p{};
    uint8_t mixer = 0x3F;
    for (int v = 0; v < 3; ++v) {
        if (periods[v] == 0) continue;
        p[2 * v] = static_cast<uint8_t>(periods[v] & 0xFF);
        p[2 * v + 1] = static_cast<uint8_t>(periods[v] >> 8);
        p[8 + v] = 15;
        mixer = static_cast<uint8_t>(mixer & ~(1u << v));
    }
    p[7] = mixer;
    p[13] = 0xFF;
    song.frames.assign(80, p);
    return song.build();
}

// One second of each channel, after half a second for the DC removal to
// settle, in the format; the samples as doubles in 16-bit steps.
inline std::vector<std::vector<double>> renderFormat(const songbuilder::Bytes& song, const Format& f) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    if (!ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size()))) return {};
    ymMusicSetQuality(music.get(), YM_QUALITY_BANDLIMITED);
    ymMusicSetLowpassFiler(music.get(), f.lowpass ? 1 : 0);
    const YmOutputFormat format{
        sizeof(YmOutputFormat), static_cast<YmS32>(f.rate), f.channels, f.layout, 100, f.sampleType, f.dither};
    if (!ymMusicSetOutputFormat(music.get(), &format)) return {};
    const std::size_t frames = f.rate * 3 / 2;
    const auto samples = frames * static_cast<std::size_t>(f.channels);
    std::vector<double> all(samples);
    if (f.sampleType == YM_SAMPLE_F32) {
        std::vector<float> out(samples);
        ymMusicRenderFrames(music.get(), out.data(), static_cast<YmS32>(frames));
        for (std::size_t k = 0; k < samples; ++k) all[k] = out[k] * 32768.0;
    } else {
        std::vector<int16_t> out(samples);
        ymMusicRenderFrames(music.get(), out.data(), static_cast<YmS32>(frames));
        std::copy(out.begin(), out.end(), all.begin());
    }
    std::vector<std::vector<double>> channels(static_cast<std::size_t>(f.channels));
    for (std::size_t k = f.rate / 2 * f.channels; k < samples; ++k) channels[k % f.channels].push_back(all[k]);
    return channels;
}

struct FormatAliases {
    spectrum::Aliases aliases;
    // What the rounding with TPDF dither alone leaves (a quarter of a step
    // squared, white), in dBc the same way.
    double floorDbc;
};

// Voice A's tone at full level through the format, counted to 20 kHz.
inline FormatAliases measureFormatTone(uint32_t clock, uint32_t period, const Format& f) {
    const auto out = renderFormat(toneSong(clock, {period, 0, 0}), f);
    const double hz = toneHz(clock, period, f.rate);
    const auto a = spectrum::toneAliases(spectrum::powerSpectrum(out[0].data(), out[0].size()), 1.0, hz, kTopHz);
    const auto floor =
        spectrum::toneAliases(spectrum::whiteNoiseSpectrum(0.25, out[0].size()), 1.0, hz, kTopHz, a.fundamental);
    return {a, floor.totalDbc};
}

// Stereo ABC at full separation with voices A and C on one tone and B on
// another: each side's energy at the two tones against voice A (or C) alone
// and B alone in mono, in dB (0 and -6.02 when each side carries its voice
// and half of B).
struct StereoBalance {
    double sideVoiceDb[2];
    double centreVoiceDb[2];
};

inline StereoBalance measureStereoBalance(uint32_t clock, uint32_t sidePeriod, uint32_t centrePeriod) {
    const Format mono{};
    Format stereo{};
    stereo.channels = 2;
    stereo.layout = YM_STEREO_ABC;
    const double sideHz = toneHz(clock, sidePeriod), centreHz = toneHz(clock, centrePeriod);
    const auto energyAt = [](const std::vector<double>& samples, double hz) {
        return spectrum::toneEnergy(spectrum::powerSpectrum(samples.data(), samples.size()), 1.0, hz);
    };
    const double side = energyAt(renderFormat(toneSong(clock, {sidePeriod, 0, 0}), mono)[0], sideHz);
    const double centre = energyAt(renderFormat(toneSong(clock, {0, centrePeriod, 0}), mono)[0], centreHz);
    const auto both = renderFormat(toneSong(clock, {sidePeriod, centrePeriod, sidePeriod}), stereo);
    StereoBalance result{};
    for (int c = 0; c < 2; ++c) {
        result.sideVoiceDb[c] = spectrum::decibels(energyAt(both[c], sideHz) / side);
        result.centreVoiceDb[c] = spectrum::decibels(energyAt(both[c], centreHz) / centre);
    }
    return result;
}

}  // namespace quality
