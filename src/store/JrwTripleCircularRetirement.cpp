// Retirement copies (the bad-segment bitmap, ping-pong) and the recovery checkpoint that shares
// their header block.

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"

namespace {

constexpr size_t kRetMagic = 0;
constexpr size_t kRetVersion = 4;
constexpr size_t kRetBitmapBytes = 8;
constexpr size_t kRetCommit = 12;
constexpr size_t kRetMediaGeneration = 16;
constexpr size_t kRetGeneration = 24;
constexpr size_t kRetDataCrcs = 32;
constexpr size_t kCpMagic = JRW_TC_RECOVERY_CHECKPOINT_OFFSET;
constexpr size_t kCpVersion = kCpMagic + 4;
constexpr size_t kCpMediaGeneration = kCpMagic + 8;

// Lane record offsets.
constexpr size_t kLaneActiveSegment = 0;
constexpr size_t kLaneOldestSegment = 4;
constexpr size_t kLaneActiveGeneration = 8;
constexpr size_t kLaneOldestGeneration = 16;
constexpr size_t kLaneActiveFirst = 24;
constexpr size_t kLaneOldestFirst = 32;

// Each lane keeps one bit per segment, rounded up to whole bytes: a lane of 20 segments needs (20
// + 7) / 8 = 3 bytes.
uint32_t lane_bitmap_bytes(const jrw_tc_store* store, uint32_t lane) {
    return (store->lanes[lane].segment_count + 7) / 8;
}

// Checks the header part of a retirement copy held in `header`.
bool header_valid(const jrw_tc_store* store, const uint8_t* header) {
    // A copy's header counts only if every check passes. The bitmap length must match the current
    // lanes' geometry, and the media generation must match the mounted card, so a block left by
    // another formatting is refused. A generation of 0 is never accepted; a commit always writes
    // one above the generation in force. The header CRC covers the first
    // JRW_TC_RETIREMENT_HEADER_CRC_OFFSET bytes.
    return jrw_decode_u32_le(header + kRetMagic) == JRW_TC_RETIREMENT_MAGIC &&
           jrw_decode_u32_le(header + kRetVersion) == JRW_TC_RETIREMENT_VERSION &&
           jrw_decode_u32_le(header + kRetBitmapBytes) == tc_retirement_bitmap_bytes(store) &&
           jrw_decode_u32_le(header + kRetCommit) == JRW_TC_COMMITTED &&
           jrw_decode_u64_le(header + kRetMediaGeneration) == store->media_generation &&
           jrw_decode_u32_le(header + JRW_TC_RETIREMENT_HEADER_CRC_OFFSET) ==
               jrw_crc32(header, JRW_TC_RETIREMENT_HEADER_CRC_OFFSET) &&
           jrw_decode_u64_le(header + kRetGeneration) != 0;
}

// Scans every segment of the lane through tc_retired; tc_retirement_open uses it to rebuild each
// lane's retired_segments from the loaded bitmap.
uint32_t count_retired(const jrw_tc_store* store, uint32_t lane) {
    uint32_t count = 0;
    for (uint32_t s = 0; s < store->lanes[lane].segment_count; ++s) {
        count += tc_retired(store, lane, s) ? 1u : 0u;
    }
    return count;
}

} // namespace

// The bitmap on the card is every lane's bitmap laid end to end, each lane rounded to whole bytes
// on its own. For example, lanes of 20 and 9 segments give 3 + 2 = 5 bytes.
// tc_retirement_bitmap_get and tc_retirement_bitmap_set address bytes in this joined layout.
uint32_t tc_retirement_bitmap_bytes(const jrw_tc_store* store) {
    uint32_t bytes = 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        bytes += lane_bitmap_bytes(store, lane);
    }
    return bytes;
}

// Counts the data blocks that follow the header block, rounding up. A 5-byte bitmap with 512-byte
// blocks needs one block, and 513 bytes would need two.
uint32_t tc_retirement_data_blocks(const jrw_tc_store* store) {
    return (tc_retirement_bitmap_bytes(store) + JRW_TC_BLOCK_SIZE - 1) / JRW_TC_BLOCK_SIZE;
}

// Turns a flat index into a lane and byte by subtracting each lane's byte count until the index
// falls inside a lane. With lanes of 3 and 2 bytes, index 4 becomes lane 1, byte 1. An index past
// the total reads as 0.
uint8_t tc_retirement_bitmap_get(const jrw_tc_store* store, uint32_t index) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        uint32_t bytes = lane_bitmap_bytes(store, lane);
        if (index < bytes) {
            // A lane's rounded length may run past the in-memory array
            // JRW_TC_RETIRED_BYTES_PER_LANE; bytes beyond the array read as 0 instead of being
            // read out of bounds.
            return index < JRW_TC_RETIRED_BYTES_PER_LANE ? store->retired[lane][index] : 0;
        }
        index -= bytes;
    }
    return 0;
}

// Uses the same index walk as tc_retirement_bitmap_get. A write past the in-memory array, or past
// the total, is dropped without any error.
void tc_retirement_bitmap_set(jrw_tc_store* store, uint32_t index, uint8_t value) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        uint32_t bytes = lane_bitmap_bytes(store, lane);
        if (index < bytes) {
            if (index < JRW_TC_RETIRED_BYTES_PER_LANE) {
                store->retired[lane][index] = value;
            }
            return;
        }
        index -= bytes;
    }
}

// Writes the checkpoint into `header` at its own offset: magic, version and media generation
// first, then one record per lane with the active and oldest segment, generation and first
// sequence. The checkpoint CRC covers the bytes from its magic up to its CRC field, so it has to
// be computed after every lane record is in place.
void tc_recovery_checkpoint_encode(const jrw_tc_store* store, uint8_t* header) {
    jrw_encode_u32_le(header + kCpMagic, JRW_TC_RECOVERY_CHECKPOINT_MAGIC);
    jrw_encode_u32_le(header + kCpVersion, JRW_TC_RECOVERY_CHECKPOINT_VERSION);
    jrw_encode_u64_le(header + kCpMediaGeneration, store->media_generation);
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane* l = &store->lanes[lane];
        // Lane records sit one after another: lane n starts at LANE_OFFSET + n * LANE_BYTES.
        uint8_t* rec =
            header + JRW_TC_RECOVERY_CHECKPOINT_LANE_OFFSET + lane * JRW_TC_RECOVERY_CHECKPOINT_LANE_BYTES;
        jrw_encode_u32_le(rec + kLaneActiveSegment, l->active_segment);
        jrw_encode_u32_le(rec + kLaneOldestSegment, l->oldest_segment);
        jrw_encode_u64_le(rec + kLaneActiveGeneration, l->active_generation);
        jrw_encode_u64_le(rec + kLaneOldestGeneration, l->oldest_generation);
        jrw_encode_u64_le(rec + kLaneActiveFirst, l->active_first_sequence);
        jrw_encode_u64_le(rec + kLaneOldestFirst, l->oldest_first_sequence);
    }
    jrw_encode_u32_le(header + JRW_TC_RECOVERY_CHECKPOINT_CRC_OFFSET,
                      jrw_crc32(header + kCpMagic, JRW_TC_RECOVERY_CHECKPOINT_CRC_OFFSET - kCpMagic));
}

namespace {

// A commit that did not reach the card: the copy in force is still the older one, so the lanes
// keep their pending commits, and the card is asked to be replaced.
jrw_status commit_failed(jrw_tc_store* store) {
    // Only flags change here. retirement_active_copy, retirement_generation and every lane's
    // commit_pending stay as they were, so the copy in force remains the one to read.
    // failed_commit_sequence records next_sequence at the moment of the failure.
    store->retirement_area_failed = true;
    store->failed_commit_sequence = store->next_sequence;
    store->replace_media = true;
    return JRW_STATUS_IO_ERROR;
}

} // namespace

// Commits by ping-pong. The bitmap and a fresh checkpoint are written into the copy that is not in
// force: its data blocks first, then its header block. The in-memory copy switches only once the
// header write succeeds. If power is cut before the header lands, the target's old header no
// longer matches the CRCs of its rewritten data blocks, unless those bytes are unchanged. Open
// then falls back to the copy in force.
jrw_status tc_retirement_commit(jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    // Assumes retirement_active_copy holds 0 or 1; the target is the other one.
    uint32_t target = 1 - store->retirement_active_copy;
    uint32_t blocks = tc_retirement_data_blocks(store);
    // The header has CRC slots for at most JRW_TC_RETIREMENT_DATA_BLOCKS_MAX data blocks, so a
    // bigger bitmap is refused before anything is written.
    if (blocks > JRW_TC_RETIREMENT_DATA_BLOCKS_MAX) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    uint64_t header_block = tc_retirement_copy_block(store, target);
    // The header is built in store->compare while store->block holds each data block in turn. Both
    // scratch buffers are overwritten.
    uint8_t* header = store->compare;
    tc_zero(header, JRW_TC_BLOCK_SIZE);
    for (uint32_t i = 0; i < blocks; ++i) {
        tc_zero(store->block, JRW_TC_BLOCK_SIZE);
        // Bytes past the bitmap total come back as 0 from tc_retirement_bitmap_get, so the tail of
        // the last block is zero padding. The CRC still covers the whole block.
        for (uint32_t b = 0; b < JRW_TC_BLOCK_SIZE; ++b) {
            store->block[b] = tc_retirement_bitmap_get(store, i * JRW_TC_BLOCK_SIZE + b);
        }
        // Data block i keeps its CRC at offset 32 + 4 * i in the header; block 2, for example,
        // uses offset 40.
        jrw_encode_u32_le(header + kRetDataCrcs + 4 * i, jrw_crc32(store->block, JRW_TC_BLOCK_SIZE));
        if (tc_write(store, header_block + 1 + i, store->block) != JRW_STATUS_OK) {
            return commit_failed(store);
        }
        // This boundary is reported once per data block that reached the card, tagged with the
        // lane and segment that asked for the commit.
        tc_boundary(store, JRW_TC_BOUNDARY_RETIREMENT_DATA_DURABLE, lane, segment, header_block + 1 + i, 0);
    }
    jrw_encode_u32_le(header + kRetMagic, JRW_TC_RETIREMENT_MAGIC);
    jrw_encode_u32_le(header + kRetVersion, JRW_TC_RETIREMENT_VERSION);
    jrw_encode_u32_le(header + kRetBitmapBytes, tc_retirement_bitmap_bytes(store));
    jrw_encode_u32_le(header + kRetCommit, JRW_TC_COMMITTED);
    jrw_encode_u64_le(header + kRetMediaGeneration, store->media_generation);
    // One above the generation in force, so the new copy is never 0 and is newer than the other
    // copy; open prefers the higher generation.
    jrw_encode_u64_le(header + kRetGeneration, store->retirement_generation + 1);
    // The checkpoint is written into the header buffer before the header CRC is taken, so both
    // reach the card in the same block write.
    tc_recovery_checkpoint_encode(store, header);
    jrw_encode_u32_le(header + JRW_TC_RETIREMENT_HEADER_CRC_OFFSET,
                      jrw_crc32(header, JRW_TC_RETIREMENT_HEADER_CRC_OFFSET));
    // Writing the header block is the commit point: the copy becomes valid to open only when this
    // write lands.
    if (tc_write(store, header_block, header) != JRW_STATUS_OK) {
        return commit_failed(store);
    }
    // In-memory state follows the card only after success. commit_pending is cleared for every
    // lane, not just `lane`, because the snapshot holds every lane's bitmap and position.
    store->retirement_generation += 1;
    store->retirement_active_copy = target;
    for (uint32_t l = 0; l < JRW_TC_LANES; ++l) {
        store->lanes[l].commit_pending = false;
    }
    tc_boundary(store, JRW_TC_BOUNDARY_RETIREMENT_COMMIT_DURABLE, lane, segment, header_block, 0);
    return JRW_STATUS_OK;
}

// Validates one copy: first the header, then each data block against the CRC listed for it in the
// header. With `load` set, the in-memory bitmaps are zeroed and then filled block by block. If a
// CRC fails on a later block, false is returned after the earlier blocks have already been stored.
// Without `load`, only validity and the generation are reported.
bool tc_retirement_snapshot_read(jrw_tc_store* store, uint32_t copy, bool load, uint64_t* generation) {
    uint32_t blocks = tc_retirement_data_blocks(store);
    if (blocks > JRW_TC_RETIREMENT_DATA_BLOCKS_MAX) {
        return false;
    }
    uint64_t header_block = tc_retirement_copy_block(store, copy);
    uint8_t* header = store->compare;
    // The header stays in store->compare after this call; data blocks go through store->block.
    if (tc_read(store, header_block, header) != JRW_STATUS_OK || !header_valid(store, header)) {
        return false;
    }
    if (load) {
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            // Zeroing first means any in-memory byte the snapshot does not cover ends up 0.
            tc_zero(store->retired[lane], JRW_TC_RETIRED_BYTES_PER_LANE);
        }
    }
    uint32_t total = tc_retirement_bitmap_bytes(store);
    for (uint32_t i = 0; i < blocks; ++i) {
        if (tc_read(store, header_block + 1 + i, store->block) != JRW_STATUS_OK ||
            jrw_crc32(store->block, JRW_TC_BLOCK_SIZE) != jrw_decode_u32_le(header + kRetDataCrcs + 4 * i)) {
            return false;
        }
        if (load) {
            // Copies only the first `total` bytes, so the zero padding at the end of the last
            // block is never written back.
            for (uint32_t b = 0; b < JRW_TC_BLOCK_SIZE && i * JRW_TC_BLOCK_SIZE + b < total; ++b) {
                tc_retirement_bitmap_set(store, i * JRW_TC_BLOCK_SIZE + b, store->block[b]);
            }
        }
    }
    if (generation != nullptr) {
        *generation = jrw_decode_u64_le(header + kRetGeneration);
    }
    return true;
}

// Reads the copy's header block again and checks only the checkpoint: its magic, version, media
// generation and CRC, plus a nonzero retirement generation. The reported generation is the
// retirement header's. The block is left in store->compare, which checkpoint_generations then
// reads.
bool tc_recovery_checkpoint_read(jrw_tc_store* store, uint32_t copy, bool load, uint64_t* generation) {
    uint8_t* header = store->compare;
    if (tc_read(store, tc_retirement_copy_block(store, copy), header) != JRW_STATUS_OK ||
        jrw_decode_u32_le(header + kCpMagic) != JRW_TC_RECOVERY_CHECKPOINT_MAGIC ||
        jrw_decode_u32_le(header + kCpVersion) != JRW_TC_RECOVERY_CHECKPOINT_VERSION ||
        jrw_decode_u64_le(header + kCpMediaGeneration) != store->media_generation ||
        jrw_decode_u32_le(header + JRW_TC_RECOVERY_CHECKPOINT_CRC_OFFSET) !=
            jrw_crc32(header + kCpMagic, JRW_TC_RECOVERY_CHECKPOINT_CRC_OFFSET - kCpMagic) ||
        jrw_decode_u64_le(header + kRetGeneration) == 0) {
        return false;
    }
    // Every lane record is checked before any is loaded, so one bad lane leaves all lanes
    // untouched. Both segments must be in range, the generations and first sequences must be
    // nonzero, and active must not be behind oldest. For example, active generation 5 with oldest
    // generation 7 is refused.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const uint8_t* rec =
            header + JRW_TC_RECOVERY_CHECKPOINT_LANE_OFFSET + lane * JRW_TC_RECOVERY_CHECKPOINT_LANE_BYTES;
        uint32_t count = store->lanes[lane].segment_count;
        uint32_t active = jrw_decode_u32_le(rec + kLaneActiveSegment);
        uint32_t oldest = jrw_decode_u32_le(rec + kLaneOldestSegment);
        uint64_t active_generation = jrw_decode_u64_le(rec + kLaneActiveGeneration);
        uint64_t oldest_generation = jrw_decode_u64_le(rec + kLaneOldestGeneration);
        uint64_t active_first = jrw_decode_u64_le(rec + kLaneActiveFirst);
        uint64_t oldest_first = jrw_decode_u64_le(rec + kLaneOldestFirst);
        if (active >= count || oldest >= count || active_generation == 0 || oldest_generation == 0 ||
            active_first == 0 || oldest_first == 0 || active_generation < oldest_generation ||
            active_first < oldest_first) {
            return false;
        }
    }
    if (load) {
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            const uint8_t* rec = header + JRW_TC_RECOVERY_CHECKPOINT_LANE_OFFSET +
                                 lane * JRW_TC_RECOVERY_CHECKPOINT_LANE_BYTES;
            jrw_tc_lane* l = &store->lanes[lane];
            l->active_segment = jrw_decode_u32_le(rec + kLaneActiveSegment);
            l->active_generation = jrw_decode_u64_le(rec + kLaneActiveGeneration);
            l->active_first_sequence = jrw_decode_u64_le(rec + kLaneActiveFirst);
            l->oldest_segment = jrw_decode_u32_le(rec + kLaneOldestSegment);
            l->oldest_generation = jrw_decode_u64_le(rec + kLaneOldestGeneration);
            l->oldest_first_sequence = jrw_decode_u64_le(rec + kLaneOldestFirst);
            // The checkpoint always carries the oldest position, so every lane's oldest_valid is
            // set.
            l->oldest_valid = true;
        }
    }
    if (generation != nullptr) {
        *generation = jrw_decode_u64_le(header + kRetGeneration);
    }
    return true;
}

namespace {

// True when checkpoint `a` is behind `b`: no lane of `a` has a higher active generation, and one
// has a lower one. A lane's active generation only grows, commit after commit.
bool checkpoint_behind(const uint64_t a[JRW_TC_LANES], const uint64_t b[JRW_TC_LANES]) {
    // Compares lanes one by one. Behind means a is lower in at least one lane and higher in none.
    // If any lane of a is higher, the answer is false even when other lanes are lower, and equal
    // arrays are not behind.
    bool lower = false;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (a[lane] > b[lane]) {
            return false;
        }
        lower = lower || a[lane] < b[lane];
    }
    return lower;
}

// The lanes' active generations of the checkpoint last read into the header buffer.
void checkpoint_generations(const jrw_tc_store* store, uint64_t out[JRW_TC_LANES]) {
    // Reads from store->compare, so it must run right after a successful
    // tc_recovery_checkpoint_read of the wanted copy and before any other read reuses that buffer.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        out[lane] = jrw_decode_u64_le(store->compare + JRW_TC_RECOVERY_CHECKPOINT_LANE_OFFSET +
                                      lane * JRW_TC_RECOVERY_CHECKPOINT_LANE_BYTES + kLaneActiveGeneration);
    }
}

} // namespace

// Probes both copies without loading to learn which are valid and their generations. It then picks
// the newer valid copy and reads it again with `load`, since the probes overwrote the scratch
// buffers. Returns CORRUPT when neither copy is valid or the reload fails.
jrw_status tc_retirement_open(jrw_tc_store* store) {
    uint64_t generation[JRW_TC_RETIREMENT_COPIES] = {0, 0};
    bool valid[JRW_TC_RETIREMENT_COPIES];
    for (uint32_t c = 0; c < JRW_TC_RETIREMENT_COPIES; ++c) {
        valid[c] = tc_retirement_snapshot_read(store, c, false, &generation[c]);
    }
    if (!valid[0] && !valid[1]) {
        return JRW_STATUS_CORRUPT;
    }
    // Both valid with generations 7 and 8 picks copy 1. Equal generations pick copy 0. A single
    // valid copy is chosen whatever its generation.
    uint32_t winner = (valid[0] && (!valid[1] || generation[0] >= generation[1])) ? 0 : 1;
    uint64_t loaded_generation = 0;
    if (!tc_retirement_snapshot_read(store, winner, true, &loaded_generation)) {
        return JRW_STATUS_CORRUPT;
    }
    store->retirement_active_copy = winner;
    store->retirement_generation = loaded_generation;

    // A checkpoint is considered only on media that carry one, and only in a copy whose bitmap
    // snapshot also validated.
    if (store->recovery_checkpoint_media) {
        uint64_t cp_generation[JRW_TC_RETIREMENT_COPIES] = {0, 0};
        uint64_t lanes[JRW_TC_RETIREMENT_COPIES][JRW_TC_LANES] = {};
        bool candidate[JRW_TC_RETIREMENT_COPIES];
        for (uint32_t c = 0; c < JRW_TC_RETIREMENT_COPIES; ++c) {
            candidate[c] = valid[c] && tc_recovery_checkpoint_read(store, c, false, &cp_generation[c]);
            if (candidate[c]) {
                checkpoint_generations(store, lanes[c]);
            }
        }
        if (candidate[0] || candidate[1]) {
            // The newest-wins rule is the same as for the bitmap, applied to the generations
            // reported by the checkpoint reads.
            uint32_t chosen =
                (candidate[0] && (!candidate[1] || cp_generation[0] >= cp_generation[1])) ? 0 : 1;
            // A header block torn after the header's CRC but before the checkpoint keeps the
            // checkpoint of two commits back, still whole, under the new header's generation:
            // its lanes are behind those of the other copy's checkpoint, which then holds.
            if (candidate[0] && candidate[1] && checkpoint_behind(lanes[chosen], lanes[1 - chosen])) {
                chosen = 1 - chosen;
            }
            // If this load fails, recovery_checkpoint_loaded is false and no lane is changed.
            store->recovery_checkpoint_loaded = tc_recovery_checkpoint_read(store, chosen, true, nullptr);
            // The newer copy's checkpoint failed (its header block was torn after the header's
            // CRC): the bitmap comes from it, the checkpoint from the older copy, and neither copy
            // holds both. The next commit goes over the newer copy, never over the one checkpoint
            // left, and it comes before any lane moves: until it reaches the card, a cut leaves
            // the older copy whole, bitmap and checkpoint of one moment, and no lane may have
            // left a segment on the strength of a retirement only the newer bitmap holds.
            if (store->recovery_checkpoint_loaded && chosen != winner) {
                // Pointing the active copy at `chosen` makes the next commit target 1 - chosen,
                // which is `winner`. retirement_generation keeps the winner's value, so that
                // commit is stamped one above it.
                store->retirement_active_copy = chosen;
                for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
                    store->lanes[lane].commit_pending = true;
                }
            }
        }
    }
    // Rebuilt for every lane from whichever bitmap was loaded, whichever checkpoint path was
    // taken.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        store->lanes[lane].retired_segments = count_retired(store, lane);
    }
    return JRW_STATUS_OK;
}
