// Fixed texts of a failed member unpack. A song load reports them as they
// are; ymtool unpack prints them as well.
#pragma once

namespace lha {

inline constexpr char kErrHeaderLevel[] = "LHARC Header must be 0 !";
inline constexpr char kErrUnpackMemory[] = "MALLOC Failed !";
inline constexpr char kErrDepacking[] = "LH5 Depacking Error !";
// Only where the caller asks for complete members that match their CRC-16.
inline constexpr char kErrPackedCutShort[] = "LH5 data cut short !";
inline constexpr char kErrPackedCrc[] = "LH5 CRC-16 mismatch !";

}  // namespace lha
