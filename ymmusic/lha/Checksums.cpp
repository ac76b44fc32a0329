/*
 * Computes the reflected CRC-16 and the header byte sum that an LHA member is checked with.
 */
#include "LhaFormat.h"

namespace lha {

uint16_t crc16(const uint8_t* data, std::size_t size) {
    uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

uint8_t headerChecksum(const uint8_t* header, std::size_t headerEnd) {
    uint8_t sum = 0;
    // Starts beyond the checksum byte, which therefore cannot affect the sum.
    for (std::size_t i = kMethodOffset; i < headerEnd; ++i) sum = static_cast<uint8_t>(sum + header[i]);
    return sum;
}

}  // namespace lha
