// The CRC unit of the fuzz targets (instance g_crc): CRC-32, polynomial 0x04C11DB7, most
// significant bit first, the 32-bit words read little-endian from memory, no final inversion.
// The unit can be made to refuse its work, as a unit that failed to open does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlq::fuzz {

// The unit works (and is closed) again.
void crc_reset();
void crc_unit_fails(bool fails);

// The same CRC for the targets' checks: over the bytes of each 4-byte group in the order 3, 2, 1,
// 0 (a trailing part of fewer than four bytes is not fed).
uint32_t crc32_words(const void* data, size_t bytes, uint32_t seed);

} // namespace tlq::fuzz
