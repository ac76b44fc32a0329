/*
 * Builds the song file as bytes in memory, numbers most significant byte first, and leaves writing
 * it out to the caller.
 */
#include "Ym6Writer.h"

namespace songc {

namespace {

constexpr uint32_t AttrInterleaved = 1;

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Bits above the low `bytes` bytes are dropped; 50 in two bytes becomes 0, 50.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::vector<uint8_t> WriteYm6(const Ym6Header& header, const std::vector<Frame>& frames) {
    std::vector<uint8_t> out;
    PutText(out, "YM6!");
    // The tags have a fixed length, so the zero PutText adds comes off again.
    out.pop_back();
    PutText(out, "ZiRfOnK!");
    out.pop_back();
    PutBigEndian(out, static_cast<uint32_t>(frames.size()), 4);
    PutBigEndian(out, AttrInterleaved, 4);
    PutBigEndian(out, 0, 2);  // digidrums
    PutBigEndian(out, header.clockHz, 4);
    PutBigEndian(out, header.frameRate, 2);
    PutBigEndian(out, header.loopFrame, 4);
    PutBigEndian(out, 0, 2);  // extra header bytes
    PutText(out, header.title);
    PutText(out, header.author);
    PutText(out, header.comment);
    // With 100 frames, register 1 of frame 0 lands 100 bytes into this block.
    for (std::size_t r = 0; r < Frame().size(); ++r) {
        for (const Frame& frame : frames) out.push_back(frame[r]);
    }
    out.insert(out.end(), {'E', 'n', 'd', '!'});
    return out;
}

}  // namespace songc
