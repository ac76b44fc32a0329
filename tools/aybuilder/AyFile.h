// Writes a ZX Spectrum ".ay" file (the ZXAYEMUL layout) that plays a table of
// sound-chip registers: its Z80 interrupt routine writes the next frame's 14
// registers through ports 0xFFFD (select) and 0xBFFD (data) at every 50 Hz
// interrupt and starts over after the last frame. Register 13 is left alone
// when a frame holds 0xFF there, as in YM songs, since every write restarts
// the envelope.
#pragma once

#include "SongBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace aybuilder {

using songbuilder::Bytes;
using songbuilder::Frame14;

// Where the player and its table lie in the Z80's memory: above the screen,
// with the stack just below.
constexpr uint16_t kOrigin = 0x8000;

// The player at kOrigin: the table pointer (two bytes), the init routine and
// the interrupt routine, for a table between `table` and `tableEnd`.
inline Bytes playerCode(uint16_t table, uint16_t tableEnd) {
    Bytes code(2, 0);  // the pointer to the next frame
    const auto op = [&code](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) code.push_back(b);
    };
    const auto word = [&code](uint16_t v) {
        code.push_back(static_cast<uint8_t>(v));
        code.push_back(static_cast<uint8_t>(v >> 8));
    };
    // A relative jump's displacement byte, filled in by land() at its target.
    const auto jump = [&code](uint8_t opcode) {
        code.push_back(opcode);
        code.push_back(0);
        return code.size();
    };
    const auto land = [&code](std::size_t after) {
        code[after - 1] = static_cast<uint8_t>(static_cast<int>(code.size()) - static_cast<int>(after));
    };

    op({0x21}), word(table);    // init: ld hl,table
    op({0x22}), word(kOrigin);  //       ld (pointer),hl
    op({0xC9});                 //       ret

    op({0x2A}), word(kOrigin);  // play: ld hl,(pointer)
    op({0xAF});                 //       xor a          ; register 0
    const std::size_t next = code.size();
    op({0x56, 0x23});                             // next: ld d,(hl) / inc hl
    op({0xFE, 13});                               //       cp 13
    const std::size_t notEnvelope = jump(0x20);   // jr nz,write
    op({0x14});                                   //       inc d          ; 0xFF: keep the envelope running
    const std::size_t keepEnvelope = jump(0x28);  // jr z,done
    op({0x15});                                   //       dec d
    land(notEnvelope);
    op({0x01}), word(0xFFFD);  // write: ld bc,0xFFFD
    op({0xED, 0x79});          //        out (c),a      ; select the register
    op({0x06, 0xBF});          //        ld b,0xBF
    op({0xED, 0x51});          //        out (c),d      ; and write it
    op({0x3C, 0xFE, 14});      //        inc a / cp 14
    op({0x20, static_cast<uint8_t>(static_cast<int>(next) - static_cast<int>(code.size()) - 2)});  // jr nz,next
    land(keepEnvelope);
    op({0x11}), word(tableEnd);               // done: ld de,tableEnd
    op({0xB7, 0xED, 0x52, 0x19});             //     or a / sbc hl,de / add hl,de
    const std::size_t notAtEnd = jump(0x20);  // jr nz,store
    op({0x21}), word(table);                  //       ld hl,table
    land(notAtEnd);
    op({0x22}), word(kOrigin);  // store: ld (pointer),hl
    op({0xC9});                 //        ret
    return code;
}

// The routines' addresses: init follows the pointer and takes seven bytes.
inline constexpr uint16_t kInit = kOrigin + 2;
inline constexpr uint16_t kPlay = kInit + 7;

// The file for a song of `frames`, named `title` by `author`. Its stated
// length is the table's, though the player loops it for ever. Throws
// std::length_error when the table does not fit in the Z80's 64 KiB.
inline Bytes registerPlayerFile(const std::vector<Frame14>& frames, const std::string& title,
                                const std::string& author) {
    const std::size_t codeSize = playerCode(0, 0).size();
    const std::size_t tableBytes = frames.size() * 14;
    if (frames.empty() || kOrigin + codeSize + tableBytes > 0x10000)
        throw std::length_error("the register table does not fit in the Z80's memory");
    const auto table = static_cast<uint16_t>(kOrigin + codeSize);
    Bytes block = playerCode(table, static_cast<uint16_t>(table + tableBytes));
    for (const Frame14& frame : frames) block.insert(block.end(), frame.begin(), frame.end());

    // Every pointer of the layout is a signed big-endian offset from the
    // pointer's own position; they are filled in once their targets are placed.
    Bytes out;
    const auto be16 = [&out](uint32_t v) { songbuilder::putBe16(out, v); };
    const auto pointer = [&out, &be16]() {
        be16(0);
        return out.size() - 2;
    };
    const auto aim = [&out](std::size_t at) {
        const auto offset = static_cast<uint16_t>(out.size() - at);
        out[at] = static_cast<uint8_t>(offset >> 8);
        out[at + 1] = static_cast<uint8_t>(offset);
    };
    songbuilder::putTag(out, "ZXAY");
    songbuilder::putTag(out, "EMUL");
    out.push_back(3);  // file version
    out.push_back(0);  // any player version
    be16(0);           // no special player
    const std::size_t authorAt = pointer();
    const std::size_t miscAt = pointer();
    out.push_back(0);  // one song (the count less one)
    out.push_back(0);  // which plays first
    const std::size_t songsAt = pointer();

    aim(songsAt);
    const std::size_t nameAt = pointer();
    const std::size_t dataAt = pointer();

    aim(dataAt);
    for (uint8_t channel = 0; channel < 4; ++channel) out.push_back(channel);   // voices A, B, C and the noise
    be16(static_cast<uint32_t>(std::min<std::size_t>(frames.size(), 0xFFFF)));  // length in frames
    be16(0);                                                                    // no fade
    be16(0);                                                                    // every Z80 register starts at 0
    const std::size_t pointsAt = pointer();
    const std::size_t blocksAt = pointer();

    aim(pointsAt);
    be16(kOrigin);  // stack, growing down below the player
    be16(kInit);
    be16(kPlay);

    aim(blocksAt);
    be16(kOrigin);
    be16(static_cast<uint32_t>(block.size()));
    const std::size_t blockAt = pointer();
    be16(0);  // no further block

    aim(authorAt);
    songbuilder::putText(out, author);
    aim(miscAt);
    songbuilder::putText(out, "");
    aim(nameAt);
    songbuilder::putText(out, title);
    aim(blockAt);
    songbuilder::putBytes(out, block);
    return out;
}

}  // namespace aybuilder
