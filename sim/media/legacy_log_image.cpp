/*
 * Builds the block images of the older log format in memory as little-endian fields, and
 * write_legacy_log lays them onto a device through a caller-supplied writer. Each structure starts
 * with an 8-byte magic and is sealed by a CRC over its leading bytes. A record is a data block
 * plus a commit block that carries the CRC of the whole data block.
 */
#include "sim/media/legacy_log_image.h"

#include <cstring>

#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace sim {
namespace {

// Little-endian: the low byte comes first.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    put32(b, at, static_cast<uint32_t>(v));
    put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

void magic(std::vector<uint8_t>& b, const char* text) {
    // Copies exactly 8 bytes, without the terminator, into the first bytes of the block.
    std::memcpy(b.data(), text, 8);
}

// CRC of bytes 0 .. crc_at - 1 at crc_at, the commit marker "CMIT" at commit_at.
void seal(std::vector<uint8_t>& b, size_t crc_at, size_t commit_at) {
    put32(b, crc_at, jrw_crc32(b.data(), crc_at));
    put32(b, commit_at, 0x54494D43u);
}

} // namespace

std::vector<uint8_t> legacy_superblock(const LegacyLogLayout& layout) {
    std::vector<uint8_t> b(layout.block_size, 0);
    magic(b, "JRWLOG01");
    put16(b, 8, layout.major);
    put16(b, 10, layout.minor);
    put32(b, 12, layout.block_size);
    put32(b, 16, layout.segment_blocks);
    put64(b, 20, layout.generation);
    // Blocks 0 and N - 1 hold superblocks. With block_count 10,000 and segment_blocks 2048 the
    // default is 9998 / 2048 = 4.
    put32(b, 28,
          layout.segment_count != 0
              ? layout.segment_count
              : static_cast<uint32_t>((layout.block_count - 2) / layout.segment_blocks));
    put32(b, 32, layout.flags);
    seal(b, 56, 60);
    return b;
}

std::vector<uint8_t> legacy_segment_header(uint32_t block_size, uint32_t index, uint64_t generation,
                                           uint64_t first_sequence) {
    std::vector<uint8_t> b(block_size, 0);
    magic(b, "JRWSEG01");
    put32(b, 8, index);
    put64(b, 16, generation);
    put64(b, 24, first_sequence);
    seal(b, 32, 36);
    return b;
}

std::vector<uint8_t> legacy_segment_close(uint32_t block_size, uint32_t index, uint32_t record_count,
                                          uint64_t last_sequence) {
    std::vector<uint8_t> b(block_size, 0);
    magic(b, "JRWCLOSE");
    put32(b, 8, index);
    put32(b, 12, record_count);
    put64(b, 16, last_sequence);
    seal(b, 24, 28);
    return b;
}

void legacy_record(uint32_t block_size, uint64_t sequence, uint64_t timestamp, uint32_t type,
                   const std::vector<uint8_t>& payload, std::vector<uint8_t>& data,
                   std::vector<uint8_t>& commit) {
    data.assign(block_size, 0);
    magic(data, "JRWREC01");
    put64(data, 8, sequence);
    put64(data, 16, timestamp);
    put32(data, 24, type);
    put32(data, 28, static_cast<uint32_t>(payload.size()));
    // The payload CRC goes at 32, then the header CRC over bytes 0..35 at 36, so the header CRC
    // also covers the payload CRC. The payload follows from byte 40.
    put32(data, 32, jrw_crc32(payload.data(), payload.size()));
    put32(data, 36, jrw_crc32(data.data(), 36));
    if (!payload.empty()) {
        std::memcpy(data.data() + 40, payload.data(), payload.size());
    }

    commit.assign(block_size, 0);
    magic(commit, "JRWCOM01");
    put64(commit, 8, sequence);
    // The commit carries the CRC of the whole data block, zero padding included.
    put32(commit, 16, jrw_crc32(data.data(), data.size()));
    put32(commit, 24, jrw_crc32(commit.data(), 24));
    put32(commit, 28, 0x54494D43u);
}

std::vector<uint8_t> legacy_payload(uint64_t sequence) {
    // Lengths run from 16 to 39 bytes. Sequence 3 gives 19 bytes: 21, 22, 23 and so on, wrapping
    // modulo 256.
    std::vector<uint8_t> p(16 + sequence % 24);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<uint8_t>(sequence * 7 + i);
    }
    return p;
}

uint64_t write_legacy_log(const LegacyLogLayout& layout, uint64_t records, const LegacyBlockWriter& write) {
    const std::vector<uint8_t> super = legacy_superblock(layout);
    write(0, super.data());
    write(layout.block_count - 1, super.data());
    // A segment's header and close blocks leave G - 2 blocks for data/commit pairs, so G 2048
    // holds 1023 records.
    const uint64_t per_segment = (layout.segment_blocks - 2) / 2;
    std::vector<uint8_t> data, commit;
    uint64_t last_commit = 0;
    for (uint64_t sequence = 1; sequence <= records; ++sequence) {
        const uint64_t index = (sequence - 1) / per_segment;
        const uint64_t slot = (sequence - 1) % per_segment;
        // Sequence 1024 with G 2048 gives index 1 and slot 0: header at 2049, data at 2050, commit
        // at 2051.
        const uint64_t first = 1 + index * layout.segment_blocks;
        if (slot == 0) {
            write(first, legacy_segment_header(layout.block_size, static_cast<uint32_t>(index),
                                               layout.generation, sequence)
                             .data());
        }
        legacy_record(layout.block_size, sequence, 1000 + sequence * 60, 0x53747274u,
                      legacy_payload(sequence), data, commit);
        // Data is written before its commit, and the header before the segment's first record.
        write(first + 1 + 2 * slot, data.data());
        write(first + 2 + 2 * slot, commit.data());
        last_commit = first + 2 + 2 * slot;
        // The close block takes the segment's last block after its last commit; segment 0 with G
        // 2048 closes at block 2048.
        if (slot + 1 == per_segment) {
            write(first + layout.segment_blocks - 1,
                  legacy_segment_close(layout.block_size, static_cast<uint32_t>(index),
                                       static_cast<uint32_t>(per_segment), sequence)
                      .data());
        }
    }
    return last_commit;
}

} // namespace sim
