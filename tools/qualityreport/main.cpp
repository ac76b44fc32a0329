// qualityreport: the band-limited output's quality beside the exact
// output's, as the tables of every target, with a summary per table, and
// the band-limited output in the formats of ymMusicRenderFrames.
//
//   qualityreport [--summary]
//
// Aliased energy is everything up to 20 kHz that is neither DC nor a
// harmonic of the tone, relative to the tone's fundamental (dBc), over one
// second through a 7-term Blackman-Harris window; "spur" is the strongest of
// it within one window lobe. "unrounded" is the band-limited output before
// its rounding to 16 bits, which alone leaves about -85 dBc for a
// full-level voice.
#include "QualityMeasures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using quality::Output;

namespace {

// Chip clocks in Hz, shared by the tone, envelope, noise and format tables. The summaries print
// "at the three clocks" as fixed text, so a change in their number has to reach those strings too.
constexpr uint32_t kClocks[3] = {1000000, 1773400, 2000000};

// Cleared by --summary before the first table runs. It gates only the printing of rows: the
// measurements and the worst-case tracking go on without it. gameSong and sampledSounds do not
// consult it and print in full either way.
bool rowsWanted = true;

// The worst of a column, with where it happened.
struct Worst {
    // Starts below any level decibels() can return, since that clamps the ratio at 1e-30, or -300
    // dB. The first figure taken therefore replaces it; a column that takes none prints this start
    // value with an empty place.
    double value = -1e9;
    std::string where;
    void take(double v, const std::string& at) {
        // Larger counts as worse, so a caller for whom low values are bad must negate them first.
        // The strict comparison keeps the first of equal values and ignores a NaN.
        if (v > value) {
            value = v;
            where = at;
        }
    }
    void print(const char* what) const { std::printf("  %-40s %7.1f  (%s)\n", what, value, where.c_str()); }
};

// The worst total and spur of each output and filter setting.
struct Worsts {
    // The first index is the output, in the order of the names in print(); the second is 0 with
    // the low-pass on and 1 with it off. The measuring loops must keep to this order, or the
    // figures appear under the wrong label.
    Worst total[3][2];
    Worst spur[3][2];

    // Total and spur are tracked apart, so the two worst cases of one output may come from
    // different tones.
    void take(int output, int lowpass, const spectrum::Aliases& a, const std::string& where) {
        total[output][lowpass].take(a.totalDbc, where);
        spur[output][lowpass].take(a.spurDbc, where);
    }
    // Prints the first `outputs` entries only. envelopeTones passes 2 because it never fills the
    // unrounded slot, which would otherwise show the start value.
    void print(int outputs) const {
        static const char* const names[3] = {"exact", "band-limited", "band-limited unrounded"};
        for (int o = 0; o < outputs; ++o) {
            for (int lp = 0; lp < 2; ++lp) {
                const std::string what = std::string(names[o]) + (lp == 0 ? ", low-pass on" : ", low-pass off");
                total[o][lp].print((what + ": total").c_str());
                spur[o][lp].print((what + ": spur").c_str());
            }
        }
    }
};

std::string toneName(uint32_t clock, uint32_t period, double hz) {
    char text[64];
    std::snprintf(text, sizeof text, "clock %u, period %u, %.0f Hz", clock, period, hz);
    return text;
}

// Every period from 6 (the shortest that sounds) to 40, then about ten a
// octave down to 50 Hz, of those with fundamentals from 50 Hz to 16 kHz.
std::vector<uint32_t> tonePeriods(uint32_t clock) {
    std::vector<uint32_t> periods;
    // Integer arithmetic makes the two kinds of step necessary: 14 * 107 / 100 is 14 again, so
    // growing by 7 % from the start would never end. From 40 on it advances, 40, 42, 44, 47 and so
    // on, and 1.07 to the tenth power is about 2, hence ten steps an octave. 4095 is the largest
    // 12-bit tone period.
    for (uint32_t p = 6; p <= 4095; p = p < 40 ? p + 1 : p * 107 / 100) {
        const double hz = quality::toneHz(clock, p);
        // The shortest periods can lie above the range and the longest below it, so each is tested
        // by itself instead of ending the loop at the first that falls outside.
        if (hz >= 50.0 && hz <= 16000.0) periods.push_back(p);
    }
    return periods;
}

void pureTones() {
    std::printf("\n== Pure tones: voice A at full level; aliased energy total and strongest spur, dBc\n");
    if (rowsWanted)
        std::printf("%7s %6s %8s | %-13s | %-13s | %-13s | %-13s | %-13s | %-13s\n", "clock", "period", "Hz",
                    "exact lp on", "exact lp off", "band lp on", "band lp off", "unrounded on", "unrounded off");
    const Output outputs[3] = {Output::Exact, Output::BandLimited, Output::Unrounded};
    Worsts worst;
    for (uint32_t clock : kClocks) {
        for (uint32_t period : tonePeriods(clock)) {
            const double hz = quality::toneHz(clock, period);
            if (rowsWanted) std::printf("%7u %6u %8.1f", clock, period, hz);
            for (int o = 0; o < 3; ++o) {
                for (int lp = 0; lp < 2; ++lp) {
                    // lp == 0 turns the filter on, which gives the column order "on, off" and
                    // matches the second index of Worsts.
                    const auto a = quality::measureTone({clock, outputs[o], lp == 0}, period);
                    worst.take(o, lp, a, toneName(clock, period, hz));
                    if (rowsWanted) std::printf(" | %6.1f %6.1f", a.totalDbc, a.spurDbc);
                }
            }
            if (rowsWanted) std::printf("\n");
        }
    }
    // The targets are text for the reader; no code compares the results with them.
    std::printf("Worst over 50 Hz - 16 kHz at the three clocks (targets: total -75, spur -85):\n");
    worst.print(3);
}

void envelopeTones() {
    std::printf("\n== Envelope tones: shapes 8, 10, 12, 14 at periods 1-16 on voice A; dBc (target: spur -70)\n");
    if (rowsWanted)
        std::printf("%7s %5s %6s %8s | %-13s | %-13s | %-13s | %-13s\n", "clock", "shape", "period", "Hz",
                    "exact lp on", "exact lp off", "band lp on", "band lp off");
    Worsts worst;
    for (uint32_t clock : kClocks) {
        // The chip's repeating envelope shapes: 8 and 12 are sawtooths, 10 and 14 triangles that
        // need two ramps for a cycle. The frequency therefore depends on the shape as well as the
        // period.
        for (uint32_t shape : {8u, 10u, 12u, 14u}) {
            for (uint32_t period = 1; period <= 16; ++period) {
                const double hz = quality::envelopeHz(clock, period, shape);
                // Zero marks an envelope that does not repeat, which has no fundamental to measure
                // against. A harmonic loop like the one in toneAliases, which runs while h *
                // frequency is below half the rate, would not end at 0 Hz. Skipping the case also
                // keeps silence out of the worst figures.
                if (hz == 0.0) {
                    if (rowsWanted)
                        std::printf("%7u %5u %6u   (periods below 3 hold the envelope: silence)\n", clock, shape,
                                    period);
                    continue;
                }
                char where[80];
                // Built even when no rows are printed, because the summary names the place of each
                // worst value.
                std::snprintf(where, sizeof where, "clock %u, shape %u, period %u, %.0f Hz", clock, shape, period, hz);
                if (rowsWanted) std::printf("%7u %5u %6u %8.1f", clock, shape, period, hz);
                for (int o = 0; o < 2; ++o) {
                    for (int lp = 0; lp < 2; ++lp) {
                        const auto a = quality::measureEnvelope(
                            {clock, o == 0 ? Output::Exact : Output::BandLimited, lp == 0}, shape, period);
                        worst.take(o, lp, a, where);
                        if (rowsWanted) std::printf(" | %6.1f %6.1f", a.totalDbc, a.spurDbc);
                    }
                }
                if (rowsWanted) std::printf("\n");
            }
        }
    }
    std::printf("Worst:\n");
    worst.print(2);
}

void ultrasonicTones() {
    std::printf("\n== Tones above 20 kHz: energy below 20 kHz relative to a full-level 1 kHz tone, dB\n");
    if (rowsWanted)
        std::printf("%7s %6s %8s | %-13s | %-13s | %-13s | %-13s\n", "clock", "period", "Hz", "exact lp on",
                    "exact lp off", "band lp on", "band lp off");
    Worst spur[2];
    // Not kClocks: a tone's frequency is clock / (16 * period), so at period 6 the clocks of 1 and
    // 1.7734 MHz reach only about 10.4 and 18.5 kHz and would give no row.
    for (uint32_t clock : {2000000u, 3000000u, 4000000u, 8000000u}) {
        // Relies on the frequency falling as the period grows. At 2 MHz period 6 gives about 20.8
        // kHz and period 7 about 17.9 kHz, so that clock contributes a single period.
        for (uint32_t period = 6; quality::toneHz(clock, period) > 20000.0; ++period) {
            const double hz = quality::toneHz(clock, period);
            if (rowsWanted) std::printf("%7u %6u %8.1f", clock, period, hz);
            for (int o = 0; o < 2; ++o) {
                for (int lp = 0; lp < 2; ++lp) {
                    const auto a = quality::measureUltrasonic(
                        {clock, o == 0 ? Output::Exact : Output::BandLimited, lp == 0}, period);
                    // Both filter settings go into one figure per output, unlike in the tables
                    // above, and the total appears only in the rows.
                    spur[o].take(a.spurDbc, toneName(clock, period, hz));
                    if (rowsWanted) std::printf(" | %6.1f %6.1f", a.totalDbc, a.spurDbc);
                }
            }
            if (rowsWanted) std::printf("\n");
        }
    }
    std::printf("Strongest tone below 20 kHz (target for band-limited: none above -85):\n");
    spur[0].print("exact");
    spur[1].print("band-limited");
}

void noise() {
    std::printf("\n== Noise on voice A at full level: band-limited minus exact energy per octave band, dB\n");
    if (rowsWanted) {
        std::printf("%7s %2s %5s |", "clock", "lp", "noise");
        const auto& edges = quality::octaveEdges();
        // n edges bound n - 1 bands, so the last edge gets no column; each heading is the lower
        // edge of its band. Adding 1 on the left avoids the wrap that size() - 1 would have on an
        // empty list.
        for (std::size_t b = 0; b + 1 < edges.size(); ++b) std::printf(" %5.0f-", edges[b]);
        std::printf("\n");
    }
    Worst worst;
    for (uint32_t clock : kClocks) {
        for (bool lowpass : {true, false}) {
            for (uint32_t period = 3; period <= 31; ++period) {
                const auto deviation = quality::noiseDeviation(clock, period, lowpass);
                if (rowsWanted) std::printf("%7u %2s %5u |", clock, lowpass ? "on" : "off", period);
                for (double d : deviation) {
                    char where[64];
                    std::snprintf(where, sizeof where, "clock %u, noise period %u", clock, period);
                    // The absolute value makes a band that is too quiet count as much as one that
                    // is too loud. The sign survives only in the rows, and the place names neither
                    // the band nor the filter setting.
                    worst.take(std::fabs(d), where);
                    if (rowsWanted) std::printf(" %+6.2f", d);
                }
                if (rowsWanted) std::printf("\n");
            }
        }
    }
    std::printf("Largest deviation below 16 kHz (target: 1 dB):\n");
    worst.print("|band-limited - exact|");
}

// Reads the bytes unchanged, without line-end translation. A file that cannot be opened gives an
// empty result and no error, so gameSong learns of it only through an empty rendering.
songbuilder::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void gameSong() {
    std::printf("\n== The game's song (game/assets/song.ym), whole\n");
    // VORNEXA_SOURCE_DIR must be defined by the build as a string literal, because it is joined to
    // the path by literal concatenation.
    const songbuilder::Bytes song = readFile(VORNEXA_SOURCE_DIR "/game/assets/song.ym");
    // The length is in milliseconds. 143360 * 44100 is 6,322,176,000, too large for 32 bits, hence
    // the 64-bit start; dividing last gives 6,322,176 samples, where dividing first would drop the
    // last 0.36 s.
    const int64_t samples = int64_t{143360} * quality::kRate / 1000;
    for (bool lowpass : {true, false}) {
        const auto exact = quality::renderSong(song, YM_QUALITY_EXACT, samples, lowpass);
        const auto band = quality::renderSong(song, YM_QUALITY_BANDLIMITED, samples, lowpass);
        // Ends this table only, for both filter settings; main goes on with the next table.
        if (exact.empty() || band.empty()) {
            std::printf("  the song does not load\n");
            return;
        }
        const auto onsets = quality::onsetLags(exact, band);
        std::printf("  low-pass %-3s: loudness exact %.2f dB, band-limited %.2f dB, difference %+.2f dB (target 0.5)\n",
                    lowpass ? "on" : "off", quality::rmsDecibels(exact), quality::rmsDecibels(band),
                    quality::rmsDecibels(band) - quality::rmsDecibels(exact));
        std::printf(
            "  low-pass %-3s: %d note onsets, band-limited later by median %.3f ms, at most %.3f ms (target 1)\n",
            lowpass ? "on" : "off", onsets.count, onsets.medianMs, onsets.worstMs);
    }
}

void sampledSounds() {
    std::printf("\n== Sampled sounds: a sine of 8-bit samples; aliased energy around it, dBc\n");
    std::printf("%-30s | %-13s | %-13s\n", "", "exact", "band-limited");
    Worst band;
    for (uint32_t hz : {8000u, 11025u, 22050u, 44100u, 50000u, 66150u, 100000u}) {
        const auto e = quality::measureTrackerSine(YM_QUALITY_EXACT, hz);
        const auto b = quality::measureTrackerSine(YM_QUALITY_BANDLIMITED, hz);
        char name[64];
        std::snprintf(name, sizeof name, "tracker voice at %u Hz", hz);
        // Only the band-limited spurs enter the summary line; the exact output's figures and the
        // kernel's below are just printed.
        band.take(b.spurDbc, name);
        std::printf("%-30s | %6.1f %6.1f | %6.1f %6.1f\n", name, e.totalDbc, e.spurDbc, b.totalDbc, b.spurDbc);
    }
    // These rates are 16-bit values, so the list must stay at or below 65535: 66150 from the list
    // above would wrap to 614.
    for (uint16_t hz : {8000, 11025, 22050, 32000, 44100, 60000}) {
        const auto e = quality::measureDigiMixSine(YM_QUALITY_EXACT, hz);
        const auto b = quality::measureDigiMixSine(YM_QUALITY_BANDLIMITED, hz);
        char name[64];
        std::snprintf(name, sizeof name, "digi-mix block at %u Hz", hz);
        band.take(b.spurDbc, name);
        std::printf("%-30s | %6.1f %6.1f | %6.1f %6.1f\n", name, e.totalDbc, e.spurDbc, b.totalDbc, b.spurDbc);
    }
    std::printf("The kernel alone, on an unrounded sine:\n");
    // Source samples advanced per output sample, that is the source rate over the output rate: at
    // 44,100 Hz, 11025 Hz gives 0.25 and 66150 Hz gives 1.5.
    for (double step : {0.18, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0}) {
        const auto k = quality::measureInterpolator(step);
        std::printf("  %.2f samples a step: total %6.1f, spur %6.1f\n", step, k.totalDbc, k.spurDbc);
    }
    band.print("strongest band-limited spur with 8-bit samples");
}

// The band-limited output of ymMusicRenderFrames at three rates: float
// samples, 16-bit with each dither, and the stereo balance. The 16-bit
// figures are without the low-pass, which takes up to 15 dB off the
// highest tones and so lifts the rounding noise against them by as much.
void outputFormats() {
    std::printf("\n== Output formats: band-limited, voice A at full level; dBc counted to 20 kHz\n");
    std::printf("   16-bit without the low-pass; floor: what rounding with TPDF dither alone leaves\n");
    if (rowsWanted)
        std::printf("%6s %7s %6s %8s | %-13s | %-13s | %-20s | %-13s | %-13s\n", "rate", "clock", "period", "Hz",
                    "float lp on", "float lp off", "16-bit TPDF (floor)", "16-bit shaped", "16-bit none");
    for (uint32_t rate : {44100u, 48000u, 96000u}) {
        // Declared inside the rate loop so that each rate starts afresh and prints its own
        // summary.
        Worst floatTotal[2], floatSpur[2], tpdfSpur, tpdfOverFloor, tpdfUnderFloor, shapedSpur, plainSpur;
        for (uint32_t clock : kClocks) {
            for (uint32_t period : tonePeriods(clock)) {
                // The frequency is computed for this rate, but tonePeriods chose the periods
                // without knowing it, so all three rates measure the same set.
                const double hz = quality::toneHz(clock, period, rate);
                const std::string where = toneName(clock, period, hz);
                // A new Format for each period, since the 16-bit settings made further down must
                // not carry over into the next float measurement. Sample type and dither stay at
                // their defaults for the float pair.
                quality::Format f{};
                f.rate = rate;
                spectrum::Aliases fl[2];
                for (int lp = 0; lp < 2; ++lp) {
                    // The order matters beyond the columns: the last pass leaves the low-pass off,
                    // and the three 16-bit measurements below depend on that. Running the loop the
                    // other way would filter them.
                    f.lowpass = lp == 0;
                    fl[lp] = quality::measureFormatTone(clock, period, f).aliases;
                    floatTotal[lp].take(fl[lp].totalDbc, where);
                    floatSpur[lp].take(fl[lp].spurDbc, where);
                }
                f.sampleType = YM_SAMPLE_S16;
                f.dither = YM_DITHER_TPDF;
                // Kept whole, not just its aliases, because the floor is needed for the comparison
                // below.
                const auto tpdf = quality::measureFormatTone(clock, period, f);
                f.dither = YM_DITHER_SHAPED;
                const auto shaped = quality::measureFormatTone(clock, period, f).aliases;
                f.dither = YM_DITHER_NONE;
                const auto plain = quality::measureFormatTone(clock, period, f).aliases;
                tpdfSpur.take(tpdf.aliases.spurDbc, where);
                // The total should sit at the floor, neither above nor below. As Worst keeps only
                // the largest value, each direction needs its own column: a total of -84 over a
                // floor of -85 enters 1 here and -1 in the next.
                tpdfOverFloor.take(tpdf.aliases.totalDbc - tpdf.floorDbc, where);
                tpdfUnderFloor.take(tpdf.floorDbc - tpdf.aliases.totalDbc, where);
                shapedSpur.take(shaped.spurDbc, where);
                plainSpur.take(plain.spurDbc, where);
                if (rowsWanted)
                    std::printf(
                        "%6u %7u %6u %8.1f | %6.1f %6.1f | %6.1f %6.1f | %6.1f %6.1f (%6.1f) | %6.1f %6.1f | "
                        "%6.1f %6.1f\n",
                        rate, clock, period, hz, fl[0].totalDbc, fl[0].spurDbc, fl[1].totalDbc, fl[1].spurDbc,
                        tpdf.aliases.totalDbc, tpdf.aliases.spurDbc, tpdf.floorDbc, shaped.totalDbc, shaped.spurDbc,
                        plain.totalDbc, plain.spurDbc);
            }
        }
        std::printf("At %u Hz, worst over 50 Hz - 16 kHz at the three clocks:\n", rate);
        floatTotal[0].print("float, low-pass on: total (target -105)");
        floatSpur[0].print("float, low-pass on: spur (target -110)");
        floatTotal[1].print("float, low-pass off: total (target -105)");
        floatSpur[1].print("float, low-pass off: spur (target -110)");
        tpdfSpur.print("16-bit TPDF: spur (target -100)");
        tpdfOverFloor.print("16-bit TPDF: total above the floor, dB (target 1)");
        tpdfUnderFloor.print("16-bit TPDF: total below the floor, dB (target 1)");
        shapedSpur.print("16-bit shaped: spur");
        plainSpur.print("16-bit without dither: spur");
    }
    std::printf("Stereo ABC at 100 %%, A and C at period 142, B at 379 (2 MHz), against each voice alone in mono:\n");
    // With clock / (16 * period), A and C sound at about 880 Hz and B at about 330 Hz.
    const auto balance = quality::measureStereoBalance(2000000, 142, 379);
    // Index 0 is the left channel and 1 the right. The centre target of -6.02 dB is half the
    // amplitude, 20 * log10(0.5), as the voice is shared equally between the sides.
    for (int c = 0; c < 2; ++c)
        std::printf("  %-5s side voice %+6.3f dB (target 0), centre voice %+6.3f dB (target -6.02)\n",
                    c == 0 ? "left" : "right", balance.sideVoiceDb[c], balance.centreVoiceDb[c]);
}

}  // namespace

// All arguments are checked before the first table, so an unknown one ends the run with status 2
// and only the usage line, on stderr.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--summary")) {
            rowsWanted = false;
        } else {
            std::fprintf(stderr, "usage: qualityreport [--summary]\n");
            return 2;
        }
    }
    std::printf("qualityreport: exact and band-limited output at 44,100 Hz\n");
    // The tables share nothing but rowsWanted and each keeps its own worst figures, so their order
    // affects only the report's layout.
    pureTones();
    envelopeTones();
    ultrasonicTones();
    noise();
    gameSong();
    sampledSounds();
    outputFormats();
    // Success means that the report was written, not that the targets were met; a song that does
    // not load also ends here.
    return 0;
}
