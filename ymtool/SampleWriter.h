// Rendered samples as a WAV file or as raw little-endian samples. A 16-bit
// file of one or two channels is plain PCM, a 24-bit one WAVE_FORMAT_EXTENSIBLE
// with its channel mask, a float one IEEE float with a fact chunk; a 16-bit
// mono file keeps its samples at byte 44. A WAV file ends with a LIST/INFO
// chunk of the song's title, author and comment and the software that wrote
// it.
#pragma once

#include "AudioFileWriter.h"

namespace ymtool {

class SampleWriter : public AudioFileWriter {
public:
    enum Format { Raw, Wav };
    explicit SampleWriter(Format kind) : kind_(kind) {}

    // The most frames a WAV file of this format with these texts can hold.
    static uint64_t maxWavFrames(const StreamFormat& format, const SongTexts& texts);

private:
    bool begin() override;
    bool putIntegers(const int32_t* samples, std::size_t count) override;
    bool putFloats(const float* samples, std::size_t count) override;
    bool end() override;
    bool putBytes(std::size_t count);
    bool writeWavHeader(uint64_t frames);

    Format kind_;
    uint64_t maxFrames_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> info_;  // the LIST chunk
};

}  // namespace ymtool
