/*
 * Keeps the newest frames in a ring, since the end of the render is not known in advance. push
 * lets a frame go when a newer one needs its slot; finish fades what is left.
 */
#include "FadeOut.h"

#include <algorithm>

namespace ymtool {

FadeOut::FadeOut(uint64_t frames, int32_t channels)
    : length_(static_cast<std::size_t>(frames)),
      channels_(static_cast<std::size_t>(channels)),
      ring_(length_ * channels_) {}

void FadeOut::push(const float* samples, std::size_t count, std::vector<float>& ready) {
    ready.clear();
    if (length_ == 0) {
        ready.assign(samples, samples + count * channels_);
        return;
    }
    ready.reserve(count * channels_);
    for (std::size_t i = 0; i < count; ++i, samples += channels_) {
        if (held_ < length_) {
            // The ring is indexed in frames, so the remainder is taken before scaling to samples.
            std::copy(samples, samples + channels_, &ring_[(oldest_ + held_++) % length_ * channels_]);
            continue;
        }
        // The oldest frame must be copied out before the new one overwrites it.
        float* slot = &ring_[oldest_ * channels_];
        ready.insert(ready.end(), slot, slot + channels_);
        std::copy(samples, samples + channels_, slot);
        oldest_ = (oldest_ + 1) % length_;
    }
}

void FadeOut::finish(std::vector<float>& ready) {
    ready.clear();
    ready.reserve(held_ * channels_);
    // Frame k of the held ones is (length - held + k) into the fade; the gain
    // falls in even steps from just under 1 to 0 at the last frame.
    const std::size_t skipped = length_ - held_;
    // With length 4 and 4 frames held the gains are 0.75, 0.5, 0.25 and 0; with 2 held, skipped is
    // 2 and they are 0.25 and 0.
    for (std::size_t k = 0; k < held_; ++k) {
        const double gain =
            length_ > 1 ? static_cast<double>(length_ - 1 - (skipped + k)) / static_cast<double>(length_) : 0.0;
        const float* frame = &ring_[(oldest_ + k) % length_ * channels_];
        for (std::size_t c = 0; c < channels_; ++c) ready.push_back(static_cast<float>(frame[c] * gain));
    }
    held_ = 0;
}

}  // namespace ymtool
