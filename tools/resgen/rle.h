// The run-length packet format of compressed pixelmaps (see gx_resource_types.h): a header byte h,
// then a run of (h & 0x7F) + 1 copies of one pixel (h & 0x80) or h + 1 literal pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

// Compresses a stream of `pixel_bytes`-byte pixels.
std::vector<std::uint8_t> rle_compress(const std::vector<std::uint8_t>& pixels, int pixel_bytes);
// Expands it again; false when the data ends inside a packet or holds more than `pixel_count` pixels.
bool rle_expand(const std::vector<std::uint8_t>& data, int pixel_bytes, std::size_t pixel_count,
                std::vector<std::uint8_t>& pixels);

} // namespace resgen
