/* Fixed-width types of the ymmusic library's public interface. */
#ifndef YMTYPES_H
#define YMTYPES_H

#include <stdint.h>

typedef uint8_t YmU8;
typedef int8_t YmS8;
typedef uint16_t YmU16;
typedef int16_t YmS16;
typedef uint32_t YmU32;
typedef int32_t YmS32;
typedef uint64_t YmU64;
typedef int64_t YmS64;
/* Booleans cross the interface as 32-bit integers holding 0 or 1. */
typedef int32_t YmBool;

#endif
