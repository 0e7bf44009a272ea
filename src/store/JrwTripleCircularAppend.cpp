// Append of one record into the three lanes, segment advance and retirement of bad segments.

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace {

uint64_t slot_data_block(const jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot) {
    return tc_segment_block(store, lane, segment) + 1 + 2 * static_cast<uint64_t>(slot);
}

// The oldest first sequence over the lanes' histories (which start at or before their oldest
// segments).
void update_oldest_sequence(jrw_tc_store* store) {
    uint64_t oldest = ~0ull;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane* l = &store->lanes[lane];
        if (l->history_first_sequence < oldest) {
            oldest = l->history_first_sequence;
        }
    }
    store->oldest_sequence = oldest;
}

// Commits the retirement copies for a change of this lane. An append tries a failing retirement
// area once: when a commit already failed during this append, the next ones are not tried.
jrw_status commit_lane(jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    store->lanes[lane].commit_pending = true;
    if (store->retirement_area_failed && store->failed_commit_sequence == store->next_sequence) {
        return JRW_STATUS_IO_ERROR;
    }
    return tc_retirement_commit(store, lane, segment);
}

// A lane may leave its active segment only when the card's checkpoint reaches it, or reaches the
// segment it came from: the open rolls a lane forward over one uncommitted advance, not two. A
// pending commit is tried again first.
bool lane_may_advance(jrw_tc_store* store, uint32_t lane) {
    const jrw_tc_lane* l = &store->lanes[lane];
    return !l->commit_pending || commit_lane(store, lane, l->active_segment) == JRW_STATUS_OK;
}

// A write of this lane failed: retire its active segment and move the lane on behind the record.
bool fail_lane(jrw_tc_store* store, uint32_t lane, uint64_t sequence) {
    if (tc_retire(store, lane, store->lanes[lane].active_segment) == JRW_STATUS_OK) {
        tc_advance_lane(store, lane, sequence + 1);
    }
    return false;
}

struct AppendRecord {
    uint64_t sequence;
    uint64_t timestamp;
    uint32_t type;
    const uint8_t* payload;
    uint32_t payload_length;
};

bool append_lane(jrw_tc_store* store, uint32_t lane, const AppendRecord& record) {
    jrw_tc_lane* l = &store->lanes[lane];
    const uint64_t q = record.sequence;
    const bool retired = tc_retired(store, lane, l->active_segment);
    const bool leave = retired || l->active_records >= store->records_per_segment ||
                       q != l->active_first_sequence + l->active_records;
    if (leave && !lane_may_advance(store, lane)) {
        return false;
    }
    if (retired) {
        // A retired segment is never written again, not even sealed.
        if (!tc_advance_lane(store, lane, q)) {
            return false;
        }
    } else if (leave) {
        // Full, or the lane missed records: seal what it holds and start a new segment at q.
        if (l->active_records > 0 && tc_seal_active_range_envelope(store, lane) != JRW_STATUS_OK) {
            return fail_lane(store, lane, q);
        }
        if (!tc_advance_lane(store, lane, q)) {
            return false;
        }
    }

    const uint32_t slot = l->active_records;
    const uint32_t segment = l->active_segment;
    if (slot + 1 < store->records_per_segment &&
        tc_invalidate_slot_commit(store, lane, segment, slot + 1) != JRW_STATUS_OK) {
        return fail_lane(store, lane, q);
    }

    jrw_record_header_fields header{};
    header.sequence = q;
    header.timestamp = record.timestamp;
    header.type = record.type;
    header.payload_length = record.payload_length;
    header.payload_crc32 = jrw_crc32(record.payload, record.payload_length);
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    jrw_record_header_encode(store->block, &header);
    for (uint32_t i = 0; i < record.payload_length; ++i) {
        store->block[JRW_RECORD_HEADER_ENCODED_SIZE + i] = record.payload[i];
    }
    const uint64_t data = slot_data_block(store, lane, segment, slot);
    if (tc_write(store, data, store->block) != JRW_STATUS_OK) {
        return fail_lane(store, lane, q);
    }
    tc_boundary(store, JRW_TC_BOUNDARY_RECORD_DATA_DURABLE, lane, segment, data, q);

    jrw_record_commit_fields commit{};
    commit.sequence = q;
    commit.data_crc32 = jrw_crc32(store->block, JRW_TC_BLOCK_SIZE);
    commit.committed = false;
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    jrw_record_commit_encode(store->block, &commit);
    if (tc_write(store, data + 1, store->block) != JRW_STATUS_OK) {
        return fail_lane(store, lane, q);
    }
    tc_boundary(store, JRW_TC_BOUNDARY_RECORD_COMMIT_PREPARED, lane, segment, data + 1, q);
    commit.committed = true;
    jrw_record_commit_encode(store->block, &commit);
    if (tc_write(store, data + 1, store->block) != JRW_STATUS_OK) {
        return fail_lane(store, lane, q);
    }
    tc_boundary(store, JRW_TC_BOUNDARY_RECORD_COMMIT_FINAL, lane, segment, data + 1, q);

    l->active_records += 1;
    tc_lane_note_timestamp(l, record.timestamp);
    jrw_tc_segment_fields fields = tc_active_segment_fields(store, lane);
    tc_range_index_upsert(store, lane, &fields, l->active_records);
    return true;
}

} // namespace

jrw_status tc_retire(jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    if (tc_retired(store, lane, segment)) {
        return JRW_STATUS_OK;
    }
    jrw_tc_lane* l = &store->lanes[lane];
    store->retired[lane][segment / 8] =
        static_cast<uint8_t>(store->retired[lane][segment / 8] | (1u << (segment % 8)));
    l->retired_segments += 1;
    // The records the active segment committed stay readable, and in the index, while it is in
    // the lane's history. Any other segment retired here is a candidate that could not be
    // opened, which the lane was about to reclaim.
    if (segment != l->active_segment) {
        tc_range_index_remove(store, lane, segment);
    }
    if (segment == l->oldest_segment) {
        l->oldest_valid = false;
    }
    return commit_lane(store, lane, segment);
}

bool tc_advance_lane(jrw_tc_store* store, uint32_t lane, uint64_t first_sequence) {
    jrw_tc_lane* l = &store->lanes[lane];
    if (l->commit_pending) {
        return false;
    }
    const uint64_t generation = l->active_generation + 1;
    bool opened = false;
    uint32_t candidate = 0;
    for (uint32_t attempt = 1; attempt <= l->segment_count && !opened; ++attempt) {
        candidate = (l->active_segment + attempt) % l->segment_count;
        if (tc_retired(store, lane, candidate)) {
            continue;
        }
        if (tc_write_segment_header(store, lane, candidate, generation, first_sequence) == JRW_STATUS_OK) {
            opened = true;
            continue;
        }
        if (candidate == l->active_segment) {
            // Reopening the lane's only usable segment in place began by invalidating its slot 0:
            // its records are gone, as they would be once it was reclaimed.
            l->active_records = 0;
            tc_range_index_remove(store, lane, candidate);
        }
        if (tc_retire(store, lane, candidate) != JRW_STATUS_OK) {
            return false;
        }
    }
    if (!opened) {
        return false;
    }
    // Work out the new oldest segment before any RAM state changes. When the oldest was reclaimed
    // or retired, it is the first usable segment after the new one whose header can be read (the
    // new segment itself when there is none), so a wrapped lane keeps its history.
    const jrw_tc_segment_position active{candidate, generation, first_sequence};
    jrw_tc_segment_position oldest{l->oldest_segment, l->oldest_generation, l->oldest_first_sequence};
    const bool reclaimed = l->oldest_valid && candidate == l->oldest_segment;
    const bool oldest_moves = reclaimed || !l->oldest_valid;
    if (oldest_moves && !tc_find_oldest_forward(store, lane, candidate, &active, &oldest)) {
        oldest = active;
    }

    tc_range_index_remove(store, lane, candidate);
    l->active_segment = candidate;
    l->active_generation = generation;
    l->active_first_sequence = first_sequence;
    l->active_records = 0;
    l->active_summary_valid = false;
    l->active_summary_overflow = false;
    l->active_first_timestamp = l->active_last_timestamp = 0;
    l->active_min_timestamp = l->active_max_timestamp = 0;
    l->oldest_segment = oldest.segment;
    l->oldest_generation = oldest.generation;
    l->oldest_first_sequence = oldest.first_sequence;
    l->oldest_valid = true;
    if (oldest_moves) {
        // Retired segments just before the new oldest may still hold the lane's older records;
        // those the history no longer reaches leave the index.
        tc_find_lane_history(store, lane, l->segment_count);
        tc_range_index_remove_retired_before(store, lane, l->history_first_sequence);
    }
    update_oldest_sequence(store);
    // The new segment is on the card. When its commit fails, the lane stays on it all the same:
    // the open rolls forward to it from the segment the card's checkpoint names, so the records
    // written there are found. The lane then waits there for a commit before it moves again.
    (void)commit_lane(store, lane, candidate);
    return true;
}

jrw_status JrwTripleCircularAppend(jrw_tc_store* store, uint64_t timestamp, uint32_t type,
                                   const uint8_t* payload, uint32_t payload_length, uint64_t* sequence,
                                   jrw_tc_health* health) {
    if (store == nullptr || !store->is_open || sequence == nullptr || health == nullptr ||
        (payload == nullptr && payload_length != 0) ||
        payload_length > store->geometry.block_size - JRW_RECORD_HEADER_ENCODED_SIZE ||
        payload_length > JRW_TC_RECORD_PAYLOAD_MAX || timestamp > 0xFFFFFFFFull) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    const AppendRecord record{store->next_sequence, timestamp, type, payload, payload_length};
    *sequence = record.sequence;
    uint32_t mask = 0;
    uint32_t taken = 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (append_lane(store, lane, record)) {
            mask |= 1u << lane;
            taken += 1;
        }
    }
    store->last_lane_mask = mask;
    store->next_sequence += 1;
    if (taken == 0) {
        store->lost_count += 1;
        *health = JRW_TC_HEALTH_LOST;
        return JRW_STATUS_IO_ERROR;
    }
    *health = taken == 1 ? JRW_TC_HEALTH_DEGRADED : JRW_TC_HEALTH_HEALTHY;
    if (!store->qualification_media) {
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            const jrw_tc_lane* l = &store->lanes[lane];
            uint64_t usable =
                l->segment_count > l->retired_segments ? l->segment_count - l->retired_segments : 0;
            if (usable * store->records_per_segment < JRW_TC_MIN_RECORDS_PER_LANE) {
                store->replace_media = true;
            }
        }
    }
    return JRW_STATUS_OK;
}
