// Deterministic inputs for the "-lh5-" packer and depacker: text, binaries,
// register dumps, runs and noise, alone or mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// Makes byte vectors of a chosen size from a small linear congruential generator, ranging from
// long runs to bytes with no planned pattern. Each seeded function starts a generator of its own,
// so calls share no state and can come in any order. The text, binary, runs and mixed functions
// append whole pieces until the size is reached and then cut the surplus, while registerDump
// counts frames and returns fourteen bytes for each.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t next(uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short periods in a generator modulo 2^32.
        // The bound must not be 0; the result lies between 0 and bound - 1.
        return (state_ >> 8) % bound;
    }

private:
    uint32_t state_;
};

inline std::vector<uint8_t> text(size_t size, uint32_t seed = 1) {
    static const char* const words[] = {"the",   "chip",   "plays",  "a",     "song",     "of",     "square",
                                        "waves", "and",    "noise",  "while", "blocks",   "slide",  "through",
                                        "gap",   "tone",   "period", "level", "picture",  "colour", "register",
                                        "frame", "buffer", "stream", "menu",  "envelope", "volume", "mixer"};
    Lcg rng(seed);
    std::string out;
    while (out.size() < size) {
        std::string sentence;
        for (uint32_t i = 0, n = 4 + rng.next(12); i < n; ++i) {
            if (i) sentence += ' ';
            sentence += words[rng.next(sizeof words / sizeof *words)];
        }
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        out += sentence + (rng.next(6) ? ". " : ".\n");
    }
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size)};
}

// Something like compiled code: opcodes, small integers and addresses.
inline std::vector<uint8_t> binary(size_t size, uint32_t seed = 2) {
    Lcg rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        switch (rng.next(4)) {
        case 0: {
            // A draw of 3 gives 0x401030, stored low byte first as 30 10 40 00.
            const uint32_t address = 0x401000 + 16 * rng.next(256);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(address >> (8 * i)));
            break;
        }
        case 1: out.insert(out.end(), {0x48, 0x89, static_cast<uint8_t>(0xC0 + rng.next(8))}); break;
        case 2:
            for (uint32_t i = 0, n = 1 + rng.next(6); i < n; ++i) out.push_back(static_cast<uint8_t>(rng.next(256)));
            break;
        default:
            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(rng.next(3)));
        }
    }
    out.resize(size);
    return out;
}

// Fourteen chip registers per frame, stored register by register as in an
// interleaved song: each register's row changes only now and then.
inline std::vector<uint8_t> registerDump(size_t frames, uint32_t seed = 3) {
    Lcg rng(seed);
    std::vector<uint8_t> out;
    for (int reg = 0; reg < 14; ++reg) {
        uint8_t value = static_cast<uint8_t>(rng.next(256));
        std::vector<uint8_t> row;
        while (row.size() < frames) {
            row.insert(row.end(), 1 + rng.next(40), value);
            // The first six registers drift by -2 to +2 and wrap within eight bits, so 0 with a
            // draw of 0 becomes 254. The others jump to a fresh value from 0 to 15.
            value = reg < 6 ? static_cast<uint8_t>(value + rng.next(5) - 2) : static_cast<uint8_t>(rng.next(16));
        }
        out.insert(out.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(frames));
    }
    return out;
}

inline std::vector<uint8_t> noise(size_t size, uint32_t seed = 4) {
    Lcg rng(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t& byte : out) byte = static_cast<uint8_t>(rng.next(256));
    return out;
}

// Runs last 1 to 3000 bytes and hold 0x00, 0x40, 0x80 or 0xC0; neighbours may draw the same value
// and so join into a longer run.
inline std::vector<uint8_t> runs(size_t size, uint32_t seed = 5) {
    Lcg rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) out.insert(out.end(), 1 + rng.next(3000), static_cast<uint8_t>(rng.next(4) * 0x40));
    out.resize(size);
    return out;
}

// Text, binaries and register dumps in turn, in pieces of 64 KiB.
inline std::vector<uint8_t> mixed(size_t size) {
    std::vector<uint8_t> out;
    for (uint32_t piece = 0; out.size() < size; ++piece) {
        std::vector<uint8_t> part;
        switch (piece % 3) {
        case 0: part = text(65536, piece); break;
        case 1: part = binary(65536, piece); break;
        // 65536 / 14 rounds down to 4681 frames, so this piece has 65534 bytes, two fewer than the
        // others.
        default: part = registerDump(65536 / 14, piece); break;
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(size);
    return out;
}

}  // namespace sample
