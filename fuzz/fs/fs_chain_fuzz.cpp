// FAT chains: the input's first byte picks a FAT12, FAT16 or FAT32 base volume, the rest is XORed
// onto its active FAT (the second copy stays as it was).
#include <cstdint>

#include "fuzz_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int type = data[0] % 3 == 0 ? 12 : (data[0] % 3 == 1 ? 16 : 32);
    fxfuzz::Device device = fxfuzz::base(type);
    const fxfuzz::Layout& l = fxfuzz::layout(type);
    fxfuzz::flip(device, l.fat_first, l.fat_sectors, data + 1, size - 1);
    fxfuzz::exercise(device);
    return 0;
}
