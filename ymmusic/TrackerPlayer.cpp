#include "TrackerPlayer.h"

#include "SampleInterpolator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {
// Samples mixed at a time: a line at 44,100 Hz.
constexpr int32_t kMixCapacity = kTrackerLineSamples;
// nextFrameLength gives every line this length at 44,100 Hz.
static_assert(kTrackerLineSamples == YM_SAMPLE_RATE / kTrackerLinesPerSecond);
}  // namespace

// The volume table shares full volume evenly between the voices: byte 128
// is silence and voiceCount voices at volume 63 stay within 16 bits.
void TrackerPlayer::start(const Song& song) {
    song_ = &song;
    framePosition_ = 0;
    for (TrackerVoice& voice : voices_) voice.active = 0;
    samplesLeft_ = 0;
    frameRemainder_ = 0;
    const int32_t scale = (100 * 256) / (song.voiceCount * 100);
    for (int32_t v = 0; v < 64; ++v)
        for (int32_t s = 0; s < 256; ++s) volumeTable_[v][s] = static_cast<int16_t>((v * scale * (s - 128)) / 64);
}

void TrackerPlayer::stepFrame() {
    const Song& song = *song_;
    if (framePosition_ < 0 || framePosition_ >= song.frameCount) framePosition_ = 0;
    if (song.frameCount <= 0) {
        // No lines at all: the song is over at once unless it loops.
        if (!state_.looping()) state_.endReached = 1;
        return;
    }
    const uint8_t* line =
        song.frames() + static_cast<std::size_t>(framePosition_) * static_cast<std::size_t>(song.voiceCount) * 4;
    const int32_t voicesUsed = std::min(song.voiceCount, kMaxVoices);
    for (int32_t v = 0; v < voicesUsed; ++v) {
        const uint8_t* b = line + 4 * v;
        TrackerVoice& voice = voices_[v];
        const int32_t f = b[2] * 256 + b[3];
        voice.frequency = f;
        if (f == 0) {
            voice.active = 0;
            continue;
        }
        voice.volume = b[1] & 0x3F;
        voice.loop = b[1] & 0x40;
        // A sample number past the song's samples starts nothing; an empty
        // sample plays nothing, so the voice falls silent.
        if (b[0] != 0xFF && b[0] < song.drumCount()) {
            const DigiDrum& sample = song.drums[b[0]];
            voice.samples = sample.samples.data();
            voice.size = sample.size();
            voice.repeatLength = sample.repeatLength;
            voice.position = 0;
            voice.active = (sample.size() > 0 && voice.samples) ? 1 : 0;
        }
    }
    ++framePosition_;
    if (framePosition_ >= song.frameCount) {
        if (!state_.looping()) state_.endReached = 1;
        framePosition_ = 0;
    }
}

// Steps voice v through count samples, calling mix(k, position) for each
// with the sample's 16.16 position in the voice's sound.
template <typename Mix>
void TrackerPlayer::playVoice(int v, int32_t count, Mix&& mix) {
    TrackerVoice& voice = voices_[v];
    if (!voice.active) return;
    const uint32_t step = voiceStep(voice);
    const uint32_t end = voice.size * 65536u;
    const uint32_t back = voice.repeatLength * 65536u;
    uint32_t position = voice.position;
    for (int32_t k = 0; k < count; ++k) {
        mix(k, position);
        position += step;
        if (position >= end) {
            if (!voice.loop || back == 0) {
                voice.active = 0;
                return;
            }
            position -= back;
            // A step longer than the loop would leave the sample: wrap
            // within the loop instead.
            if (position >= end) {
                const uint32_t loopStart = end - back;
                position = loopStart + (position - loopStart) % back;
            }
        }
    }
    voice.position = position;
}

uint32_t TrackerPlayer::voiceStep(const TrackerVoice& voice) const {
    const double exactStep = static_cast<double>(voice.frequency) * 65536.0 *
                             static_cast<double>(1u << (song_->trackerFreqShift & 31)) /
                             static_cast<double>(state_.outputRate);
    // Truncated toward zero, kept to its low 32 bits like any 32-bit step.
    return static_cast<uint32_t>(static_cast<int64_t>(exactStep));
}

// The voice's row of the volume table, or silence for a muted voice, which
// still runs through its sample as before.
const int16_t* TrackerPlayer::voiceRow(int v) const {
    static constexpr int16_t kSilentRow[256] = {};
    return (state_.voiceMask >> v) & 1u ? volumeTable_[voices_[v].volume & 0x3F] : kSilentRow;
}

void TrackerPlayer::mixVoice(int v, int16_t* buffer, int32_t count) {
    const int16_t* row = voiceRow(v);
    const uint8_t* samples = voices_[v].samples;
    playVoice(v, count, [&](int32_t k, uint32_t position) {
        buffer[k] = static_cast<int16_t>(buffer[k] + row[samples[position >> 16]]);
    });
}

// The voice's sound read through the band-limited kernel: silence before it
// and after it, or the loop again after it for a looping voice.
void TrackerPlayer::mixVoiceBandLimited(int v, float* mix, int32_t count) {
    const TrackerVoice& voice = voices_[v];
    const int16_t* row = voiceRow(v);
    const uint8_t* samples = voice.samples;
    const int64_t size = voice.size;
    const int64_t loopLength = voice.loop && voice.repeatLength <= voice.size ? voice.repeatLength : 0;
    const int64_t loopStart = size - loopLength;
    const auto sample = [&](int64_t j) {
        if (j >= size && loopLength > 0) j = loopStart + (j - loopStart) % loopLength;
        return j < 0 || j >= size ? 0.0f : static_cast<float>(row[samples[j]]);
    };
    const SampleInterpolator interpolator(voiceStep(voice) / 65536.0);
    playVoice(v, count, [&](int32_t k, uint32_t position) {
        mix[k] += interpolator.at(position >> 16, static_cast<float>(position & 0xFFFF) / 65536.0f, sample);
    });
}

void TrackerPlayer::render(int16_t* buffer, int32_t count) { renderTo(buffer, count); }

int32_t TrackerPlayer::renderFloat(float* mono, float*, int32_t count) { return renderTo(mono, count); }

// Samples go out as T: int16_t for ymMusicCompute, float (before rounding)
// for ymMusicRenderFrames. Returns the samples that came from the song.
template <typename T>
int32_t TrackerPlayer::renderTo(T* buffer, int32_t count) {
    std::fill(buffer, buffer + count, T{});
    if (state_.endReached) return 0;
    const int32_t voicesUsed = std::min(song_->voiceCount, kMaxVoices);
    const bool bandLimited = state_.bandLimitedSamples();
    int32_t done = 0;
    while (done < count) {
        if (samplesLeft_ == 0) {
            stepFrame();
            if (state_.endReached) return done;
            samplesLeft_ = nextFrameLength(kTrackerLinesPerSecond);
        }
        const int32_t k = std::min({samplesLeft_, count - done, kMixCapacity});
        samplesLeft_ -= k;
        T* out = buffer + done;
        if (bandLimited) {
            float mix[kMixCapacity] = {};
            for (int32_t v = 0; v < voicesUsed; ++v) mixVoiceBandLimited(v, mix, k);
            for (int32_t j = 0; j < k; ++j) {
                if constexpr (std::is_same_v<T, float>) {
                    out[j] = mix[j];
                } else {
                    out[j] = SampleInterpolator::toSample(mix[j]);
                }
            }
        } else if constexpr (std::is_same_v<T, float>) {
            int16_t mix[kMixCapacity] = {};
            for (int32_t v = 0; v < voicesUsed; ++v) mixVoice(v, mix, k);
            std::copy(mix, mix + k, out);
        } else {
            for (int32_t v = 0; v < voicesUsed; ++v) mixVoice(v, out, k);
        }
        done += k;
    }
    return count;
}
