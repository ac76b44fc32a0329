// The archive-member check of every load.
#pragma once

#include <cstdint>
#include <vector>

// A song packed as the first member of an LHA archive (level-0 header,
// "-lh5-") is replaced by its unpacked bytes; any other data stay as they
// are. Null when the data are such a member, or a fixed text saying why the
// member does not unpack (bytes then hold nothing of use). With verify, a
// member must also be complete and match its CRC-16. Never throws.
const char* unpackArchivedSong(std::vector<uint8_t>& bytes, bool verify = false);
