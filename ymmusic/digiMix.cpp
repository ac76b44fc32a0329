// Playback of digi-mix songs: sample blocks played one after the other, each
// a number of times at its own rate, as one voice with linear interpolation.
#include "YmMusic.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kMixOutputRate = 44100;

// Points the renderer at block's samples, length and step.
void enterBlock(YmMusic& music, const MixBlock& block) {
    music.mixSampleCursor = music.mixSamples + block.sampleStart;
    music.mixSampleEnd = block.sampleLength * 4096u;
    music.mixSampleStep = block.blockRate * 4096u / kMixOutputRate;
}

}  // namespace

void YmMusic::advanceMixBlock() {
    if (mixBlockCount <= 0) return;
    --mixRepeatsLeft;
    if (mixRepeatsLeft <= 0) {
        ++currentMixBlock;
        if (currentMixBlock >= mixBlockCount) {
            currentMixBlock = 0;
            if (!loopMode.load(std::memory_order_relaxed)) endReached = 1;
        }
        mixRepeatsLeft = mixBlocks[currentMixBlock].repeatCount;
    }
    enterBlock(*this, mixBlocks[currentMixBlock]);
    mixSamplePos &= 0xFFF;
}

void YmMusic::renderDigiMix(int16_t* buffer, int32_t count) {
    if (endReached) return;
    const auto silenceRest = [&](int32_t from) {
        std::memset(buffer + from, 0, static_cast<std::size_t>(count - from) * sizeof(int16_t));
    };
    // A song with nothing to play: silent, and over at once without looping.
    if (mixBlockCount <= 0) {
        if (!loopMode.load(std::memory_order_relaxed)) endReached = 1;
        silenceRest(0);
        return;
    }
    if (currentMixBlock == -1) {
        mixRepeatsLeft = -1;
        advanceMixBlock();
    }
    for (int32_t n = 0; n < count; ++n) {
        // Empty blocks last no time: pass over them, but give up after a
        // full round of plays in case every block is empty.
        for (int32_t skipped = 0; mixSampleEnd < 4096; ++skipped) {
            if (skipped > mixBlockCount * 33) {
                silenceRest(n);
                return;
            }
            advanceMixBlock();
            if (endReached) {
                silenceRest(n);
                return;
            }
        }
        const uint32_t i = mixSamplePos >> 12;
        const int32_t a = static_cast<int8_t>(mixSampleCursor[i]) * 256;
        const int32_t b = i < (mixSampleEnd >> 12) - 1 ? static_cast<int8_t>(mixSampleCursor[i + 1]) * 256 : a;
        buffer[n] = static_cast<int16_t>(a + (((b - a) * static_cast<int32_t>(mixSamplePos & 0xFFF)) >> 12));
        mixSamplePos += mixSampleStep;
        if (mixSamplePos >= mixSampleEnd) {
            advanceMixBlock();
            if (endReached) {
                silenceRest(n + 1);
                return;
            }
        }
    }
}

void YmMusic::seekDigiMix(uint32_t timeMs) {
    if (timeMs > mixLengthMs) return;
    for (int32_t i = 0; i < timeKeyCount; ++i) {
        const uint32_t start = timeKeys[i].startMs;
        const uint32_t end = i + 1 < timeKeyCount ? timeKeys[i + 1].startMs : mixLengthMs;
        if (start > timeMs || timeMs >= end) continue;
        const MixBlock& block = mixBlocks[timeKeys[i].blockIndex];
        currentMixBlock = timeKeys[i].blockIndex;
        enterBlock(*this, block);
        const uint64_t into = static_cast<uint64_t>(block.sampleLength) * (timeMs - start) / (end - start);
        mixSamplePos = static_cast<uint32_t>(into) * 4096u;
        mixRepeatsLeft = timeKeys[i].repeatsLeft;
        return;
    }
}
