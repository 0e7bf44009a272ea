// A volume from any first sector (boot sector or partition table) and any second sector placed
// where the table's first partition starts, on an otherwise empty device of 512 MiB.
#include <cstdint>
#include <cstring>

#include "fuzz_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fxfuzz::Device device;
    std::memcpy(device.sector(0).data(), data, size < 512 ? size : 512);
    if (size > 512) {
        const std::uint8_t* entry = device.sector(0).data() + 446;
        std::uint32_t start =
            entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<std::uint32_t>(entry[11]) << 24;
        start %= device.sectors;
        std::memcpy(device.sector(start).data(), data + 512, size - 512 < 512 ? size - 512 : 512);
    }
    fxfuzz::exercise(device);
    return 0;
}
