// The busy song of the speed comparison with libgme: every voice's tone
// changes at every 50 Hz frame, voice B mixes noise of a changing period into
// its tone, and voice C sounds through a decaying envelope restarted every
// ten frames. It plays at the ZX Spectrum's chip clock, so that its YM form
// and its ".ay" form sound the same.
#pragma once

#include "SongBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace aybuilder {

constexpr uint32_t kSpectrumClock = 1773400;
constexpr int kBusySongFrames = 250;  // five seconds, looped
constexpr int kEnvelopeRestart = 10;  // frames
// A decay of 0.4 s (in units of 256 clock cycles): the level falls halfway
// before each restart.
constexpr int kEnvelopePeriod = 2771;

struct BusyVoice {
    double baseHz;
    int step;   // semitones from one frame to the next, modulo `range`: neighbouring
    int range;  // frames lie five semitones or more apart
};
constexpr std::array<BusyVoice, 3> kBusyVoices{{{523.25, 7, 24}, {392.0, 5, 19}, {659.25, 11, 17}}};

// The tone period of `voice` in `frame`.
inline int busyPeriod(int voice, int frame) {
    const BusyVoice& v = kBusyVoices[static_cast<std::size_t>(voice)];
    const double hz = v.baseHz * std::exp2(static_cast<double>(frame * v.step % v.range) / 12.0);
    return static_cast<int>(std::lround(kSpectrumClock / (16.0 * hz)));
}

inline std::vector<songbuilder::Frame14> busySongFrames() {
    std::vector<songbuilder::Frame14> frames(kBusySongFrames);
    for (int f = 0; f < kBusySongFrames; ++f) {
        songbuilder::Frame14& r = frames[static_cast<std::size_t>(f)];
        for (int v = 0; v < 3; ++v) {
            const int period = busyPeriod(v, f);
            r[static_cast<std::size_t>(2 * v)] = static_cast<uint8_t>(period);
            r[static_cast<std::size_t>(2 * v + 1)] = static_cast<uint8_t>(period >> 8);
        }
        r[6] = static_cast<uint8_t>(1 + f % 31);  // noise period
        r[7] = 0x28;                              // three tones, noise on B only
        r[8] = 15;
        r[9] = 13;
        r[10] = 0x10;  // voice C follows the envelope
        r[11] = kEnvelopePeriod & 0xFF;
        r[12] = kEnvelopePeriod >> 8;
        r[13] = f % kEnvelopeRestart == 0 ? 0x00 : 0xFF;  // shape 0 restarts the decay; 0xFF leaves it running
    }
    return frames;
}

// The same frames as a YM6 song at the Spectrum's clock, looping to its start.
inline songbuilder::Bytes busySongYm() {
    songbuilder::HeaderDump song;
    for (const songbuilder::Frame14& frame : busySongFrames()) {
        songbuilder::Frame16 row{};
        std::copy(frame.begin(), frame.end(), row.begin());
        song.frames.push_back(row);
    }
    song.clock = kSpectrumClock;
    song.title = "Busy Frames";
    song.author = "Vornexa";
    song.comment = "";
    return song.build();
}

}  // namespace aybuilder
