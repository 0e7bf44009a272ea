// Reads by sequence with lane reconciliation, and the iterators with their bulk cache.

#include "store/JrwTripleCircularInternal.h"

namespace {

bool same_record(const jrw_record_view* a, const uint8_t* pa, const jrw_record_view* b, const uint8_t* pb) {
    // Sequence is not compared: both copies were read for the same sequence.
    if (a->timestamp != b->timestamp || a->type != b->type || a->payload_length != b->payload_length) {
        return false;
    }
    for (uint32_t i = 0; i < a->payload_length; ++i) {
        if (pa[i] != pb[i]) {
            return false;
        }
    }
    return true;
}

// One lane's copy of sequence q, read into the given 472-byte buffer.
jrw_status read_copy(jrw_tc_store* store, uint32_t lane, uint64_t q, jrw_record_view* view,
                     uint8_t* payload) {
    const jrw_tc_lane* l = &store->lanes[lane];
    // q lies in the active segment: its header must still match the lane's active generation and
    // first sequence, otherwise no other segment is tried.
    if (q >= l->active_first_sequence && q < l->active_first_sequence + l->active_records) {
        jrw_tc_segment_fields header{};
        if (!tc_read_segment_header(store, lane, l->active_segment, &header) ||
            header.generation != l->active_generation || header.first_sequence != l->active_first_sequence) {
            return JRW_STATUS_END;
        }
        // Slot index is the offset from the segment's first sequence.
        return tc_read_slot(store, lane, l->active_segment,
                            static_cast<uint32_t>(q - l->active_first_sequence), q, view, payload,
                            JRW_TC_RECORD_PAYLOAD_MAX);
    }
    // Every other segment is checked in index order; the first readable copy wins.
    for (uint32_t s = 0; s < l->segment_count; ++s) {
        if (s == l->active_segment) {
            continue;
        }
        // A retired segment still holds the records it committed while it is in the lane's
        // history; it may also be a bad area of the card, so a failed read there ends nothing.
        const bool retired = tc_retired(store, lane, s);
        jrw_tc_segment_fields header{};
        // Skips unreadable headers, segments whose capacity cannot hold q, and retired segments
        // outside the lane's history.
        if (!tc_read_segment_header(store, lane, s, &header) || q < header.first_sequence ||
            q - header.first_sequence >= store->records_per_segment ||
            (retired && !tc_retired_segment_in_history(store, lane, &header))) {
            continue;
        }
        // A segment left part-full holds stale slots behind its last record: only the slots
        // before the next segment's first sequence count.
        uint32_t records = tc_segment_record_bound(store, lane, s, header.generation, header.first_sequence);
        if (q - header.first_sequence >= records) {
            continue;
        }
        jrw_status status = tc_read_slot(store, lane, s, static_cast<uint32_t>(q - header.first_sequence), q,
                                         view, payload, JRW_TC_RECORD_PAYLOAD_MAX);
        // A successful read is returned; an I/O error on a live segment is returned as is; other
        // errors, and I/O errors on retired segments, let the scan continue.
        if (status == JRW_STATUS_OK || (status == JRW_STATUS_IO_ERROR && !retired)) {
            return status;
        }
    }
    return JRW_STATUS_END;
}

// Chooses among the valid copies held in the read scratch.
jrw_status select_read(jrw_tc_store* store, uint32_t valid_mask, jrw_tc_record* record, uint8_t* payload,
                       uint32_t capacity) {
    const jrw_tc_read_scratch* scratch = &store->read_scratch;
    record->valid_lane_mask = valid_mask;
    // No lane produced a copy: the record is reported lost.
    if (valid_mask == 0) {
        record->health = JRW_TC_HEALTH_LOST;
        return JRW_STATUS_END;
    }
    int chosen = -1;
    // Tries lane pairs (0,1), (0,2), (1,2) in order; the first pair that agrees picks its lower
    // lane. Mask 0b110 with lanes 1 and 2 equal picks lane 1.
    for (uint32_t i = 0; i < JRW_TC_LANES && chosen < 0; ++i) {
        for (uint32_t j = i + 1; j < JRW_TC_LANES && chosen < 0; ++j) {
            if ((valid_mask & (1u << i)) && (valid_mask & (1u << j)) &&
                same_record(&scratch->views[i], scratch->payload[i], &scratch->views[j],
                            scratch->payload[j])) {
                chosen = static_cast<int>(i);
            }
        }
    }
    if (chosen >= 0) {
        record->health = JRW_TC_HEALTH_HEALTHY;
    } else {
        // No two copies agree: the loop ends on the highest valid lane, which is used.
        uint32_t valid = 0;
        for (uint32_t i = 0; i < JRW_TC_LANES; ++i) {
            if (valid_mask & (1u << i)) {
                chosen = static_cast<int>(i);
                valid += 1;
            }
        }
        record->health = JRW_TC_HEALTH_DEGRADED;
        // A single surviving copy is degraded but not a mismatch; two or more that disagree are.
        if (valid > 1) {
            store->mismatch_count += 1;
        }
    }
    record->view = scratch->views[chosen];
    // view and health are already filled when the payload does not fit, so the caller sees the
    // needed length.
    if (record->view.payload_length > capacity) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    for (uint32_t i = 0; i < record->view.payload_length; ++i) {
        payload[i] = scratch->payload[chosen][i];
    }
    return JRW_STATUS_OK;
}

// ---- Iterator cursors --------------------------------------------------------------------------

void set_cursor(jrw_tc_store* store, jrw_tc_iterator_lane* cursor, uint32_t lane, uint32_t segment,
                uint64_t generation, uint64_t first_sequence) {
    cursor->segment = segment;
    cursor->generation = generation;
    cursor->first_sequence = first_sequence;
    // Record count comes from tc_segment_record_bound, so a part-full segment's stale slots are
    // excluded.
    cursor->records = tc_segment_record_bound(store, lane, segment, generation, first_sequence);
    cursor->valid = true;
}

bool has_index_entry(const jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    for (const jrw_tc_range_entry& e : store->range_index[lane]) {
        if (e.records != 0 && e.segment == segment) {
            return true;
        }
    }
    return false;
}

// A segment of the lane's history that the open could not enter in the index within its read
// budget (a retired one, or one left unsealed) has no entry yet. One that holds q lies among the
// segments just before `from` (the segment the index places the cursor on, or the active one)
// that have no entry: the cursor starts on the newest of them that begins at or before q, and
// its records are counted now.
bool set_cursor_on_unindexed_before(jrw_tc_store* store, jrw_tc_iterator_lane* cursor, uint32_t lane,
                                    uint32_t from, uint64_t q) {
    const uint32_t count = store->lanes[lane].segment_count;
    // Walks backwards modulo the segment count: with 8 segments and from 2 it visits 1, 0, 7, 6
    // and so on, stopping at an indexed segment or the history start.
    for (uint32_t step = 1; step < count; ++step) {
        const uint32_t previous = (from + count - step) % count;
        if (has_index_entry(store, lane, previous)) {
            return false;
        }
        jrw_tc_segment_fields header{};
        // Takes the newest unindexed segment that is in history and begins at or before q.
        if (tc_read_segment_header(store, lane, previous, &header) &&
            tc_retired_segment_in_history(store, lane, &header) && header.first_sequence <= q) {
            set_cursor(store, cursor, lane, previous, header.generation, header.first_sequence);
            return true;
        }
        if (previous == store->lanes[lane].history_segment) {
            return false;
        }
    }
    return false;
}

void set_cursor_from_index(jrw_tc_store* store, jrw_tc_iterator* it, uint32_t lane, uint64_t q) {
    jrw_tc_iterator_lane* cursor = &it->lanes[lane];
    *cursor = jrw_tc_iterator_lane{};
    const jrw_tc_range_entry* chosen = nullptr;
    // Prefers the entry that contains q; otherwise keeps the entry with the smallest first
    // sequence above q.
    for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
        const jrw_tc_range_entry* entry = &store->range_index[lane][i];
        if (entry->records == 0) {
            continue;
        }
        uint64_t first = tc_range_entry_first_sequence(entry);
        if (first <= q && q < tc_range_entry_end_sequence(entry)) {
            chosen = entry;
            break;
        }
        if (first > q && (chosen == nullptr || first < tc_range_entry_first_sequence(chosen))) {
            chosen = entry;
        }
    }
    const jrw_tc_lane* l = &store->lanes[lane];
    // When no entry contains q, unindexed segments just before the chosen entry (or before the
    // active segment) may hold it.
    if ((chosen == nullptr || tc_range_entry_first_sequence(chosen) > q) &&
        set_cursor_on_unindexed_before(store, cursor, lane,
                                       chosen != nullptr ? chosen->segment : l->active_segment, q)) {
        return;
    }
    jrw_tc_segment_fields header{};
    // The on-card header must still match the entry; otherwise the cursor stays invalid from the
    // reset above.
    if (chosen == nullptr || !tc_read_segment_header(store, lane, chosen->segment, &header) ||
        header.first_sequence != tc_range_entry_first_sequence(chosen)) {
        return;
    }
    cursor->segment = chosen->segment;
    cursor->generation = header.generation;
    cursor->first_sequence = header.first_sequence;
    // The active segment is still filling, so the lane's live count is used instead of the entry's
    // count.
    cursor->records = (chosen->segment == l->active_segment && header.generation == l->active_generation)
                          ? l->active_records
                          : chosen->records;
    cursor->valid = true;
}

void advance_cursor(jrw_tc_store* store, jrw_tc_iterator_lane* cursor, uint32_t lane) {
    const jrw_tc_lane* l = &store->lanes[lane];
    // The active segment ends the lane's history, so there is nothing after it.
    if (!cursor->valid ||
        (cursor->segment == l->active_segment && cursor->generation == l->active_generation)) {
        cursor->valid = false;
        return;
    }
    uint32_t next = 0;
    jrw_tc_segment_fields fields{};
    if (!tc_next_history_segment(store, lane, cursor->segment, cursor->generation, cursor->first_sequence,
                                 &next, &fields)) {
        cursor->valid = false;
        return;
    }
    set_cursor(store, cursor, lane, next, fields.generation, fields.first_sequence);
}

bool position_cursor(jrw_tc_store* store, jrw_tc_iterator_lane* cursor, uint32_t lane, uint64_t q) {
    for (;;) {
        // Cursors only move forward: q before the cursor's start cannot be reached.
        if (!cursor->valid || q < cursor->first_sequence) {
            return false;
        }
        // q inside [first_sequence, first_sequence + records); otherwise step to the next history
        // segment and retry. Cursor [100,132) with q 140 advances.
        if (q < cursor->first_sequence + cursor->records) {
            return true;
        }
        advance_cursor(store, cursor, lane);
    }
}

// ---- Bulk refill -------------------------------------------------------------------------------

void offer_candidate(jrw_tc_bulk_cache* cache, uint32_t i, uint32_t lane, const jrw_record_view* view,
                     const uint8_t* payload) {
    jrw_tc_record* record = &cache->records[i];
    // Every lane that decoded a copy joins the mask, even one that disagrees.
    record->valid_lane_mask |= 1u << lane;
    // The first copy becomes the candidate; an equal later copy sets majority; a differing one
    // sets conflict only while no majority exists. Copies A, A, B end with majority; A, B, A set
    // both flags.
    if (!cache->candidate_valid[i]) {
        cache->candidate_valid[i] = true;
        record->view = *view;
        for (uint32_t b = 0; b < view->payload_length; ++b) {
            cache->payload[i][b] = payload[b];
        }
    } else if (same_record(&record->view, cache->payload[i], view, payload)) {
        cache->candidate_majority[i] = true;
    } else if (!cache->candidate_majority[i]) {
        cache->candidate_conflict[i] = true;
    }
}

void clear_cache_records(jrw_tc_bulk_cache* cache) {
    for (uint32_t i = 0; i < JRW_TC_BULK_RECORDS; ++i) {
        cache->candidate_valid[i] = false;
        cache->candidate_majority[i] = false;
        cache->candidate_conflict[i] = false;
        cache->records[i] = jrw_tc_record{};
    }
}

const uint8_t* raw_block(const jrw_tc_bulk_cache* cache, uint32_t index) {
    // Blocks lie back to back in raw_words, JRW_TC_BLOCK_SIZE bytes apart.
    return reinterpret_cast<const uint8_t*>(cache->raw_words) +
           static_cast<size_t>(index) * JRW_TC_BLOCK_SIZE;
}

uint64_t cursor_block(const jrw_tc_store* store, const jrw_tc_iterator_lane* cursor, uint32_t lane,
                      uint64_t q) {
    // Two blocks per slot, counted from the block after the segment's first: offset 3 gives
    // segment block + 7.
    return tc_segment_block(store, lane, cursor->segment) + 1 + 2 * (q - cursor->first_sequence);
}

bool primary_refill(jrw_tc_store* store, jrw_tc_iterator* it, const bool positioned[JRW_TC_LANES], uint64_t s,
                    uint32_t n) {
    jrw_tc_bulk_cache* cache = &store->bulk_cache;
    // The start lane rotates with s; only the first positioned lane from there is read, and any
    // failure returns false without trying another lane.
    const uint32_t primary = static_cast<uint32_t>(s % JRW_TC_LANES);
    for (uint32_t d = 0; d < JRW_TC_LANES; ++d) {
        uint32_t lane = (primary + d) % JRW_TC_LANES;
        if (!positioned[lane]) {
            continue;
        }
        if (tc_read_blocks(store, cursor_block(store, &it->lanes[lane], lane, s), 2 * n,
                           reinterpret_cast<uint8_t*>(cache->raw_words)) != JRW_STATUS_OK) {
            return false;
        }
        store->read_stats.bulk_blocks += 2 * n;
        for (uint32_t i = 0; i < n; ++i) {
            jrw_tc_record* record = &cache->records[i];
            if (tc_decode_slot(store, raw_block(cache, 2 * i), raw_block(cache, 2 * i + 1), s + i,
                               &record->view, cache->payload[i],
                               JRW_TC_RECORD_PAYLOAD_MAX) != JRW_STATUS_OK) {
                return false;
            }
            // One unchecked copy per record, hence degraded with a single-lane mask.
            record->health = JRW_TC_HEALTH_DEGRADED;
            record->valid_lane_mask = 1u << lane;
        }
        return true;
    }
    return false;
}

void resolve_conflict(jrw_tc_store* store, const jrw_tc_iterator* it, const bool positioned[JRW_TC_LANES],
                      uint64_t q, uint32_t i) {
    jrw_tc_bulk_cache* cache = &store->bulk_cache;
    uint32_t valid = 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (positioned[lane]) {
            const jrw_tc_iterator_lane* cursor = &it->lanes[lane];
            // Re-reads the slot from each positioned lane into the read scratch so select_read can
            // compare whole copies.
            if (tc_read_slot(store, lane, cursor->segment, static_cast<uint32_t>(q - cursor->first_sequence),
                             q, &store->read_scratch.views[lane], store->read_scratch.payload[lane],
                             JRW_TC_RECORD_PAYLOAD_MAX) == JRW_STATUS_OK) {
                valid |= 1u << lane;
            }
        }
    }
    select_read(store, valid, &cache->records[i], cache->payload[i], JRW_TC_RECORD_PAYLOAD_MAX);
}

void refill(jrw_tc_store* store, jrw_tc_iterator* it, const bool positioned[JRW_TC_LANES], uint64_t s,
            uint32_t n) {
    jrw_tc_bulk_cache* cache = &store->bulk_cache;
    clear_cache_records(cache);
    cache->first_sequence = s;
    cache->record_count = n;
    cache->valid = true;
    // Ownership and primary mode are checked by JrwTripleCircularIteratorNext before reusing the
    // run.
    cache->owner = it;
    cache->owner_primary = it->validated_primary;
    store->read_stats.bulk_refills += 1;

    // Fast path from one lane; on failure its partial records are cleared and the all-lane path
    // runs.
    if (it->validated_primary) {
        if (primary_refill(store, it, positioned, s, n)) {
            return;
        }
        store->read_stats.bulk_fallbacks += 1;
        clear_cache_records(cache);
    }

    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (!positioned[lane]) {
            continue;
        }
        const jrw_tc_iterator_lane* cursor = &it->lanes[lane];
        jrw_record_view view{};
        // Decodes into scratch slot 0 as staging; offer_candidate copies what it keeps.
        uint8_t* payload = store->read_scratch.payload[0];
        if (tc_read_blocks(store, cursor_block(store, cursor, lane, s), 2 * n,
                           reinterpret_cast<uint8_t*>(cache->raw_words)) == JRW_STATUS_OK) {
            store->read_stats.bulk_blocks += 2 * n;
            for (uint32_t i = 0; i < n; ++i) {
                if (tc_decode_slot(store, raw_block(cache, 2 * i), raw_block(cache, 2 * i + 1), s + i, &view,
                                   payload, JRW_TC_RECORD_PAYLOAD_MAX) == JRW_STATUS_OK) {
                    offer_candidate(cache, i, lane, &view, payload);
                }
            }
        } else {
            // Bulk read failed: the lane's slots are read one by one instead.
            store->read_stats.bulk_fallbacks += 1;
            for (uint32_t i = 0; i < n; ++i) {
                if (tc_read_slot(store, lane, cursor->segment,
                                 static_cast<uint32_t>(s + i - cursor->first_sequence), s + i, &view, payload,
                                 JRW_TC_RECORD_PAYLOAD_MAX) == JRW_STATUS_OK) {
                    offer_candidate(cache, i, lane, &view, payload);
                }
            }
        }
    }
    // Majority gives healthy; conflict without majority is resolved by re-reading; a lone copy is
    // degraded; no copy leaves mask zero so Next skips it.
    for (uint32_t i = 0; i < n; ++i) {
        jrw_tc_record* record = &cache->records[i];
        if (cache->candidate_majority[i]) {
            record->health = JRW_TC_HEALTH_HEALTHY;
        } else if (cache->candidate_conflict[i]) {
            store->read_stats.bulk_fallbacks += 1;
            resolve_conflict(store, it, positioned, s + i, i);
        } else if (cache->candidate_valid[i]) {
            record->health = JRW_TC_HEALTH_DEGRADED;
        } else {
            record->valid_lane_mask = 0;
        }
    }
}

// Positions every cursor on s first, then sizes the bulk run so that it crosses no segment
// boundary of any lane.
uint32_t position_and_count(jrw_tc_store* store, jrw_tc_iterator* it, uint64_t s,
                            bool positioned[JRW_TC_LANES]) {
    // Run length starts at the records left in the iterator's range, capped by the cache size.
    uint64_t n = it->end_sequence - s;
    if (n > JRW_TC_BULK_RECORDS) {
        n = JRW_TC_BULK_RECORDS;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        jrw_tc_iterator_lane* cursor = &it->lanes[lane];
        positioned[lane] = position_cursor(store, cursor, lane, s);
        if (positioned[lane]) {
            // Records left in this lane's current segment limit the run.
            uint64_t left = cursor->first_sequence + cursor->records - s;
            n = left < n ? left : n;
        } else if (cursor->valid && cursor->first_sequence > s) {
            uint64_t gap = cursor->first_sequence - s;
            n = gap < n ? gap : n;
        }
    }
    return n < 1 ? 1 : static_cast<uint32_t>(n);
}

void begin_common(jrw_tc_store* store, jrw_tc_iterator* it, uint64_t first, uint64_t end, bool primary) {
    *it = jrw_tc_iterator{};
    it->store = store;
    it->sequence = first;
    it->end_sequence = end;
    it->validated_primary = primary;
    // The cache is shared by the store, so a new iterator must not reuse records from an earlier
    // one.
    store->bulk_cache.valid = false;
}

jrw_status begin_range(jrw_tc_store* store, jrw_tc_iterator* it, uint64_t first, uint64_t end, bool primary) {
    // The range must lie inside [visible first sequence, next_sequence].
    if (store == nullptr || !store->is_open || it == nullptr || first > end ||
        first < JrwTripleCircularVisibleFirstSequence(store) || end > store->next_sequence) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    begin_common(store, it, first, end, primary);
    bool any = false;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        set_cursor_from_index(store, it, lane, first);
        any = any || it->lanes[lane].valid;
    }
    // An empty range succeeds without cursors; otherwise at least one lane must have found a
    // segment.
    return (first == end || any) ? JRW_STATUS_OK : JRW_STATUS_CORRUPT;
}

} // namespace

jrw_status JrwTripleCircularRead(jrw_tc_store* store, uint64_t sequence, jrw_tc_record* record,
                                 uint8_t* payload, uint32_t capacity) {
    if (store == nullptr || !store->is_open || record == nullptr || payload == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    *record = jrw_tc_record{};
    uint32_t valid = 0;
    // Each lane's copy lands in its own scratch slot for select_read to compare.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (read_copy(store, lane, sequence, &store->read_scratch.views[lane],
                      store->read_scratch.payload[lane]) == JRW_STATUS_OK) {
            valid |= 1u << lane;
        }
    }
    return select_read(store, valid, record, payload, capacity);
}

void JrwTripleCircularIteratorBegin(jrw_tc_store* store, jrw_tc_iterator* iterator) {
    if (iterator == nullptr) {
        return;
    }
    if (store == nullptr) {
        *iterator = jrw_tc_iterator{};
        return;
    }
    begin_common(store, iterator, store->oldest_sequence, store->next_sequence, false);
    // A closed store leaves the iterator with its range set but no valid cursors;
    // JrwTripleCircularIteratorNext rejects it.
    if (!store->is_open) {
        return;
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        jrw_tc_lane* l = &store->lanes[lane];
        if (!l->oldest_valid) {
            tc_refresh_lane_oldest(store, lane);
        }
        // The lane's history starts at its oldest segment or at retired segments before it.
        set_cursor(store, &iterator->lanes[lane], lane, l->history_segment, l->history_generation,
                   l->history_first_sequence);
    }
}

jrw_status JrwTripleCircularIteratorBeginRange(jrw_tc_store* store, jrw_tc_iterator* iterator, uint64_t first,
                                               uint64_t end) {
    return begin_range(store, iterator, first, end, false);
}

jrw_status JrwTripleCircularIteratorBeginRangeValidatedPrimary(jrw_tc_store* store, jrw_tc_iterator* iterator,
                                                               uint64_t first, uint64_t end) {
    return begin_range(store, iterator, first, end, true);
}

jrw_status JrwTripleCircularIteratorNext(jrw_tc_iterator* iterator, jrw_tc_record* record, uint8_t* payload,
                                         uint32_t capacity) {
    if (iterator == nullptr || iterator->store == nullptr || !iterator->store->is_open || record == nullptr ||
        payload == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    jrw_tc_store* store = iterator->store;
    jrw_tc_bulk_cache* cache = &store->bulk_cache;
    for (;;) {
        const uint64_t s = iterator->sequence;
        if (s >= iterator->end_sequence) {
            return JRW_STATUS_END;
        }
        // Refill when the cache is invalid, owned by another iterator, filled in the other primary
        // mode, or does not contain s.
        if (!cache->valid || cache->owner != iterator ||
            cache->owner_primary != iterator->validated_primary || s < cache->first_sequence ||
            s >= cache->first_sequence + cache->record_count) {
            bool positioned[JRW_TC_LANES];
            uint32_t n = position_and_count(store, iterator, s, positioned);
            refill(store, iterator, positioned, s, n);
        }
        const uint32_t i = static_cast<uint32_t>(s - cache->first_sequence);
        const jrw_tc_record* cached = &cache->records[i];
        // The sequence advances before the checks below, so a record too large for the buffer is
        // skipped on the next call.
        iterator->sequence += 1;
        // Records lost on every lane are passed over silently.
        if (cached->valid_lane_mask == 0) {
            continue;
        }
        if (cached->view.payload_length > capacity) {
            return JRW_STATUS_OUT_OF_RANGE;
        }
        *record = *cached;
        for (uint32_t b = 0; b < cached->view.payload_length; ++b) {
            payload[b] = cache->payload[i][b];
        }
        return JRW_STATUS_OK;
    }
}
