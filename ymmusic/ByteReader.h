// Bounds-checked sequential reader over a byte buffer. A read that would go
// past the end marks the reader failed; a failed reader returns zeros and
// empty results from then on, so a parser can read a whole header and check
// ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size, std::size_t position = 0)
        : data_(data), size_(size), position_(position), ok_(position <= size) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return ok_ ? size_ - position_ : 0; }

    // True when n more bytes can be read; does not fail the reader.
    bool has(uint64_t n) const { return ok_ && n <= size_ - position_; }

    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }

    uint16_t be16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
    }

    uint32_t be32() {
        const uint8_t* p = take(4);
        return p ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3] : 0;
    }

    uint16_t le16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[1] << 8 | p[0]) : 0;
    }

    uint32_t le32() {
        const uint8_t* p = take(4);
        return p ? uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0] : 0;
    }

    // The next n bytes, or an empty span when fewer remain.
    std::span<const uint8_t> bytes(uint64_t n) {
        const uint8_t* p = take(n);
        return p ? std::span<const uint8_t>(p, static_cast<std::size_t>(n)) : std::span<const uint8_t>();
    }

    // A NUL-terminated text without its terminator; the position moves past
    // the terminator. Fails when no terminator lies before the end.
    std::string_view text() {
        if (!has(1)) {
            ok_ = false;
            return {};
        }
        const void* nul = std::memchr(data_ + position_, 0, size_ - position_);
        if (!nul) {
            ok_ = false;
            return {};
        }
        const auto length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (data_ + position_));
        std::string_view result(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length + 1;
        return result;
    }

    void skip(uint64_t n) { take(n); }

private:
    const uint8_t* take(uint64_t n) {
        if (!has(n)) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + position_;
        position_ += static_cast<std::size_t>(n);
        return p;
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_;
    bool ok_;
};
