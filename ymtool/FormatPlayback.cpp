/*
 * Plays a song through two buffers that take turns: while one sounds, the other is refilled. start
 * sets the song's output format, opens the output and queues both buffers; from then on completion
 * calls fillNext when a buffer is done, which renders floats, scales them and quantizes them to 16
 * bits. running_ gates the refills, and stop clears it before it takes the output down.
 */
#include "FormatPlayback.h"

#include <algorithm>

namespace ymtool {
namespace {

// The output asks for a hundredth of a second at a time; buffers of whole
// hundredths end on the edge of a request.
constexpr int32_t kHundredthsPerBuffer = 25;

}  // namespace

bool FormatPlayback::start(YmMusic* music, const OutputSettings& settings, bool dither) {
    const YmOutputFormat format = settings.floatFormat();
    if (!ymMusicSetOutputFormat(music, &format)) return false;
    music_ = music;
    channels_ = settings.channels;
    // At 44100 frames a second this is 441 * 25 = 11025 frames, a quarter of a second.
    bufferFrames_ = settings.rate / 100 * kHundredthsPerBuffer;
    gain_ = settings.linearGain();
    quantizer_.emplace(16, dither);
    const auto samples = static_cast<std::size_t>(bufferFrames_) * static_cast<std::size_t>(channels_);
    floats_.resize(samples);
    integers_.resize(samples);
    for (auto& buffer : buffers_) buffer.assign(samples, 0);

    vornexa::AudioFormat audio;
    audio.formatTag = vornexa::AudioFormatPcm;
    audio.channels = static_cast<uint16_t>(channels_);
    audio.samplesPerSecond = static_cast<uint32_t>(settings.rate);
    audio.blockAlign = static_cast<uint16_t>(2 * channels_);
    audio.averageBytesPerSecond = audio.samplesPerSecond * audio.blockAlign;
    audio.bitsPerSample = 16;
    if (vornexa::audioOutputOpen(&output_, audio, &FormatPlayback::completion, this) != vornexa::AudioOk) {
        output_ = nullptr;
        return false;
    }
    // As from the sound server, the stream begins with both buffers silent,
    // and the song is first rendered when the first one comes back.
    for (int i = 0; i < 2; ++i) {
        headers_[i] = {};
        headers_[i].data = buffers_[i].data();
        headers_[i].length = static_cast<uint32_t>(buffers_[i].size() * 2);
        vornexa::audioOutputPrepareHeader(output_, &headers_[i]);
        vornexa::audioOutputWrite(output_, &headers_[i]);
    }
    next_ = 0;
    // Set before the output starts, because completion drops a message that finds it false and
    // that buffer would not be queued again.
    running_.store(true);
    vornexa::audioOutputStart(output_);
    return true;
}

void FormatPlayback::fillNext() {
    // Relies on buffers coming back in the order they were queued: alternating between 0 and 1
    // then finds the finished one without looking at the message.
    const int i = next_;
    vornexa::AudioBufferHeader& header = headers_[i];
    if (header.flags & vornexa::AudioBufferPrepared) vornexa::audioOutputUnprepareHeader(output_, &header);
    // A negative count is taken as 0 frames. Whatever the song did not fill is silenced next, so
    // old samples are not played again.
    const auto rendered =
        static_cast<std::size_t>(std::max(0, ymMusicRenderFrames(music_, floats_.data(), bufferFrames_)));
    std::fill(floats_.begin() + static_cast<std::ptrdiff_t>(rendered * static_cast<std::size_t>(channels_)),
              floats_.end(), 0.0f);
    if (gain_ != 1.0)
        for (float& v : floats_) v = static_cast<float>(v * gain_);
    quantizer_->convert(floats_.data(), integers_.data(), floats_.size());
    std::copy(integers_.begin(), integers_.end(), buffers_[i].begin());
    header.data = buffers_[i].data();
    header.length = static_cast<uint32_t>(buffers_[i].size() * 2);
    vornexa::audioOutputPrepareHeader(output_, &header);
    vornexa::audioOutputWrite(output_, &header);
    next_ = 1 - i;
}

void FormatPlayback::completion(vornexa::AudioOutput*, uint32_t message, void* self) {
    auto* playback = static_cast<FormatPlayback*>(self);
    if (message == vornexa::AudioOutputDone && playback->running_.load()) playback->fillNext();
}

void FormatPlayback::stop() {
    // Makes a second stop, or one after a failed open, do nothing.
    if (!output_) return;
    // Must come before the reset, or the buffers it hands back would be rendered and queued again.
    running_.store(false);
    // Waits for a refill in progress; the buffers handed back are not refilled.
    vornexa::audioOutputReset(output_);
    for (auto& header : headers_)
        if (header.flags & vornexa::AudioBufferPrepared) vornexa::audioOutputUnprepareHeader(output_, &header);
    vornexa::audioOutputClose(output_);
    output_ = nullptr;
}

}  // namespace ymtool
