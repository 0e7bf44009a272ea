// Harness of the FAT fuzz targets: a sparse device behind the driver contract that stops the
// process on any request outside the device or any write outside the open volume, base volumes
// formatted and filled by the layer itself, and one pass of calls over a volume.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "fx_api.h"

namespace fxfuzz {

struct Device {
    std::uint32_t sectors = 1u << 20;
    std::map<std::uint32_t, std::array<std::uint8_t, 512>> data; // sectors never written read as zeros

    std::array<std::uint8_t, 512>& sector(std::uint32_t n);
};

void driver(FX_MEDIA* media);

// A volume of the given FAT type (12, 16 or 32) with a few files and a directory, made once.
const Device& base(int fat_type);
// The first sector and the size of the base volume's first FAT, root and "dir" directory.
struct Layout {
    std::uint32_t fat_first;
    std::uint32_t fat_sectors;
    std::uint32_t root_first;
    std::uint32_t root_sectors;
    std::uint32_t dir_first;
    std::uint32_t dir_sectors;
};
const Layout& layout(int fat_type);

// XORs `bytes` onto `count` sectors from `first`.
void flip(Device& device, std::uint32_t first, std::uint32_t count, const std::uint8_t* bytes,
          std::size_t size);

// Opens the device and runs listing, reads, writes, truncation, renames, deletes and creations.
void exercise(Device& device);

} // namespace fxfuzz
