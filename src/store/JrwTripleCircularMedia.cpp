// Media layout, superblock, boundary hook and the retrying block I/O of the triple-circular store.

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"

namespace {

// The trailing region holds the retirement copies plus one more block, the last one on the card,
// which carries the second superblock.
constexpr uint32_t kTrailingBlocks = 1 + JRW_TC_RETIREMENT_COPIES * JRW_TC_RETIREMENT_COPY_BLOCKS; // 21
// Blocks that one more segment per lane costs across all lanes, so a card's spare blocks are
// divided by this to get the segments per lane.
constexpr uint64_t kLaneStride = static_cast<uint64_t>(JRW_TC_LANES) * JRW_TC_SEGMENT_BLOCKS;      // 6144
// Rounds up, so that the minimum segment count holds at least JRW_TC_MIN_RECORDS_PER_LANE records
// in each lane.
constexpr uint32_t kMinSegments =
    (JRW_TC_MIN_RECORDS_PER_LANE + JRW_TC_RECORDS_PER_SEGMENT - 1) / JRW_TC_RECORDS_PER_SEGMENT; // 140

// Superblock offsets.
constexpr size_t kSuperMagic = 0;
constexpr size_t kSuperMajor = 4;
constexpr size_t kSuperMinor = 6;
constexpr size_t kSuperBlockSize = 8;
constexpr size_t kSuperSegmentBlocks = 12;
constexpr size_t kSuperMediaGeneration = 16;
// Each lane takes 8 bytes: a 32-bit first block followed by a 32-bit segment count.
constexpr size_t kSuperLanes = 24; // lane L: first block at 24 + 8L, segment count at 28 + 8L
constexpr size_t kSuperCommit = 48;
constexpr size_t kSuperFeatures = 52;
constexpr size_t kSuperRetirementBlocks = 56;
// The CRC covers every byte before this offset.
constexpr size_t kSuperCrc = 60;

} // namespace

// Lanes sit back to back after the primary superblock in block 0: lane L starts at 1 + L *
// segments * JRW_TC_SEGMENT_BLOCKS. With 140 segments of B blocks, lane 1 starts at 1 + 140B.
// Qualification media uses a fixed segment count, and normal media derives it from block_count.
// The output arrays are filled only when the layout is accepted.
bool tc_compute_layout(uint64_t block_count, uint32_t block_size, bool qualification,
                       uint64_t first_block[JRW_TC_LANES], uint32_t segment_count[JRW_TC_LANES]) {
    if (block_size != JRW_TC_BLOCK_SIZE) {
        return false;
    }
    if (qualification) {
        if (block_count < JRW_TC_QUALIFICATION_MIN_BLOCKS) {
            return false;
        }
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            first_block[lane] = 1 + static_cast<uint64_t>(lane) * JRW_TC_QUALIFICATION_SEGMENTS_PER_LANE *
                                        JRW_TC_SEGMENT_BLOCKS;
            segment_count[lane] = JRW_TC_QUALIFICATION_SEGMENTS_PER_LANE;
        }
        return true;
    }
    // Keeps the subtraction below from wrapping around for tiny cards.
    if (block_count < kTrailingBlocks + 2) {
        return false;
    }
    // Block 0 and the trailing region are taken off first, and the remaining blocks are shared
    // equally by the lanes. Leftover blocks that are fewer than one stride stay unused.
    uint64_t segments = (block_count - (kTrailingBlocks + 1)) / kLaneStride;
    // Rejects cards too small to reach kMinSegments per lane, and cards too large for the per-lane
    // limit.
    if (segments > JRW_TC_MAX_SEGMENTS_PER_LANE || segments < kMinSegments) {
        return false;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        first_block[lane] = 1 + static_cast<uint64_t>(lane) * segments * JRW_TC_SEGMENT_BLOCKS;
        segment_count[lane] = static_cast<uint32_t>(segments);
    }
    return true;
}

namespace {

// Writes nothing to the store when the geometry is rejected, so the caller can fail the format
// with the handle's lanes untouched.
bool apply_layout(jrw_tc_store* store, bool qualification) {
    uint64_t first[JRW_TC_LANES];
    uint32_t count[JRW_TC_LANES];
    if (!tc_compute_layout(store->geometry.block_count, store->geometry.block_size, qualification, first,
                           count)) {
        return false;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        store->lanes[lane].first_block = first[lane];
        store->lanes[lane].segment_count = count[lane];
    }
    store->records_per_segment =
        qualification ? JRW_TC_QUALIFICATION_RECORDS_PER_SEGMENT : JRW_TC_RECORDS_PER_SEGMENT;
    store->recovery_checkpoint_media = true;
    store->qualification_media = qualification;
    // The first retirement commit of a format then writes copy 0.
    store->retirement_active_copy = 1;
    return true;
}

} // namespace

bool tc_layout(jrw_tc_store* store) {
    return apply_layout(store, false);
}

bool tc_qualification_layout(jrw_tc_store* store) {
    return apply_layout(store, true);
}

// Does no bounds check, so segment must be below the lane's segment_count and lane below
// JRW_TC_LANES.
uint64_t tc_segment_block(const jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    return store->lanes[lane].first_block + static_cast<uint64_t>(segment) * JRW_TC_SEGMENT_BLOCKS;
}

// Copy 0 starts 2 * JRW_TC_RETIREMENT_COPY_BLOCKS + 1 blocks before the end and copy 1 follows it
// directly. This leaves the last block for the second superblock, so copy must be 0 or 1.
uint64_t tc_retirement_copy_block(const jrw_tc_store* store, uint32_t copy) {
    return store->geometry.block_count - (2 - copy) * JRW_TC_RETIREMENT_COPY_BLOCKS - 1;
}

void tc_super_encode(uint8_t* buffer, const jrw_tc_store* store) {
    // Zeroing first makes the unused bytes, and so the CRC input, the same on every encode.
    tc_zero(buffer, JRW_TC_BLOCK_SIZE);
    uint32_t features = JRW_TC_FEATURE_DURABLE_RETIREMENT | JRW_TC_FEATURE_RANGE_ENVELOPES;
    if (store->recovery_checkpoint_media) {
        features |= JRW_TC_FEATURE_RECOVERY_CHECKPOINT;
    }
    if (store->qualification_media) {
        features |= JRW_TC_FEATURE_QUALIFICATION_MEDIA;
    }
    jrw_encode_u32_le(buffer + kSuperMagic, JRW_TC_SUPER_MAGIC);
    jrw_encode_u16_le(buffer + kSuperMajor, JRW_TC_MEDIA_MAJOR);
    jrw_encode_u16_le(buffer + kSuperMinor, JRW_TC_MEDIA_MINOR);
    jrw_encode_u32_le(buffer + kSuperBlockSize, store->geometry.block_size);
    jrw_encode_u32_le(buffer + kSuperSegmentBlocks, JRW_TC_SEGMENT_BLOCKS);
    jrw_encode_u64_le(buffer + kSuperMediaGeneration, store->media_generation);
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        // Only the low 32 bits of first_block are stored, so decode reads back a 32-bit value.
        jrw_encode_u32_le(buffer + kSuperLanes + 8 * lane,
                          static_cast<uint32_t>(store->lanes[lane].first_block));
        jrw_encode_u32_le(buffer + kSuperLanes + 8 * lane + 4, store->lanes[lane].segment_count);
    }
    jrw_encode_u32_le(buffer + kSuperCommit, JRW_TC_COMMITTED);
    jrw_encode_u32_le(buffer + kSuperFeatures, features);
    jrw_encode_u32_le(buffer + kSuperRetirementBlocks, JRW_TC_RETIREMENT_COPY_BLOCKS);
    jrw_encode_u32_le(buffer + kSuperCrc, jrw_crc32(buffer, kSuperCrc));
}

// Accepts a block only when its fixed fields match this build and geometry and its CRC holds. The
// caller's fields are written only on success, so a rejected block leaves them as they were.
bool tc_super_decode(const uint8_t* buffer, const jrw_block_geometry* geometry, jrw_tc_super_fields* fields) {
    if (jrw_decode_u32_le(buffer + kSuperMagic) != JRW_TC_SUPER_MAGIC ||
        jrw_decode_u16_le(buffer + kSuperMajor) != JRW_TC_MEDIA_MAJOR ||
        jrw_decode_u16_le(buffer + kSuperMinor) != JRW_TC_MEDIA_MINOR ||
        jrw_decode_u32_le(buffer + kSuperBlockSize) != geometry->block_size ||
        jrw_decode_u32_le(buffer + kSuperSegmentBlocks) != JRW_TC_SEGMENT_BLOCKS ||
        jrw_decode_u32_le(buffer + kSuperCommit) != JRW_TC_COMMITTED ||
        jrw_decode_u32_le(buffer + kSuperCrc) != jrw_crc32(buffer, kSuperCrc)) {
        return false;
    }
    jrw_tc_super_fields found{};
    found.media_generation = jrw_decode_u64_le(buffer + kSuperMediaGeneration);
    // A zero generation is never written by format, and the zero block_count check also keeps
    // block_count - 1 below from wrapping.
    if (found.media_generation == 0 || geometry->block_count == 0) {
        return false;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        found.lane_first_block[lane] = jrw_decode_u32_le(buffer + kSuperLanes + 8 * lane);
        found.lane_segment_count[lane] = jrw_decode_u32_le(buffer + kSuperLanes + 8 * lane + 4);
        uint32_t count = found.lane_segment_count[lane];
        if (count < 1 || count > JRW_TC_MAX_SEGMENTS_PER_LANE) {
            return false;
        }
        // A lane may end at the last block but must not reach into it, since the second superblock
        // lives there.
        if (found.lane_first_block[lane] + static_cast<uint64_t>(count) * JRW_TC_SEGMENT_BLOCKS >
            geometry->block_count - 1) {
            return false;
        }
    }
    // A prototype card without durable retirement keeps a valid superblock but no features.
    found.features = jrw_decode_u32_le(buffer + kSuperRetirementBlocks) == JRW_TC_RETIREMENT_COPY_BLOCKS
                         ? jrw_decode_u32_le(buffer + kSuperFeatures)
                         : 0;
    *fields = found;
    return true;
}

// Out-of-range positions count as retired, so searches step over them instead of indexing past the
// bitmap.
bool tc_retired(const jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    if (lane >= JRW_TC_LANES || segment >= JRW_TC_MAX_SEGMENTS_PER_LANE) {
        return true;
    }
    // One bit per segment: segment 13 is bit 5 of byte 1.
    return (store->retired[lane][segment / 8] >> (segment % 8)) & 1u;
}

void tc_zero(uint8_t* bytes, size_t count) {
    clear_bytes(bytes, count);
}

void tc_boundary(jrw_tc_store* store, jrw_tc_boundary boundary, uint32_t lane, uint32_t segment,
                 uint64_t block, uint64_t sequence) {
    if (store->boundary_hook != nullptr) {
        store->boundary_hook(store->boundary_hook_context, boundary, lane, segment, block, sequence);
    }
}

void JrwTripleCircularSetBoundaryHook(jrw_tc_store* store, jrw_tc_boundary_hook hook, void* context) {
    if (store == nullptr) {
        return;
    }
    store->boundary_hook = hook;
    // Removing the hook also drops its context, so a stale context never stays stored.
    store->boundary_hook_context = hook != nullptr ? context : nullptr;
}

// Only the first failing block is kept. Later failures set nothing new.
void tc_error(jrw_tc_store* store, uint64_t block) {
    if (!store->has_storage_error) {
        store->has_storage_error = true;
        store->first_error_block = block;
    }
}

// During open, the read budget counts one block per call, not per retry. After every attempt
// fails, the last device status is returned and the block is recorded as the store's first error
// if none was recorded yet.
jrw_status tc_read(jrw_tc_store* store, uint64_t block, uint8_t* buffer) {
    if (!store->is_open) {
        store->read_stats.open_read_blocks += 1;
    }
    jrw_status status = JRW_STATUS_IO_ERROR;
    for (uint32_t attempt = 0; attempt < JRW_TC_RETRY_ATTEMPTS; ++attempt) {
        status = store->device.read(store->device.context, block, 1, buffer);
        if (status == JRW_STATUS_OK) {
            return JRW_STATUS_OK;
        }
    }
    tc_error(store, block);
    return status;
}

// Unlike tc_read, a failure here leaves the store's error record unchanged. The open budget counts
// all count blocks.
jrw_status tc_read_blocks(jrw_tc_store* store, uint64_t first_block, uint32_t count, uint8_t* buffer) {
    if (!store->is_open) {
        store->read_stats.open_read_blocks += count;
    }
    jrw_status status = JRW_STATUS_IO_ERROR;
    for (uint32_t attempt = 0; attempt < JRW_TC_RETRY_ATTEMPTS; ++attempt) {
        status = store->device.read(store->device.context, first_block, count, buffer);
        if (status == JRW_STATUS_OK) {
            return JRW_STATUS_OK;
        }
    }
    return status;
}

// Each attempt writes and then flushes. A failed flush makes the next attempt write the block
// again, so OK is returned only after a flush succeeds.
jrw_status tc_write(jrw_tc_store* store, uint64_t block, const uint8_t* buffer) {
    jrw_status status = JRW_STATUS_IO_ERROR;
    for (uint32_t attempt = 0; attempt < JRW_TC_RETRY_ATTEMPTS; ++attempt) {
        status = store->device.write(store->device.context, block, 1, buffer);
        if (status != JRW_STATUS_OK) {
            continue;
        }
        status = store->device.flush(store->device.context);
        if (status == JRW_STATUS_OK) {
            return JRW_STATUS_OK;
        }
    }
    tc_error(store, block);
    return status;
}

// Walks the lane circularly from the segment, skipping retired ones. The final attempt has step 0
// and so tests the segment itself, which lets a lane's only usable segment be found as its own
// neighbour. With 4 segments from segment 2, forward tries 3, 0, 1, 2 and backward tries 1, 0, 3,
// 2.
bool tc_adjacent_usable_segment(const jrw_tc_store* store, uint32_t lane, uint32_t segment, bool forward,
                                uint32_t* found) {
    uint32_t count = store->lanes[lane].segment_count;
    if (count == 0) {
        return false;
    }
    for (uint32_t attempt = 1; attempt <= count; ++attempt) {
        uint32_t step = attempt % count;
        uint32_t candidate = forward ? (segment + step) % count : (segment + count - step) % count;
        if (!tc_retired(store, lane, candidate)) {
            *found = candidate;
            return true;
        }
    }
    return false;
}
