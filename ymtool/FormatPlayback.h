// Plays a music object on the default audio output at a rate, in a layout or
// with a gain of its own, which the library's sound server, fixed at 44,100 Hz
// mono, does not do: like the server, two buffers of a quarter second queued
// in turn, each refilled on the output's thread the moment it comes back,
// here through ymMusicRenderFrames.
#pragma once

#include "OutputSettings.h"
#include "SampleQuantizer.h"
#include "SdlAudioOutput.h"
#include "ymMusic.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace ymtool {

class FormatPlayback {
public:
    FormatPlayback() = default;
    FormatPlayback(const FormatPlayback&) = delete;
    FormatPlayback& operator=(const FormatPlayback&) = delete;
    ~FormatPlayback() { stop(); }

    // False when the library takes no such format or no output opens.
    bool start(YmMusic* music, const OutputSettings& settings, bool dither);
    // When it returns, nothing renders the object any more.
    void stop();

private:
    static void completion(vornexa::AudioOutput* output, uint32_t message, void* self);
    void fillNext();

    YmMusic* music_ = nullptr;
    int32_t channels_ = 1;
    int32_t bufferFrames_ = 0;
    double gain_ = 1.0;
    vornexa::AudioOutput* output_ = nullptr;
    vornexa::AudioBufferHeader headers_[2] = {};
    std::vector<int16_t> buffers_[2];
    // Used by the filling thread only.
    std::vector<float> floats_;
    std::vector<int32_t> integers_;
    std::optional<SampleQuantizer> quantizer_;
    int next_ = 0;
    std::atomic<bool> running_{false};
};

}  // namespace ymtool
