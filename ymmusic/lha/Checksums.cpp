#include "LhaFormat.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lha {

namespace {

constexpr uint16_t kReflectedPolynomial = 0xA001;
constexpr int kSlices = 16;

// tables[k][b]: the CRC of byte b followed by k zero bytes, so that sixteen
// bytes fold into the CRC with one look-up each (slicing by 16).
struct CrcTables {
    uint16_t slice[kSlices][256];
};

constexpr CrcTables makeTables() {
    CrcTables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint16_t crc = static_cast<uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ kReflectedPolynomial) : crc >> 1;
        t.slice[0][b] = crc;
    }
    for (int k = 1; k < kSlices; ++k)
        for (uint32_t b = 0; b < 256; ++b) {
            const uint16_t previous = t.slice[k - 1][b];
            t.slice[k][b] = static_cast<uint16_t>((previous >> 8) ^ t.slice[0][previous & 0xFF]);
        }
    return t;
}

constexpr CrcTables kTables = makeTables();

uint64_t loadLittleEndian64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Slicing by 16: one table look-up per byte, sixteen bytes at a time.
uint32_t crcBySlices(const uint8_t* data, std::size_t size, uint32_t crc) {
    const auto& t = kTables.slice;
    for (; size >= kSlices; data += kSlices, size -= kSlices) {
        const uint64_t low = loadLittleEndian64(data) ^ crc;
        const uint64_t high = loadLittleEndian64(data + 8);
        crc = t[15][low & 0xFF] ^ t[14][(low >> 8) & 0xFF] ^ t[13][(low >> 16) & 0xFF] ^ t[12][(low >> 24) & 0xFF] ^
              t[11][(low >> 32) & 0xFF] ^ t[10][(low >> 40) & 0xFF] ^ t[9][(low >> 48) & 0xFF] ^ t[8][low >> 56] ^
              t[7][high & 0xFF] ^ t[6][(high >> 8) & 0xFF] ^ t[5][(high >> 16) & 0xFF] ^ t[4][(high >> 24) & 0xFF] ^
              t[3][(high >> 32) & 0xFF] ^ t[2][(high >> 40) & 0xFF] ^ t[1][(high >> 48) & 0xFF] ^ t[0][high >> 56];
    }
    for (; size > 0; ++data, --size) crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
    return crc;
}

#if defined(__x86_64__)

// x^n mod the polynomial (x^16 + x^15 + x^2 + 1), as the 64-bit operand of a
// carry-less multiply in the reflected bit order: bit 63 - d holds x^d.
constexpr uint64_t reflectedPowerModulo(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x18005;
    }
    uint64_t reflected = 0;
    for (int d = 0; d < 16; ++d)
        if (r & (1u << d)) reflected |= uint64_t{1} << (63 - d);
    return reflected;
}

// Folding by carry-less multiplies, four 16-byte lanes at a time. A lane's
// register stands for a polynomial of degree 127 with bit i holding
// x^(127 - i), as the reflected CRC reads its bytes. Moving a lane 512 bits
// further multiplies its high-degree half by x^575 and its other half by
// x^511 modulo the polynomial (one power less than the distance, since the
// product of two reflected operands comes out shifted by one place). The
// four lanes then fold into one, which has the CRC of everything folded,
// and the table finishes that and the tail.
__attribute__((target("pclmul,sse2"))) inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i lane, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) uint32_t crcByFolding(const uint8_t* data, std::size_t size, uint32_t crc) {
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(reflectedPowerModulo(511)),
                                         static_cast<long long>(reflectedPowerModulo(575)));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(reflectedPowerModulo(127)),
                                         static_cast<long long>(reflectedPowerModulo(191)));
    __m128i lanes[4] = {_mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc))), load(data + 16),
                        load(data + 32), load(data + 48)};
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64)
        for (int i = 0; i < 4; ++i) lanes[i] = fold(lanes[i], by512, load(data + 16 * i));
    __m128i folded = fold(fold(fold(lanes[0], by128, lanes[1]), by128, lanes[2]), by128, lanes[3]);
    for (; size >= 16; data += 16, size -= 16) folded = fold(folded, by128, load(data));
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), folded);
    return crcBySlices(data, size, crcBySlices(last, sizeof last, 0));
}

#endif

}  // namespace

uint16_t crc16(const uint8_t* data, std::size_t size, uint16_t initial) {
#if defined(__x86_64__)
    static const bool canFold = __builtin_cpu_supports("pclmul");
    if (size >= 128 && canFold) return static_cast<uint16_t>(crcByFolding(data, size, initial));
#endif
    return static_cast<uint16_t>(crcBySlices(data, size, initial));
}

uint8_t headerChecksum(const uint8_t* header, std::size_t headerEnd) {
    uint8_t sum = 0;
    // Starts beyond the checksum byte, which therefore cannot affect the sum.
    for (std::size_t i = kMethodOffset; i < headerEnd; ++i) sum = static_cast<uint8_t>(sum + header[i]);
    return sum;
}

}  // namespace lha
