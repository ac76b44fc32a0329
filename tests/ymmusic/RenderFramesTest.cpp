// ymMusicRenderFrames through the exported interface: the format's checks,
// the 44,100 Hz mono 16-bit frames against ymMusicCompute, independence of
// the request sizes, reproducible dither, the end of a song, other rates,
// the stereo layouts and float samples.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace playertest;
using namespace songbuilder;

namespace {

// Three tones on their own periods, noise on B, the envelope on C; the
// tones move every frame.
Bytes busySong(int frames = 150) {
    // Registers that are not set below stay zero through the value-initialised frame.
    HeaderDump song;
    for (int f = 0; f < frames; ++f) {
        Frame16 p{};
        // The cycles of 7, 5 and 11 frames differ, so the three tones do not move in step. Frame
        // 10 gives 284 + 3 * 3 = 293, 451 - 0 = 451 and 190 + 10 = 200.
        const int periods[3] = {284 + f % 7 * 3, 451 - f % 5 * 4, 190 + f % 11};
        for (int v = 0; v < 3; ++v) {
            // A tone period spans two registers, low byte first: 284 is 0x11C, stored as 0x1C and
            // 0x01.
            p[2 * v] = static_cast<uint8_t>(periods[v] & 0xFF);
            p[2 * v + 1] = static_cast<uint8_t>(periods[v] >> 8);
        }
        p[6] = static_cast<uint8_t>(9 + f % 4);
        // A set bit switches a source off: 0x28 leaves the three tones on in bits 0 to 2 and, of
        // the noise bits 3 to 5, clears just the one of voice B.
        p[7] = 0x28;
        p[8] = 13;
        p[9] = 11;
        // Bit 4 hands the volume of voice C to the envelope, in place of a fixed level such as
        // those of A and B.
        p[10] = 0x10;
        p[11] = 40;
        // Writing the shape restarts the envelope, so it is written in the first frame alone; 0xFF
        // in the later frames means no write.
        p[13] = f == 0 ? 10 : 0xFF;
        song.frames.push_back(p);
    }
    return song.build();
}

// The arguments follow the field order of YmOutputFormat after its size. The defaults describe
// 44,100 Hz mono 16-bit, so a test spells out its values up to the last one it changes.
YmOutputFormat format(int32_t rate = 44100, int32_t channels = 1, int32_t layout = YM_STEREO_MONO,
                      int32_t separation = 100, int32_t type = YM_SAMPLE_S16, int32_t dither = YM_DITHER_AUTO) {
    return YmOutputFormat{sizeof(YmOutputFormat), rate, channels, layout, separation, type, dither};
}

// T and channels must match the format set on the music, since the buffer is sized from them and
// nothing here compares them. The last request is shortened to fit: 88,200 frames in requests of
// 1,000 end with one of 200. The returned counts are summed into played, which can be less than
// frames when the song ends; request must be positive for the loop to advance.
template <typename T>
std::vector<T> renderAll(YmMusic* music, int32_t frames, int32_t request, int32_t channels, int32_t* played = nullptr) {
    std::vector<T> out(static_cast<std::size_t>(frames) * channels);
    int32_t total = 0;
    for (int32_t done = 0; done < frames; done += request) {
        const int32_t n = std::min(request, frames - done);
        total += ymMusicRenderFrames(music, out.data() + static_cast<std::size_t>(done) * channels, n);
    }
    if (played) *played = total;
    return out;
}

// The song plays from its start with looping off, as loadSong leaves it, so a render that outlasts
// the song meets its end. Quality and format are set before a first sample is pulled.
MusicPtr loadWith(const Bytes& song, const YmOutputFormat& f, int32_t quality) {
    MusicPtr music = loadSong(song);
    EXPECT_EQ(ymMusicSetQuality(music.get(), quality), 1);
    EXPECT_EQ(ymMusicSetOutputFormat(music.get(), &f), 1);
    return music;
}

TEST(RenderFrames, RefusesInvalidFormatsAndKeepsTheLastGoodOne) {
    MusicPtr music = loadSong(busySong());
    struct Case {
        const char* what;
        YmOutputFormat format;
    };
    YmOutputFormat small = format();
    // Four bytes less leaves the last field, the dither, outside the stated size.
    small.size = sizeof(YmOutputFormat) - 4;
    // Each entry breaks one rule and is otherwise valid, so its refusal can be put down to that
    // value. The rates 7,999 and 192,001 lie one step outside the accepted range.
    const Case bad[] = {
        {"size below the fields", small},
        {"rate below 8,000 Hz", format(7999)},
        {"rate above 192,000 Hz", format(192001)},
        {"no channel", format(44100, 0)},
        {"three channels", format(44100, 3)},
        {"layout past the last", format(44100, 2, YM_STEREO_CBA + 1)},
        {"negative layout", format(44100, 2, -1)},
        {"separation above 100", format(44100, 2, YM_STEREO_ABC, 101)},
        {"negative separation", format(44100, 2, YM_STEREO_ABC, -1)},
        {"unknown sample type", format(44100, 1, 0, 100, 2)},
        {"unknown dither", format(44100, 1, 0, 100, YM_SAMPLE_S16, YM_DITHER_SHAPED + 1)},
    };
    // This format sits on the lowest accepted rate and differs from the helper's defaults in rate,
    // channels, layout, separation and sample type, so a refused format that overwrote one of
    // those would show in the comparison at the end.
    const YmOutputFormat good = format(8000, 2, YM_STEREO_ACB, 40, YM_SAMPLE_F32);
    ASSERT_EQ(ymMusicSetOutputFormat(music.get(), &good), 1);
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ymMusicSetOutputFormat(music.get(), &c.format), 0);
    }
    EXPECT_EQ(ymMusicSetOutputFormat(music.get(), nullptr), 0);
    // A later version's larger struct is fine.
    struct Larger {
        YmOutputFormat format;
        YmS32 more;
    } larger{format(192000), 7};
    // The size must cover the extra field as well, or the struct would look like one of the known
    // size. The rate of 192,000 Hz also tests the upper limit itself.
    larger.format.size = sizeof larger;
    EXPECT_EQ(ymMusicSetOutputFormat(music.get(), &larger.format), 1);
    EXPECT_EQ(music->outputFormat.sampleRate, 192000);
    // The larger struct has replaced the good format, so that one is set again before the bad ones
    // are retried and the stored bytes compared.
    ASSERT_EQ(ymMusicSetOutputFormat(music.get(), &good), 1);
    for (const Case& c : bad) ymMusicSetOutputFormat(music.get(), &c.format);
    EXPECT_EQ(std::memcmp(&music->outputFormat, &good, sizeof good), 0);
}

TEST(RenderFrames, RefusesInvalidArgumentsAndRendersNothingWithoutASong) {
    MusicPtr empty = newMusic();
    // Filling with 7 tells silence that was written from samples that were left alone.
    std::vector<int16_t> buffer(100, 7);
    EXPECT_EQ(ymMusicRenderFrames(empty.get(), buffer.data(), 100), 0);
    // Without a song the call returns 0 but still clears the buffer; for a null buffer or a
    // negative count, below, it returns 0 and must leave the samples as they were.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 100);
    MusicPtr music = loadSong(busySong());
    std::fill(buffer.begin(), buffer.end(), 7);
    EXPECT_EQ(ymMusicRenderFrames(music.get(), nullptr, 100), 0);
    EXPECT_EQ(ymMusicRenderFrames(music.get(), buffer.data(), -1), 0);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), 100);
    EXPECT_EQ(ymMusicRenderFrames(music.get(), buffer.data(), 0), 0);
    // Paused: silence, and the frames count as played.
    ymMusicPause(music.get());
    EXPECT_EQ(ymMusicRenderFrames(music.get(), buffer.data(), 100), 100);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 100);
}

// Whole-frame requests of ymMusicCompute, and any requests under the steady
// frame timing, write each frame's registers at its first sample too, so
// without dither the two give the same samples; and ymMusicCompute stays as
// it is whatever the format.
TEST(RenderFrames, At44100HzMono16BitWithoutDitherTheFramesAreComputesSamples) {
    for (int32_t quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
        SCOPED_TRACE(quality == YM_QUALITY_EXACT ? "exact" : "band-limited");
        MusicPtr computed = loadSong(busySong());
        ymMusicSetQuality(computed.get(), quality);
        // A format far from the one ymMusicCompute delivers is set on purpose: if it leaked into
        // that path, the expected samples would no longer match the two other renders.
        const YmOutputFormat other = format(48000, 2, YM_STEREO_ABC, 100, YM_SAMPLE_F32);
        ASSERT_EQ(ymMusicSetOutputFormat(computed.get(), &other), 1);
        // A frame at 50 Hz is 44,100 / 50 = 882 samples, so these requests begin on frame
        // boundaries. 100 of the song's 150 frames are pulled, which stays clear of its end.
        const Samples expected = pull(computed.get(), 100 * 882, 882);
        MusicPtr steady = loadSong(busySong());
        ymMusicSetQuality(steady.get(), quality);
        ymMusicSetFrameTiming(steady.get(), YM_TIMING_STEADY);
        // Requests of 1,000 samples straddle the 882-sample frames, so equality here depends on
        // the steady timing and not on where requests begin.
        EXPECT_EQ(pull(steady.get(), 100 * 882, 1000), expected);
        MusicPtr rendered =
            loadWith(busySong(), format(44100, 1, YM_STEREO_MONO, 100, YM_SAMPLE_S16, YM_DITHER_NONE), quality);
        EXPECT_EQ(renderAll<int16_t>(rendered.get(), 100 * 882, 1000, 1), expected);
        if (quality == YM_QUALITY_EXACT) {
            // Exact mode has no dither by default.
            MusicPtr automatic = loadWith(busySong(), format(), quality);
            EXPECT_EQ(renderAll<int16_t>(automatic.get(), 100 * 882, 4096, 1), expected);
        }
    }
}

TEST(RenderFrames, TheOutputDoesNotDependOnTheRequestSizes) {
    struct Case {
        const char* what;
        YmOutputFormat format;
        int32_t quality;
    };
    const Case cases[] = {
        {"exact 48 kHz mono", format(48000), YM_QUALITY_EXACT},
        {"band-limited 22,050 Hz stereo ABC, TPDF", format(22050, 2, YM_STEREO_ABC, 100), YM_QUALITY_BANDLIMITED},
        {"exact 96 kHz stereo CAB 60 %, shaped", format(96000, 2, YM_STEREO_CAB, 60, YM_SAMPLE_S16, YM_DITHER_SHAPED),
         YM_QUALITY_EXACT},
        {"band-limited 11,025 Hz, float", format(11025, 1, 0, 100, YM_SAMPLE_F32), YM_QUALITY_BANDLIMITED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two seconds stay within the three of the song. At 11,025 Hz a frame lasts 220.5 samples,
        // so frame boundaries fall between samples too.
        const int32_t frames = c.format.sampleRate * 2;
        std::vector<std::vector<int16_t>> renders;
        // One sample at a time is the reference the others are compared with; 1,023 and 4,096 cut
        // the output at unrelated places, and the last size asks for it in one piece.
        for (int32_t request : {1, 100, 1023, 4096, frames}) {
            MusicPtr music = loadWith(busySong(), c.format, c.quality);
            if (c.format.sampleType == YM_SAMPLE_F32) {
                const auto samples = renderAll<float>(music.get(), frames, request, c.format.channels);
                std::vector<int16_t> bits;
                // Floats are compared in steps of 0.0001, so that both sample types share one
                // container; a full-scale 1.0 becomes 10,000, well inside 16 bits.
                for (float s : samples) bits.push_back(static_cast<int16_t>(std::lrint(s * 1e4f)));
                renders.push_back(bits);
            } else {
                renders.push_back(renderAll<int16_t>(music.get(), frames, request, c.format.channels));
            }
        }
        for (std::size_t r = 1; r < renders.size(); ++r) EXPECT_EQ(renders[r], renders[0]);
    }
}

// A silent song leaves the dither alone in the samples.
TEST(RenderFrames, DitherRestartsAtEveryLoadAndSeek) {
    HeaderDump silent;
    Frame16 off{};
    // All six mixer bits are set, which switches tones and noise off, and the volumes stay at
    // zero.
    off[7] = 0x3F;
    off[13] = 0xFF;
    silent.frames.assign(200, off);
    const Bytes song = silent.build();
    for (int32_t dither : {YM_DITHER_TPDF, YM_DITHER_SHAPED}) {
        SCOPED_TRACE(dither == YM_DITHER_TPDF ? "TPDF" : "shaped");
        MusicPtr music = loadWith(song, format(44100, 2, YM_STEREO_ABC, 100, YM_SAMPLE_S16, dither), YM_QUALITY_EXACT);
        const auto first = renderAll<int16_t>(music.get(), 30000, 30000, 2);
        // 30,000 stereo frames are 60,000 samples; if all were zero there would be no dither to
        // test.
        EXPECT_NE(std::count(first.begin(), first.end(), 0), 60000);
        // The next stretch has to differ from the first, or the matches after a seek would prove
        // nothing about a restart.
        EXPECT_NE(renderAll<int16_t>(music.get(), 30000, 30000, 2), first);
        ymMusicSeek(music.get(), 0);
        EXPECT_EQ(renderAll<int16_t>(music.get(), 30000, 30000, 2), first);
        // A seek to another position must give the same dither as a seek to 0: the sequence starts
        // over and does not follow the place in the song.
        ymMusicSeek(music.get(), 1000);
        EXPECT_EQ(renderAll<int16_t>(music.get(), 30000, 30000, 2), first);
        // The format is not set again after this load, so the match also shows that the object
        // keeps its format and dither across loads.
        ASSERT_EQ(ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size())), 1);
        EXPECT_EQ(renderAll<int16_t>(music.get(), 30000, 30000, 2), first);
    }
}

// 150 frames at 50 Hz last three seconds at every rate, also where a frame
// is not a whole number of samples; the rest of the buffer is silence.
TEST(RenderFrames, ASongLastsItsTimeAtEveryRateAndEndsInSilence) {
    for (int32_t rate : {8000, 11025, 44100, 48000, 192000}) {
        for (int32_t type : {YM_SAMPLE_S16, YM_SAMPLE_F32}) {
            SCOPED_TRACE(std::to_string(rate) + (type == YM_SAMPLE_F32 ? " Hz, float" : " Hz, 16-bit"));
            MusicPtr music = loadWith(busySong(), format(rate, 2, YM_STEREO_BCA, 100, type), YM_QUALITY_BANDLIMITED);
            const int32_t length = rate * 3;
            int32_t played = 0;
            if (type == YM_SAMPLE_F32) {
                // The 5,000 extra frames run past the end, and requests of 7,000 let the end fall
                // inside a request at these rates.
                const auto out = renderAll<float>(music.get(), length + 5000, 7000, 2, &played);
                // Samples are interleaved, so the first frame after the end starts at index 2 *
                // length.
                EXPECT_TRUE(std::all_of(out.begin() + 2 * length, out.end(), [](float s) { return s == 0.0f; }));
                // About 1,000 frames before the end there must still be sound, or a song that fell
                // silent early would pass.
                EXPECT_GT(std::fabs(out[2 * length - 2000]) + std::fabs(out[2 * length - 2001]), 0.0f);
            } else {
                const auto out = renderAll<int16_t>(music.get(), length + 5000, 7000, 2, &played);
                EXPECT_TRUE(std::all_of(out.begin() + 2 * length, out.end(), [](int16_t s) { return s == 0; }));
            }
            EXPECT_EQ(played, length);
            std::vector<float> after(10, 5.0f);
            EXPECT_EQ(ymMusicRenderFrames(music.get(), after.data(), 5), 0);
            // Five stereo frames fill ten floats, but as 16-bit samples they take 20 bytes, the
            // room of five floats. The other five must keep their 5.0, so the call writes no
            // further than the format needs.
            EXPECT_EQ(std::count(after.begin(), after.end(), 0.0f), type == YM_SAMPLE_F32 ? 10 : 5);
        }
    }
}

// The chip runs at the chosen rate: voice A alone at period 284 of 2 MHz
// (440.1 Hz) crosses zero twice a cycle at 8 kHz as at 96 kHz.
TEST(RenderFrames, TheChipPlaysItsTonesAtTheirPitchAtEveryRate) {
    HeaderDump song;
    Frame16 p{};
    // 284 is split into 0x1C and 0x01. The tone is 2,000,000 / (16 * 284) = 440.1 Hz, and 0x3E
    // leaves the tone of voice A as the one source switched on.
    p[0] = 284 & 0xFF;
    p[1] = 284 >> 8;
    p[7] = 0x3E;
    p[8] = 15;
    p[13] = 0xFF;
    song.frames.assign(100, p);
    for (int32_t quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
        for (int32_t rate : {8000, 48000, 96000}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz");
            MusicPtr music = loadWith(song.build(), format(rate, 1, 0, 100, YM_SAMPLE_F32), quality);
            const auto out = renderAll<float>(music.get(), rate, rate, 1);
            int crossings = 0;
            // Counting covers the second half of one second, after the start has settled: about
            // 220 cycles with two crossings each give 440, and the tolerance allows for the phase
            // at both ends.
            for (int32_t k = rate / 2 + 1; k < rate; ++k) crossings += (out[k - 1] < 0.0f) != (out[k] < 0.0f);
            EXPECT_NEAR(crossings, 440, 2);
        }
    }
}

// A tone faster than the output rate leaves only its level, which the DC
// removal takes away, rather than folding back to a low tone.
TEST(RenderFrames, ATonePastTheRateFoldsBackToNothing) {
    HeaderDump song;
    Frame16 p{};
    // The period gives 2,000,000 / (16 * 8) = 15,625 Hz. Sampled naively at 8,000 Hz it would fold
    // to 16,000 - 15,625 = 375 Hz, plainly audible.
    p[0] = 8;  // 15,625 Hz at 2 MHz
    p[7] = 0x3E;
    p[8] = 15;
    p[13] = 0xFF;
    song.frames.assign(100, p);
    for (int32_t quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
        SCOPED_TRACE(quality == YM_QUALITY_EXACT ? "exact" : "band-limited");
        MusicPtr music = loadWith(song.build(), format(8000, 1, 0, 100, YM_SAMPLE_F32), quality);
        const auto out = renderAll<float>(music.get(), 16000, 16000, 1);
        double energy = 0.0;
        // The first second is left out because the DC removal needs time to take the level away.
        // The bound on the 8,000 squares that remain means an average amplitude below one 16-bit
        // step.
        for (std::size_t k = 8000; k < out.size(); ++k) energy += double{out[k]} * out[k];
        EXPECT_LT(energy, 1e-6);
    }
}

// Each layout puts its first voice left, its last right and the middle one
// on both sides; separation 0 and the mono layout give the mono mix on both.
TEST(RenderFrames, StereoLayoutsPutEachVoiceOnItsSide) {
    const Bytes song = busySong();
    constexpr int32_t kFrames = 44100;
    // A new object per render makes the runs start from the same state, so differences come from
    // the format and the mask alone. Bit v of the mask keeps voice v; 7 keeps the three of them.
    const auto render = [&](const YmOutputFormat& f, uint32_t mask) {
        MusicPtr music = loadWith(song, f, YM_QUALITY_BANDLIMITED);
        ymMusicSetVoiceMask(music.get(), static_cast<YmS32>(mask));
        return renderAll<float>(music.get(), kFrames, 4096, f.channels);
    };
    const auto energy = [](const std::vector<float>& out, int side) {
        double sum = 0.0;
        // Side 0 is left and 1 is right; the stride of 2 stays on that side, and the first 5,000
        // frames are skipped.
        for (std::size_t k = 2 * 5000 + side; k < out.size(); k += 2) sum += double{out[k]} * out[k];
        return sum;
    };
    static constexpr char kNames[] = "ABC";
    // Rows list the voices as left, middle, right and must stay in the order of the layout
    // constants, because the loop indexes them with layout - 1. Row 3, {1, 2, 0}, is BCA: B left,
    // C in the middle, A right.
    const int32_t layouts[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int32_t layout = YM_STEREO_ABC; layout <= YM_STEREO_CBA; ++layout) {
        const int32_t* order = layouts[layout - 1];
        SCOPED_TRACE(std::string("layout ") + kNames[order[0]] + kNames[order[1]] + kNames[order[2]]);
        const YmOutputFormat f = format(44100, 2, layout, 100, YM_SAMPLE_F32);
        const auto leftOnly = render(f, 1u << order[0]);
        const auto rightOnly = render(f, 1u << order[2]);
        const auto centre = render(f, 1u << order[1]);
        EXPECT_GT(energy(leftOnly, 0), 1.0);
        // Full separation has to give exact zeros on the far side, hence an equality rather than a
        // small bound.
        EXPECT_EQ(energy(leftOnly, 1), 0.0);
        EXPECT_EQ(energy(rightOnly, 0), 0.0);
        EXPECT_GT(energy(rightOnly, 1), 1.0);
        EXPECT_NEAR(energy(centre, 0) / energy(centre, 1), 1.0, 1e-9);
    }
    MusicPtr mono = loadWith(song, format(44100, 1, 0, 100, YM_SAMPLE_F32), YM_QUALITY_BANDLIMITED);
    const auto monoMix = renderAll<float>(mono.get(), kFrames, 4096, 1);
    for (const YmOutputFormat& f :
         {format(44100, 2, YM_STEREO_MONO, 100, YM_SAMPLE_F32), format(44100, 2, YM_STEREO_ACB, 0, YM_SAMPLE_F32)}) {
        // Both formats must collapse to the mono mix by different routes, one through the layout
        // and one through a separation of 0, and the comparison is sample for sample.
        const auto both = render(f, 7);
        std::vector<float> left, right;
        for (std::size_t k = 0; k < both.size(); k += 2) {
            left.push_back(both[k]);
            right.push_back(both[k + 1]);
        }
        EXPECT_EQ(left, monoMix);
        EXPECT_EQ(right, monoMix);
    }
}

// Float samples are the 16-bit ones scaled, before their rounding.
TEST(RenderFrames, FloatSamplesAreThe16BitOnesBeforeRounding) {
    for (int32_t quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
        for (int32_t channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(channels) + (quality == YM_QUALITY_EXACT ? " exact" : " band-limited"));
            MusicPtr s16 = loadWith(busySong(),
                                    format(32000, channels, YM_STEREO_ABC, 70, YM_SAMPLE_S16, YM_DITHER_NONE), quality);
            // Separation 70 puts part of a side voice on the other side as well, so the mixing
            // weights are covered along with the rounding. Dither is off in the 16-bit render
            // because its noise would exceed half a step.
            MusicPtr f32 = loadWith(busySong(), format(32000, channels, YM_STEREO_ABC, 70, YM_SAMPLE_F32), quality);
            const auto rounded = renderAll<int16_t>(s16.get(), 64000, 5000, channels);
            const auto floats = renderAll<float>(f32.get(), 64000, 5000, channels);
            double worst = 0.0;
            for (std::size_t k = 0; k < rounded.size(); ++k)
                worst = std::max(worst, std::fabs(floats[k] * 32768.0 - rounded[k]));
            // Rounding to the nearest step moves a sample by at most 0.5 on the 16-bit scale,
            // where a float of 0.25 stands for 8,192.
            EXPECT_LE(worst, 0.5);
            // Two silent renders would also agree, so some real level is required.
            EXPECT_GT(*std::max_element(floats.begin(), floats.end()), 0.05f);
        }
    }
}

// Sampled songs play as long at every rate as at 44,100 Hz, with the mono
// mix on both sides.
TEST(RenderFrames, SampledSongsPlayAtEveryRate) {
    MixSong mix;
    mix.samples.resize(8000);
    for (std::size_t i = 0; i < mix.samples.size(); ++i)
        mix.samples[i] = static_cast<uint8_t>(100 * std::sin(static_cast<double>(i) * 0.05));
    mix.blocks = {{0, 8000, 1, 8000}};
    TrackerSong tracker;
    tracker.samples = {trackerSample(Bytes(600, 30), 300)};
    for (int l = 0; l < 50; ++l) tracker.lines.push_back({TrackerCell{0, 50, true, 9000}});
    for (const Bytes& song : {mix.build(), tracker.build()}) {
        int32_t reference = 0;
        // 44,100 Hz must come first: its count becomes the reference that the other rates are
        // scaled from.
        for (int32_t rate : {44100, 8000, 11025, 96000}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz");
            MusicPtr music = loadWith(song, format(rate, 2, YM_STEREO_ABC), YM_QUALITY_EXACT);
            int32_t played = 0;
            const auto out = renderAll<int16_t>(music.get(), rate * 2, 3000, 2, &played);
            if (rate == 44100) reference = played;
            // The tolerance is 2 ms of output plus one frame: 17 frames at 8,000 Hz, 193 at 96,000
            // Hz.
            EXPECT_NEAR(played, static_cast<double>(reference) * rate / 44100, rate / 500 + 1);
            bool same = true;
            int32_t loudest = 0;
            for (std::size_t k = 0; k < out.size(); k += 2) {
                // The ABC layout is requested, yet these songs must give equal samples on both
                // sides; the check on the loudest one keeps silence from passing as equal.
                same &= out[k] == out[k + 1];
                loudest = std::max(loudest, std::abs(int32_t{out[k]}));
            }
            EXPECT_TRUE(same);
            EXPECT_GT(loudest, 1000);
        }
    }
}

}  // namespace
