/*
 * Feeds integer samples to a libFLAC stream encoder and routes the encoder's output back into
 * file_ through static callbacks that get the writer as their last argument. begin creates the
 * encoder and the comment block, putIntegers passes frames on, and end finishes the stream and
 * frees both. A failed write is remembered in writeFailed_, so that encoderFailed does not replace
 * the file's error with the encoder's.
 */
#include "FlacWriter.h"

#include "TextEncoding.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace ymtool {
namespace {

constexpr unsigned kCompressionLevel = 5;

bool addComment(FLAC__StreamMetadata* block, const char* name, const std::string& value) {
    // A text ends at its first zero byte, as in a WAV file.
    const std::string text = toUtf8(value.substr(0, value.find('\0')).c_str());
    // An empty text gets no tag and counts as success.
    if (text.empty()) return true;
    FLAC__StreamMetadata_VorbisComment_Entry entry{};
    // The final false hands the entry's memory to the block instead of copying it, so it is not
    // freed here.
    return FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, text.c_str()) &&
           FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false);
}

}  // namespace

FlacWriter::~FlacWriter() { release(); }

void FlacWriter::release() {
    // The encoder refers to the comment block without owning it, so the encoder goes first.
    // Nulling both pointers below makes a second call harmless.
    if (encoder_) FLAC__stream_encoder_delete(encoder_);
    if (comments_) FLAC__metadata_object_delete(comments_);
    encoder_ = nullptr;
    comments_ = nullptr;
}

FLAC__StreamEncoderWriteStatus FlacWriter::writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                      size_t bytes, uint32_t, uint32_t, void* self) {
    auto* writer = static_cast<FlacWriter*>(self);
    if (writer->file_.write(buffer, bytes)) return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    writer->writeFailed_ = true;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus FlacWriter::seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self) {
    auto* writer = static_cast<FlacWriter*>(self);
    if (!writer->seekable_) return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    if (std::fseek(writer->file_.stream(), static_cast<long>(offset), SEEK_SET) == 0)
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    writer->writeFailed_ = true;
    return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus FlacWriter::tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self) {
    auto* writer = static_cast<FlacWriter*>(self);
    if (!writer->seekable_) return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    const long at = std::ftell(writer->file_.stream());
    if (at < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(at);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// The result becomes the caller's own, which is why callers put it after || behind a libFLAC call.
// It must run before release, as it asks the encoder for its state.
bool FlacWriter::encoderFailed() {
    if (writeFailed_) return false;  // the file's own error is set
    errno = 0;
    const std::string state = FLAC__stream_encoder_get_resolved_state_string(encoder_);
    return file_.fail(("FLAC encoder: " + state).c_str());
}

bool FlacWriter::begin() {
    release();
    writeFailed_ = false;
    struct stat status {};
    // Pipes and terminals are not regular files; for them the encoder gets no seek or tell
    // callback and cannot go back to rewrite the stream info.
    seekable_ = fstat(fileno(file_.stream()), &status) == 0 && S_ISREG(status.st_mode);
    encoder_ = FLAC__stream_encoder_new();
    comments_ = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (!encoder_ || !comments_ || !addComment(comments_, "TITLE", texts_.title) ||
        !addComment(comments_, "ARTIST", texts_.author) || !addComment(comments_, "COMMENT", texts_.comment) ||
        !addComment(comments_, "ENCODER", texts_.software)) {
        errno = ENOMEM;
        return file_.fail("FLAC encoder");
    }
    // libFLAC takes these settings only before the stream is initialised.
    FLAC__stream_encoder_set_channels(encoder_, static_cast<uint32_t>(format_.channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder_, static_cast<uint32_t>(format_.bits()));
    FLAC__stream_encoder_set_sample_rate(encoder_, static_cast<uint32_t>(format_.rate));
    FLAC__stream_encoder_set_compression_level(encoder_, kCompressionLevel);
    FLAC__stream_encoder_set_total_samples_estimate(encoder_, expectedFrames_);
    FLAC__StreamMetadata* blocks[] = {comments_};
    FLAC__stream_encoder_set_metadata(encoder_, blocks, 1);
    if (FLAC__stream_encoder_init_stream(encoder_, writeBytes, seekable_ ? seek : nullptr, seekable_ ? tell : nullptr,
                                         nullptr, this) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return encoderFailed();
    return true;
}

bool FlacWriter::putIntegers(const int32_t* samples, std::size_t count) {
    // The encoder counts frames, not single samples: 8192 stereo samples are 4096 frames.
    const auto frames = static_cast<uint32_t>(count / static_cast<std::size_t>(format_.channels));
    return FLAC__stream_encoder_process_interleaved(encoder_, samples, frames) || encoderFailed();
}

// FLAC holds integers only; the render refuses float FLAC before it starts.
bool FlacWriter::putFloats(const float*, std::size_t) {
    errno = EINVAL;
    return file_.fail("FLAC holds no float samples");
}

bool FlacWriter::end() {
    // Finishing writes the samples still buffered and may seek back to the start, so file_ must
    // still be open; close commits it afterwards.
    const bool ok = FLAC__stream_encoder_finish(encoder_) || encoderFailed();
    release();
    return ok;
}

}  // namespace ymtool
