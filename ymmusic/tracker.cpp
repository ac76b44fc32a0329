// Playback of tracker songs: up to eight sample voices, set by one line of
// the line table per tracker frame and mixed through the volume table.
#include "YmMusic.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
constexpr int32_t kTrackerFrameSamples = 882;
constexpr int32_t kMaxVoices = 8;
}  // namespace

void YmMusic::stepTrackerFrame() {
    if (framePosition < 0 || framePosition >= frameCount) framePosition = 0;
    if (frameCount <= 0) {
        // No lines at all: the song is over at once unless it loops.
        if (!loopMode.load(std::memory_order_relaxed)) endReached = 1;
        return;
    }
    const uint8_t* line = frameStream + static_cast<std::size_t>(framePosition) * static_cast<std::size_t>(voiceCount) * 4;
    const int32_t voicesUsed = std::min(voiceCount, kMaxVoices);
    for (int32_t v = 0; v < voicesUsed; ++v) {
        const uint8_t* b = line + 4 * v;
        TrackerVoice& voice = voices[v];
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
        if (b[0] != 0xFF && b[0] < drumCount) {
            const DigiDrum& sample = drums[b[0]];
            voice.samples = sample.samples;
            voice.size = sample.size;
            voice.repeatLength = sample.repeatLength;
            voice.position = 0;
            voice.active = (sample.size > 0 && sample.samples) ? 1 : 0;
        }
    }
    ++framePosition;
    if (framePosition >= frameCount) {
        if (!loopMode.load(std::memory_order_relaxed)) endReached = 1;
        framePosition = 0;
    }
}

void YmMusic::mixTrackerVoice(int v, int16_t* buffer, int32_t count) {
    TrackerVoice& voice = voices[v];
    if (!voice.active) return;
    const int16_t* row = trackerVolumeTable[voice.volume & 0x3F];
    const double exactStep = static_cast<double>(voice.frequency) * 65536.0 *
                             static_cast<double>(1u << (trackerFreqShift & 31)) / static_cast<double>(outputRate);
    // Truncated toward zero, kept to its low 32 bits like any 32-bit step.
    const uint32_t step = static_cast<uint32_t>(static_cast<int64_t>(exactStep));
    const uint32_t end = voice.size * 65536u;
    const uint32_t back = voice.repeatLength * 65536u;
    const uint8_t* samples = voice.samples;
    uint32_t position = voice.position;
    for (int32_t k = 0; k < count; ++k) {
        buffer[k] = static_cast<int16_t>(buffer[k] + row[samples[position >> 16]]);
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

void YmMusic::renderTracker(int16_t* buffer, int32_t count) {
    std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(int16_t));
    if (endReached) return;
    const int32_t voicesUsed = std::min(voiceCount, kMaxVoices);
    while (count > 0) {
        if (trackerSamplesLeft == 0) {
            stepTrackerFrame();
            if (endReached) return;
            trackerSamplesLeft = kTrackerFrameSamples;
        }
        const int32_t k = std::min(trackerSamplesLeft, count);
        trackerSamplesLeft -= k;
        for (int32_t v = 0; v < voicesUsed; ++v) mixTrackerVoice(v, buffer, k);
        buffer += k;
        count -= k;
    }
}
