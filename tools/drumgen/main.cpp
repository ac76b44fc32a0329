// drumgen: synthesizes the 40 built-in drum samples of YM2 songs and writes
// them one after the other as unsigned 8-bit bytes centred on 128.
//
// The samples are designed for a playback rate of about 10 kHz (songs play
// them at 2,457,600 / count Hz, mostly 5 to 15 kHz). Everything is computed
// from fixed seeds, so the output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Builds 40 drum sounds from a parameter table and writes them to one file in table order, with no
// header or lengths between them. For each entry, synthesize runs a sample loop whose switch picks
// the recipe for the drum's kind, mixing oscillators, seeded noise and filters under decaying
// envelopes. Its result has no fixed level; toBytes then scales it to a common peak, fades the end
// and converts it to unsigned bytes. Oscillators, noise and filters carry state from sample to
// sample, so the samples must be computed in order and each drum starts with fresh objects.
constexpr double kRate = 10000.0;
constexpr double kTwoPi = 2 * std::numbers::pi;

enum class Kind { Kick, Snare, Tom, Hat, Cymbal, Clap, Rim, Cowbell, Clave, Conga, Shaker, Click };

struct Drum {
    // Counted in samples at kRate, so 631 is 63.1 ms. Whoever reads the output has to know these
    // lengths to find where a drum starts.
    int length;
    Kind kind;
    double pitch;  // main frequency in Hz (start of the sweep for kicks and toms)
    double decay;  // amplitude time constant in seconds
    // The click level of a kick, the share of noise in snares, cymbals, rims and clicks. It also
    // moves the cutoff of the hat filter, so it shapes hats and shakers as well.
    double tone;   // balance or brightness, meaning depends on the kind
};

// Lengths are fixed by the song format; the sounds are ours.
constexpr Drum kDrums[40] = {
    {631, Kind::Kick, 150, 0.030, 0.2},    {631, Kind::Kick, 190, 0.026, 0.6},   {490, Kind::Snare, 190, 0.018, 0.5},
    {490, Kind::Snare, 230, 0.016, 0.7},   {699, Kind::Snare, 170, 0.024, 0.4},  {505, Kind::Clap, 1100, 0.020, 0.0},
    {727, Kind::Tom, 120, 0.032, 0.0},     {480, Kind::Tom, 170, 0.022, 0.0},    {2108, Kind::Hat, 0, 0.070, 0.8},
    {4231, Kind::Cymbal, 0, 0.140, 0.7},   {378, Kind::Hat, 0, 0.010, 0.9},      {1527, Kind::Cymbal, 0, 0.090, 0.3},
    {258, Kind::Hat, 0, 0.006, 1.0},       {258, Kind::Hat, 0, 0.008, 0.6},      {451, Kind::Clap, 1300, 0.016, 0.0},
    {1795, Kind::Hat, 0, 0.055, 0.7},      {271, Kind::Rim, 820, 0.006, 0.5},    {633, Kind::Tom, 220, 0.024, 0.0},
    {1379, Kind::Snare, 200, 0.045, 0.8},  {147, Kind::Click, 2200, 0.003, 0.5}, {139, Kind::Rim, 1400, 0.003, 0.3},
    {85, Kind::Click, 3200, 0.002, 0.9},   {150, Kind::Clave, 2400, 0.006, 0.0}, {507, Kind::Conga, 330, 0.020, 0.0},
    {230, Kind::Clave, 1200, 0.008, 0.0},  {120, Kind::Click, 1700, 0.003, 0.2}, {271, Kind::Rim, 650, 0.007, 0.7},
    {293, Kind::Cowbell, 560, 0.012, 0.0}, {391, Kind::Tom, 140, 0.016, 0.0},    {391, Kind::Tom, 185, 0.015, 0.0},
    {391, Kind::Tom, 240, 0.014, 0.0},     {407, Kind::Kick, 170, 0.016, 0.4},   {407, Kind::Kick, 210, 0.014, 0.9},
    {407, Kind::Kick, 130, 0.018, 0.1},    {317, Kind::Snare, 210, 0.011, 0.6},  {407, Kind::Clap, 1200, 0.012, 0.0},
    {311, Kind::Shaker, 0, 0.010, 0.0},    {459, Kind::Tom, 100, 0.020, 0.0},    {329, Kind::Conga, 430, 0.012, 0.0},
    {656, Kind::Kick, 110, 0.040, 0.0},
};

// Deterministic white noise in [-1, 1].
class Noise {
public:
    // An xorshift generator stays at zero forever once its state is zero. The multiplication
    // spreads neighbouring seeds apart, and the seeds 1 to 40 used here all give a nonzero state;
    // seed 1 starts at 2654435762.
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs from 1 to 2^32 - 1, so dividing by 2^31 and subtracting 1 gives values
        // strictly between -1 and 1.
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Second-order filter (the usual biquad band-pass and high-pass designs).
class Filter {
public:
    enum Type { BandPass, HighPass };
    Filter(Type type, double centre, double q) {
        // The centre is held at 4500 Hz, below the 5000 Hz limit of the sample rate: the bell
        // filter of the 3200 Hz click would otherwise ask for 4800. A pitch of 0, as hats have,
        // makes alpha 0 and a0 1, so nothing divides by zero.
        const double w = kTwoPi * std::min(centre, 0.45 * kRate) / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (type == BandPass) {
            b0_ = alpha / a0;
            b1_ = 0.0;
            b2_ = -alpha / a0;
        } else {
            b0_ = (1.0 + c) / 2.0 / a0;
            b1_ = -(1.0 + c) / a0;
            b2_ = b0_;
        }
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    // Call once per sample in order, since the output depends on the last two inputs and outputs.
    // The older value is moved before the newer one overwrites it.
    double operator()(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The phase is counted in cycles, not radians, and must not be negative: 0.25 gives 1, 0.75 gives
// -1.
double square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0; }

std::vector<double> synthesize(const Drum& d, uint32_t seed) {
    std::vector<double> out(d.length);
    Noise noise(seed);
    Filter snareBand(Filter::BandPass, 2400.0 + 1200.0 * d.tone, 0.8);
    Filter hatHigh(Filter::HighPass, 2600.0 + 1000.0 * d.tone, 0.7);
    Filter clapBand(Filter::BandPass, d.pitch, 1.2);
    Filter metalHigh(Filter::HighPass, 2200.0 + 1200.0 * d.tone, 0.7);
    Filter bellBand(Filter::BandPass, d.pitch * 1.5, 2.0);
    // Phases are summed step by step in cycles. Where the pitch slides, multiplying the current
    // frequency by the time would give a wrong phase.
    double phase = 0.0;
    // Ratios of six detuned square oscillators that give a metallic ring.
    const double metalRatios[6] = {1.0, 1.483, 1.8, 2.546, 2.63, 3.897};
    double metalPhase[6] = {};
    for (int i = 0; i < d.length; ++i) {
        const double t = i / kRate;
        const double env = std::exp(-t / d.decay);
        double x = 0.0;
        switch (d.kind) {
        case Kind::Kick: {
            // The pitch falls towards 45 Hz with a time constant of 12 ms: a 150 Hz kick is near
            // 84 Hz after that time.
            const double f = 45.0 + (d.pitch - 45.0) * std::exp(-t / 0.012);
            phase += f / kRate;
            const double click = d.tone * std::exp(-t / 0.0015) * noise.next();
            x = std::sin(kTwoPi * phase) * env + 0.5 * click;
            break;
        }
        case Kind::Tom:
        case Kind::Conga: {
            const double drop = d.kind == Kind::Tom ? 0.75 : 0.9;
            // A tom settles at 75% of its pitch and a conga at 90%, so 120 Hz ends near 90 and 330
            // near 297.
            const double f = d.pitch * (drop + (1.0 - drop) * std::exp(-t / 0.02));
            phase += f / kRate;
            x = std::sin(kTwoPi * phase) * env + 0.08 * noise.next() * std::exp(-t / 0.004);
            break;
        }
        case Kind::Snare: {
            phase += d.pitch / kRate;
            const double body = std::sin(kTwoPi * phase) * std::exp(-t / (d.decay * 0.5));
            const double rattle = snareBand(noise.next()) * 1.6 * env;
            // The rattle keeps a share of 0.3 whatever the tone: at 0.5 the mix is 0.5 body and
            // 0.8 rattle. The body dies away twice as fast.
            x = (1.0 - d.tone) * body + d.tone * rattle + 0.3 * rattle;
            break;
        }
        case Kind::Hat: x = hatHigh(noise.next()) * env; break;
        case Kind::Cymbal: {
            double metal = 0.0;
            for (int k = 0; k < 6; ++k) {
                metalPhase[k] += 310.0 * metalRatios[k] / kRate;
                metal += square(metalPhase[k]);
            }
            // Starts at zero and reaches about 63% after 2 ms, which softens the attack.
            const double swell = 1.0 - std::exp(-t / 0.002);
            x = metalHigh(metal / 6.0 * (1.0 - d.tone) + noise.next() * d.tone) * env * swell;
            break;
        }
        case Kind::Clap: {
            // Three quick bursts, then a decaying tail.
            const double burst = std::fmod(t, 0.009) < 0.004 && t < 0.027 ? 1.0 : 0.25;
            const double tail = t < 0.027 ? 1.0 : std::exp(-(t - 0.027) / d.decay);
            x = clapBand(noise.next()) * 2.2 * burst * tail;
            break;
        }
        case Kind::Rim: {
            phase += d.pitch / kRate;
            x = (std::sin(kTwoPi * phase) * (1.0 - d.tone) + hatHigh(noise.next()) * d.tone) * env;
            break;
        }
        case Kind::Cowbell: {
            metalPhase[0] += d.pitch / kRate;
            metalPhase[1] += d.pitch * 1.48 / kRate;
            x = bellBand(square(metalPhase[0]) + square(metalPhase[1])) * 0.7 * env;
            break;
        }
        case Kind::Clave:
            phase += d.pitch / kRate;
            x = std::sin(kTwoPi * phase) * env;
            break;
        case Kind::Shaker: {
            // Half a sine over the whole drum, squared below: silent at the start, loudest in the
            // middle and almost silent at the end. It replaces the decay envelope.
            const double shape = std::sin(std::numbers::pi * std::min(1.0, t / (d.length / kRate)));
            x = hatHigh(noise.next()) * shape * shape;
            break;
        }
        case Kind::Click:
            phase += d.pitch / kRate;
            x = (std::sin(kTwoPi * phase) * (1.0 - d.tone) + noise.next() * d.tone) * env;
            break;
        }
        out[i] = x;
    }
    return out;
}

std::vector<uint8_t> toBytes(std::vector<double> wave) {
    // A tiny start value keeps a silent wave from being divided by zero.
    double peak = 1e-9;
    for (double x : wave) peak = std::max(peak, std::fabs(x));
    const int n = static_cast<int>(wave.size());
    // Many drums are still audible when their length runs out. The fade covers a twelfth of the
    // drum, 52 samples of 631, and its factor reaches 0 on the last one, which becomes exactly
    // 128.
    const int fade = std::max(4, n / 12);
    std::vector<uint8_t> bytes(n);
    for (int i = 0; i < n; ++i) {
        // The loudest sample lands at 0.96 x 127, about 122 from the centre, so the bytes stay
        // between 6 and 250 and the clamp below is just a guard.
        double x = wave[i] / peak * 0.96;
        // The last stretch fades to the centre so a drum never ends on a step.
        if (i >= n - fade) x *= static_cast<double>(n - 1 - i) / fade;
        const long v = std::lround(128.0 + 127.0 * x);
        bytes[i] = static_cast<uint8_t>(std::clamp(v, 0L, 255L));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drumgen OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (int n = 0; n < 40; ++n) {
        // The seed follows the position in the table, so inserting or moving an entry also changes
        // the noise of the drums whose position shifts.
        const std::vector<uint8_t> bytes = toBytes(synthesize(kDrums[n], static_cast<uint32_t>(n + 1)));
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
