// Writes rendered samples as a 16-bit mono 44,100 Hz WAV file or as raw
// signed 16-bit little-endian samples, whole or not at all. A WAV file ends
// with a LIST/INFO chunk of the song's title, author and comment and the
// software that wrote it; the samples start at byte 44 as before.
#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ymtool {

struct WavTexts {
    std::string title;     // INAM
    std::string author;    // IART
    std::string comment;   // ICMT
    std::string software;  // ISFT
};

class SampleWriter {
public:
    enum Format { Raw, Wav };

    // path "-" is standard output (raw only). False with errorText set when
    // the file cannot be made.
    bool open(const std::string& path, Format format, const WavTexts& texts = {});
    bool write(const int16_t* samples, int32_t count);
    // Completes the WAV file and puts it in place.
    bool close();
    // Leaves nothing behind (the target stays as it was).
    void discard() { file_.discard(); }
    const std::string& errorText() const { return file_.errorText(); }

    // The most samples a WAV file with these texts can hold.
    static uint64_t maxWavSamples(const WavTexts& texts);

private:
    bool writeWavHeader(uint32_t sampleCount);

    OutputFile file_;
    Format format_ = Raw;
    uint64_t samplesWritten_ = 0;
    uint64_t maxSamples_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> info_;  // the LIST chunk
};

}  // namespace ymtool
