// Fuzz target of the update-image header checks: 256 header bytes as a file holds them, then the
// file size (8 bytes, little-endian). Decoding, the layout check and the machine check must hold
// their rules for any bytes, and decoding then encoding gives the bytes back.
#include <cstdint>
#include <cstring>

#include "core/KorvConfig.h"
#include "usb/UpdateImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[TLQ_UPDATE_HEADER_BYTES] = {};
    std::memcpy(bytes, data, size < sizeof(bytes) ? size : sizeof(bytes));
    uint64_t file_size = 0;
    if (size > sizeof(bytes)) {
        const size_t n = size - sizeof(bytes) < 8 ? size - sizeof(bytes) : 8;
        for (size_t i = 0; i < n; ++i) {
            file_size |= uint64_t{data[sizeof(bytes) + i]} << (8 * i);
        }
    }
    S_UpdateHeaderStructure header;
    updateHeaderDecode(bytes, &header);
    uint8_t again[TLQ_UPDATE_HEADER_BYTES];
    updateHeaderEncode(&header, again);
    if (std::memcmp(bytes, again, sizeof(bytes)) != 0) {
        __builtin_trap();
    }
    if (isTlqUpdateLayoutValid(&header, file_size) != 0) {
        const bool rules =
            header.UpdateVersion == TLQ_UPDATE_FORMAT_VERSION &&
            header.MainCodeLength == TLQ_UPDATE_MAIN_MAX_BYTES && header.IoCodeLength == 0 &&
            header.AudioLength <= TLQ_UPDATE_AUDIO_MAX_BYTES &&
            header.AudioLength % TLQ_UPDATE_BLOCK_SIZE == 0 &&
            (header.AudioLength != 0 || header.AudioCrc == 0) &&
            file_size == TLQ_UPDATE_HEADER_BYTES + uint64_t{header.MainCodeLength} + header.AudioLength;
        if (!rules) {
            __builtin_trap();
        }
    }
    const uint32_t types[] = {MACHINE_TYPE_VUNE, MACHINE_TYPE_TLQ, MACHINE_TYPE_ZUH_5, MACHINE_TYPE_ZUH_10};
    for (uint32_t type : types) {
        const uint32_t accepted = isTlqUpdateMachineAccepted(header.MachineMask, type);
        const uint32_t expected = type == MACHINE_TYPE_TLQ ? (header.MachineMask & UPDATE_FOR_TLQ_BIT)
                                  : type == MACHINE_TYPE_VUNE
                                      ? (header.MachineMask & UPDATE_FOR_VUNE_BIT) >> 1
                                      : 0u;
        if (accepted != expected) {
            __builtin_trap();
        }
    }
    return 0;
}
