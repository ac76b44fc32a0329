// A fade-out over the last frames of a render, wherever the render ends: it
// holds back that many frames, passes on the ones before them, and at the
// end hands over the held frames faded linearly, the last one to silence.
// Frames that end before the fade is full are the end of a fade of the
// whole length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ymtool {

class FadeOut {
public:
    // frames 0 passes everything on at once.
    FadeOut(uint64_t frames, int32_t channels);

    // Takes count frames; ready receives the frames that are now certain to
    // lie before the fade.
    void push(const float* samples, std::size_t count, std::vector<float>& ready);
    // The held frames, faded.
    void finish(std::vector<float>& ready);

private:
    std::size_t length_;
    std::size_t channels_;
    std::vector<float> ring_;
    std::size_t oldest_ = 0;
    std::size_t held_ = 0;
};

}  // namespace ymtool
