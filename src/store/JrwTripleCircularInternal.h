#pragma once
// Internal operations of the triple-circular store, shared by its translation units and by the
// tests and fuzz targets that check the on-media decoders directly.

#include <cstddef>
#include <cstdint>

#include "store/JrwTripleCircular.h"

constexpr uint32_t JRW_TC_ALL_ONES = 0xFFFFFFFFu; // lane and segment of a format's commits

// Decoded superblock.
struct jrw_tc_super_fields {
    uint64_t media_generation;
    uint64_t lane_first_block[JRW_TC_LANES]; // high word always 0
    uint32_t lane_segment_count[JRW_TC_LANES];
    uint32_t features; // 0 for a prototype superblock without durable retirement
};

// One segment header or trailer block.
struct jrw_tc_segment_fields {
    uint32_t lane;
    uint32_t segment;
    uint64_t media_generation;
    uint64_t generation;
    uint64_t first_sequence;
    uint32_t first_timestamp;
    uint32_t last_timestamp;
    uint32_t min_timestamp;
    uint32_t max_timestamp;
    bool summary_valid; // the block carries a range envelope
};

// ---- Layout, superblock and media I/O ----------------------------------------------------------
// Lane placement of the normal or the qualification layout for a device; false when refused.
bool tc_compute_layout(uint64_t block_count, uint32_t block_size, bool qualification,
                       uint64_t first_block[JRW_TC_LANES], uint32_t segment_count[JRW_TC_LANES]);
bool tc_layout(jrw_tc_store* store);
bool tc_qualification_layout(jrw_tc_store* store);
uint64_t tc_segment_block(const jrw_tc_store* store, uint32_t lane, uint32_t segment);
uint64_t tc_retirement_copy_block(const jrw_tc_store* store, uint32_t copy);
void tc_super_encode(uint8_t* buffer, const jrw_tc_store* store);
bool tc_super_decode(const uint8_t* buffer, const jrw_block_geometry* geometry, jrw_tc_super_fields* fields);
bool tc_retired(const jrw_tc_store* store, uint32_t lane, uint32_t segment);
void tc_zero(uint8_t* bytes, size_t count);
void tc_boundary(jrw_tc_store* store, jrw_tc_boundary boundary, uint32_t lane, uint32_t segment,
                 uint64_t block, uint64_t sequence);
jrw_status tc_read(jrw_tc_store* store, uint64_t block, uint8_t* buffer);
jrw_status tc_read_blocks(jrw_tc_store* store, uint64_t first_block, uint32_t count, uint8_t* buffer);
jrw_status tc_write(jrw_tc_store* store, uint64_t block, const uint8_t* buffer);
void tc_error(jrw_tc_store* store, uint64_t block);
// The first non-retired segment `attempt` places forward (or backward) from `segment`; the search
// may come back to the segment itself at the last attempt. False when every segment is retired.
bool tc_adjacent_usable_segment(const jrw_tc_store* store, uint32_t lane, uint32_t segment, bool forward,
                                uint32_t* found);

// ---- Segment header, trailer and record slots --------------------------------------------------
// The active segment of a lane with its running summary as envelope (when that is valid).
jrw_tc_segment_fields tc_active_segment_fields(const jrw_tc_store* store, uint32_t lane);
// The fields naming one opening of a segment of this store's media, without envelope.
inline jrw_tc_segment_fields tc_segment_opening(const jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                                uint64_t generation, uint64_t first_sequence) {
    jrw_tc_segment_fields fields{};
    fields.lane = lane;
    fields.segment = segment;
    fields.media_generation = store->media_generation;
    fields.generation = generation;
    fields.first_sequence = first_sequence;
    return fields;
}
void tc_segment_encode(uint8_t* out, const jrw_tc_segment_fields* fields);
bool tc_segment_decode(const uint8_t* in, jrw_tc_segment_fields* fields);
// Chooses between the decoded header and trailer of one segment (either may be null when it was
// not a candidate); false when neither is usable or they disagree.
bool tc_segment_reconcile(const jrw_tc_segment_fields* header, const jrw_tc_segment_fields* trailer,
                          jrw_tc_segment_fields* out);
bool tc_read_segment_header(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                            jrw_tc_segment_fields* fields);
bool tc_read_segment_trailer(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                             jrw_tc_segment_fields* fields);
// One block of a segment alone (1 read): the header, or the trailer with or without envelope;
// true when it is valid for this lane, segment and media generation.
bool tc_read_segment_header_block(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                  jrw_tc_segment_fields* fields);
bool tc_read_segment_trailer_block(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                   jrw_tc_segment_fields* fields);
jrw_status tc_read_slot(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot,
                        uint64_t sequence, jrw_record_view* view, uint8_t* payload, uint32_t capacity);
jrw_status tc_decode_slot(const jrw_tc_store* store, const uint8_t* data, const uint8_t* commit,
                          uint64_t sequence, jrw_record_view* view, uint8_t* payload, uint32_t capacity);
jrw_status tc_write_segment_header(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                                   uint64_t first_sequence);
jrw_status tc_seal_active_range_envelope(jrw_tc_store* store, uint32_t lane);
jrw_status tc_invalidate_slot_commit(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot);
void tc_lane_note_timestamp(jrw_tc_lane* lane, uint64_t timestamp);
// The segment that follows `segment` in the lane's history: the first usable segment forward
// whose reconciled header is valid with generation and first sequence both strictly higher.
bool tc_next_history_segment(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                             uint64_t first_sequence, uint32_t* next_segment, jrw_tc_segment_fields* next);
// Record slots of a segment that count: the active segment's committed records, else the
// capacity bounded by the first sequence of the segment that follows it. A retired segment
// counts only the records it committed (its range-index entry, or a count from slot 0 on the
// card, entered in the index when an entry is free), so no slot beyond them, of an earlier lap
// or of an earlier media after a reformat, is read as the lane's; a failed opening has none.
uint32_t tc_segment_record_bound(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                                 uint64_t first_sequence);
// A retired segment is never written again, but the records it committed stay readable while it
// lies in the lane's history: from the history start's generation up to the active one. (The
// same test places any segment in the lane's history.)
bool tc_retired_segment_in_history(const jrw_tc_store* store, uint32_t lane,
                                   const jrw_tc_segment_fields* fields);
// Counts the committed records of a segment from slot 0 on, at most `limit`, noting their
// timestamps in the running summary of `summary` (cleared first).
uint32_t tc_count_committed_records(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                    uint64_t first_sequence, uint32_t limit, jrw_tc_lane* summary);
// Counts the records a retired segment of the lane's history committed (at most `limit`) and
// enters it in the range index with their envelope (the fields' envelope is filled in).
uint32_t tc_count_and_index_retired(jrw_tc_store* store, uint32_t lane, jrw_tc_segment_fields* fields,
                                    uint32_t limit);

// ---- Retirement copies and recovery checkpoint -------------------------------------------------
uint32_t tc_retirement_bitmap_bytes(const jrw_tc_store* store);
uint32_t tc_retirement_data_blocks(const jrw_tc_store* store);
uint8_t tc_retirement_bitmap_get(const jrw_tc_store* store, uint32_t index);
void tc_retirement_bitmap_set(jrw_tc_store* store, uint32_t index, uint8_t value);
jrw_status tc_retirement_commit(jrw_tc_store* store, uint32_t lane, uint32_t segment);
bool tc_retirement_snapshot_read(jrw_tc_store* store, uint32_t copy, bool load, uint64_t* generation);
void tc_recovery_checkpoint_encode(const jrw_tc_store* store, uint8_t* header);
bool tc_recovery_checkpoint_read(jrw_tc_store* store, uint32_t copy, bool load, uint64_t* generation);
jrw_status tc_retirement_open(jrw_tc_store* store);

// ---- Range index -------------------------------------------------------------------------------
void tc_range_index_clear(jrw_tc_store* store);
void tc_range_index_upsert(jrw_tc_store* store, uint32_t lane, const jrw_tc_segment_fields* segment,
                           uint32_t records);
void tc_range_index_remove(jrw_tc_store* store, uint32_t lane, uint32_t segment);
// Empties the lane's entries of retired segments that start below `first_sequence`: the lane's
// oldest segment has moved past them.
void tc_range_index_remove_retired_before(jrw_tc_store* store, uint32_t lane, uint64_t first_sequence);
uint64_t tc_range_entry_first_sequence(const jrw_tc_range_entry* entry);
uint64_t tc_range_entry_end_sequence(const jrw_tc_range_entry* entry);
bool tc_range_entry_in_snapshot(const jrw_tc_range_entry* entry, uint64_t window_first, uint64_t window_end);
uint32_t tc_range_gap_count(uint64_t count);
uint32_t tc_range_add_gap(uint32_t total, uint64_t count);

// ---- Format and open ---------------------------------------------------------------------------
jrw_status tc_format(const jrw_block_device* device, jrw_tc_store* store, bool qualification);
// Open from the recovery checkpoint; performs no write. The full header-scan recovery of media
// without a checkpoint is not built: no caller of this release uses it.
jrw_status tc_open(const jrw_block_device* device, jrw_tc_store* store, bool allow_qualification);
bool tc_refresh_lane_oldest(jrw_tc_store* store, uint32_t lane);
// Finds the oldest segment of a lane going forward from `from`: the first usable segment whose
// reconciled header is valid and older than the given active segment, or the active segment
// itself when the walk reaches it first. False when neither is found.
struct jrw_tc_segment_position {
    uint32_t segment;
    uint64_t generation;
    uint64_t first_sequence;
};
bool tc_find_oldest_forward(jrw_tc_store* store, uint32_t lane, uint32_t from,
                            const jrw_tc_segment_position* active, jrw_tc_segment_position* oldest);
// Sets where the lane's history starts: its oldest segment (the active one while it has no valid
// oldest), or the first of the retired segments just before it that were opened one after the
// other up to it. A retired segment is never reclaimed, so the records it committed stay on the
// card; they count until the segment opened after them is reclaimed, like any older record.
// At most `max_reads` headers are read.
void tc_find_lane_history(jrw_tc_store* store, uint32_t lane, uint32_t max_reads);

// ---- Append ------------------------------------------------------------------------------------
jrw_status tc_retire(jrw_tc_store* store, uint32_t lane, uint32_t segment);
bool tc_advance_lane(jrw_tc_store* store, uint32_t lane, uint64_t first_sequence);
