// Our "-lh5-" packer: LZ77 over the 8,192-byte window with a cost-driven
// parse, Huffman-coded blocks split where that saves bits, and the LHA
// archive of one level-0 member around it.
#pragma once

#include "LhaFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lha {

// The "-lh5-" stream of data, as LzhDepacker reads it.
std::vector<uint8_t> compressLh5(const uint8_t* data, size_t size);

// A whole archive: one level-0 "-lh5-" member called name (at most
// kMaxMemberName bytes) with the given MS-DOS time stamp, then the closing
// zero byte.
std::vector<uint8_t> makeLhaArchive(const std::string& name, uint32_t dosTime, const uint8_t* data, size_t size);

}  // namespace lha
