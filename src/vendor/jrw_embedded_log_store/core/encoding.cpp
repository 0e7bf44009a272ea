/*
 * Reads and writes 16, 32 and 64-bit little-endian integers one byte at a time.
 */
#include "encoding.h"

uint16_t jrw_decode_u16_le(const uint8_t* bytes) {
    // The bytes are promoted to int before shifting, and the cast keeps the low 16 bits: bytes
    // 0x34 and 0x12 give 0x1234.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t jrw_decode_u32_le(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint64_t jrw_decode_u64_le(const uint8_t* bytes) {
    // The high word is widened before the shift, so its bits are not lost.
    return static_cast<uint64_t>(jrw_decode_u32_le(bytes)) |
           (static_cast<uint64_t>(jrw_decode_u32_le(bytes + 4)) << 32);
}

void jrw_encode_u16_le(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void jrw_encode_u32_le(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void jrw_encode_u64_le(uint8_t* bytes, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
