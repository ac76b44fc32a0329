/*
 * Turns text of unknown encoding into UTF-8. toUtf8 walks the bytes and asks utf8Length at each
 * one above ASCII whether a valid sequence starts there; if not, that single byte is converted
 * alone and the walk resumes at the next.
 */
#include "TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace ymtool {

std::size_t utf8Length(const unsigned char* p, std::size_t n) {
    std::size_t length = 0;
    uint32_t min = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) length = 2, min = 0x80;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF) length = 3, min = 0x800;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4) length = 4, min = 0x10000;
    else return 0;
    if (length > n) return 0;
    // The mask keeps the lead byte's payload: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    uint32_t code = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80, and surrogates.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string toUtf8(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (std::size_t n = std::strlen(reinterpret_cast<const char*>(p)); n > 0;) {
        std::size_t used = 1;
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else if ((used = utf8Length(p, n)) != 0) {
            out.append(reinterpret_cast<const char*>(p), used);
        } else {
            // The failed test left used at 0, which would stall the loop. Byte E9 becomes C3 A9.
            used = 1;
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
        p += used;
        n -= used;
    }
    return out;
}

}  // namespace ymtool
