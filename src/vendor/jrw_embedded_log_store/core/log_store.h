#pragma once
// Reader of the older single-copy record-log media (media version 1.0), kept to recognise cards
// written that way; nothing in this system writes the format.
//
// Blocks 0 and N - 1 hold the superblock; segment i starts at block 1 + i x G; in a segment,
// block 0 is the segment header, record k uses blocks 1 + 2k (data) and 2 + 2k (commit), and
// block G - 1 closes the segment. Integers are little-endian.

#include <cstdint>

#include "block_device.h"
#include "media_format.h"
#include "status.h"
#include "version.h"

constexpr uint32_t JRW_MEDIA_MIN_BLOCK_SIZE = 64;
constexpr uint32_t JRW_MEDIA_MAX_BLOCK_SIZE = 4096;
constexpr uint32_t JRW_SUPERBLOCK_ENCODED_SIZE = 64;
constexpr uint32_t JRW_SEGMENT_HEADER_ENCODED_SIZE = 40;
constexpr uint32_t JRW_SEGMENT_CLOSE_ENCODED_SIZE = 32;

// Superblock ("JRWLOG01"): offsets within the block.
constexpr uint32_t JRW_SUPER_OFFSET_MAJOR = 8;           // u16
constexpr uint32_t JRW_SUPER_OFFSET_MINOR = 10;          // u16
constexpr uint32_t JRW_SUPER_OFFSET_BLOCK_SIZE = 12;     // u32
constexpr uint32_t JRW_SUPER_OFFSET_SEGMENT_BLOCKS = 16; // u32
constexpr uint32_t JRW_SUPER_OFFSET_GENERATION = 20;     // u64
constexpr uint32_t JRW_SUPER_OFFSET_SEGMENT_COUNT = 28;  // u32
constexpr uint32_t JRW_SUPER_OFFSET_FLAGS = 32;          // u32
constexpr uint32_t JRW_SUPER_OFFSET_CRC = 56;            // over bytes 0 to 55
constexpr uint32_t JRW_SUPER_OFFSET_COMMIT = 60;

// Segment header ("JRWSEG01").
constexpr uint32_t JRW_SEGMENT_OFFSET_INDEX = 8;           // u32
constexpr uint32_t JRW_SEGMENT_OFFSET_GENERATION = 16;     // u64
constexpr uint32_t JRW_SEGMENT_OFFSET_FIRST_SEQUENCE = 24; // u64
constexpr uint32_t JRW_SEGMENT_OFFSET_CRC = 32;            // over bytes 0 to 31
constexpr uint32_t JRW_SEGMENT_OFFSET_COMMIT = 36;

// Segment close block ("JRWCLOSE").
constexpr uint32_t JRW_CLOSE_OFFSET_INDEX = 8;          // u32
constexpr uint32_t JRW_CLOSE_OFFSET_RECORD_COUNT = 12;  // u32
constexpr uint32_t JRW_CLOSE_OFFSET_LAST_SEQUENCE = 16; // u64
constexpr uint32_t JRW_CLOSE_OFFSET_CRC = 24;           // over bytes 0 to 23
constexpr uint32_t JRW_CLOSE_OFFSET_COMMIT = 28;

struct jrw_log_superblock_fields {
    uint16_t major;
    uint16_t minor;
    uint32_t block_size;
    uint32_t segment_blocks;
    uint64_t generation;
    uint32_t segment_count;
    uint32_t flags;
};

struct jrw_log_segment_fields {
    uint32_t index;
    uint64_t generation;
    uint64_t first_sequence;
};

struct jrw_log_close_fields {
    uint32_t index;
    uint32_t record_count;
    uint64_t last_sequence;
};

// The reader's handle; it holds one block of up to 4096 bytes, so it lives in static storage.
struct jrw_log_store {
    jrw_block_device device;
    jrw_block_geometry geometry;
    uint32_t segment_blocks;
    uint32_t segment_count;
    uint32_t active_segment; // the first segment that is not closed (segment_count when all are)
    uint32_t active_records;
    uint64_t next_sequence;
    uint64_t first_error_block;
    bool has_storage_error;
    bool is_open;
    alignas(4) uint8_t block[JRW_MEDIA_MAX_BLOCK_SIZE];
};

// Each decoder is false unless the magic and the CRC match and the block carries the commit
// marker.
bool jrw_log_superblock_decode(const uint8_t* in, jrw_log_superblock_fields* fields);
bool jrw_log_segment_decode(const uint8_t* in, jrw_log_segment_fields* fields);
bool jrw_log_close_decode(const uint8_t* in, jrw_log_close_fields* fields);

// Recognises the media by its superblocks: INVALID_ARGUMENT for a missing argument; the
// device's own failure; IO_ERROR when neither superblock could be read and CORRUPT when neither
// is valid; CORRUPT for two valid copies of one generation that disagree, or a geometry that does
// not suit the device; UNSUPPORTED for another major version; OK when the superblock describes
// this device. Reads at most two blocks; the handle then holds the geometry but is not open.
jrw_status jrw_log_store_recognise(const jrw_block_device* device, jrw_log_store* store);

// Opens the media: recognition, then a scan of the segments from the first that counts the
// committed records (CORRUPT for a record out of sequence or a committed slot that does not
// match its data). Its cost grows with the records on the media: two block reads each.
jrw_status jrw_log_store_open(const jrw_block_device* device, jrw_log_store* store);

// Largest payload a record of the media can carry: block size - 40, or 0 for a missing handle or
// a block size below 40.
uint32_t jrw_log_store_max_payload(const jrw_log_store* store);
