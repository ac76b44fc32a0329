// Feeds arbitrary bytes to LzhDepacker. A level-0 "-lh5-" member is decoded
// from its data offset to its declared size (at most 1 MiB here); any other
// input is taken as a bare stream of four and a bit chunks.
#include "LzhDepacker.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* stream = data;
    size_t streamSize = size;
    uint32_t outputSize = 4 * 8192 + 100;
    if (size >= 22 && data[0] != 0 && std::memcmp(data + 2, "-lh5-", 5) == 0 && size >= 24u + data[21]) {
        stream = data + 24 + data[21];
        streamSize = size - 24 - data[21];
        const uint32_t declared = data[11] | data[12] << 8 | data[13] << 16 | uint32_t{data[14]} << 24;
        outputSize = declared < (1u << 20) ? declared : (1u << 20);
    }
    std::vector<uint8_t> out(outputSize);
    auto depacker = std::make_unique<LzhDepacker>();
    depacker->unpack(stream, static_cast<int32_t>(streamSize), out.data(), static_cast<int32_t>(out.size()));
    return 0;
}
