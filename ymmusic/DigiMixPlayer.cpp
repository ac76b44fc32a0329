#include "DigiMixPlayer.h"

#include "SampleInterpolator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

void DigiMixPlayer::start(const Song& song) {
    song_ = &song;
    currentBlock_ = -1;
}

// Points the renderer at block's samples, length and step.
void DigiMixPlayer::enterBlock(const MixBlock& block) {
    sampleCursor_ = song_->mixSamples.data() + block.sampleStart;
    sampleEnd_ = uint64_t{block.sampleLength} * 4096u;
    stepRate_ = state_.outputRate;
    sampleStep_ = static_cast<uint32_t>(uint64_t{block.blockRate} * 4096u / stepRate_);
}

void DigiMixPlayer::advanceBlock() {
    const auto& blocks = song_->mixBlocks;
    const auto blockCount = static_cast<int32_t>(blocks.size());
    if (blockCount <= 0) return;
    // Counts the play that has just ended. With a repeatCount of 3 the block is entered three
    // times (3, 2, 1 left) and the next block follows when 0 is reached; a count of 0 still plays
    // once.
    --repeatsLeft_;
    if (repeatsLeft_ <= 0) {
        ++currentBlock_;
        if (currentBlock_ >= blockCount) {
            currentBlock_ = 0;
            if (!state_.looping()) state_.endReached = 1;
        }
        repeatsLeft_ = blocks[static_cast<std::size_t>(currentBlock_)].repeatCount;
    }
    enterBlock(blocks[static_cast<std::size_t>(currentBlock_)]);
    // Must stay below 4096: a block with at least one sample has an end of 4096 or more, so the
    // first read is then always inside it.
    samplePosition_ &= 0xFFF;
}

void DigiMixPlayer::render(int16_t* buffer, int32_t count) { renderTo(buffer, count); }

int32_t DigiMixPlayer::renderFloat(float* mono, float*, int32_t count) { return renderTo(mono, count); }

// Samples go out as T: int16_t for ymMusicCompute, float (before rounding)
// for ymMusicRenderFrames. Returns the samples that came from the song.
template <typename T>
int32_t DigiMixPlayer::renderTo(T* buffer, int32_t count) {
    const auto silenceRest = [&](int32_t from) {
        std::fill(buffer + from, buffer + count, T{});
        return from;
    };
    if (state_.endReached) return silenceRest(0);
    const auto blockCount = static_cast<int32_t>(song_->mixBlocks.size());
    // A song with nothing to play: silent, and over at once without looping.
    if (blockCount <= 0) {
        if (!state_.looping()) state_.endReached = 1;
        silenceRest(0);
        return state_.endReached ? 0 : count;
    }
    if (currentBlock_ == -1) {
        repeatsLeft_ = -1;
        advanceBlock();
    } else if (stepRate_ != state_.outputRate) {
        enterBlock(song_->mixBlocks[static_cast<std::size_t>(currentBlock_)]);
    }
    // Muted, the one voice plays on in silence.
    const bool audible = (state_.voiceMask & 1u) != 0;
    const bool bandLimited = state_.bandLimitedSamples();
    for (int32_t n = 0; n < count; ++n) {
        // Empty blocks last no time: pass over them, but give up after a
        // full round of plays in case every block is empty.
        for (int32_t skipped = 0; sampleEnd_ < 4096; ++skipped) {
            if (skipped > blockCount * 33) return silenceRest(n);
            advanceBlock();
            if (state_.endReached) return silenceRest(n);
        }
        const uint64_t i = samplePosition_ >> 12;
        if (!audible) {
            buffer[n] = T{};
        } else if (bandLimited) {
            const float value = bandLimitedSample();
            if constexpr (std::is_same_v<T, float>) {
                buffer[n] = value;
            } else {
                buffer[n] = SampleInterpolator::toSample(value);
            }
        } else {
            const int32_t a = static_cast<int8_t>(sampleCursor_[i]) * 256;
            const int32_t b = i < (sampleEnd_ >> 12) - 1 ? static_cast<int8_t>(sampleCursor_[i + 1]) * 256 : a;
            buffer[n] = static_cast<int16_t>(a + (((b - a) * static_cast<int32_t>(samplePosition_ & 0xFFF)) >> 12));
        }
        samplePosition_ += sampleStep_;
        if (samplePosition_ >= sampleEnd_) {
            advanceBlock();
            if (state_.endReached) return silenceRest(n + 1);
        }
    }
    return count;
}

// The block's samples read through the band-limited kernel; the block's
// first and last samples stand for the ones before and after it.
float DigiMixPlayer::bandLimitedSample() const {
    const int64_t last = static_cast<int64_t>(sampleEnd_ >> 12) - 1;
    const SampleInterpolator interpolator(sampleStep_ / 4096.0);
    const auto index = static_cast<int64_t>(samplePosition_ >> 12);
    return interpolator.at(index, static_cast<float>(samplePosition_ & 0xFFF) / 4096.0f, [&](int64_t j) {
        const int64_t at = j < 0 ? 0 : j > last ? last : j;
        return static_cast<float>(static_cast<int8_t>(sampleCursor_[at]) * 256);
    });
}

uint32_t DigiMixPlayer::seek(uint32_t timeMs) {
    const auto& keys = song_->timeKeys;
    if (timeMs > song_->mixLengthMs) return 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const uint64_t start = keys[i].startMs;
        const uint64_t end = i + 1 < keys.size() ? keys[i + 1].startMs : song_->mixLengthMs;
        if (start > timeMs || timeMs >= end) continue;
        const MixBlock& block = song_->mixBlocks[keys[i].blockIndex];
        currentBlock_ = keys[i].blockIndex;
        enterBlock(block);
        const uint64_t into = static_cast<uint64_t>(block.sampleLength) * (timeMs - start) / (end - start);
        samplePosition_ = into * 4096u;
        repeatsLeft_ = keys[i].repeatsLeft;
        return 0;
    }
    return 0;
}
