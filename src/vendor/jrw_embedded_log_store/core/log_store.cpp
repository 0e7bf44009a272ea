/*
 * Reads the older single-copy log media. Recognition reads the superblock copies in the first and
 * last blocks, keeps the valid one with the newer generation and checks its geometry against the
 * device. Opening then walks the segment headers in order; for each one whose sequence continues
 * the log, scan_segment counts its committed records, carrying next_sequence across segments,
 * until it reaches a segment that was never opened or not closed, which becomes the active one.
 * Every read lands in the handle's single block buffer, so each block must be decoded before the
 * next read.
 */
#include "log_store.h"

#include "crc32.h"
#include "encoding.h"

namespace {

const char kSuperMagic[] = "JRWLOG01";
const char kSegmentMagic[] = "JRWSEG01";
const char kCloseMagic[] = "JRWCLOSE";

// The CRC covers every byte before its own field: the superblock CRC at 56 covers bytes 0 to 55.
bool block_crc_matches(const uint8_t* in, uint32_t crc_offset) {
    return jrw_decode_u32_le(in + crc_offset) == jrw_crc32(in, crc_offset);
}

// The marker is checked apart from the CRC, because it lies after the CRC's span.
bool committed(const uint8_t* in, uint32_t offset) {
    return jrw_decode_u32_le(in + offset) == JRW_COMMIT_MARKER;
}

// Reads one block into the handle's buffer; a failure is noted as the store's first error.
jrw_status legacy_read_block(jrw_log_store* store, uint64_t block) {
    jrw_status status = store->device.read(store->device.context, block, 1, store->block);
    // Only the first failing block is kept; later failures still return their status but leave the
    // recorded block alone.
    if (status != JRW_STATUS_OK && !store->has_storage_error) {
        store->has_storage_error = true;
        store->first_error_block = block;
    }
    return status;
}

// The generation is left out, because this is asked only of two copies of one generation.
bool same_media(const jrw_log_superblock_fields& a, const jrw_log_superblock_fields& b) {
    return a.major == b.major && a.minor == b.minor && a.block_size == b.block_size &&
           a.segment_blocks == b.segment_blocks && a.segment_count == b.segment_count && a.flags == b.flags;
}

// Counts the committed records of segment `index` (whose header is valid) from sequence
// `store->next_sequence` on; sets `closed` when its close block matches what was counted.
jrw_status scan_segment(jrw_log_store* store, uint32_t index, bool* closed) {
    // Block 0 holds a superblock, so segment i begins at 1 + i x G: with G = 8, segment 2 begins
    // at block 17.
    const uint64_t first = 1 + static_cast<uint64_t>(index) * store->segment_blocks;
    const uint32_t block_size = store->geometry.block_size;
    // The header and close blocks take two blocks and each record takes two: G = 8 gives 3 slots.
    const uint32_t slots = (store->segment_blocks - 2) / 2;
    uint32_t records = 0;
    for (uint32_t k = 0; k < slots; ++k) {
        // The commit block is read first, so the data block of a slot that was never committed is
        // never read.
        jrw_status status = legacy_read_block(store, first + 2 + 2ull * k);
        if (status != JRW_STATUS_OK) {
            return status;
        }
        jrw_record_commit_fields commit{};
        if (!jrw_record_commit_decode(store->block, &commit) || !commit.committed) {
            break; // the first slot that was never committed ends the segment's records
        }
        status = legacy_read_block(store, first + 1 + 2ull * k);
        if (status != JRW_STATUS_OK) {
            return status;
        }
        jrw_record_header_fields header{};
        // The data block must decode, its payload must fit after the 40-byte header and match its
        // CRC, the CRC over the whole block must match the commit block's, both blocks must carry
        // one sequence, and that sequence must continue the log.
        if (!jrw_record_header_decode(store->block, &header) ||
            header.payload_length > block_size - JRW_RECORD_HEADER_ENCODED_SIZE ||
            jrw_crc32(store->block + JRW_RECORD_HEADER_ENCODED_SIZE, header.payload_length) !=
                header.payload_crc32 ||
            commit.sequence != header.sequence || jrw_crc32(store->block, block_size) != commit.data_crc32 ||
            header.sequence != store->next_sequence) {
            return JRW_STATUS_CORRUPT;
        }
        ++store->next_sequence;
        ++records;
    }
    // These are set even for a closed segment; the open loop overwrites them when it moves on to
    // the next one.
    store->active_segment = index;
    store->active_records = records;
    jrw_status status = legacy_read_block(store, first + store->segment_blocks - 1);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    jrw_log_close_fields close{};
    *closed = jrw_log_close_decode(store->block, &close) && close.index == index &&
              close.record_count == records &&
              (records == 0 || close.last_sequence == store->next_sequence - 1);
    return JRW_STATUS_OK;
}

} // namespace

bool jrw_log_superblock_decode(const uint8_t* in, jrw_log_superblock_fields* fields) {
    if (!valid_magic(in, kSuperMagic) || !block_crc_matches(in, JRW_SUPER_OFFSET_CRC) ||
        !committed(in, JRW_SUPER_OFFSET_COMMIT)) {
        return false;
    }
    fields->major = jrw_decode_u16_le(in + JRW_SUPER_OFFSET_MAJOR);
    fields->minor = jrw_decode_u16_le(in + JRW_SUPER_OFFSET_MINOR);
    fields->block_size = jrw_decode_u32_le(in + JRW_SUPER_OFFSET_BLOCK_SIZE);
    fields->segment_blocks = jrw_decode_u32_le(in + JRW_SUPER_OFFSET_SEGMENT_BLOCKS);
    fields->generation = jrw_decode_u64_le(in + JRW_SUPER_OFFSET_GENERATION);
    fields->segment_count = jrw_decode_u32_le(in + JRW_SUPER_OFFSET_SEGMENT_COUNT);
    fields->flags = jrw_decode_u32_le(in + JRW_SUPER_OFFSET_FLAGS);
    return true;
}

bool jrw_log_segment_decode(const uint8_t* in, jrw_log_segment_fields* fields) {
    if (!valid_magic(in, kSegmentMagic) || !block_crc_matches(in, JRW_SEGMENT_OFFSET_CRC) ||
        !committed(in, JRW_SEGMENT_OFFSET_COMMIT)) {
        return false;
    }
    fields->index = jrw_decode_u32_le(in + JRW_SEGMENT_OFFSET_INDEX);
    fields->generation = jrw_decode_u64_le(in + JRW_SEGMENT_OFFSET_GENERATION);
    fields->first_sequence = jrw_decode_u64_le(in + JRW_SEGMENT_OFFSET_FIRST_SEQUENCE);
    return true;
}

bool jrw_log_close_decode(const uint8_t* in, jrw_log_close_fields* fields) {
    if (!valid_magic(in, kCloseMagic) || !block_crc_matches(in, JRW_CLOSE_OFFSET_CRC) ||
        !committed(in, JRW_CLOSE_OFFSET_COMMIT)) {
        return false;
    }
    fields->index = jrw_decode_u32_le(in + JRW_CLOSE_OFFSET_INDEX);
    fields->record_count = jrw_decode_u32_le(in + JRW_CLOSE_OFFSET_RECORD_COUNT);
    fields->last_sequence = jrw_decode_u64_le(in + JRW_CLOSE_OFFSET_LAST_SEQUENCE);
    return true;
}

jrw_status jrw_log_store_recognise(const jrw_block_device* device, jrw_log_store* store) {
    if (device == nullptr || store == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // The error state is reset before the first read, so a failure from an earlier use of the
    // handle is not reported again.
    store->device = *device;
    store->has_storage_error = false;
    store->first_error_block = 0;
    store->is_open = false;
    jrw_status status = jrw_block_device_validate(device, &store->geometry);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    const uint64_t n = store->geometry.block_count;
    // Our buffer holds one block of the largest size the media allows; a device with other
    // blocks cannot carry these media.
    if (store->geometry.block_size < JRW_MEDIA_MIN_BLOCK_SIZE ||
        store->geometry.block_size > JRW_MEDIA_MAX_BLOCK_SIZE) {
        return JRW_STATUS_CORRUPT;
    }

    jrw_log_superblock_fields first{};
    jrw_log_superblock_fields last{};
    // The first copy is decoded before the last block is read, since both reads share one buffer.
    const bool first_read = legacy_read_block(store, 0) == JRW_STATUS_OK;
    const bool first_valid = first_read && jrw_log_superblock_decode(store->block, &first);
    const bool last_read = legacy_read_block(store, n - 1) == JRW_STATUS_OK;
    const bool last_valid = last_read && jrw_log_superblock_decode(store->block, &last);
    if (!first_valid && !last_valid) {
        // IO_ERROR when either read failed; CORRUPT only when both reads worked and neither copy
        // decodes.
        return (!first_read || !last_read) ? JRW_STATUS_IO_ERROR : JRW_STATUS_CORRUPT;
    }
    if (first_valid && last_valid && first.generation == last.generation && !same_media(first, last)) {
        return JRW_STATUS_CORRUPT;
    }
    // The last copy wins only when it is strictly newer or the first is invalid; equal generations
    // use the first.
    const jrw_log_superblock_fields& super =
        (last_valid && (!first_valid || last.generation > first.generation)) ? last : first;

    if (super.major != JRW_LOG_STORE_MEDIA_VERSION_MAJOR) {
        return JRW_STATUS_UNSUPPORTED;
    }
    const uint64_t g = super.segment_blocks;
    // G must be even and at least 4, one segment must fit between the two superblocks, and the
    // count must fit 32 bits and equal (n - 2) / G: n = 1026 and G = 64 give 16 segments, and
    // blocks left over at the end are unused.
    if (super.block_size < JRW_MEDIA_MIN_BLOCK_SIZE || super.block_size > JRW_MEDIA_MAX_BLOCK_SIZE || g < 4 ||
        g % 2 != 0 || n < 2 || n - 2 < g || (n - 2) / g > 0xFFFFFFFFull ||
        super.block_size != store->geometry.block_size || super.segment_count != (n - 2) / g) {
        return JRW_STATUS_CORRUPT;
    }
    store->segment_blocks = super.segment_blocks;
    store->segment_count = super.segment_count;
    store->active_segment = 0;
    store->active_records = 0;
    // Segment 0 starts at sequence 1; the open scan moves these values forward.
    store->next_sequence = 1;
    return JRW_STATUS_OK;
}

jrw_status jrw_log_store_open(const jrw_block_device* device, jrw_log_store* store) {
    jrw_status status = jrw_log_store_recognise(device, store);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    uint32_t index = 0;
    for (; index < store->segment_count; ++index) {
        status = legacy_read_block(store, 1 + static_cast<uint64_t>(index) * store->segment_blocks);
        if (status != JRW_STATUS_OK) {
            return status;
        }
        jrw_log_segment_fields segment{};
        // A header that does not decode, or that names another index, marks the first segment
        // never opened, and the scan stops there.
        if (!jrw_log_segment_decode(store->block, &segment) || segment.index != index) {
            store->active_segment = index; // never opened: the next segment to fill
            store->active_records = 0;
            break;
        }
        // The check is made before scanning, so a gap in the sequence never gets counted.
        if (segment.first_sequence != store->next_sequence) {
            return JRW_STATUS_CORRUPT; // segment 0 starts at 1, each later one where the last ended
        }
        bool closed = false;
        status = scan_segment(store, index, &closed);
        if (status != JRW_STATUS_OK) {
            return status;
        }
        // scan_segment has already set active_segment and active_records for this unclosed
        // segment.
        if (!closed) {
            break;
        }
    }
    // Every segment was closed, so no segment is active.
    if (index == store->segment_count) {
        store->active_segment = store->segment_count;
        store->active_records = 0;
    }
    store->is_open = true;
    return JRW_STATUS_OK;
}

uint32_t jrw_log_store_max_payload(const jrw_log_store* store) {
    // A block of 512 bytes gives 472; a smaller block than the header gives 0 instead of wrapping
    // below zero.
    if (store == nullptr || store->geometry.block_size < JRW_RECORD_HEADER_ENCODED_SIZE) {
        return 0;
    }
    return store->geometry.block_size - JRW_RECORD_HEADER_ENCODED_SIZE;
}
