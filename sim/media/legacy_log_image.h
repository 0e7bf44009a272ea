#pragma once
// Writes the older single-copy record-log media (media version 1.0) onto a block image, for test
// fixtures and the card tool: superblocks at blocks 0 and N - 1, segments of G blocks from block
// 1 (header, record data and commit pairs, close block). The encoder is written independently of
// the firmware's reader, which only recognises the format.

#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

struct LegacyLogLayout {
    uint64_t block_count = 0;
    uint32_t block_size = 512;
    uint32_t segment_blocks = 2048;
    uint64_t generation = 1;
    uint16_t major = 1;
    uint16_t minor = 0;
    uint32_t flags = 0;
    // The segment count written into the superblock; 0 = (block_count - 2) / segment_blocks.
    uint32_t segment_count = 0;
};

// Puts one block of `block_size` bytes at `block`.
using LegacyBlockWriter = std::function<void(uint64_t block, const uint8_t* data)>;

std::vector<uint8_t> legacy_superblock(const LegacyLogLayout& layout);
std::vector<uint8_t> legacy_segment_header(uint32_t block_size, uint32_t index, uint64_t generation,
                                           uint64_t first_sequence);
std::vector<uint8_t> legacy_segment_close(uint32_t block_size, uint32_t index, uint32_t record_count,
                                          uint64_t last_sequence);
// The data and commit blocks of one record.
void legacy_record(uint32_t block_size, uint64_t sequence, uint64_t timestamp, uint32_t type,
                   const std::vector<uint8_t>& payload, std::vector<uint8_t>& data,
                   std::vector<uint8_t>& commit);

// The payload of record `sequence` in a written log.
std::vector<uint8_t> legacy_payload(uint64_t sequence);

// Writes both superblocks and `records` records from sequence 1, filling segments in order and
// closing each full one; the segment after the last full one is left open (its header written
// when it holds records). Returns the block of the last record's commit block (0 for none).
uint64_t write_legacy_log(const LegacyLogLayout& layout, uint64_t records, const LegacyBlockWriter& write);

} // namespace sim
