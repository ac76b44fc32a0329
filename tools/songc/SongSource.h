// A song as written in its source text: instruments, drums, one-bar patterns
// and the order in which the bars play on the chip's three voices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace songc {

constexpr int VoiceCount = 3;

// A per-frame table of an instrument. Past its end it repeats from loopStart,
// or holds its last value when there is no loop.
struct FrameTable {
    std::vector<int> values;
    int loopStart = -1;

    bool empty() const { return values.empty(); }
    int at(int frame, int fallback) const {
        if (values.empty()) return fallback;
        const int size = static_cast<int>(values.size());
        if (frame < size) return values[frame];
        if (loopStart < 0) return values.back();
        return values[loopStart + (frame - size) % (size - loopStart)];
    }
};

enum MixerBits { MixTone = 1, MixNoise = 2 };

struct Instrument {
    std::string name;
    FrameTable volume;      // 0 ... 15
    FrameTable arpeggio;    // semitones added to the note
    FrameTable mixer;       // MixerBits
    FrameTable noise;       // noise period, 3 ... 31
    FrameTable pitch;       // cents added to the note
    int vibratoDelay = 0;   // frames before the vibrato sets in
    int vibratoDepth = 0;   // cents, peak
    int vibratoPeriod = 0;  // frames per cycle; 0 is no vibrato
    int glideFrames = 4;    // length of a slide into a note marked '~'
    int buzzShape = -1;     // hardware envelope shape tracking the note, -1 for none
};

// A drum hit borrows its voice for the length of its instrument's volume
// table and hands it back to whatever note was sounding.
struct Drum {
    std::string name;
    int instrument = 0;
    int note = 0;
};

struct Step {
    enum Kind { Hold, Rest, Note };
    Kind kind = Hold;
    int note = 0;            // MIDI number, c4 = 60
    std::vector<int> chord;  // intervals cycled one per frame; empty for a plain note
    int instrument = -1;     // -1: the pattern's instrument
    bool glide = false;
    int drum = -1;  // index into Song::drums, -1 for none
};

struct Pattern {
    std::string name;
    int instrument = 0;
    std::vector<Step> steps;
};

struct PatternRef {
    int pattern = -1;  // -1: the voice is silent for the bar
    int transpose = 0;
    int instrument = -1;  // replaces the pattern's instrument when set
};

struct Bar {
    std::array<PatternRef, VoiceCount> voices;
};

struct Song {
    std::string title;
    std::string author;
    std::string comment;
    uint32_t clockHz = 1773400;
    int frameRate = 50;
    int framesPerStep = 7;
    int stepsPerBar = 16;
    std::vector<Instrument> instruments;
    std::vector<Drum> drums;
    std::vector<Pattern> patterns;
    std::vector<Bar> bars;
};

}  // namespace songc
