// Builds YM songs and LHA archives in memory: the song compiler and the
// effect song write with it, and the tests make every kind of song with it.
// Every header field can be set; counts and sizes that the builder would
// normally derive from the content can be overridden to make inconsistent
// (hostile) songs.
//
// Frames are given in frame order (one row of register values per frame);
// the builder stores them register by register when the song's attributes
// ask for the interleaved layout.
#pragma once

#include "LhaFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace songbuilder {

using Bytes = std::vector<uint8_t>;
using Frame14 = std::array<uint8_t, 14>;
using Frame16 = std::array<uint8_t, 16>;

constexpr uint32_t kInterleaved = 1;
constexpr uint32_t kSignedSamples = 2;
constexpr uint32_t kFourBitDrums = 4;

inline void putBe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void putBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void putLe32(Bytes& out, uint32_t v) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void putText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

inline void putBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

inline void putTag(Bytes& out, const std::string& tag) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0);
}

// Appends rows of `width` bytes, either row by row or column by column.
template <std::size_t N>
void putFrames(Bytes& out, const std::vector<std::array<uint8_t, N>>& frames, bool interleaved) {
    if (!interleaved) {
        for (const auto& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
        return;
    }
    for (std::size_t reg = 0; reg < N; ++reg)
        for (const auto& frame : frames) out.push_back(frame[reg]);
}

// Deterministic, distinct register values: frame f, register r.
template <std::size_t N>
std::vector<std::array<uint8_t, N>> patternFrames(std::size_t count, uint8_t seed = 0) {
    std::vector<std::array<uint8_t, N>> frames(count);
    for (std::size_t f = 0; f < count; ++f)
        for (std::size_t r = 0; r < N; ++r) frames[f][r] = static_cast<uint8_t>(seed + f * 31 + r * 7 + (f >> 3));
    return frames;
}

// "YM2!", "YM3!" and "YM3b": tag, 14 register planes, and for "YM3b" a
// little-endian loop frame as the last four bytes.
struct RegisterDump {
    std::string tag = "YM3!";
    std::vector<Frame14> frames;
    uint32_t loopFrame = 0;  // written for "YM3b" only
    Bytes trailing;          // stray bytes after the planes (before the loop word)

    Bytes build() const {
        Bytes out;
        putTag(out, tag);
        putFrames(out, frames, true);
        putBytes(out, trailing);
        if (tag == "YM3b") putLe32(out, loopFrame);
        return out;
    }
};

// "YM5!" and "YM6!".
struct HeaderDump {
    std::string tag = "YM6!";
    std::string check = "ZiRfOnK!";
    std::vector<Frame16> frames;
    std::optional<uint32_t> frameCount;  // header value; defaults to frames.size()
    uint32_t attributes = kInterleaved;  // kInterleaved decides the stored layout
    std::vector<Bytes> drums;
    std::optional<uint16_t> drumCount;  // header value; defaults to drums.size()
    uint32_t clock = 2000000;
    uint16_t frameRate = 50;
    uint32_t loopFrame = 0;
    Bytes extra;                        // extra header data, skipped by the loader
    std::optional<uint16_t> extraSize;  // defaults to extra.size()
    std::string title = "Title";
    std::string author = "Author";
    std::string comment = "Comment";
    bool endMarker = true;  // append "End!"

    Bytes build() const {
        Bytes out;
        putTag(out, tag);
        putTag(out, check.substr(0, 4));
        putTag(out, check.size() > 4 ? check.substr(4, 4) : std::string());
        putBe32(out, frameCount.value_or(static_cast<uint32_t>(frames.size())));
        putBe32(out, attributes);
        putBe16(out, drumCount.value_or(static_cast<uint16_t>(drums.size())));
        putBe32(out, clock);
        putBe16(out, frameRate);
        putBe32(out, loopFrame);
        putBe16(out, extraSize.value_or(static_cast<uint16_t>(extra.size())));
        putBytes(out, extra);
        for (const Bytes& drum : drums) {
            putBe32(out, static_cast<uint32_t>(drum.size()));
            putBytes(out, drum);
        }
        putText(out, title);
        putText(out, author);
        putText(out, comment);
        putFrames(out, frames, (attributes & kInterleaved) != 0);
        if (endMarker) putTag(out, "End!");
        return out;
    }
};

// "MIX1": blocks of 8-bit samples.
struct MixSong {
    struct Block {
        uint32_t sampleStart = 0;
        uint32_t sampleLength = 0;
        uint16_t repeatCount = 1;
        uint16_t blockRate = 11025;
    };

    std::string check = "ZiRfOnK!";
    uint32_t flags = 1;  // bit 0: samples are signed
    Bytes samples;
    std::optional<uint32_t> sampleSize;  // header value; defaults to samples.size()
    std::vector<Block> blocks;
    std::optional<uint32_t> blockCount;  // header value; defaults to blocks.size()
    std::string title = "Title";
    std::string author = "Author";
    std::string comment = "Comment";

    Bytes build() const {
        Bytes out;
        putTag(out, "MIX1");
        putTag(out, check.substr(0, 4));
        putTag(out, check.size() > 4 ? check.substr(4, 4) : std::string());
        putBe32(out, flags);
        putBe32(out, sampleSize.value_or(static_cast<uint32_t>(samples.size())));
        putBe32(out, blockCount.value_or(static_cast<uint32_t>(blocks.size())));
        for (const Block& block : blocks) {
            putBe32(out, block.sampleStart);
            putBe32(out, block.sampleLength);
            putBe16(out, block.repeatCount);
            putBe16(out, block.blockRate);
        }
        putText(out, title);
        putText(out, author);
        putText(out, comment);
        putBytes(out, samples);
        return out;
    }
};

// One voice's 4 bytes of a tracker line.
struct TrackerCell {
    uint8_t sample = 0xFF;  // 0xFF: no new sample
    uint8_t volume = 63;    // 0..63
    bool loop = false;
    uint16_t frequency = 0;  // Hz; 0 switches the voice off

    std::array<uint8_t, 4> bytes() const {
        return {sample, static_cast<uint8_t>((volume & 0x3F) | (loop ? 0x40 : 0)), static_cast<uint8_t>(frequency >> 8),
                static_cast<uint8_t>(frequency)};
    }
};

// "YMT1" and "YMT2".
struct TrackerSong {
    struct Sample {
        Bytes data;
        uint16_t repeatLength = 0;     // "YMT2" only
        std::optional<uint16_t> size;  // defaults to data.size()
        uint16_t spare = 0;            // "YMT2" only; the loader skips it
    };

    std::string tag = "YMT2";
    std::string check = "ZiRfOnK!";
    uint16_t voiceCount = 2;
    uint16_t frameRate = 50;
    std::vector<std::vector<TrackerCell>> lines;  // lines[frame][voice]
    std::optional<uint32_t> frameCount;           // defaults to lines.size()
    uint32_t loopFrame = 0;
    std::vector<Sample> samples;
    std::optional<uint16_t> sampleCount;  // defaults to samples.size()
    uint32_t attributes = 0;              // kInterleaved decides the layout; "YMT2" bits 28..31: frequency shift
    std::string title = "Title";
    std::string author = "Author";
    std::string comment = "Comment";

    // The line table in frame order, voiceCount cells per line (missing
    // cells are voices switched off).
    Bytes lineBytes() const {
        Bytes out;
        for (const auto& line : lines)
            for (std::size_t v = 0; v < voiceCount; ++v) {
                const auto cell = v < line.size() ? line[v].bytes() : TrackerCell{}.bytes();
                out.insert(out.end(), cell.begin(), cell.end());
            }
        return out;
    }

    Bytes build() const {
        Bytes out;
        putTag(out, tag);
        putTag(out, check.substr(0, 4));
        putTag(out, check.size() > 4 ? check.substr(4, 4) : std::string());
        putBe16(out, voiceCount);
        putBe16(out, frameRate);
        putBe32(out, frameCount.value_or(static_cast<uint32_t>(lines.size())));
        putBe32(out, loopFrame);
        putBe16(out, sampleCount.value_or(static_cast<uint16_t>(samples.size())));
        putBe32(out, attributes);
        putText(out, title);
        putText(out, author);
        putText(out, comment);
        for (const Sample& sample : samples) {
            putBe16(out, sample.size.value_or(static_cast<uint16_t>(sample.data.size())));
            if (tag == "YMT2") {
                putBe16(out, sample.repeatLength);
                putBe16(out, sample.spare);
            }
            putBytes(out, sample.data);
        }
        const Bytes table = lineBytes();
        if (!(attributes & kInterleaved)) {
            putBytes(out, table);
        } else {
            const std::size_t width = std::size_t{voiceCount} * 4;
            const std::size_t rows = lines.size();
            for (std::size_t p = 0; p < width; ++p)
                for (std::size_t i = 0; i < rows; ++i) out.push_back(table[i * width + p]);
        }
        return out;
    }
};

// An LHA archive holding one "-lh5-" member with a level-0 header. The default
// stream codes every run of equal bytes as one block in which each symbol
// set has a single symbol, so its codes take no bits; real archives compress
// better, but any "-lh5-" decoder must read this one.
struct ArchiveMember {
    Bytes song;  // the unpacked member
    uint8_t level = 0;
    std::string name = "song.ym";
    std::optional<uint32_t> unpackedSize;  // defaults to song.size()
    std::optional<Bytes> packed;           // compressed data; defaults to the run coding of song

    static Bytes runCoding(const Bytes& data) {
        Bytes out;
        uint32_t bits = 0;
        int count = 0;
        auto put = [&](uint32_t value, int width) {
            for (int i = width - 1; i >= 0; --i) {
                bits = bits << 1 | ((value >> i) & 1);
                if (++count == 8) {
                    out.push_back(static_cast<uint8_t>(bits));
                    bits = 0;
                    count = 0;
                }
            }
        };
        for (std::size_t i = 0; i < data.size();) {
            std::size_t run = 1;
            while (i + run < data.size() && data[i + run] == data[i] && run < 0xFFFF) ++run;
            put(static_cast<uint32_t>(run), 16);  // symbols in the block
            put(0, 5);                            // code-length set: one symbol
            put(0, 5);
            put(0, 9);  // literal/length set: the byte itself
            put(data[i], 9);
            put(0, 4);  // distance set: one symbol
            put(0, 4);
            i += run;
        }
        if (count) put(0, 8 - count);
        return out;
    }

    Bytes build() const {
        const Bytes data = packed.value_or(runCoding(song));
        Bytes out(lha::kMethodOffset, 0);  // header size and checksum, filled in below
        out.insert(out.end(), lha::kMethodLh5, lha::kMethodLh5 + lha::kMethodLength);
        putLe32(out, static_cast<uint32_t>(data.size()));
        putLe32(out, unpackedSize.value_or(static_cast<uint32_t>(song.size())));
        putLe32(out, 0);  // time stamp
        out.push_back(lha::kArchiveAttribute);
        out.push_back(level);
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        const uint16_t crc = lha::crc16(song.data(), song.size());
        out.push_back(static_cast<uint8_t>(crc));
        out.push_back(static_cast<uint8_t>(crc >> 8));

        out[lha::kHeaderSizeOffset] = static_cast<uint8_t>(out.size() - lha::kMethodOffset);
        out[lha::kChecksumOffset] = lha::headerChecksum(out.data(), out.size());
        putBytes(out, data);
        out.push_back(0);  // end of archive
        return out;
    }
};

}  // namespace songbuilder
