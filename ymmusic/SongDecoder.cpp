// Recognises a song by its tag and turns it into the Song the players read:
// frames in frame order, digidrums, digi-mix blocks and time keys, tracker
// samples, attributes and the descriptive texts. Every header read goes
// through ByteReader, so a song shorter than its header declares fails
// instead of being read past its end.
#include "SongDecoder.h"

#include "ByteReader.h"
#include "Messages.h"
#include "ymMusic.h"

#include <cstring>
#include <new>
#include <span>
#include <string_view>

namespace {

constexpr uint32_t kMaxFrameRate = YM_SAMPLE_RATE;  // at least one output sample per frame
constexpr uint32_t kMaxMixBlocks = 65536;           // time keys index blocks with 16 bits
// With kMaxMixBlocks this limits a song to 65,536 * 32 = 2^21 time keys.
constexpr uint32_t kMaxMixRepeats = 32;
// The slowest block rate whose step per output sample, in 12 fraction bits,
// is not 0: a slower block would never advance.
constexpr uint32_t kMinBlockRate = (YM_SAMPLE_RATE + 4095) / 4096;
constexpr uint32_t kMaxVoices = 8;
// For the formats whose clock is not read from the file: register dumps and tracker songs.
constexpr uint32_t kDefaultClock = 2000000;
// The eight bytes after the tag of the songs the project makes.
constexpr char kStandardCheckText[] = "ZiRfOnK!";

// Output levels of the chip's 4-bit volume steps; 4-bit digidrums are
// converted to 8-bit samples through them.
constexpr uint16_t fourBitLevels[16] = {62,   161,  265,  377,  580,  774,   1155,  1575,
                                        2260, 3088, 4570, 6233, 9330, 13187, 21220, 32767};

// Packs four characters with the first one highest, to match the be32 read of the tag: "YM2!"
// gives 0x594D3221. The uint8_t casts prevent sign extension, and constexpr lets the result serve
// as a case label.
constexpr uint32_t tagOf(const char (&text)[5]) {
    return uint32_t{uint8_t(text[0])} << 24 | uint32_t{uint8_t(text[1])} << 16 | uint32_t{uint8_t(text[2])} << 8 |
           uint8_t(text[3]);
}

// Stored songs carry loop frames past their end; they loop to the start.
uint32_t safeLoopFrame(uint32_t loopFrame, uint32_t frames) { return loopFrame < frames ? loopFrame : 0; }

// One decode: fills song from in, or stops at the first problem with its
// message in error. Each step returns false once error is set.
class Decoder {
public:
    Decoder(Song& song, ByteReader& in, bool anyCheckText) : song_(song), in_(in), anyCheckText_(anyCheckText) {}

    // Null until a step fails; decodeSong passes it on when a step has returned false.
    const char* error = nullptr;

    bool registerDump(uint32_t tag);
    bool headerDump(uint32_t tag);
    bool digiMix();
    bool tracker(uint32_t tag);
    // Runs after the step for the format, which sets the frame count, the row width and the offset
    // it needs.
    bool deInterleave();

private:
    bool fail(const char* message) {
        error = message;
        return false;
    }
    bool texts();
    bool checkText();
    bool checkFrames(uint32_t frames, uint32_t rate);
    bool digiDrums(uint32_t count);
    bool checkMixBlocks(uint32_t sampleSize);
    void buildTimeKeys();
    bool trackerSamples(uint32_t count, bool ymt2);
    bool deInterleaveTracker();

    Song& song_;
    // Reads from song_.bytes, so that vector may be replaced only once all reading is done, as
    // deInterleave does.
    ByteReader& in_;
    bool anyCheckText_;
};

bool Decoder::texts() {
    const std::string_view title = in_.text();
    const std::string_view author = in_.text();
    const std::string_view comment = in_.text();
    if (!in_.ok()) return fail(kErrCorrupted);
    // Copied into the song's own strings, so the texts don't depend on the file bytes that
    // deInterleave later replaces.
    song_.title = title;
    song_.author = author;
    song_.comment = comment;
    return true;
}

// The eight bytes after the tag of every format with a header.
bool Decoder::checkText() {
    // The comparison below needs all eight bytes, so ok() has to be asked before it.
    const auto check = in_.bytes(8);
    if (!in_.ok()) return fail(kErrCorrupted);
    const bool standard = std::memcmp(check.data(), kStandardCheckText, 8) == 0;
    if (!standard && !anyCheckText_) return fail(kErrCheckText);
    song_.checkText = standard ? CheckTextStandard : CheckTextOther;
    return true;
}

// Later code builds on both checks: frame 0 exists as the fallback loop target, and the rate can
// be divided by.
bool Decoder::checkFrames(uint32_t frames, uint32_t rate) {
    if (frames == 0) return fail(kErrNoFrames);
    if (rate == 0 || rate > kMaxFrameRate) return fail(kErrFrameRate);
    return true;
}

bool Decoder::registerDump(uint32_t tag) {
    const auto size = song_.bytes.size();
    // There is no header, so the count follows from the size: 1,404 bytes give 1,400 / 14 = 100
    // frames. The four loop bytes at the end of a YM3b song are fewer than one frame and vanish in
    // the division. decodeSong has already refused sizes below 4, so the subtraction can't wrap.
    const uint32_t frames = static_cast<uint32_t>(size - 4) / 14;
    if (!checkFrames(frames, 50)) return false;
    uint32_t loopFrame = 0;
    if (tag == tagOf("YM3b")) {
        // The loop frame is the last four bytes, stored little-endian unlike the header fields of
        // the other formats.
        ByteReader tail(song_.bytes.data(), size, size - 4);
        loopFrame = tail.le32();
    }
    song_.kind = tag == tagOf("YM2!") ? KindYm2 : KindYm3;
    song_.frameCount = static_cast<int32_t>(frames);
    song_.loopStartFrame = safeLoopFrame(loopFrame, frames);
    song_.chipClock = kDefaultClock;
    song_.frameRate = 50;
    song_.bytesPerFrame = 14;
    song_.frameOffset = 4;
    song_.attributes = AttrInterleaved | AttrSeekable;
    song_.fileAttributes = AttrInterleaved;
    song_.title = "Unknown";
    song_.author = "Unknown";
    song_.comment = tag == tagOf("YM2!") ? "Converted by Zirfonk." : "";
    song_.formatName = tag == tagOf("YM2!") ? "YM 2" : tag == tagOf("YM3!") ? "YM 3" : "YM 3b (loop)";
    song_.playerName = "YM-Chip driver";
    return true;
}

bool Decoder::digiDrums(uint32_t count) {
    if (count == 0) return true;
    // Each drum needs at least its four-byte size, so a count the file can't hold fails before
    // anything is allocated for it.
    if (!in_.has(uint64_t{count} * 4)) return fail(kErrCorrupted);
    song_.drums.resize(count);
    const bool fourBit = song_.attributes & AttrFourBitDrums;
    for (DigiDrum& drum : song_.drums) {
        const uint32_t size = in_.be32();
        const auto bytes = in_.bytes(size);
        if (!in_.ok()) return fail(kErrCorrupted);
        drum.samples.assign(bytes.begin(), bytes.end());
        if (!fourBit) continue;
        // Only the low four bits choose the level: 15 becomes 32767 >> 7 = 255, 8 becomes 2260 >>
        // 7 = 17 and 0 becomes 0.
        for (uint8_t& sample : drum.samples) sample = static_cast<uint8_t>(fourBitLevels[sample & 15] >> 7);
    }
    // The samples are 8-bit now; left set, the bit would describe them wrongly. fileAttributes
    // still holds what the file declared.
    song_.attributes &= ~uint32_t{AttrFourBitDrums};
    return true;
}

// The reads follow the order of the file: header, extra data, drums, texts, frames. Moving one
// shifts every field after it.
bool Decoder::headerDump(uint32_t tag) {
    if (!checkText()) return false;
    const uint32_t frames = in_.be32();
    const uint32_t declaredAttributes = in_.be32();
    const uint32_t attributes = declaredAttributes | AttrSeekable;
    const uint16_t drums = in_.be16();
    const uint32_t clock = in_.be32();
    const uint16_t rate = in_.be16();
    const uint32_t loopFrame = in_.be32();
    // Extra header data, preceded by its own 16-bit length, is passed over unread.
    in_.skip(in_.be16());
    if (!in_.ok()) return fail(kErrCorrupted);
    if (!checkFrames(frames, rate)) return false;

    // Must be set before digiDrums, which reads and clears the four-bit flag in it.
    song_.attributes = attributes;
    song_.fileAttributes = declaredAttributes;
    song_.chipClock = clock;
    if (!digiDrums(drums) || !texts()) return false;
    // Multiplied in 64 bits, since 2^28 frames of 16 bytes would already wrap to 0 in 32.
    if (!in_.has(uint64_t{frames} * 16)) return fail(kErrCorrupted);

    const bool ym6 = tag == tagOf("YM6!");
    song_.kind = ym6 ? KindYm6 : KindYm5;
    song_.frameCount = static_cast<int32_t>(frames);
    song_.frameRate = rate;
    song_.loopStartFrame = safeLoopFrame(loopFrame, frames);
    // Taken after the texts, where the reader stands at the first frame byte.
    song_.frameOffset = in_.position();
    song_.bytesPerFrame = 16;
    song_.formatName = ym6 ? "YM 6" : "YM 5";
    song_.playerName = "YM-Chip driver";
    return true;
}

bool Decoder::checkMixBlocks(uint32_t sampleSize) {
    for (const MixBlock& block : song_.mixBlocks) {
        // In 64 bits, so start 0xFFFFFFF0 with length 0x20 ends at 0x100000010 and fails instead
        // of wrapping to 0x10.
        const uint64_t end = uint64_t{block.sampleStart} + block.sampleLength;
        // At 44,100 Hz the limit is 11: 11 * 4096 / 44100 is just over 1, while 10 would give a
        // step of 0. It also keeps the division in buildTimeKeys away from zero, so this check has
        // to come first.
        if (block.blockRate < kMinBlockRate) return fail(kErrBlockRate);
        if (block.sampleLength == 0 || end > sampleSize) return fail(kErrBadBlock);
    }
    return true;
}

// One time key per play of a block, in playing order, so a seek can land
// inside the right repetition.
void Decoder::buildTimeKeys() {
    std::size_t keys = 0;
    for (MixBlock& block : song_.mixBlocks) {
        // The cap is written back to the block, so that its count agrees with the keys. A count of
        // 0 yields no key and adds no time.
        if (block.repeatCount > kMaxMixRepeats) block.repeatCount = kMaxMixRepeats;
        keys += block.repeatCount;
    }
    song_.timeKeys.reserve(keys);
    // In 64 bits: at most 2^21 plays of 2^26 samples at 1 Hz each.
    uint64_t t = 0;
    for (std::size_t b = 0; b < song_.mixBlocks.size(); ++b) {
        const MixBlock& block = song_.mixBlocks[b];
        for (uint32_t k = 0; k < block.repeatCount; ++k) {
            // A block of 8,000 samples at 8,000 Hz played three times gets keys at 0, 1,000 and
            // 2,000 ms with 3, 2 and 1 repeats left; the next block starts at 3,000 ms.
            song_.timeKeys.push_back({t, static_cast<uint16_t>(block.repeatCount - k), static_cast<uint16_t>(b)});
            t += uint64_t{block.sampleLength} * 1000u / block.blockRate;
        }
    }
    song_.mixLengthMs = t;
}

bool Decoder::digiMix() {
    if (!checkText()) return false;
    const uint32_t flags = in_.be32();
    const uint32_t sampleSize = in_.be32();
    const uint32_t blocks = in_.be32();
    if (!in_.ok()) return fail(kErrCorrupted);
    song_.kind = KindDigiMix;
    // Only the sign bit of the flags is kept. AttrInterleaved therefore stays clear and
    // deInterleave leaves the song alone.
    song_.attributes = (flags & 1) ? uint32_t{AttrSignedSamples} : 0u;
    song_.fileAttributes = song_.attributes;
    if (blocks == 0) return fail(kErrNoBlocks);
    if (blocks > kMaxMixBlocks) return fail(kErrTooManyBlocks);
    // A block entry is 12 bytes: two 32-bit and two 16-bit fields.
    if (!in_.has(uint64_t{blocks} * 12)) return fail(kErrCorrupted);

    song_.mixBlocks.resize(blocks);
    for (MixBlock& block : song_.mixBlocks) {
        block.sampleStart = in_.be32();
        block.sampleLength = in_.be32();
        block.repeatCount = in_.be16();
        block.blockRate = in_.be16();
    }
    if (!texts()) return false;
    const auto samples = in_.bytes(sampleSize);
    if (!in_.ok()) return fail(kErrCorrupted);
    if (!checkMixBlocks(sampleSize)) return false;

    song_.mixSamples.assign(samples.begin(), samples.end());
    if (!(song_.attributes & AttrSignedSamples)) {
        // Flipping the top bit turns unsigned samples into signed ones: 0x80 becomes 0, 0xFF
        // becomes 127 and 0x00 becomes -128.
        for (uint8_t& sample : song_.mixSamples) sample ^= 0x80;
        song_.attributes = AttrSignedSamples;
    }
    song_.attributes |= AttrSeekable;
    buildTimeKeys();
    song_.formatName = "MIX1";
    song_.playerName = "Digi-Mix driver";
    return true;
}

bool Decoder::trackerSamples(uint32_t count, bool ymt2) {
    if (count == 0) return true;
    // The least a sample can take: a 16-bit size, and for YMT2 also the repeat length and two
    // skipped bytes.
    if (!in_.has(uint64_t{count} * (ymt2 ? 6 : 2))) return fail(kErrCorrupted);
    song_.drums.resize(count);
    for (DigiDrum& sample : song_.drums) {
        const uint32_t size = in_.be16();
        // YMT1 stores no repeat length, so the whole sample repeats.
        uint32_t repeatLength = size;
        if (ymt2) {
            repeatLength = in_.be16();
            in_.skip(2);
        }
        const auto bytes = in_.bytes(size);
        if (!in_.ok()) return fail(kErrCorrupted);
        // Keeps the repeated part inside the sample: a length of 300 for 100 samples becomes 100.
        sample.repeatLength = repeatLength > size ? size : repeatLength;
        sample.samples.assign(bytes.begin(), bytes.end());
    }
    return true;
}

// Turns a plane-by-plane line table into line order in place.
bool Decoder::deInterleaveTracker() {
    if (!(song_.attributes & AttrInterleaved)) return true;
    const auto lines = static_cast<std::size_t>(song_.frameCount);
    const auto width = static_cast<std::size_t>(song_.voiceCount) * 4;
    std::vector<uint8_t> ordered;
    try {
        ordered.resize(lines * width);
    } catch (const std::bad_alloc&) {
        // Caught here and not left to decodeSong, so that this failure keeps its own message.
        return fail(kErrDeInterleave);
    }
    uint8_t* stream = song_.bytes.data() + song_.frameOffset;
    for (std::size_t p = 0; p < width; ++p)
        for (std::size_t i = 0; i < lines; ++i) ordered[i * width + p] = stream[p * lines + i];
    std::memcpy(stream, ordered.data(), lines * width);
    // With the bit cleared, the deInterleave call in decodeSong returns at once and doesn't
    // reorder the lines a second time.
    song_.attributes &= ~uint32_t{AttrInterleaved};
    return true;
}

bool Decoder::tracker(uint32_t tag) {
    if (!checkText()) return false;
    const uint16_t voices = in_.be16();
    const uint16_t rate = in_.be16();
    const uint32_t frames = in_.be32();
    const uint32_t loopFrame = in_.be32();
    const uint16_t samples = in_.be16();
    const uint32_t attributes = in_.be32();
    if (!in_.ok()) return fail(kErrCorrupted);
    if (voices == 0 || voices > kMaxVoices) return fail(kErrVoiceCount);
    if (!checkFrames(frames, rate)) return false;

    const bool ymt2 = tag == tagOf("YMT2");
    song_.kind = KindTracker;
    song_.attributes = attributes;
    if (!texts() || !trackerSamples(samples, ymt2)) return false;
    if (!in_.has(uint64_t{frames} * voices * 4)) return fail(kErrCorrupted);

    if (ymt2) {
        // YMT2 keeps a frequency shift in the top four attribute bits: 0x20000001 splits into
        // shift 2 and attributes 1.
        song_.trackerFreqShift = static_cast<int32_t>(attributes >> 28);
        song_.attributes = attributes & 0x0FFFFFFFu;
    }
    // Recorded before deInterleaveTracker clears the interleaved bit, so it still tells how the
    // file stored the lines.
    song_.fileAttributes = song_.attributes;
    song_.formatName = ymt2 ? "YM-T2" : "YM-T1";
    song_.voiceCount = voices;
    song_.frameRate = rate;
    song_.frameCount = static_cast<int32_t>(frames);
    song_.loopStartFrame = safeLoopFrame(loopFrame, frames);
    song_.frameOffset = in_.position();
    song_.chipClock = kDefaultClock;
    // Needs voiceCount, frameCount and frameOffset, which are all set above.
    if (!deInterleaveTracker()) return false;
    song_.bytesPerFrame = 16;
    song_.attributes |= AttrSeekable;
    song_.playerName = "Universal Tracker";
    return true;
}

// Register frames stored register by register become rows of one frame.
bool Decoder::deInterleave() {
    if (!(song_.attributes & AttrInterleaved)) return true;
    const auto frames = static_cast<std::size_t>(song_.frameCount);
    const auto width = static_cast<std::size_t>(song_.bytesPerFrame);
    std::vector<uint8_t> ordered;
    try {
        ordered.resize(frames * width);
    } catch (const std::bad_alloc&) {
        return fail(kErrDeInterleave);
    }
    const uint8_t* stream = song_.frames();
    for (std::size_t j = 0; j < width; ++j) {
        const uint8_t* plane = stream + j * frames;
        // With 100 frames of 14 registers, register 7 of frame 2 moves from 702 to 2 * 14 + 7 =
        // 35.
        for (std::size_t i = 0; i < frames; ++i) ordered[i * width + j] = plane[i];
    }
    // Frees the file's bytes, to which stream and the reader still point, so neither may be used
    // from here on. The new vector holds frames alone, hence the offset of 0.
    song_.bytes = std::move(ordered);
    song_.frameOffset = 0;
    song_.attributes &= ~uint32_t{AttrInterleaved};
    return true;
}

}  // namespace

// Returns either a complete song or an error message; a partly filled song is destroyed on the way
// out.
DecodeResult decodeSong(std::vector<uint8_t> bytes, uint32_t flags) {
    DecodeResult result;
    if (bytes.size() < 4) {
        result.error = kErrCorrupted;
        return result;
    }
    try {
        auto song = std::make_unique<Song>();
        // Moved in before the reader is made, so the reader points at storage the song owns.
        song->bytes = std::move(bytes);
        ByteReader in(song->bytes.data(), song->bytes.size());
        const uint32_t tag = in.be32();
        Decoder decoder(*song, in, (flags & YM_LOAD_ANY_CHECK_TEXT) != 0);
        bool decoded = false;
        switch (tag) {
        case tagOf("YM2!"):
        case tagOf("YM3!"):
        case tagOf("YM3b"): decoded = decoder.registerDump(tag); break;
        // YM4 is recognised only to be refused with a message of its own.
        case tagOf("YM4!"): decoder.error = kErrYm4; break;
        case tagOf("YM5!"):
        case tagOf("YM6!"): decoded = decoder.headerDump(tag); break;
        case tagOf("MIX1"): decoded = decoder.digiMix(); break;
        case tagOf("YMT1"):
        case tagOf("YMT2"): decoded = decoder.tracker(tag); break;
        default: decoder.error = kErrUnknownFormat; break;
        }
        // deInterleave runs only after a successful step, so an earlier error is never
        // overwritten.
        if (decoded && decoder.deInterleave()) {
            result.song = std::move(song);
        } else {
            result.error = decoder.error;
        }
    } catch (const std::bad_alloc&) {
        // Covers the allocations without a handler of their own, such as those for drums, mix
        // blocks, time keys and texts.
        result.error = kErrNoMemory;
    }
    return result;
}
