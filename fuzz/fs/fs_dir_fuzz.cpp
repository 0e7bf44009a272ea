// Directory entries: the input's first byte picks a FAT12, FAT16 or FAT32 base volume; the next
// bytes are XORed onto its root directory (the first 2048 bytes) and the rest onto the cluster of
// its directory "dir".
#include <cstdint>

#include "fuzz_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int type = data[0] % 3 == 0 ? 12 : (data[0] % 3 == 1 ? 16 : 32);
    fxfuzz::Device device = fxfuzz::base(type);
    const fxfuzz::Layout& l = fxfuzz::layout(type);
    const std::size_t root = size - 1 < 2048 ? size - 1 : 2048;
    fxfuzz::flip(device, l.root_first, l.root_sectors, data + 1, root);
    if (size - 1 > root) {
        fxfuzz::flip(device, l.dir_first, l.dir_sectors, data + 1 + root, size - 1 - root);
    }
    fxfuzz::exercise(device);
    return 0;
}
