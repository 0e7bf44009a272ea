/*
 * Converts the 256-byte header between its stored little-endian form and S_UpdateHeaderStructure.
 * It also holds the two structural checks run on a decoded header: layout against the file size,
 * and the machine mask against the configured machine type.
 */
#include "usb/UpdateImage.h"

#include <string.h>

#include "core/KorvConfig.h"

S_UpdateHeaderStructure gUpdateHeader;

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void put_le32(uint8_t* p, uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8u * i));
    }
}

} // namespace

void updateHeaderDecode(const uint8_t* bytes, S_UpdateHeaderStructure* header) {
    memcpy(header->Title, bytes, TLQ_UPDATE_TITLE_BYTES);
    // The 32 words from UpdateVersion to Crc, (256 − 128) / 4, are filled through one pointer;
    // this relies on the asserted layout having no padding between them.
    uint32_t* words = &header->UpdateVersion;
    for (uint32_t i = 0; i < (TLQ_UPDATE_HEADER_BYTES - TLQ_UPDATE_TITLE_BYTES) / 4u; ++i) {
        words[i] = le32(bytes + TLQ_UPDATE_TITLE_BYTES + 4u * i);
    }
}

void updateHeaderEncode(const S_UpdateHeaderStructure* header, uint8_t* bytes) {
    memcpy(bytes, header->Title, TLQ_UPDATE_TITLE_BYTES);
    const uint32_t* words = &header->UpdateVersion;
    for (uint32_t i = 0; i < (TLQ_UPDATE_HEADER_BYTES - TLQ_UPDATE_TITLE_BYTES) / 4u; ++i) {
        put_le32(bytes + TLQ_UPDATE_TITLE_BYTES + 4u * i, words[i]);
    }
}

// For example, an AudioLength of 0x100000 (a multiple of 1024 and under 0x480000) needs a file of
// exactly 256 + 4194304 + 1048576 = 5243136 bytes. The sum is taken in 64 bits.
uint32_t isTlqUpdateLayoutValid(const S_UpdateHeaderStructure* header, uint64_t file_size) {
    if (header == nullptr || header->UpdateVersion != TLQ_UPDATE_FORMAT_VERSION ||
        header->MainCodeLength != TLQ_UPDATE_MAIN_MAX_BYTES || header->IoCodeLength != 0 ||
        header->AudioLength > TLQ_UPDATE_AUDIO_MAX_BYTES ||
        header->AudioLength % TLQ_UPDATE_BLOCK_SIZE != 0 ||
        (header->AudioLength == 0 && header->AudioCrc != 0)) {
        return 0;
    }
    const uint64_t expected =
        uint64_t{TLQ_UPDATE_HEADER_BYTES} + uint64_t{header->MainCodeLength} + uint64_t{header->AudioLength};
    return file_size == expected ? 1u : 0u;
}

// A mask of 3 fits both machine types, and a mask of 0 fits neither.
uint32_t isTlqUpdateMachineAccepted(uint32_t machine_mask, uint32_t machine_type) {
    if (machine_type == MACHINE_TYPE_TLQ) {
        return (machine_mask & UPDATE_FOR_TLQ_BIT) != 0 ? 1u : 0u;
    }
    if (machine_type == MACHINE_TYPE_VUNE) {
        return (machine_mask & UPDATE_FOR_VUNE_BIT) != 0 ? 1u : 0u;
    }
    return 0;
}
