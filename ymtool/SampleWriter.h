// Writes rendered samples as a 16-bit mono 44,100 Hz WAV file or as raw
// signed 16-bit little-endian samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ymtool {

class SampleWriter {
public:
    enum Format { Raw, Wav };

    SampleWriter() = default;
    SampleWriter(const SampleWriter&) = delete;
    SampleWriter& operator=(const SampleWriter&) = delete;
    ~SampleWriter();

    // path "-" is standard output (raw only). False with errorText set when
    // the file cannot be opened.
    bool open(const std::string& path, Format format);
    bool write(const int16_t* samples, int32_t count);
    // Completes the WAV header and closes the file.
    bool close();
    const std::string& errorText() const { return error_; }

private:
    bool fail(const char* what);
    bool writeWavHeader(uint32_t sampleCount);

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    Format format_ = Raw;
    uint64_t samplesWritten_ = 0;
    std::vector<uint8_t> bytes_;
    std::string path_;
    std::string error_;
};

}  // namespace ymtool
