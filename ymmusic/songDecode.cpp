// Recognises a loaded song by its tag and turns it into the playable state of
// the music object: frames in frame order, digidrums, digi-mix blocks and
// time keys, tracker tables, attributes and the descriptive texts. Every
// header read goes through ByteReader, so a song shorter than its header
// declares fails instead of being read past its end.
#include "ByteReader.h"
#include "YmMusic.h"
#include "songMessages.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr uint32_t kMaxFrameRate = 44100;  // at least one output sample per frame
constexpr uint32_t kMaxMixBlocks = 65536;  // time keys index blocks with 16 bits
// With kMaxMixBlocks this bounds the time keys at 65536 * 32 = 2,097,152, which fits their int32_t
// count.
constexpr uint32_t kMaxMixRepeats = 32;
constexpr int32_t kMaxVoices = 8;
constexpr uint32_t kDefaultClock = 2000000;

// Output levels of the chip's 4-bit volume steps; 4-bit digidrums are
// converted to 8-bit samples through them.
constexpr uint16_t fourBitLevels[16] = {62,   161,  265,  377,  580,  774,   1155,  1575,
                                        2260, 3088, 4570, 6233, 9330, 13187, 21220, 32767};

// Packs the first character into the highest byte, matching a big-endian read of the file: "YM2!"
// becomes 0x594D3221. Being constexpr, it can serve as a case label.
constexpr uint32_t tagOf(const char (&text)[5]) {
    return uint32_t{uint8_t(text[0])} << 24 | uint32_t{uint8_t(text[1])} << 16 | uint32_t{uint8_t(text[2])} << 8 |
           uint8_t(text[3]);
}

bool fail(YmMusic& music, const char* message) {
    music.reportError(message);
    return false;
}

// The same for the format decoders, which return their player label.
const char* refuse(YmMusic& music, const char* message) {
    music.reportError(message);
    return nullptr;
}

// Replaces an owned text by a malloc'd copy of text.
bool setText(YmMusic& music, char*& field, std::string_view text) {
    // The old text goes first, so after a failed malloc the field is null rather than dangling. An
    // empty text still gets a one-byte allocation holding the terminator.
    std::free(field);
    field = static_cast<char*>(std::malloc(text.size() + 1));
    if (!field) return fail(music, kErrNoMemory);
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

// Takes all three texts from the reader before copying one, so a truncated song leaves the old
// texts alone. If a later copy fails, those already made stay with the object and releaseSong
// frees them.
bool readTexts(YmMusic& music, ByteReader& in) {
    const std::string_view title = in.text();
    const std::string_view author = in.text();
    const std::string_view comment = in.text();
    if (!in.ok()) return fail(music, kErrCorrupted);
    return setText(music, music.title, title) && setText(music, music.author, author) &&
           setText(music, music.comment, comment);
}

// The eight bytes after the tag of every format with a header.
bool readCheckText(YmMusic& music, ByteReader& in) {
    const auto check = in.bytes(8);
    if (!in.ok()) return fail(music, kErrCorrupted);
    if (std::memcmp(check.data(), "ZiRfOnK!", 8) != 0) return fail(music, kErrCheckText);
    return true;
}

// Later code relies on both limits: the frame count and the rate are non-zero from here on, so
// songLengthMs can divide by the rate.
bool checkFrames(YmMusic& music, uint32_t frames, uint32_t rate) {
    if (frames == 0) return fail(music, kErrNoFrames);
    if (rate == 0 || rate > kMaxFrameRate) return fail(music, kErrFrameRate);
    return true;
}

// Stored songs carry loop frames past their end; they loop to the start.
uint32_t safeLoopFrame(uint32_t loopFrame, uint32_t frames) { return loopFrame < frames ? loopFrame : 0; }

// A malloc'd copy of bytes, or null; an empty span gives null.
uint8_t* copyBytes(std::span<const uint8_t> bytes) {
    // Callers must handle size 0 themselves, since null would otherwise look to them like a failed
    // allocation.
    if (bytes.empty()) return nullptr;
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (copy) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

// Allocates count empty records and hands them to the object at once, so
// that an unload releases whatever a failing decode filled in.
bool allocateDrums(YmMusic& music, uint32_t count) {
    music.drums = new (std::nothrow) DigiDrum[count];
    if (!music.drums) return fail(music, kErrNoMemory);
    // Set only once the array exists, because releaseSong walks drumCount entries of drums.
    music.drumCount = static_cast<int32_t>(count);
    return true;
}

// These formats have no header, so the frame count follows from the file size: 14 bytes a frame
// after the four-byte tag. The loop frame that ends a "YM3b" song is lost in the division: 10
// frames make 4 + 140 + 4 = 148 bytes, and 144 / 14 is still 10.
const char* decodeRegisterDump(YmMusic& music, uint32_t tag) {
    const uint32_t frames = static_cast<uint32_t>(music.songDataSize - 4) / 14;
    if (!checkFrames(music, frames, 50)) return nullptr;
    uint32_t loopFrame = 0;
    if (tag == tagOf("YM3b")) {
        // At least one frame is known to exist here, so the last four bytes lie beyond the tag.
        // This number is little-endian, unlike the header fields of the other formats.
        ByteReader tail(music.songBuffer, music.songDataSize, music.songDataSize - 4);
        loopFrame = tail.le32();
    }
    music.songKind = tag == tagOf("YM2!") ? KindYm2 : KindYm3;
    music.frameCount = static_cast<int32_t>(frames);
    music.loopStartFrame = safeLoopFrame(loopFrame, frames);
    music.chip.setClock(kDefaultClock);
    music.frameRate = 50;
    music.bytesPerFrame = 14;
    music.frameStream = music.songBuffer + 4;
    music.drumCount = 0;
    // The registers are stored plane by plane; the flag makes decodeSong finish with deInterleave.
    music.attributes = AttrInterleaved | AttrSeekable;

    const char* comment = tag == tagOf("YM2!") ? "Converted by Zirfonk." : "";
    const char* format = tag == tagOf("YM2!") ? "YM 2" : tag == tagOf("YM3!") ? "YM 3" : "YM 3b (loop)";
    if (!setText(music, music.title, "Unknown") || !setText(music, music.author, "Unknown") ||
        !setText(music, music.comment, comment) || !setText(music, music.formatName, format))
        return nullptr;
    return "YM-Chip driver";
}

// Reads count records, each a 32-bit size followed by that many bytes, and leaves the reader at
// the texts. The object owns each sample as soon as it is copied, so a failure midway needs no
// cleanup here.
bool readDigiDrums(YmMusic& music, ByteReader& in, uint32_t count) {
    if (count == 0) return true;
    // Every drum takes at least its four size bytes, so a count the data cannot hold is refused
    // before anything is allocated.
    if (!in.has(uint64_t{count} * 4)) return fail(music, kErrCorrupted);
    if (!allocateDrums(music, count)) return false;
    const bool fourBit = music.attributes & AttrFourBitDrums;
    for (uint32_t i = 0; i < count; ++i) {
        DigiDrum& drum = music.drums[i];
        const uint32_t size = in.be32();
        const auto bytes = in.bytes(size);
        if (!in.ok()) return fail(music, kErrCorrupted);
        // An empty drum keeps its place in the table, so the numbers of the later drums do not
        // shift.
        if (size == 0) continue;
        drum.samples = copyBytes(bytes);
        if (!drum.samples) return fail(music, kErrNoMemory);
        drum.size = size;
        if (!fourBit) continue;
        // Only the low four bits select a level, and the shift by 7 brings it down to a byte: step
        // 0 gives 62 >> 7 = 0, step 8 gives 2260 >> 7 = 17 and step 15 gives 32767 >> 7 = 255.
        for (uint32_t k = 0; k < size; ++k)
            drum.samples[k] = static_cast<uint8_t>(fourBitLevels[drum.samples[k] & 15] >> 7);
    }
    // The samples are 8-bit now; leaving the flag set would describe them wrongly.
    music.attributes &= ~uint32_t{AttrFourBitDrums};
    return true;
}

// Reads the fixed fields, then the drums, the texts and the frames in file order; each part starts
// where the reader stopped, so the order of the calls cannot change.
const char* decodeHeaderDump(YmMusic& music, ByteReader& in, uint32_t tag) {
    if (!readCheckText(music, in)) return nullptr;
    const uint32_t frames = in.be32();
    const uint32_t attributes = in.be32() | AttrSeekable;
    const uint16_t drums = in.be16();
    const uint32_t clock = in.be32();
    const uint16_t rate = in.be16();
    const uint32_t loopFrame = in.be32();
    // Skips a block whose length is given by the 16-bit field just before it.
    in.skip(in.be16());
    if (!in.ok()) return refuse(music, kErrCorrupted);
    if (!checkFrames(music, frames, rate)) return nullptr;

    // Has to precede readDigiDrums, which looks for AttrFourBitDrums in the object and clears it
    // there.
    music.attributes = attributes;
    music.chip.setClock(clock);
    if (!readDigiDrums(music, in, drums) || !readTexts(music, in)) return nullptr;
    // The product is taken in 64 bits: 0x10000000 frames times 16 would wrap to 0 in 32 bits and
    // pass. Passing also means the count fits the int32_t it is cast to.
    if (!in.has(uint64_t{frames} * 16)) return refuse(music, kErrCorrupted);

    const bool ym6 = tag == tagOf("YM6!");
    music.songKind = ym6 ? KindYm6 : KindYm5;
    music.frameCount = static_cast<int32_t>(frames);
    music.frameRate = rate;
    music.loopStartFrame = safeLoopFrame(loopFrame, frames);
    // The frames are not copied: frameStream points into songBuffer, which has to live as long as
    // it does.
    music.frameStream = music.songBuffer + in.position();
    music.bytesPerFrame = 16;
    if (!setText(music, music.formatName, ym6 ? "YM 6" : "YM 5")) return nullptr;
    return "YM-Chip driver";
}

bool checkMixBlocks(YmMusic& music, uint32_t sampleSize) {
    for (int32_t i = 0; i < music.mixBlockCount; ++i) {
        const MixBlock& block = music.mixBlocks[i];
        // Summed in 64 bits, since a start of 0xFFFFFFFF plus a length of 2 would wrap to 1 and
        // seem to fit. A zero rate is refused because buildTimeKeys divides by it.
        const uint64_t end = uint64_t{block.sampleStart} + block.sampleLength;
        if (block.blockRate == 0 || block.sampleLength == 0 || end > sampleSize) return fail(music, kErrBadBlock);
    }
    return true;
}

// The file holds a block table of 12 bytes an entry, the texts and then one pool of samples that
// the blocks point into. The blocks can be checked only after the table and the pool size are both
// known, and buildTimeKeys needs them checked.
const char* decodeDigiMix(YmMusic& music, ByteReader& in) {
    if (!readCheckText(music, in)) return nullptr;
    const uint32_t flags = in.be32();
    const uint32_t sampleSize = in.be32();
    const uint32_t blocks = in.be32();
    if (!in.ok()) return refuse(music, kErrCorrupted);
    music.songKind = KindDigiMix;
    music.attributes = (flags & 1) ? uint32_t{AttrSignedSamples} : 0u;
    if (blocks == 0) return refuse(music, kErrNoBlocks);
    if (blocks > kMaxMixBlocks) return refuse(music, kErrTooManyBlocks);
    if (!in.has(uint64_t{blocks} * 12)) return refuse(music, kErrCorrupted);

    music.mixBlocks = new (std::nothrow) MixBlock[blocks];
    if (!music.mixBlocks) return refuse(music, kErrNoMemory);
    music.mixBlockCount = static_cast<int32_t>(blocks);
    for (uint32_t i = 0; i < blocks; ++i) {
        MixBlock& block = music.mixBlocks[i];
        block.sampleStart = in.be32();
        block.sampleLength = in.be32();
        block.repeatCount = in.be16();
        block.blockRate = in.be16();
    }
    if (!readTexts(music, in)) return nullptr;
    const auto samples = in.bytes(sampleSize);
    if (!in.ok()) return refuse(music, kErrCorrupted);
    if (!checkMixBlocks(music, sampleSize)) return nullptr;

    // Every block is non-empty and inside the samples, so there is at least one.
    music.mixSamples = copyBytes(samples);
    if (!music.mixSamples) return refuse(music, kErrNoMemory);
    if (!(music.attributes & AttrSignedSamples)) {
        // Flipping the top bit turns unsigned samples into signed ones: 128 becomes 0, 0 becomes
        // -128 and 255 becomes 127. Afterwards the samples are signed whichever way the file
        // stored them.
        for (uint32_t i = 0; i < sampleSize; ++i) music.mixSamples[i] ^= 0x80;
        music.attributes = AttrSignedSamples;
    }
    music.attributes |= AttrSeekable;

    music.buildTimeKeys();
    // buildTimeKeys returns nothing, so a null table is the sign of failure; it has already
    // reported the error.
    if (!music.timeKeys) return nullptr;
    music.currentMixBlock = -1;
    if (!setText(music, music.formatName, "MIX1")) return nullptr;
    return "Digi-Mix driver";
}

// A "YMT1" record is a 16-bit size and the sample bytes. "YMT2" puts a repeat length and two
// skipped bytes in between, hence 6 header bytes against 2.
bool readTrackerSamples(YmMusic& music, ByteReader& in, uint32_t count, bool ymt2) {
    if (count == 0) return true;
    if (!in.has(uint64_t{count} * (ymt2 ? 6 : 2))) return fail(music, kErrCorrupted);
    if (!allocateDrums(music, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        DigiDrum& sample = music.drums[i];
        const uint32_t size = in.be16();
        uint32_t repeatLength = size;
        if (ymt2) {
            repeatLength = in.be16();
            in.skip(2);
        }
        const auto bytes = in.bytes(size);
        if (!in.ok()) return fail(music, kErrCorrupted);
        // A repeat length beyond the sample is cut to its size; "YMT1" samples, which store none,
        // repeat whole.
        sample.repeatLength = repeatLength > size ? size : repeatLength;
        if (size == 0) continue;
        sample.samples = copyBytes(bytes);
        if (!sample.samples) return fail(music, kErrNoMemory);
        sample.size = size;
    }
    return true;
}

const char* decodeTracker(YmMusic& music, ByteReader& in, uint32_t tag) {
    if (!readCheckText(music, in)) return nullptr;
    const uint16_t voices = in.be16();
    const uint16_t rate = in.be16();
    const uint32_t frames = in.be32();
    const uint32_t loopFrame = in.be32();
    const uint16_t samples = in.be16();
    const uint32_t attributes = in.be32();
    if (!in.ok()) return refuse(music, kErrCorrupted);
    if (voices == 0 || voices > kMaxVoices) return refuse(music, kErrVoiceCount);
    if (!checkFrames(music, frames, rate)) return nullptr;

    const bool ymt2 = tag == tagOf("YMT2");
    music.songKind = KindTracker;
    music.attributes = attributes;
    if (!readTexts(music, in) || !readTrackerSamples(music, in, samples, ymt2)) return nullptr;
    // A line takes four bytes per voice, so the table size depends on the voice count, here known
    // to be 1 to 8.
    if (!in.has(uint64_t{frames} * voices * 4)) return refuse(music, kErrCorrupted);

    music.trackerFreqShift = 0;
    if (ymt2) {
        // "YMT2" keeps the frequency shift in the top four attribute bits: 0x20000001 gives shift
        // 2 and attributes 1. They are masked off so that they are not taken for flags.
        music.trackerFreqShift = static_cast<int32_t>(attributes >> 28);
        music.attributes = attributes & 0x0FFFFFFFu;
    }
    if (!setText(music, music.formatName, ymt2 ? "YM-T2" : "YM-T1")) return nullptr;
    music.voiceCount = voices;
    music.frameRate = rate;
    music.frameCount = static_cast<int32_t>(frames);
    music.loopStartFrame = safeLoopFrame(loopFrame, frames);
    music.frameStream = music.songBuffer + in.position();
    music.chip.setClock(kDefaultClock);

    // Needs voiceCount, frameCount, frameStream and the attributes set above: it divides by the
    // voice count and reorders the line table.
    music.initTracker();
    // initTracker returns nothing, so failure shows only in lastError, which therefore must be
    // empty when the decode starts.
    if (music.lastError[0] != '\0') return nullptr;
    music.bytesPerFrame = 16;
    music.attributes |= AttrSeekable;
    return "Universal Tracker";
}

}  // namespace

// The tag picks a decoder, which fills the object and returns its player label, or null after
// reporting the error. On failure the object keeps what was filled in so far, for releaseSong to
// free.
bool YmMusic::decodeSong() {
    // The four bytes are needed for the tag, and decodeRegisterDump subtracts them from the size.
    if (!songBuffer || songDataSize < 4) return fail(*this, kErrCorrupted);
    ByteReader in(songBuffer, static_cast<std::size_t>(songDataSize));
    const uint32_t tag = in.be32();

    const char* player = nullptr;
    switch (tag) {
        case tagOf("YM2!"):
        case tagOf("YM3!"):
        case tagOf("YM3b"):
            player = decodeRegisterDump(*this, tag);
            break;
        case tagOf("YM4!"):
            return fail(*this, kErrYm4);
        case tagOf("YM5!"):
        case tagOf("YM6!"):
            player = decodeHeaderDump(*this, in, tag);
            break;
        case tagOf("MIX1"):
            player = decodeDigiMix(*this, in);
            break;
        case tagOf("YMT1"):
        case tagOf("YMT2"):
            player = decodeTracker(*this, in, tag);
            break;
        default:
            return fail(*this, kErrUnknownFormat);
    }
    if (!player || !setText(*this, playerName, player)) return false;
    // Does work only for register songs: digi-mix attributes are rebuilt without the interleave
    // flag, and the tracker has already reordered its lines and cleared it.
    return deInterleave();
}

// Plane j holds byte j of every frame. With 3 frames, byte 1 of frame 2 is read from offset 1 * 3
// + 2 = 5 and written to 2 * width + 1.
bool YmMusic::deInterleave() {
    if (!(attributes & AttrInterleaved)) return true;
    const auto frames = static_cast<std::size_t>(frameCount);
    const auto width = static_cast<std::size_t>(bytesPerFrame);
    auto* ordered = static_cast<uint8_t*>(std::malloc(frames * width));
    if (!ordered) return fail(*this, kErrDeInterleave);
    for (std::size_t j = 0; j < width; ++j) {
        const uint8_t* plane = frameStream + j * frames;
        for (std::size_t i = 0; i < frames; ++i) ordered[i * width + j] = plane[i];
    }
    // Freed only after the last plane is read, since frameStream still pointed into it. The new
    // buffer holds the frames alone, so both pointers now start at frame 0.
    std::free(songBuffer);
    songBuffer = ordered;
    frameStream = ordered;
    attributes &= ~uint32_t{AttrInterleaved};
    return true;
}

// One time key per play of a block, in playing order, so a seek can land
// inside the right repetition. Leaves timeKeys null when memory is short.
void YmMusic::buildTimeKeys() {
    int32_t keys = 0;
    for (int32_t b = 0; b < mixBlockCount; ++b) {
        MixBlock& block = mixBlocks[b];
        // The cap is written back to the block, so playback and the keys count the same repeats. A
        // block with no repeats gets no key.
        if (block.repeatCount > kMaxMixRepeats) block.repeatCount = kMaxMixRepeats;
        keys += block.repeatCount;
    }
    delete[] timeKeys;
    timeKeys = new (std::nothrow) MixTimeKey[static_cast<std::size_t>(keys)];
    if (!timeKeys) {
        timeKeyCount = 0;
        reportError(kErrNoMemory);
        return;
    }
    timeKeyCount = keys;
    uint32_t t = 0;
    int32_t next = 0;
    for (int32_t b = 0; b < mixBlockCount; ++b) {
        const MixBlock& block = mixBlocks[b];
        for (uint32_t k = 0; k < block.repeatCount; ++k) {
            // Each key holds its start time, the plays left including this one, and the block.
            // Three plays of 1000 samples at 8000 Hz from time 0 give (0, 3), (125, 2) and (250,
            // 1).
            timeKeys[next++] = {t, static_cast<uint16_t>(block.repeatCount - k), static_cast<uint16_t>(b)};
            t += block.sampleLength * 1000u / block.blockRate;
        }
    }
    mixLengthMs = t;
}

// Volume table for full volume shared evenly between the voices: byte 128 is
// silence and voiceCount voices at volume 63 stay within 16 bits.
void YmMusic::initTracker() {
    for (TrackerVoice& voice : voices) voice.active = 0;
    trackerSamplesLeft = 0;
    // This comes to 256 / voiceCount, rounded down. With 4 voices it is 64, so volume 63 maps byte
    // 255 to 63 * 64 * 127 / 64 = 8001 and byte 0 to -8064; four voices add up to 32004 or -32256.
    const int32_t scale = (100 * 256) / (voiceCount * 100);
    for (int32_t v = 0; v < 64; ++v)
        for (int32_t s = 0; s < 256; ++s)
            trackerVolumeTable[v][s] = static_cast<int16_t>((v * scale * (s - 128)) / 64);
    deInterleaveTracker();
}

// Turns a plane-by-plane line table into line order in place. On a failed
// allocation lastError is set and the table is left as it was.
void YmMusic::deInterleaveTracker() {
    if (!(attributes & AttrInterleaved)) return;
    const auto lines = static_cast<std::size_t>(frameCount);
    // The width comes from the voice count, not from bytesPerFrame, so deInterleave could not do
    // this step for the tracker.
    const auto width = static_cast<std::size_t>(voiceCount) * 4;
    auto* ordered = static_cast<uint8_t*>(std::malloc(lines * width));
    if (!ordered) {
        reportError(kErrDeInterleave);
        return;
    }
    // The same address as frameStream, reached through the buffer the object owns, because the
    // lines are written back there. The reordering needs the temporary copy, as writing in place
    // would overwrite bytes not yet read.
    uint8_t* stream = songBuffer + (frameStream - songBuffer);
    for (std::size_t p = 0; p < width; ++p)
        for (std::size_t i = 0; i < lines; ++i) ordered[i * width + p] = stream[p * lines + i];
    std::memcpy(stream, ordered, lines * width);
    std::free(ordered);
    attributes &= ~uint32_t{AttrInterleaved};
}
