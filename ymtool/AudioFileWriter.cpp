/*
 * Runs the steps common to the output formats and leaves the format itself to begin, putIntegers,
 * putFloats and end of the derived writer. open decides between integer and float output, write
 * follows that choice, and close finishes the file.
 */
#include "AudioFileWriter.h"

#include "FlacWriter.h"
#include "SampleWriter.h"

namespace ymtool {

bool AudioFileWriter::open(const std::string& path, const StreamFormat& format, const SongTexts& texts, uint64_t frames,
                           bool overwrite) {
    format_ = format;
    texts_ = texts;
    expectedFrames_ = frames;
    framesWritten_ = 0;
    beyondFullScale_ = 0;
    quantizer_.reset();
    if (format.encoding != SampleEncoding::F32) quantizer_.emplace(format.bits(), format.dither);
    // begin reads the fields set above and needs an open file, so it comes last.
    return file_.open(path, overwrite) && begin();
}

bool AudioFileWriter::write(const float* samples, int32_t frames) {
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(format_.channels);
    bool ok = false;
    if (quantizer_) {
        integers_.resize(count);
        quantizer_->convert(samples, integers_.data(), count);
        ok = putIntegers(integers_.data(), count);
    } else {
        beyondFullScale_ += countBeyondFullScale(samples, count);
        ok = putFloats(samples, count);
    }
    if (ok) framesWritten_ += static_cast<uint64_t>(frames);
    return ok;
}

// If end fails, commit is skipped and the file does not take its place.
bool AudioFileWriter::close() { return end() && file_.commit(); }

std::unique_ptr<AudioFileWriter> makeAudioFileWriter(Container container) {
    if (container == Container::Flac) return std::make_unique<FlacWriter>();
    return std::make_unique<SampleWriter>(container == Container::Wav ? SampleWriter::Wav : SampleWriter::Raw);
}

}  // namespace ymtool
