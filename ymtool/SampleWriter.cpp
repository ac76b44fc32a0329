// Sample output of "ymtool render".
#include "SampleWriter.h"

#include "ymMusic.h"

#include <cerrno>
#include <cstring>

namespace ymtool {
namespace {

constexpr uint32_t kSampleRate = YM_SAMPLE_RATE;
constexpr uint32_t kWavHeaderBytes = 44;

void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

SampleWriter::~SampleWriter() {
    if (file_ && ownsFile_) std::fclose(file_);
}

bool SampleWriter::fail(const char* what) {
    error_ = path_ + ": " + what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
}

bool SampleWriter::open(const std::string& path, Format format) {
    path_ = path;
    format_ = format;
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
        return true;
    }
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return fail("cannot open for writing");
    ownsFile_ = true;
    // A placeholder header; close() fills in the sizes.
    return format_ == Wav ? writeWavHeader(0) : true;
}

bool SampleWriter::writeWavHeader(uint32_t sampleCount) {
    uint8_t h[kWavHeaderBytes];
    const uint32_t dataBytes = sampleCount * 2;
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, 1);  // mono
    putLe32(h + 24, kSampleRate);
    putLe32(h + 28, kSampleRate * 2);
    putLe16(h + 32, 2);
    putLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLe32(h + 40, dataBytes);
    errno = 0;
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) return fail("write failed");
    return true;
}

bool SampleWriter::write(const int16_t* samples, int32_t count) {
    if (format_ == Wav && samplesWritten_ + static_cast<uint64_t>(count) > (0xFFFFFFFFu - 36) / 2) {
        errno = 0;
        return fail("too long for a WAV file");
    }
    bytes_.resize(static_cast<std::size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i)
        putLe16(&bytes_[2 * static_cast<std::size_t>(i)], static_cast<uint16_t>(samples[i]));
    errno = 0;
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) return fail("write failed");
    samplesWritten_ += static_cast<uint64_t>(count);
    return true;
}

bool SampleWriter::close() {
    if (!file_) return true;
    bool ok = true;
    errno = 0;
    if (format_ == Wav) {
        if (std::fseek(file_, 0, SEEK_SET) != 0) ok = fail("cannot rewrite the header");
        if (ok) ok = writeWavHeader(static_cast<uint32_t>(samplesWritten_));
    }
    if (std::fflush(file_) != 0 && ok) ok = fail("write failed");
    if (ownsFile_ && std::fclose(file_) != 0 && ok) ok = fail("write failed");
    file_ = nullptr;
    return ok;
}

}  // namespace ymtool
