/*
 * Computes the standard CRC-32 two ways: a fast slice-by-8 form that consumes eight bytes per step
 * through eight lookup tables built at compile time, and a bit-by-bit reference. Both start from
 * 0xFFFFFFFF and invert at the end, so they must agree on every input.
 */
#include "crc32.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

struct CrcTables {
    uint32_t t[8][256];
};

// Slice-by-8 tables, built at compile time and placed in flash.
constexpr CrcTables make_tables() {
    // Row 0 is the ordinary one-byte table, made by shifting each byte value through the
    // polynomial eight times.
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        }
        tables.t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        // Row k is row k - 1 pushed through one more zero byte, so a lookup in row k covers a byte
        // followed by k further bytes.
        for (int k = 1; k < 8; ++k) {
            uint32_t prev = tables.t[k - 1][i];
            tables.t[k][i] = (prev >> 8) ^ tables.t[0][prev & 0xFFu];
        }
    }
    return tables;
}

constexpr CrcTables kTables = make_tables();

} // namespace

uint32_t jrw_crc32(const uint8_t* bytes, size_t length) {
    // Returning 0 here matches the full computation, because zero bytes give 0xFFFFFFFF ^
    // 0xFFFFFFFF = 0.
    if (bytes == nullptr || length == 0) {
        return 0;
    }
    uint32_t crc = 0xFFFFFFFFu;
    while (length >= 8) {
        uint32_t lo =
            crc ^ (static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                   (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
        uint32_t hi = static_cast<uint32_t>(bytes[4]) | (static_cast<uint32_t>(bytes[5]) << 8) |
                      (static_cast<uint32_t>(bytes[6]) << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
        // Byte 0 has seven bytes after it in the block, so it uses row 7; byte 7 uses row 0.
        crc = kTables.t[7][lo & 0xFFu] ^ kTables.t[6][(lo >> 8) & 0xFFu] ^ kTables.t[5][(lo >> 16) & 0xFFu] ^
              kTables.t[4][lo >> 24] ^ kTables.t[3][hi & 0xFFu] ^ kTables.t[2][(hi >> 8) & 0xFFu] ^
              kTables.t[1][(hi >> 16) & 0xFFu] ^ kTables.t[0][hi >> 24];
        bytes += 8;
        length -= 8;
    }
    // The last 0 to 7 bytes go through row 0 one byte at a time.
    while (length-- > 0) {
        crc = (crc >> 8) ^ kTables.t[0][(crc ^ *bytes++) & 0xFFu];
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t jrw_crc32_bitwise(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0) {
        return 0;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) ? (crc >> 1) ^ kPolynomial : crc >> 1;
        }
    }
    return crc ^ 0xFFFFFFFFu;
}
