/*
 * Turns a parsed song into chip register values, one 16-byte frame at a time. SequenceFrames walks
 * through bars, steps and frames: a step goes to the three voices once, then each voice gives one
 * VoiceOutput per frame. Assemble merges the three outputs into a Frame and takes from ChipState
 * the periods that no voice sets. Pitches stay in cents until Assemble turns them into periods.
 * Voices and ChipState remember what came before, so the frames have to be made in order from the
 * first.
 */
#include "FrameSequencer.h"

#include <algorithm>
#include <cmath>

namespace songc {

namespace {

// Cents / 100 is the MIDI note, so 6900 gives 440 Hz and each further 1200 doubles it.
double Frequency(int cents) { return 440.0 * std::exp2((cents / 100.0 - 69.0) / 12.0); }

int EnvelopePeriod(uint32_t clockHz, int cents) {
    const long period = std::lround(clockHz / (256.0 * Frequency(cents)));
    return static_cast<int>(std::clamp(period, 1L, 65535L));
}

// Triangle wave of the given peak: 0 at t = 0, rising first.
int Triangle(int t, int period, int depth) {
    // The phase runs over 4 * period, so the quarter points are whole numbers. With period 8 and
    // depth 20, t = 1 gives 10, t = 2 the peak 20, t = 4 gives 0 and t = 6 gives -20.
    const int phase = 4 * (t % period);
    if (phase < period) return phase * depth / period;
    if (phase < 3 * period) return depth - (phase - period) * depth / period;
    return (phase - 3 * period) * depth / period - depth;
}

// What one voice asks of the chip in one frame.
struct VoiceOutput {
    int volume = 0;
    int mixer = 0;
    int noisePeriod = -1;
    int cents = 0;
    int buzzShape = -1;
    bool restartEnvelope = false;
};

class Voice {
public:
    explicit Voice(const Song& song) : song_(song) {}

    void play(const Step& step, const PatternRef& ref) {
        if (step.kind == Step::Rest) {
            sounding_ = false;
        } else if (step.kind == Step::Note) {
            const int target = (step.note + ref.transpose) * 100;
            // basePitch() reads the old note, instrument and frame, so this has to run before they
            // are replaced below. A glide begun during another one starts from the pitch reached
            // so far.
            glideFrom_ = sounding_ && step.glide ? basePitch() : target;
            sounding_ = true;
            instrument_ = step.instrument >= 0  ? step.instrument
                          : ref.instrument >= 0 ? ref.instrument
                                                : song_.patterns[ref.pattern].instrument;
            noteCents_ = target;
            chord_ = step.chord;
            frame_ = 0;
        }
        if (step.drum >= 0) {
            drum_ = step.drum;
            drumFrame_ = 0;
        }
    }

    // Ends the note only; a drum already running plays on to its end.
    void silence() { sounding_ = false; }

    VoiceOutput next() {
        VoiceOutput out;
        // A drum hides the note and lasts as long as its instrument's volume table. When that runs
        // out, drum_ is cleared before the note is looked at, so the note returns in the same
        // frame.
        if (drum_ >= 0) {
            const Drum& drum = song_.drums[drum_];
            const Instrument& instrument = song_.instruments[drum.instrument];
            if (drumFrame_ < static_cast<int>(instrument.volume.values.size())) {
                out = render(instrument, drumFrame_, drum.note * 100, {});
            } else {
                drum_ = -1;
            }
            ++drumFrame_;
        }
        if (sounding_) {
            if (drum_ < 0) out = render(song_.instruments[instrument_], frame_, basePitch(), chord_);
            // Counts under a drum too, so the note comes back where it would have been without it.
            ++frame_;
        }
        return out;
    }

private:
    int basePitch() const {
        const int length = song_.instruments[instrument_].glideFrames;
        // Returning here first also keeps a length of 0 out of the division below.
        if (frame_ >= length) return noteCents_;
        return glideFrom_ + (noteCents_ - glideFrom_) * frame_ / length;
    }

    static VoiceOutput render(const Instrument& instrument, int frame, int cents, const std::vector<int>& chord) {
        VoiceOutput out;
        out.volume = instrument.volume.at(frame, 0);
        out.mixer = instrument.mixer.at(frame, MixTone);
        if (out.mixer & MixNoise) out.noisePeriod = instrument.noise.at(frame, -1);
        cents += 100 * instrument.arpeggio.at(frame, 0) + instrument.pitch.at(frame, 0);
        // One chord interval per frame: with 0 4 7, frame 4 uses index 1 and adds 400 cents.
        if (!chord.empty()) cents += 100 * chord[frame % chord.size()];
        if (instrument.vibratoPeriod > 0 && frame >= instrument.vibratoDelay) {
            cents += Triangle(frame - instrument.vibratoDelay, instrument.vibratoPeriod, instrument.vibratoDepth);
        }
        out.cents = cents;
        out.buzzShape = instrument.buzzShape;
        out.restartEnvelope = instrument.buzzShape >= 0 && frame == 0;
        return out;
    }

    const Song& song_;
    bool sounding_ = false;
    int instrument_ = 0;
    int noteCents_ = 0;
    int glideFrom_ = 0;
    std::vector<int> chord_;
    int frame_ = 0;
    int drum_ = -1;
    int drumFrame_ = 0;
};

// Register values carried from frame to frame where no voice sets them.
struct ChipState {
    int tonePeriod[VoiceCount] = {0, 0, 0};
    int noisePeriod = 0;
    int envelopePeriod = 0;
};

Frame Assemble(const Song& song, const VoiceOutput (&voices)[VoiceCount], ChipState& chip) {
    Frame frame{};
    // Mixer bits are active low, 0 to 2 for tone and 3 to 5 for noise. Tone and noise on voice 1
    // alone leave 0x2D.
    int mixerOff = 0x3F;
    // 0xFF in register 13 tells a YM6 player not to write it, as a write restarts the envelope.
    int shape = 0xFF;
    // Noise and envelope exist once on the chip, so where several voices set them in one frame,
    // the last voice wins.
    for (int v = 0; v < VoiceCount; ++v) {
        const VoiceOutput& out = voices[v];
        int level = out.volume;
        if (out.volume > 0) {
            chip.tonePeriod[v] = TonePeriod(song.clockHz, out.cents);
            if (out.mixer & MixTone) mixerOff &= ~(1 << v);
            if (out.mixer & MixNoise) {
                mixerOff &= ~(8 << v);
                if (out.noisePeriod >= 0) chip.noisePeriod = out.noisePeriod;
            }
            if (out.buzzShape >= 0) {
                level = 0x10;
                chip.envelopePeriod = EnvelopePeriod(song.clockHz, out.cents);
                if (out.restartEnvelope) shape = out.buzzShape;
            }
        }
        frame[2 * v] = static_cast<uint8_t>(chip.tonePeriod[v] & 0xFF);
        frame[2 * v + 1] = static_cast<uint8_t>(chip.tonePeriod[v] >> 8);
        frame[8 + v] = static_cast<uint8_t>(level);
    }
    frame[6] = static_cast<uint8_t>(chip.noisePeriod);
    frame[7] = static_cast<uint8_t>(mixerOff);
    frame[11] = static_cast<uint8_t>(chip.envelopePeriod & 0xFF);
    frame[12] = static_cast<uint8_t>(chip.envelopePeriod >> 8);
    frame[13] = static_cast<uint8_t>(shape);
    return frame;
}

}  // namespace

int TonePeriod(uint32_t clockHz, int cents) {
    const long period = std::lround(clockHz / (16.0 * Frequency(cents)));
    return static_cast<int>(std::clamp(period, 1L, 4095L));
}

std::vector<Frame> SequenceFrames(const Song& song) {
    std::vector<Frame> frames;
    frames.reserve(song.bars.size() * song.stepsPerBar * song.framesPerStep);
    std::vector<Voice> voices(VoiceCount, Voice(song));
    ChipState chip;
    for (const Bar& bar : song.bars) {
        for (int s = 0; s < song.stepsPerBar; ++s) {
            for (int v = 0; v < VoiceCount; ++v) {
                const PatternRef& ref = bar.voices[v];
                if (ref.pattern < 0) {
                    voices[v].silence();
                } else {
                    voices[v].play(song.patterns[ref.pattern].steps[s], ref);
                }
            }
            for (int f = 0; f < song.framesPerStep; ++f) {
                VoiceOutput outputs[VoiceCount];
                for (int v = 0; v < VoiceCount; ++v) outputs[v] = voices[v].next();
                frames.push_back(Assemble(song, outputs, chip));
            }
        }
    }
    return frames;
}

}  // namespace songc
