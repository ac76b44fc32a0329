// Sample output of "ymtool render".
#include "SampleWriter.h"

#include <cerrno>
#include <cstring>

namespace ymtool {
namespace {

// Lays out sample files: little-endian integers or floats and, for WAV, a RIFF header before them
// and a LIST chunk of texts after them. begin writes a header for no frames, putIntegers or
// putFloats add the samples, and end appends the texts and writes the header again with the true
// sizes. That works only because the header's length depends on the format and not on the frame
// count, and it needs a WAV output that can seek. For raw output begin and end write nothing.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The PCM sub-format of WAVE_FORMAT_EXTENSIBLE: 00000001-0000-0010-8000-00AA00389B71.
constexpr uint8_t kPcmSubFormat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr uint32_t kSpeakerFrontCentre = 0x4;
constexpr uint32_t kSpeakersFrontLeftRight = 0x3;
// The RIFF size counts everything after its own eight bytes.
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

// Shifts give the same order on any machine: 0x1234 is stored as 34 12.
void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

void appendChunk(std::vector<uint8_t>& out, const char* id, const std::string& text) {
    // A text ends at its first zero byte; RIFF chunks are padded to even sizes.
    const std::string value = text.substr(0, text.find('\0'));
    // An empty text gets no chunk at all, which lets listChunk drop the whole list when no text is
    // left.
    if (value.empty()) return;
    const std::size_t at = out.size();
    // The size counts the closing zero byte but not the padding: "Ab" has size 3 and takes 8 + 3 +
    // 1 = 12 bytes. The resize below supplies both zeros.
    const auto size = static_cast<uint32_t>(value.size() + 1);
    out.resize(at + 8 + size + (size & 1), 0);
    std::memcpy(&out[at], id, 4);
    putLe32(&out[at + 4], size);
    std::memcpy(&out[at + 8], value.data(), value.size());
}

std::vector<uint8_t> listChunk(const SongTexts& texts) {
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

// The header up to the data chunk's size, for a data chunk of dataBytes.
std::vector<uint8_t> wavHeader(const StreamFormat& format, uint64_t dataBytes, std::size_t trailerBytes) {
    const bool extensible = format.encoding == SampleEncoding::S24;
    const bool floats = format.encoding == SampleEncoding::F32;
    const uint32_t fmtBytes = extensible ? 40 : floats ? 18 : 16;
    // This comes to 44 bytes for 16-bit, 68 for 24-bit and 58 for float samples.
    std::vector<uint8_t> h(12 + 8 + fmtBytes + (floats ? 12 : 0) + 8, 0);
    const uint32_t blockAlign = format.bytesPerFrame();
    const uint64_t pad = dataBytes & 1;
    std::memcpy(&h[0], "RIFF", 4);
    // The padding byte counts here but not in the data chunk's own size. The sum fits 32 bits only
    // for lengths within maxWavFrames.
    putLe32(&h[4], static_cast<uint32_t>(h.size() - 8 + dataBytes + pad + trailerBytes));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLe32(&h[16], fmtBytes);
    putLe16(&h[20], extensible ? kFormatExtensible : floats ? kFormatFloat : kFormatPcm);
    putLe16(&h[22], static_cast<uint16_t>(format.channels));
    putLe32(&h[24], static_cast<uint32_t>(format.rate));
    putLe32(&h[28], static_cast<uint32_t>(format.rate) * blockAlign);
    putLe16(&h[32], static_cast<uint16_t>(blockAlign));
    putLe16(&h[34], static_cast<uint16_t>(format.bits()));
    std::size_t at = 36;
    if (extensible) {
        // The 22 bytes that follow are the valid bits (2), the speaker mask (4) and the sub-format
        // (16).
        putLe16(&h[36], 22);
        putLe16(&h[38], static_cast<uint16_t>(format.bits()));
        putLe32(&h[40], format.channels == 1 ? kSpeakerFrontCentre : kSpeakersFrontLeftRight);
        std::memcpy(&h[44], kPcmSubFormat, sizeof kPcmSubFormat);
        at = 60;
    } else if (floats) {
        // No extra bytes, then the fact chunk that formats other than PCM carry.
        std::memcpy(&h[38], "fact", 4);
        putLe32(&h[42], 4);
        putLe32(&h[46], static_cast<uint32_t>(dataBytes / blockAlign));
        at = 50;
    }
    std::memcpy(&h[at], "data", 4);
    putLe32(&h[at + 4], static_cast<uint32_t>(dataBytes));
    return h;
}

}  // namespace

uint64_t SampleWriter::maxWavFrames(const StreamFormat& format, const SongTexts& texts) {
    // Leaves room for the header after its first eight bytes, the texts and a padding byte. For
    // 16-bit mono without texts that is 37 bytes, so 2,147,483,629 frames fit.
    const uint64_t fixed = wavHeader(format, 0, 0).size() - 8 + listChunk(texts).size() + 1;
    return (kMaxRiffSize - fixed) / format.bytesPerFrame();
}

bool SampleWriter::begin() {
    // Built before the header, which includes its size in the RIFF size.
    info_ = kind_ == Wav ? listChunk(texts_) : std::vector<uint8_t>{};
    maxFrames_ = kind_ == Wav ? maxWavFrames(format_, texts_) : UINT64_MAX;
    // A placeholder header; end() fills in the sizes.
    return kind_ == Wav ? writeWavHeader(0) : true;
}

bool SampleWriter::writeWavHeader(uint64_t frames) {
    const std::vector<uint8_t> header = wavHeader(format_, frames * format_.bytesPerFrame(), info_.size());
    return file_.write(header.data(), header.size());
}

bool SampleWriter::putBytes(std::size_t count) {
    const uint64_t frames = count / static_cast<std::size_t>(format_.channels);
    // Tested before the bytes go out, so the sizes in the header cannot overflow.
    if (framesWritten_ + frames > maxFrames_) {
        errno = 0;
        return file_.fail("too long for a WAV file");
    }
    return file_.write(bytes_.data(), bytes_.size());
}

bool SampleWriter::putIntegers(const int32_t* samples, std::size_t count) {
    const std::size_t width = format_.encoding == SampleEncoding::S24 ? 3 : 2;
    bytes_.resize(count * width);
    uint8_t* p = bytes_.data();
    for (std::size_t i = 0; i < count; ++i, p += width) {
        // The conversion keeps the two's complement bits, so -2 is written as FE FF in 16 bits.
        const auto v = static_cast<uint32_t>(samples[i]);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        if (width == 3) p[2] = static_cast<uint8_t>(v >> 16);
    }
    return putBytes(count);
}

bool SampleWriter::putFloats(const float* samples, std::size_t count) {
    bytes_.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &samples[i], 4);
        putLe32(&bytes_[4 * i], bits);
    }
    return putBytes(count);
}

bool SampleWriter::end() {
    if (kind_ != Wav) return true;
    const uint64_t dataBytes = framesWritten_ * format_.bytesPerFrame();
    const uint8_t pad = 0;
    // An odd data chunk, such as three 24-bit mono frames with 9 bytes, needs this byte so that
    // the LIST chunk starts at an even offset.
    if ((dataBytes & 1) && !file_.write(&pad, 1)) return false;
    if (!file_.write(info_.data(), info_.size())) return false;
    errno = 0;
    if (std::fseek(file_.stream(), 0, SEEK_SET) != 0) return file_.fail("cannot rewrite the header");
    // Uses the frames really written, which may be fewer than planned.
    return writeWavHeader(framesWritten_);
}

}  // namespace ymtool
