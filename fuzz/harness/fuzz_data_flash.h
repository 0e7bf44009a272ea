// The data flash of the fuzz targets (instance g_flash_hp and the memory window): 64 KiB at
// 0x40100000 in 64-byte erase blocks, erased cells reading 0xFF. As on the part, a write is
// refused unless every cell it covers is erased. Erases and writes are counted from 1; one of
// them can be made to fail (nothing changes), and at one the power can go: that operation changes
// only the first half of its bytes and the run ends there (tlq::fuzz::RunEnds is thrown).
#pragma once

#include <cstdint>

namespace tlq::fuzz {

// Every cell erased, the driver closed, no faults, no operation counted.
void data_flash_reset();
uint8_t* data_flash(uint32_t address);
// Operation numbers of the failing operation and of the power cut (0: none).
void data_flash_faults(uint32_t failing, uint32_t cut);
uint32_t data_flash_operations();
bool data_flash_cut_happened();

} // namespace tlq::fuzz
