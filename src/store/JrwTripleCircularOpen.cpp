// Format of a fresh card, and the open that brings a card back into a store handle from the
// recovery checkpoint of its newest retirement copy.

#include <cstring>

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"

namespace {

constexpr uint32_t kRetirementHeaderMagicOffset = 0;
constexpr uint32_t kRetirementHeaderMediaGenerationOffset = 16;

// Format and open overwrite the whole handle, an installed boundary hook included: a hook is
// installed on an open store, for the writes it is to watch.
void reset_store(jrw_tc_store* store) {
    memset(static_cast<void*>(store), 0, sizeof(*store));
}

jrw_status attach_device(const jrw_block_device* device, jrw_tc_store* store) {
    reset_store(store);
    store->device = *device;
    return jrw_block_device_validate(&store->device, &store->geometry);
}

uint64_t max_u64(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

// Highest media generation any earlier format left on the card: both superblocks and both
// retirement headers. A new format goes one above it, so no structure of the old media can pass
// for the new one.
uint64_t highest_media_generation(jrw_tc_store* store) {
    uint64_t highest = 0;
    const uint64_t superblocks[2] = {0, store->geometry.block_count - 1};
    for (uint64_t block : superblocks) {
        jrw_tc_super_fields fields{};
        if (tc_read(store, block, store->block) == JRW_STATUS_OK &&
            tc_super_decode(store->block, &store->geometry, &fields)) {
            highest = max_u64(highest, fields.media_generation);
        }
    }
    for (uint32_t copy = 0; copy < JRW_TC_RETIREMENT_COPIES; ++copy) {
        if (tc_read(store, tc_retirement_copy_block(store, copy), store->block) != JRW_STATUS_OK) {
            continue;
        }
        const uint8_t* header = store->block;
        if (jrw_decode_u32_le(header + kRetirementHeaderMagicOffset) == JRW_TC_RETIREMENT_MAGIC &&
            jrw_decode_u32_le(header + JRW_TC_RETIREMENT_HEADER_CRC_OFFSET) ==
                jrw_crc32(header, JRW_TC_RETIREMENT_HEADER_CRC_OFFSET)) {
            highest = max_u64(highest, jrw_decode_u64_le(header + kRetirementHeaderMediaGenerationOffset));
        }
    }
    return highest;
}

} // namespace

jrw_status tc_format(const jrw_block_device* device, jrw_tc_store* store, bool qualification) {
    if (device == nullptr || store == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    jrw_status status = attach_device(device, store);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    if (!(qualification ? tc_qualification_layout(store) : tc_layout(store))) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    uint64_t highest = highest_media_generation(store);
    store->media_generation = highest + 1 != 0 ? highest + 1 : 1;

    store->next_sequence = 1;
    store->oldest_sequence = 1;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        jrw_tc_lane* l = &store->lanes[lane];
        l->active_segment = 0;
        l->active_generation = 1;
        l->active_first_sequence = 1;
        l->oldest_segment = 0;
        l->oldest_generation = 1;
        l->oldest_first_sequence = 1;
        l->oldest_valid = true;
        l->history_segment = 0;
        l->history_generation = 1;
        l->history_first_sequence = 1;
        if (tc_write_segment_header(store, lane, 0, 1, 1) != JRW_STATUS_OK) {
            return JRW_STATUS_IO_ERROR;
        }
    }
    for (int i = 0; i < 2; ++i) {
        status = tc_retirement_commit(store, JRW_TC_ALL_ONES, JRW_TC_ALL_ONES);
        if (status != JRW_STATUS_OK) {
            return status;
        }
    }
    tc_super_encode(store->block, store);
    status = tc_write(store, 0, store->block);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    status = tc_write(store, store->geometry.block_count - 1, store->block);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    store->is_open = true;
    return JRW_STATUS_OK;
}

jrw_status JrwTripleCircularFormat(const jrw_block_device* device, jrw_tc_store* store) {
    return tc_format(device, store, false);
}

jrw_status JrwTripleCircularFormatQualification(const jrw_block_device* device, jrw_tc_store* store) {
    return tc_format(device, store, true);
}

bool tc_find_oldest_forward(jrw_tc_store* store, uint32_t lane, uint32_t from,
                            const jrw_tc_segment_position* active, jrw_tc_segment_position* oldest) {
    uint32_t count = store->lanes[lane].segment_count;
    for (uint32_t attempt = 1; attempt <= count; ++attempt) {
        uint32_t candidate = (from + attempt) % count;
        if (tc_retired(store, lane, candidate)) {
            continue;
        }
        if (candidate == active->segment) {
            *oldest = *active;
            return true;
        }
        jrw_tc_segment_fields fields{};
        if (tc_read_segment_header(store, lane, candidate, &fields) &&
            fields.generation < active->generation && fields.first_sequence < active->first_sequence) {
            oldest->segment = candidate;
            oldest->generation = fields.generation;
            oldest->first_sequence = fields.first_sequence;
            return true;
        }
    }
    return false;
}

void tc_find_lane_history(jrw_tc_store* store, uint32_t lane, uint32_t max_reads) {
    jrw_tc_lane* l = &store->lanes[lane];
    const bool from_oldest = l->oldest_valid;
    l->history_segment = from_oldest ? l->oldest_segment : l->active_segment;
    l->history_generation = from_oldest ? l->oldest_generation : l->active_generation;
    l->history_first_sequence = from_oldest ? l->oldest_first_sequence : l->active_first_sequence;
    // Going back over retired segments only: each segment opened increased the generation by
    // one, so the history goes on while the generations do. Segments with other generations
    // (retired on an earlier lap, or a failed opening) are stepped over. A retired segment's
    // header block alone tells its generation and first sequence: it is written first when the
    // segment opens and never rewritten.
    const uint32_t count = l->segment_count;
    const uint32_t start = l->history_segment;
    for (uint32_t step = 1; step < count && step <= max_reads; ++step) {
        const uint32_t previous = (start + count - step) % count;
        if (!tc_retired(store, lane, previous)) {
            break;
        }
        jrw_tc_segment_fields fields{};
        if (tc_read_segment_header_block(store, lane, previous, &fields) &&
            fields.generation + 1 == l->history_generation &&
            fields.first_sequence < l->history_first_sequence) {
            l->history_segment = previous;
            l->history_generation = fields.generation;
            l->history_first_sequence = fields.first_sequence;
        }
    }
}

bool tc_refresh_lane_oldest(jrw_tc_store* store, uint32_t lane) {
    jrw_tc_lane* l = &store->lanes[lane];
    bool found = false;
    jrw_tc_segment_fields best{};
    uint32_t best_segment = 0;
    for (uint32_t s = 0; s < l->segment_count; ++s) {
        jrw_tc_segment_fields fields{};
        if (tc_retired(store, lane, s) || !tc_read_segment_header(store, lane, s, &fields)) {
            continue;
        }
        if (!found || fields.first_sequence < best.first_sequence) {
            found = true;
            best = fields;
            best_segment = s;
        }
    }
    l->oldest_valid = found;
    if (found) {
        l->oldest_segment = best_segment;
        l->oldest_generation = best.generation;
        l->oldest_first_sequence = best.first_sequence;
    }
    return found;
}

namespace {

// Checks a lane's checkpoint values against the card and rolls the lane forward by one segment
// when an advance reached the card but not the checkpoint. A checkpoint written by a retirement
// may name a retired active or oldest segment: the lane then rolls forward over the advance that
// followed, or waits on its retired segment for the next append to move it on.
bool validate_lane(jrw_tc_store* store, uint32_t lane) {
    jrw_tc_lane* l = &store->lanes[lane];
    const uint32_t checkpoint_segment = l->active_segment;
    const uint64_t checkpoint_generation = l->active_generation;
    const bool active_retired = tc_retired(store, lane, l->active_segment);
    bool oldest_moves = tc_retired(store, lane, l->oldest_segment);
    uint32_t next = 0;
    const bool has_next = tc_adjacent_usable_segment(store, lane, l->active_segment, true, &next);
    if (!active_retired) {
        jrw_tc_segment_fields active{};
        if (!tc_read_segment_header(store, lane, l->active_segment, &active)) {
            return false;
        }
        if (active.generation != l->active_generation || active.first_sequence != l->active_first_sequence) {
            // When the active segment is the lane's only usable one, an advance reopens it in
            // place: it then carries the next generation and a higher first sequence.
            if (!has_next || next != l->active_segment || active.generation != l->active_generation + 1 ||
                active.first_sequence <= l->active_first_sequence) {
                return false;
            }
            oldest_moves = oldest_moves || l->oldest_segment == l->active_segment;
            l->active_generation = active.generation;
            l->active_first_sequence = active.first_sequence;
        }
    }

    if (has_next && next != l->active_segment) {
        jrw_tc_segment_fields fields{};
        if (tc_read_segment_header(store, lane, next, &fields) && fields.generation > l->active_generation) {
            if (fields.generation != l->active_generation + 1 ||
                fields.first_sequence <= l->active_first_sequence) {
                return false;
            }
            if (next == l->oldest_segment) {
                oldest_moves = true;
            }
            l->active_segment = next;
            l->active_generation = fields.generation;
            l->active_first_sequence = fields.first_sequence;
        }
    }

    if (oldest_moves) {
        const jrw_tc_segment_position active{l->active_segment, l->active_generation,
                                             l->active_first_sequence};
        jrw_tc_segment_position oldest{};
        if (tc_find_oldest_forward(store, lane, l->oldest_segment, &active, &oldest)) {
            l->oldest_segment = oldest.segment;
            l->oldest_generation = oldest.generation;
            l->oldest_first_sequence = oldest.first_sequence;
            l->oldest_valid = true;
        } else {
            // Nothing usable is left behind the retired active segment.
            l->oldest_segment = l->active_segment;
            l->oldest_generation = l->active_generation;
            l->oldest_first_sequence = l->active_first_sequence;
            l->oldest_valid = false;
        }
    } else {
        jrw_tc_segment_fields oldest{};
        if (!tc_read_segment_header(store, lane, l->oldest_segment, &oldest) ||
            oldest.generation != l->oldest_generation || oldest.first_sequence != l->oldest_first_sequence) {
            return false;
        }
    }
    // A lane rolled forward is ahead of the card's checkpoint: it commits before it moves again.
    l->commit_pending = l->commit_pending || l->active_segment != checkpoint_segment ||
                        l->active_generation != checkpoint_generation;
    return l->oldest_first_sequence <= l->active_first_sequence;
}

// Counts the committed records of the active segment and rebuilds its running summary. A retired
// active segment counts only while its header still names the lane's active generation.
void scan_active_records(jrw_tc_store* store, uint32_t lane) {
    jrw_tc_lane* l = &store->lanes[lane];
    uint32_t limit = store->records_per_segment;
    jrw_tc_segment_fields header{};
    if (tc_retired(store, lane, l->active_segment) &&
        (!tc_read_segment_header(store, lane, l->active_segment, &header) ||
         header.generation != l->active_generation || header.first_sequence != l->active_first_sequence)) {
        limit = 0;
    }
    l->active_records =
        tc_count_committed_records(store, lane, l->active_segment, l->active_first_sequence, limit, l);
}

// The open's reads stay within what the format allows whatever the card holds: the superblocks,
// the retirement copies and checkpoints, and per lane its validation (8), a walk of 146 segments
// and the count of a full active segment (2 x 1023 + 2). The active segments' counts and the
// validations are read first; what they leave of this budget goes to the walks, each later lane
// keeping a walk of 146 reads, and then to counting retired segments.
constexpr uint64_t kLaneWalkReads = JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE;
constexpr uint64_t kLaneOpenReads = 8 + kLaneWalkReads + 2 * JRW_TC_RECORDS_PER_SEGMENT + 2;

uint64_t reads_left(const jrw_tc_store* store, uint64_t budget, uint64_t reserve) {
    const uint64_t used = store->read_stats.open_read_blocks + reserve;
    return used < budget ? budget - used : 0;
}

// Rebuilds a lane's range index by walking back from the active segment to its history start,
// over at most 146 entries (the active one included, so that the index keeps no hole) and
// within the reads the budget leaves. A previous segment belongs to the chain when its
// generation and first sequence are both lower; its record count is bounded by the first
// sequence of the segment after it. A sealed segment enters through its trailer. A retired
// segment of the lane's history
// enters with the records it committed when the budget allows counting them; otherwise they
// are counted when a read first needs them. A segment opened and never sealed is passed without
// an entry.
void rebuild_lane(jrw_tc_store* store, uint32_t lane, uint64_t budget, uint64_t later_lanes_reserve) {
    jrw_tc_lane* l = &store->lanes[lane];
    uint32_t entries = 0;
    const jrw_tc_segment_fields active = tc_active_segment_fields(store, lane);
    if (l->active_records > 0 && active.summary_valid) {
        tc_range_index_upsert(store, lane, &active, l->active_records);
        entries = 1;
    }
    const uint32_t count = l->segment_count;
    uint32_t current = l->active_segment;
    uint64_t current_generation = l->active_generation;
    uint64_t current_first = l->active_first_sequence;
    for (uint32_t step = 1;
         step < count && current != l->history_segment && entries < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE &&
         reads_left(store, budget, later_lanes_reserve) > 0;
         ++step) {
        const uint32_t previous = (current + count - 1) % count;
        current = previous;
        jrw_tc_segment_fields fields{};
        bool found = false;
        if (tc_retired(store, lane, previous)) {
            found = tc_read_segment_header_block(store, lane, previous, &fields) &&
                    tc_retired_segment_in_history(store, lane, &fields);
        } else if (tc_read_segment_trailer_block(store, lane, previous, &fields) &&
                   fields.generation >= l->history_generation &&
                   fields.first_sequence >= l->history_first_sequence) {
            found = true;
        } else if (reads_left(store, budget, later_lanes_reserve) > 0) {
            // No trailer, or one older than the lane's history: a segment reopened but left before
            // its trailer was rewritten (a cut between its header and its trailer, then a lane
            // that moved on without records) keeps an earlier lap's trailer. Its header tells.
            found = tc_read_segment_header_block(store, lane, previous, &fields);
        }
        if (!found || fields.generation >= current_generation || fields.first_sequence >= current_first) {
            continue;
        }
        const uint64_t span = current_first - fields.first_sequence;
        const uint32_t bound =
            span < store->records_per_segment ? static_cast<uint32_t>(span) : store->records_per_segment;
        if (!tc_retired(store, lane, previous)) {
            // A segment the lane left without sealing it holds no record: it opened and was
            // left empty (the lane missed records), or a cut came before its first record.
            if (fields.summary_valid) {
                tc_range_index_upsert(store, lane, &fields, bound);
                entries += 1;
            }
        } else {
            // Counting reads 2 blocks a record and 1 that ends it; the rest of the walk keeps
            // one read a step.
            const uint64_t cost = 2ull * bound + 1 + (step < kLaneWalkReads ? kLaneWalkReads - step : 0);
            if (cost <= reads_left(store, budget, later_lanes_reserve) &&
                tc_count_and_index_retired(store, lane, &fields, bound) > 0) {
                entries += 1;
            }
        }
        current_generation = fields.generation;
        current_first = fields.first_sequence;
    }
}

jrw_status open_from_checkpoint(jrw_tc_store* store) {
    if (!store->recovery_checkpoint_loaded) {
        return JRW_STATUS_CORRUPT;
    }
    tc_range_index_clear(store);
    store->next_sequence = 1;
    store->oldest_sequence = ~0ull;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (!validate_lane(store, lane)) {
            return JRW_STATUS_CORRUPT;
        }
        scan_active_records(store, lane);
    }
    const uint64_t budget =
        2 + 3 * (1 + tc_retirement_data_blocks(store)) + 3 + JRW_TC_LANES * kLaneOpenReads;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const uint64_t later_lanes_reserve = (JRW_TC_LANES - 1 - lane) * kLaneWalkReads;
        // The history search keeps this lane's walk.
        const uint64_t history_reads = reads_left(store, budget, later_lanes_reserve + kLaneWalkReads);
        tc_find_lane_history(
            store, lane, history_reads > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(history_reads));
        rebuild_lane(store, lane, budget, later_lanes_reserve);
        const jrw_tc_lane* l = &store->lanes[lane];
        if (l->history_first_sequence < store->oldest_sequence) {
            store->oldest_sequence = l->history_first_sequence;
        }
        uint64_t end = l->active_first_sequence + l->active_records;
        if (end > store->next_sequence) {
            store->next_sequence = end;
        }
    }
    return JRW_STATUS_OK;
}

} // namespace

jrw_status tc_open(const jrw_block_device* device, jrw_tc_store* store, bool allow_qualification) {
    if (device == nullptr || store == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    jrw_status status = attach_device(device, store);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    const uint64_t last = store->geometry.block_count - 1;
    jrw_tc_super_fields primary{};
    jrw_tc_super_fields second{};
    bool primary_read = tc_read(store, 0, store->block) == JRW_STATUS_OK;
    bool primary_valid = primary_read && tc_super_decode(store->block, &store->geometry, &primary);
    bool second_read = tc_read(store, last, store->block) == JRW_STATUS_OK;
    bool second_valid = second_read && tc_super_decode(store->block, &store->geometry, &second);
    if (!primary_valid && !second_valid) {
        return (!primary_read && !second_read) ? JRW_STATUS_IO_ERROR : JRW_STATUS_CORRUPT;
    }
    const jrw_tc_super_fields& super =
        (primary_valid && (!second_valid || primary.media_generation >= second.media_generation)) ? primary
                                                                                                  : second;

    store->media_generation = super.media_generation;
    const uint32_t required = JRW_TC_FEATURE_DURABLE_RETIREMENT | JRW_TC_FEATURE_RANGE_ENVELOPES;
    if ((super.features & required) != required) {
        return JRW_STATUS_UNSUPPORTED;
    }
    store->qualification_media = (super.features & JRW_TC_FEATURE_QUALIFICATION_MEDIA) != 0;
    store->recovery_checkpoint_media = (super.features & JRW_TC_FEATURE_RECOVERY_CHECKPOINT) != 0;
    if (store->qualification_media && !allow_qualification) {
        return JRW_STATUS_UNSUPPORTED;
    }
    store->records_per_segment =
        store->qualification_media ? JRW_TC_QUALIFICATION_RECORDS_PER_SEGMENT : JRW_TC_RECORDS_PER_SEGMENT;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        store->lanes[lane].first_block = super.lane_first_block[lane];
        store->lanes[lane].segment_count = super.lane_segment_count[lane];
    }
    const jrw_tc_lane& lane2 = store->lanes[JRW_TC_LANES - 1];
    if (lane2.first_block + static_cast<uint64_t>(lane2.segment_count) * JRW_TC_SEGMENT_BLOCKS >
        tc_retirement_copy_block(store, 0)) {
        return JRW_STATUS_CORRUPT;
    }
    // Appends steer writes by the lane table, so it must be exactly the layout this card gets.
    uint64_t first[JRW_TC_LANES];
    uint32_t count[JRW_TC_LANES];
    if (!tc_compute_layout(store->geometry.block_count, store->geometry.block_size,
                           store->qualification_media, first, count)) {
        return JRW_STATUS_CORRUPT;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (store->lanes[lane].first_block != first[lane] ||
            store->lanes[lane].segment_count != count[lane]) {
            return JRW_STATUS_CORRUPT;
        }
    }
    status = tc_retirement_open(store);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    if (!store->recovery_checkpoint_media) {
        return JRW_STATUS_UNSUPPORTED;
    }
    status = open_from_checkpoint(store);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    store->read_stats.open_segment_header_blocks = store->read_stats.segment_header_blocks;
    store->is_open = true;
    return JRW_STATUS_OK;
}

jrw_status JrwTripleCircularOpenQualification(const jrw_block_device* device, jrw_tc_store* store) {
    return tc_open(device, store, true);
}
