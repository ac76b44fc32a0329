// What every kind of output file of "ymtool render" shares: it takes
// interleaved float frames (full scale +-1.0), turns them into the file's
// sample type (counting what clips) and writes the file whole or not at
// all, as a temporary file that takes its name when complete.
#pragma once

#include "OutputFile.h"
#include "OutputSettings.h"
#include "SampleQuantizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ymtool {

struct SongTexts {
    std::string title;
    std::string author;
    std::string comment;
    std::string software;
};

struct StreamFormat {
    int32_t rate = YM_SAMPLE_RATE;
    int32_t channels = 1;
    SampleEncoding encoding = SampleEncoding::S16;
    bool dither = false;

    int bits() const { return encoding == SampleEncoding::S16 ? 16 : encoding == SampleEncoding::S24 ? 24 : 32; }
    uint32_t bytesPerFrame() const { return static_cast<uint32_t>(channels * bits() / 8); }
};

enum class Container { Raw, Wav, Flac };

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;
    virtual ~AudioFileWriter() = default;

    // path "-" is standard output; frames is the length expected, for the
    // headers that tell it. False with errorText set.
    bool open(const std::string& path, const StreamFormat& format, const SongTexts& texts, uint64_t frames,
              bool overwrite);
    bool write(const float* samples, int32_t frames);
    // Completes the file and puts it in place; a writer destroyed before
    // leaves nothing behind (the target stays as it was).
    bool close();
    const std::string& errorText() const { return file_.errorText(); }

    // Samples clipped to the integer range, or for float output the samples
    // beyond full scale, which are kept.
    uint64_t clipped() const { return quantizer_ ? quantizer_->clipped() : beyondFullScale_; }

protected:
    virtual bool begin() = 0;
    virtual bool putIntegers(const int32_t* samples, std::size_t count) = 0;
    virtual bool putFloats(const float* samples, std::size_t count) = 0;
    virtual bool end() = 0;

    OutputFile file_;
    StreamFormat format_;
    SongTexts texts_;
    uint64_t expectedFrames_ = 0;
    uint64_t framesWritten_ = 0;

private:
    std::optional<SampleQuantizer> quantizer_;
    std::vector<int32_t> integers_;
    uint64_t beyondFullScale_ = 0;
};

std::unique_ptr<AudioFileWriter> makeAudioFileWriter(Container container);

}  // namespace ymtool
