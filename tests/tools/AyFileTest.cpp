// The generated ".ay" file really plays the busy song in libgme, so that the
// comparison benchmark measures the song and not silence: each voice alone
// carries, frame by frame and past the loop, the tone its register table
// gives. Our own rendering of the song's YM form, the other side of the
// comparison, is held to the same table.
#include "AyFile.h"
#include "BusySong.h"
#include "ymMusic.h"

#include <gme/gme.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using aybuilder::kBusySongFrames;

constexpr std::size_t kFrameSamples = 882;  // 50 Hz at 44,100 Hz
// Frames checked: the whole table and a fifth of it again after the loop.
constexpr int kCheckedFrames = kBusySongFrames + kBusySongFrames / 5;

struct EmuDeleter {
    void operator()(Music_Emu* emu) const { gme_delete(emu); }
};
using EmuPtr = std::unique_ptr<Music_Emu, EmuDeleter>;

EmuPtr openBusySong() {
    const songbuilder::Bytes file =
        aybuilder::registerPlayerFile(aybuilder::busySongFrames(), "Busy Frames", "Vornexa");
    Music_Emu* emu = nullptr;
    const char* error = gme_open_data(file.data(), static_cast<long>(file.size()), &emu, 44100);
    EXPECT_EQ(error, nullptr) << error;
    return EmuPtr(emu);
}

// The samples of one voice of the .ay file through libgme (left channel),
// from the first interrupt on: libgme's player writes the first frame there,
// one frame after the start.
std::vector<double> renderLibgme(int voice, std::size_t samples) {
    EmuPtr emu = openBusySong();
    if (!emu) return {};
    gme_set_autoload_playback_limit(emu.get(), 0);
    gme_ignore_silence(emu.get(), 1);
    EXPECT_EQ(gme_start_track(emu.get(), 0), nullptr);
    gme_mute_voices(emu.get(), ~(1 << voice));
    std::vector<short> stereo(2 * (samples + kFrameSamples));
    EXPECT_EQ(gme_play(emu.get(), static_cast<int>(stereo.size()), stereo.data()), nullptr);
    std::vector<double> out(samples);
    for (std::size_t i = 0; i < samples; ++i) out[i] = stereo[2 * (i + kFrameSamples)];
    return out;
}

// The samples of one voice of the YM form through our library, exact mode.
std::vector<double> renderOurs(int voice, std::size_t samples) {
    std::unique_ptr<YmMusic, void (*)(YmMusic*)> music(ymMusicCreate(), ymMusicDestroy);
    const songbuilder::Bytes song = aybuilder::busySongYm();
    EXPECT_TRUE(ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size())));
    ymMusicSetLoopMode(music.get(), 1);
    ymMusicSetVoiceMask(music.get(), 1 << voice);
    ymMusicPlay(music.get());
    std::vector<YmS16> rendered(samples);
    EXPECT_TRUE(ymMusicCompute(music.get(), rendered.data(), static_cast<YmS32>(samples)));
    return std::vector<double>(rendered.begin(), rendered.end());
}

// |X(hz)|^2 of a Hann-windowed, mean-free segment.
double dftPower(const std::vector<double>& segment, double hz) {
    const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi * hz / 44100.0);
    std::complex<double> phase = 1.0;
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(segment.size());
    for (std::size_t i = 0; i < segment.size(); ++i, phase *= turn)
        sum += segment[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / n)) * phase;
    return std::norm(sum);
}

double toneHz(int voice, int frame) {
    return aybuilder::kSpectrumClock / (16.0 * aybuilder::busyPeriod(voice, frame % kBusySongFrames));
}

struct FrameTone {
    double share = 0.0;  // the expected tone's part of the segment's power
    double lead = 0.0;   // its power over that of the tones of the frames before and after
};

// The tone of `voice` in the middle two thirds of `frame`, clear of the
// changes at the frame's edges.
FrameTone measureFrame(const std::vector<double>& samples, int voice, int frame) {
    const std::size_t begin = static_cast<std::size_t>(frame) * kFrameSamples + kFrameSamples / 6;
    std::vector<double> segment(samples.begin() + static_cast<long>(begin),
                                samples.begin() + static_cast<long>(begin + 2 * kFrameSamples / 3));
    double mean = 0.0;
    for (double s : segment) mean += s;
    mean /= static_cast<double>(segment.size());
    double variance = 0.0;
    for (double& s : segment) {
        s -= mean;
        variance += s * s;
    }
    variance /= static_cast<double>(segment.size());

    const double power = dftPower(segment, toneHz(voice, frame));
    const double rival = std::max(dftPower(segment, toneHz(voice, frame + kBusySongFrames - 1)),
                                  dftPower(segment, toneHz(voice, frame + 1)));
    // A sine of amplitude a gives |X|^2 = (a n / 4)^2 under the Hann window
    // and carries a^2 / 2 of the power.
    const double n = static_cast<double>(segment.size());
    const double amplitude = 4.0 * std::sqrt(power) / n;
    FrameTone tone;
    tone.share = variance > 0.0 ? amplitude * amplitude / 2.0 / variance : 0.0;
    tone.lead = rival > 0.0 ? power / rival : 0.0;
    return tone;
}

TEST(AyFileTest, LibgmeReadsTheFileAsOneSpectrumSongWithItsTexts) {
    EmuPtr emu = openBusySong();
    ASSERT_NE(emu, nullptr);
    EXPECT_EQ(gme_type(emu.get()), gme_ay_type);
    EXPECT_EQ(gme_track_count(emu.get()), 1);
    gme_info_t* info = nullptr;
    ASSERT_EQ(gme_track_info(emu.get(), &info, 0), nullptr);
    EXPECT_STREQ(info->song, "Busy Frames");
    EXPECT_STREQ(info->author, "Vornexa");
    EXPECT_EQ(info->length, kBusySongFrames * 20);
    gme_free_info(info);
    ASSERT_EQ(gme_start_track(emu.get(), 0), nullptr);
    EXPECT_EQ(gme_warning(emu.get()), nullptr);
}

TEST(AyFileTest, EveryVoicePlaysItsTableToneFrameByFrameInBothRenderings) {
    using Renderer = std::vector<double> (*)(int, std::size_t);
    const struct {
        const char* name;
        Renderer render;
    } renderings[] = {{"libgme, .ay file", renderLibgme}, {"ours, YM song", renderOurs}};
    const std::size_t samples = static_cast<std::size_t>(kCheckedFrames + 1) * kFrameSamples;
    for (const auto& rendering : renderings)
        for (int voice = 0; voice < 3; ++voice) {
            SCOPED_TRACE(std::string(rendering.name) + ", voice " + "ABC"[voice]);
            const std::vector<double> out = rendering.render(voice, samples);
            ASSERT_EQ(out.size(), samples);
            int wrong = 0;
            std::ostringstream misses;
            for (int frame = 0; frame < kCheckedFrames; ++frame) {
                const FrameTone tone = measureFrame(out, voice, frame);
                // Neighbouring frames lie five semitones or more apart (two at
                // the loop): a frame early, late or left out gives its tone to
                // the wrong frame.
                const bool right = tone.share > 0.1 && tone.lead > 2.0;
                if (!right && ++wrong <= 5)
                    misses << "\nframe " << frame << ": " << toneHz(voice, frame) << " Hz carries "
                           << 100.0 * tone.share << " % of the power, " << tone.lead
                           << " times that of a neighbouring frame's tone";
            }
            // The noise gating voice B's tone buries it in a few frames of a
            // hundred; a fault of its registers would lose it in most, and
            // one of the timing shows on A and C.
            EXPECT_LE(wrong, voice == 1 ? kCheckedFrames / 20 : 0) << misses.str();
        }
}

TEST(AyFileTest, RefusesATableThatDoesNotFitTheZ80Memory) {
    EXPECT_THROW(aybuilder::registerPlayerFile({}, "", ""), std::length_error);
    EXPECT_THROW(aybuilder::registerPlayerFile(std::vector<songbuilder::Frame14>(0x8000 / 14), "", ""),
                 std::length_error);
    EXPECT_NO_THROW(aybuilder::registerPlayerFile(std::vector<songbuilder::Frame14>(0x7F00 / 14), "", ""));
}

}  // namespace
