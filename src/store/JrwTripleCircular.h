#pragma once
// Triple-circular log store on a raw block device (media format 2.0).
//
// Every record is written three times, once into each of three independent circular lanes of
// fixed-size segments, under one 64-bit sequence number. The store is a library: it owns no
// thread and takes no lock; every call comes from one thread. The store handle is large and must
// live in static storage.

#include <cstddef>
#include <cstdint>

#include "vendor/jrw_embedded_log_store/core/block_device.h"
#include "vendor/jrw_embedded_log_store/core/media_format.h"
#include "vendor/jrw_embedded_log_store/core/status.h"

// ---- Media constants --------------------------------------------------------------------------
constexpr uint32_t JRW_TC_MEDIA_MAJOR = 2;
constexpr uint32_t JRW_TC_MEDIA_MINOR = 0;
constexpr uint32_t JRW_TC_LANES = 3;
constexpr uint32_t JRW_TC_SEGMENT_BLOCKS = 2048;
constexpr uint32_t JRW_TC_RECORDS_PER_SEGMENT = 1023;
constexpr uint32_t JRW_TC_MIN_RECORDS_PER_LANE = 142560; // also the visible window
constexpr uint32_t JRW_TC_REQUIRED_RECORDS = 129600;
constexpr uint32_t JRW_TC_MAX_SEGMENTS_PER_LANE = 11000;
constexpr uint32_t JRW_TC_RETRY_ATTEMPTS = 3;
constexpr uint32_t JRW_TC_RETIREMENT_COPY_BLOCKS = 10;
constexpr uint32_t JRW_TC_RETIREMENT_COPIES = 2;
constexpr uint32_t JRW_TC_QUALIFICATION_SEGMENTS_PER_LANE = 2;
constexpr uint32_t JRW_TC_QUALIFICATION_RECORDS_PER_SEGMENT = 8;
constexpr uint32_t JRW_TC_BULK_RECORDS = 16;
constexpr uint32_t JRW_TC_BULK_BLOCKS = 32;
constexpr uint32_t JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE = 146;
constexpr uint32_t JRW_TC_RECORD_PAYLOAD_MAX = 472;
constexpr uint32_t JRW_TC_HEADER_BYTES = 64;

constexpr uint32_t JRW_TC_BLOCK_SIZE = 512; // the only block size the layout accepts
constexpr uint32_t JRW_TC_RETIRED_BYTES_PER_LANE = (JRW_TC_MAX_SEGMENTS_PER_LANE + 7) / 8; // 1375
constexpr uint32_t JRW_TC_RETIREMENT_DATA_BLOCKS_MAX = JRW_TC_RETIREMENT_COPY_BLOCKS - 1;  // 9
constexpr uint64_t JRW_TC_NORMAL_MIN_BLOCKS = 860182;
constexpr uint64_t JRW_TC_NORMAL_MAX_BLOCKS = 67590165;
constexpr uint64_t JRW_TC_QUALIFICATION_MIN_BLOCKS = 12310;

// Feature bits of the superblock.
constexpr uint32_t JRW_TC_FEATURE_DURABLE_RETIREMENT = 0x1;
constexpr uint32_t JRW_TC_FEATURE_QUALIFICATION_MEDIA = 0x2;
constexpr uint32_t JRW_TC_FEATURE_RANGE_ENVELOPES = 0x4;
constexpr uint32_t JRW_TC_FEATURE_RECOVERY_CHECKPOINT = 0x8;

// Magic words, little-endian u32 of four ASCII bytes.
constexpr uint32_t JRW_TC_SUPER_MAGIC = 0x3254434Au;               // "JCT2"
constexpr uint32_t JRW_TC_SEGMENT_MAGIC = 0x32474553u;             // "SEG2"
constexpr uint32_t JRW_TC_RANGE_ENVELOPE_MAGIC = 0x31474E52u;      // "RNG1"
constexpr uint32_t JRW_TC_RETIREMENT_MAGIC = 0x32544552u;          // "RET2"
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_MAGIC = 0x31504352u; // "RCP1"
constexpr uint32_t JRW_TC_COMMITTED = 0x54494D43u;                 // "CMIT"

// Retirement header and recovery checkpoint offsets.
constexpr uint32_t JRW_TC_RETIREMENT_VERSION = 1;
constexpr uint32_t JRW_TC_RETIREMENT_HEADER_CRC_OFFSET = 76;
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_OFFSET = 80;
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_VERSION = 1;
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_LANE_OFFSET = 96;
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_LANE_BYTES = 40;
constexpr uint32_t JRW_TC_RECOVERY_CHECKPOINT_CRC_OFFSET = 216;

// ---- Durability boundaries ---------------------------------------------------------------------
enum jrw_tc_boundary : uint8_t {
    JRW_TC_BOUNDARY_NONE = 0,
    JRW_TC_BOUNDARY_RECORD_DATA_DURABLE = 1,
    JRW_TC_BOUNDARY_RECORD_COMMIT_PREPARED = 2,
    JRW_TC_BOUNDARY_RECORD_COMMIT_FINAL = 3,
    JRW_TC_BOUNDARY_SEGMENT_RECLAIM_INVALIDATED = 4,
    JRW_TC_BOUNDARY_SEGMENT_HEADER_DURABLE = 5,
    JRW_TC_BOUNDARY_SEGMENT_SEAL_DURABLE = 6,
    JRW_TC_BOUNDARY_RETIREMENT_DATA_DURABLE = 7,
    JRW_TC_BOUNDARY_RETIREMENT_COMMIT_DURABLE = 8,
    JRW_TC_BOUNDARY_RANGE_ENVELOPE_DURABLE = 9,
};

// Called right after the named write returned durable; runs inside the store call and may block.
typedef void (*jrw_tc_boundary_hook)(void* context, jrw_tc_boundary boundary, uint32_t lane, uint32_t segment,
                                     uint64_t block, uint64_t sequence);

enum jrw_tc_health : uint8_t {
    JRW_TC_HEALTH_LOST = 0,     // no lane took the record, or none holds it
    JRW_TC_HEALTH_DEGRADED = 1, // one lane, or no two copies agree
    JRW_TC_HEALTH_HEALTHY = 2,  // two or three lanes
};

// ---- In-memory records -------------------------------------------------------------------------
struct jrw_tc_read_stats {
    uint32_t bulk_refills;
    uint32_t bulk_blocks;
    uint32_t bulk_fallbacks;
    uint32_t segment_header_blocks;
    uint32_t open_read_blocks;
    uint32_t open_segment_header_blocks;
};

struct jrw_tc_lane {
    uint64_t first_block;
    uint32_t segment_count;
    uint32_t active_segment;        // the segment being filled
    uint32_t active_records;        // committed slots in it
    uint64_t active_generation;     // grows by 1 with every segment the lane opens
    uint64_t active_first_sequence; // sequence of slot 0
    uint32_t retired_segments;
    uint32_t oldest_segment;
    uint64_t oldest_generation;
    uint64_t oldest_first_sequence;
    uint32_t active_first_timestamp;
    uint32_t active_last_timestamp;
    uint32_t active_min_timestamp;
    uint32_t active_max_timestamp;
    bool oldest_valid;
    bool active_summary_valid;
    bool active_summary_overflow;
    // Where the lane's readable history starts (RAM only): the oldest segment, or a retired
    // segment before it whose committed records are older than the oldest segment's.
    uint32_t history_segment;
    uint64_t history_generation;
    uint64_t history_first_sequence;
    // The lane moved or retired a segment since the last retirement commit that reached the card
    // (RAM only). The open rolls a lane forward over one such advance, never two, so a lane with
    // a pending commit advances again only after a commit succeeds.
    bool commit_pending;
};

// One segment's entry in the RAM range index; records 0 marks an empty entry.
struct jrw_tc_range_entry {
    uint32_t first_sequence_low;
    uint32_t first_sequence_high;
    uint32_t first_timestamp;
    uint32_t last_timestamp;
    uint32_t min_timestamp;
    uint32_t max_timestamp;
    uint16_t segment;
    uint16_t records;
};
static_assert(sizeof(jrw_tc_range_entry) == 28, "range entry is 28 bytes");
static_assert(offsetof(jrw_tc_range_entry, segment) == 24, "segment follows the envelope");

struct jrw_tc_range_plan {
    uint64_t visible_first_sequence;
    uint64_t snapshot_end_sequence;
    uint64_t proof_first_sequence;
    uint64_t proof_end_sequence;
    uint64_t first_gap_sequence;
    uint32_t index_entries_examined;
    uint32_t candidate_segments;
    uint32_t proof_records;
    uint32_t snapshot_gaps;
    uint32_t requested_range_gaps;
};

struct jrw_tc_record {
    jrw_record_view view;
    jrw_tc_health health;
    uint32_t valid_lane_mask; // bit L set when lane L's copy was valid
};

struct jrw_tc_iterator_lane {
    uint32_t segment;
    uint32_t records; // slots of that segment that count
    uint64_t generation;
    uint64_t first_sequence;
    bool valid;
};

struct jrw_tc_store;

// One iterator object per consumer: the store's bulk cache remembers which iterator filled it.
struct jrw_tc_iterator {
    jrw_tc_store* store;
    uint64_t sequence;     // next sequence to hand out
    uint64_t end_sequence; // exclusive
    bool validated_primary;
    jrw_tc_iterator_lane lanes[JRW_TC_LANES];
};

struct jrw_tc_bulk_cache {
    uint64_t first_sequence;
    uint32_t record_count; // 1 to 16
    bool valid;
    bool candidate_valid[JRW_TC_BULK_RECORDS];
    bool candidate_majority[JRW_TC_BULK_RECORDS];
    bool candidate_conflict[JRW_TC_BULK_RECORDS];
    jrw_tc_record records[JRW_TC_BULK_RECORDS];
    uint8_t payload[JRW_TC_BULK_RECORDS][JRW_TC_RECORD_PAYLOAD_MAX];
    alignas(4) uint32_t raw_words[JRW_TC_BULK_BLOCKS * JRW_TC_BLOCK_SIZE / 4];
    const jrw_tc_iterator* owner; // the iterator whose refill filled the cache
    bool owner_primary;           // and the mode it was in
};

// Work area of the single read: one copy per lane.
struct jrw_tc_read_scratch {
    jrw_record_view views[JRW_TC_LANES];
    uint8_t payload[JRW_TC_LANES][JRW_TC_RECORD_PAYLOAD_MAX];
};

// The store handle: one per open card, owned by the caller, in static storage.
struct jrw_tc_store {
    jrw_block_device device;
    jrw_block_geometry geometry;
    uint64_t media_generation;
    uint64_t next_sequence;   // sequence the next append takes; sequences start at 1
    uint64_t oldest_sequence; // oldest first sequence over the lanes
    uint64_t first_error_block;
    uint64_t retirement_generation;
    uint32_t last_lane_mask;
    uint32_t mismatch_count;
    uint32_t lost_count;
    bool has_storage_error;
    bool replace_media;
    bool is_open;
    bool qualification_media;
    bool recovery_checkpoint_media;
    bool recovery_checkpoint_loaded;
    // A retirement commit failed since the format or open (RAM only); `replace_media` is set with
    // it. `failed_commit_sequence` is the append during which it last failed: an append tries the
    // failing area once, not once per lane.
    bool retirement_area_failed;
    uint64_t failed_commit_sequence;
    uint32_t records_per_segment;
    uint32_t retirement_active_copy;
    jrw_tc_boundary_hook boundary_hook;
    void* boundary_hook_context;
    jrw_tc_read_stats read_stats;
    jrw_tc_lane lanes[JRW_TC_LANES];
    jrw_tc_range_entry range_index[JRW_TC_LANES][JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE];
    uint8_t retired[JRW_TC_LANES][JRW_TC_RETIRED_BYTES_PER_LANE];
    jrw_tc_bulk_cache bulk_cache;
    alignas(4) uint8_t block[JRW_TC_BLOCK_SIZE];   // data, commit, segment and superblock blocks
    alignas(4) uint8_t compare[JRW_TC_BLOCK_SIZE]; // the retirement header
    jrw_tc_read_scratch read_scratch;
};

// ---- Format and open ---------------------------------------------------------------------------
jrw_status JrwTripleCircularFormat(const jrw_block_device* device, jrw_tc_store* store);
jrw_status JrwTripleCircularFormatQualification(const jrw_block_device* device, jrw_tc_store* store);
// Opens normal or qualification media from its recovery checkpoint; performs no write.
jrw_status JrwTripleCircularOpenQualification(const jrw_block_device* device, jrw_tc_store* store);

void JrwTripleCircularSetBoundaryHook(jrw_tc_store* store, jrw_tc_boundary_hook hook, void* context);

// ---- Append ------------------------------------------------------------------------------------
jrw_status JrwTripleCircularAppend(jrw_tc_store* store, uint64_t timestamp, uint32_t type,
                                   const uint8_t* payload, uint32_t payload_length, uint64_t* sequence,
                                   jrw_tc_health* health);

// ---- Reads and iterators -----------------------------------------------------------------------
jrw_status JrwTripleCircularRead(jrw_tc_store* store, uint64_t sequence, jrw_tc_record* record,
                                 uint8_t* payload, uint32_t capacity);
void JrwTripleCircularIteratorBegin(jrw_tc_store* store, jrw_tc_iterator* iterator);
jrw_status JrwTripleCircularIteratorBeginRange(jrw_tc_store* store, jrw_tc_iterator* iterator, uint64_t first,
                                               uint64_t end);
jrw_status JrwTripleCircularIteratorBeginRangeValidatedPrimary(jrw_tc_store* store, jrw_tc_iterator* iterator,
                                                               uint64_t first, uint64_t end);
jrw_status JrwTripleCircularIteratorNext(jrw_tc_iterator* iterator, jrw_tc_record* record, uint8_t* payload,
                                         uint32_t capacity);

// ---- Range index and planning ------------------------------------------------------------------
uint64_t JrwTripleCircularVisibleFirstSequence(const jrw_tc_store* store);
jrw_status JrwTripleCircularPlanRange(const jrw_tc_store* store, uint32_t start_timestamp,
                                      uint32_t end_timestamp, jrw_tc_range_plan* plan);
