#pragma once
// Record data and commit blocks, shared by the triple-circular media and the older single-copy
// media. A slot is a data block carrying the record and a commit block that makes it count.

#include <cstddef>
#include <cstdint>

constexpr uint32_t JRW_RECORD_HEADER_ENCODED_SIZE = 40;
constexpr uint32_t JRW_RECORD_COMMIT_ENCODED_SIZE = 32;
constexpr uint32_t JRW_COMMIT_MARKER = 0x54494D43u; // "CMIT"

// Data block, offsets within the block.
constexpr size_t JRW_RECORD_OFFSET_SEQUENCE = 8;
constexpr size_t JRW_RECORD_OFFSET_TIMESTAMP = 16;
constexpr size_t JRW_RECORD_OFFSET_TYPE = 24;
constexpr size_t JRW_RECORD_OFFSET_PAYLOAD_LENGTH = 28;
constexpr size_t JRW_RECORD_OFFSET_PAYLOAD_CRC = 32;
constexpr size_t JRW_RECORD_OFFSET_HEADER_CRC = 36;

// Commit block, offsets within the block. The marker lies outside the CRC so that one block can
// be written prepared (marker 0) and then final.
constexpr size_t JRW_COMMIT_OFFSET_SEQUENCE = 8;
constexpr size_t JRW_COMMIT_OFFSET_DATA_CRC = 16;
constexpr size_t JRW_COMMIT_OFFSET_ZERO = 20;
constexpr size_t JRW_COMMIT_OFFSET_CRC = 24;
constexpr size_t JRW_COMMIT_OFFSET_MARKER = 28;

struct jrw_record_header_fields {
    uint64_t sequence;
    uint64_t timestamp;
    uint32_t type;
    uint32_t payload_length;
    uint32_t payload_crc32;
};

struct jrw_record_commit_fields {
    uint64_t sequence;
    uint32_t data_crc32;
    bool committed;
};

// What a reader gets back for one record.
struct jrw_record_view {
    uint64_t sequence;
    uint64_t timestamp;
    uint32_t type;
    uint32_t payload_length;
};

bool valid_magic(const uint8_t* bytes, const char* magic); // compares 8 bytes
void copy_magic(uint8_t* bytes, const char* magic);        // copies 8 bytes
void clear_bytes(uint8_t* bytes, size_t count);

// First 40 bytes of a data block (the area is zero-filled first).
void jrw_record_header_encode(uint8_t* out, const jrw_record_header_fields* fields);
// False unless the magic and the header CRC match.
bool jrw_record_header_decode(const uint8_t* in, jrw_record_header_fields* fields);

// First 32 bytes of a commit block (the area is zero-filled first).
void jrw_record_commit_encode(uint8_t* out, const jrw_record_commit_fields* fields);
// False unless the magic and the CRC match; `committed` tells a final block from a prepared one.
bool jrw_record_commit_decode(const uint8_t* in, jrw_record_commit_fields* fields);
