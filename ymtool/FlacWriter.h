// Rendered samples as a FLAC file through libFLAC, 16 or 24 bits, with the
// song's title, author and comment and the software as Vorbis comments
// (TITLE, ARTIST, COMMENT, ENCODER). On standard output, where nothing can
// be rewritten, the stream info keeps the expected length and no checksum.
#pragma once

#include "AudioFileWriter.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

namespace ymtool {

class FlacWriter : public AudioFileWriter {
public:
    FlacWriter() = default;
    ~FlacWriter() override;

private:
    bool begin() override;
    bool putIntegers(const int32_t* samples, std::size_t count) override;
    bool putFloats(const float* samples, std::size_t count) override;
    bool end() override;
    bool encoderFailed();
    void release();

    static FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                     size_t bytes, uint32_t, uint32_t, void* self);
    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self);
    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self);

    FLAC__StreamEncoder* encoder_ = nullptr;
    FLAC__StreamMetadata* comments_ = nullptr;
    bool seekable_ = false;
    bool writeFailed_ = false;
};

}  // namespace ymtool
