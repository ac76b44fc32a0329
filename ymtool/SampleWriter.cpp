// Sample output of "ymtool render".
#include "SampleWriter.h"

#include "ymMusic.h"

#include <cerrno>
#include <cstring>

namespace ymtool {
namespace {

constexpr uint32_t kSampleRate = YM_SAMPLE_RATE;
// 12 bytes of RIFF and WAVE, 24 of the fmt chunk and 8 that open the data chunk.
constexpr uint32_t kWavHeaderBytes = 44;
// The RIFF size counts everything after its own eight bytes.
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

// Shifting makes the order little-endian on any host: 0x1234 is stored as 34 12.
void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Appends one text as id, size, bytes and a closing zero. "Ab" gets size 3 and one pad byte, 12
// bytes in all; the pad is not counted in the size. resize() supplies both zeros.
void appendChunk(std::vector<uint8_t>& out, const char* id, const std::string& text) {
    // A text ends at its first zero byte; RIFF chunks are padded to even sizes.
    const std::string value = text.substr(0, text.find('\0'));
    if (value.empty()) return;
    const std::size_t at = out.size();
    const auto size = static_cast<uint32_t>(value.size() + 1);
    out.resize(at + 8 + size + (size & 1), 0);
    std::memcpy(&out[at], id, 4);
    putLe32(&out[at + 4], size);
    std::memcpy(&out[at + 8], value.data(), value.size());
}

// The first 12 bytes are set aside and the size is filled in once the texts are known. It leaves
// out the id and the size field itself, hence the 8. Without texts there is no chunk at all.
std::vector<uint8_t> listChunk(const WavTexts& texts) {
    std::vector<uint8_t> out(12);
    std::memcpy(&out[0], "LIST", 4);
    std::memcpy(&out[8], "INFO", 4);
    appendChunk(out, "INAM", texts.title);
    appendChunk(out, "IART", texts.author);
    appendChunk(out, "ICMT", texts.comment);
    appendChunk(out, "ISFT", texts.software);
    if (out.size() == 12) return {};
    putLe32(&out[4], static_cast<uint32_t>(out.size() - 8));
    return out;
}

}  // namespace

// Two bytes a sample, in what the header and the texts leave of the 32-bit RIFF size:
// 2,147,483,629 samples without texts.
uint64_t SampleWriter::maxWavSamples(const WavTexts& texts) {
    return (kMaxRiffSize - (kWavHeaderBytes - 8) - listChunk(texts).size()) / 2;
}

bool SampleWriter::open(const std::string& path, Format format, const WavTexts& texts) {
    format_ = format;
    samplesWritten_ = 0;
    info_ = format == Wav ? listChunk(texts) : std::vector<uint8_t>{};
    maxSamples_ = format == Wav ? maxWavSamples(texts) : UINT64_MAX;
    if (!file_.open(path)) return false;
    // A placeholder header; close() fills in the sizes.
    return format_ == Wav ? writeWavHeader(0) : true;
}

// Written twice at the same length, by open() with 0 and by close() with the real count. write()
// keeps the count within maxSamples_, so the 32-bit sizes cannot wrap. 44,100 samples make 88,200
// data bytes.
bool SampleWriter::writeWavHeader(uint32_t sampleCount) {
    uint8_t h[kWavHeaderBytes];
    const uint32_t dataBytes = sampleCount * 2;
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, static_cast<uint32_t>(kWavHeaderBytes - 8 + dataBytes + info_.size()));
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
    return file_.write(h, sizeof h);
}

// A block that would pass the limit is refused whole, before any of it is written.
bool SampleWriter::write(const int16_t* samples, int32_t count) {
    if (samplesWritten_ + static_cast<uint64_t>(count) > maxSamples_) {
        errno = 0;
        return file_.fail("too long for a WAV file");
    }
    bytes_.resize(static_cast<std::size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i)
        putLe16(&bytes_[2 * static_cast<std::size_t>(i)], static_cast<uint16_t>(samples[i]));
    if (!file_.write(bytes_.data(), bytes_.size())) return false;
    samplesWritten_ += static_cast<uint64_t>(count);
    return true;
}

// The LIST chunk must follow the samples before the seek back to the header. Samples take two
// bytes each, so it starts at an even offset without padding.
bool SampleWriter::close() {
    if (format_ == Wav) {
        if (!file_.write(info_.data(), info_.size())) return false;
        errno = 0;
        if (std::fseek(file_.stream(), 0, SEEK_SET) != 0) return file_.fail("cannot rewrite the header");
        if (!writeWavHeader(static_cast<uint32_t>(samplesWritten_))) return false;
    }
    return file_.commit();
}

}  // namespace ymtool
