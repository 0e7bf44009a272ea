// RAM range index of recent segments per lane and the timestamp range planner.

#include "store/JrwTripleCircularInternal.h"

namespace {

// All bits set; marks that no candidate has lowered cf yet, so the first matching entry always
// replaces it.
constexpr uint64_t kNoSequence = ~0ull;

// Cleared entries are value-initialized, so a zero record count is the only mark of a free slot.
bool entry_empty(const jrw_tc_range_entry* e) {
    return e->records == 0;
}

// Timestamp bounds of the index entries on one side of a gap; known stays false until the first
// value arrives.
struct Side {
    bool known;
    uint32_t min;
    uint32_t max;
};

// The first value sets both bounds at once; later values only stretch min or max outward.
void widen(Side* side, uint32_t value) {
    if (!side->known) {
        side->known = true;
        side->min = value;
        side->max = value;
        return;
    }
    if (value < side->min) {
        side->min = value;
    }
    if (value > side->max) {
        side->max = value;
    }
}

// Does a gap between the prior and the next side touch the requested interval [t0, t1]?
bool gap_touches_request(const Side& prior, const Side& next, uint32_t t0, uint32_t t1) {
    // With no bounding entry on either side nothing can rule the gap out, so it is counted.
    if (!prior.known && !next.known) {
        return true;
    }
    // Only the following entries are known: the gap can touch the request unless even their
    // largest first timestamp is below t0.
    if (!prior.known) {
        return next.max >= t0;
    }
    if (!next.known) {
        return t1 >= prior.min;
    }
    // Both sides known: the union envelope [low, high] is tested for overlap. Prior {10,12}, next
    // {20,20}: request [15,18] overlaps (18 >= 10, 20 >= 15); request [30,40] does not (20 < 30).
    uint32_t low = prior.min < next.min ? prior.min : next.min;
    uint32_t high = prior.max > next.max ? prior.max : next.max;
    return t1 >= low && high >= t0;
}

} // namespace

// Resets every slot of every lane to the empty state; the planner then reports UNSUPPORTED until
// entries are added again.
void tc_range_index_clear(jrw_tc_store* store) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
            store->range_index[lane][i] = jrw_tc_range_entry{};
        }
    }
}

// The first sequence is stored as two 32-bit halves; low 5 and high 1 give 0x100000005.
uint64_t tc_range_entry_first_sequence(const jrw_tc_range_entry* entry) {
    return static_cast<uint64_t>(entry->first_sequence_low) |
           (static_cast<uint64_t>(entry->first_sequence_high) << 32);
}

// Exclusive end: an entry with first 100 and 10 records covers [100, 110).
uint64_t tc_range_entry_end_sequence(const jrw_tc_range_entry* entry) {
    return tc_range_entry_first_sequence(entry) + entry->records;
}

// Half-open overlap test against [window_first, window_end): entry [100,110) with window [105,200)
// qualifies, since 110 > 105 and 100 < 200.
bool tc_range_entry_in_snapshot(const jrw_tc_range_entry* entry, uint64_t window_first, uint64_t window_end) {
    return !entry_empty(entry) && tc_range_entry_end_sequence(entry) > window_first &&
           tc_range_entry_first_sequence(entry) < window_end;
}

// Clears every non-empty entry naming the segment, not just the first match.
void tc_range_index_remove(jrw_tc_store* store, uint32_t lane, uint32_t segment) {
    for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
        jrw_tc_range_entry* e = &store->range_index[lane][i];
        if (!entry_empty(e) && e->segment == segment) {
            *e = jrw_tc_range_entry{};
        }
    }
}

// Entries of segments that are not retired are kept whatever their sequence.
void tc_range_index_remove_retired_before(jrw_tc_store* store, uint32_t lane, uint64_t first_sequence) {
    for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
        jrw_tc_range_entry* e = &store->range_index[lane][i];
        if (!entry_empty(e) && tc_retired(store, lane, e->segment) &&
            tc_range_entry_first_sequence(e) < first_sequence) {
            *e = jrw_tc_range_entry{};
        }
    }
}

void tc_range_index_upsert(jrw_tc_store* store, uint32_t lane, const jrw_tc_segment_fields* segment,
                           uint32_t records) {
    // A segment without a valid summary or without records cannot be described, so any old entry
    // for it is dropped instead.
    if (!segment->summary_valid || records == 0) {
        tc_range_index_remove(store, lane, segment->segment);
        return;
    }
    jrw_tc_range_entry* entries = store->range_index[lane];
    jrw_tc_range_entry* target = nullptr;
    // First choice: the entry already held for this segment, so a segment never has two entries in
    // one lane.
    for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE && target == nullptr; ++i) {
        if (!entry_empty(&entries[i]) && entries[i].segment == segment->segment) {
            target = &entries[i];
        }
    }
    // Second choice: any free slot.
    for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE && target == nullptr; ++i) {
        if (entry_empty(&entries[i])) {
            target = &entries[i];
        }
    }
    // Lane table full: the entry with the smallest first sequence is overwritten.
    if (target == nullptr) {
        target = &entries[0];
        for (uint32_t i = 1; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
            if (tc_range_entry_first_sequence(&entries[i]) < tc_range_entry_first_sequence(target)) {
                target = &entries[i];
            }
        }
    }
    // Split into the two 32-bit halves read back by tc_range_entry_first_sequence.
    target->first_sequence_low = static_cast<uint32_t>(segment->first_sequence);
    target->first_sequence_high = static_cast<uint32_t>(segment->first_sequence >> 32);
    target->first_timestamp = segment->first_timestamp;
    target->last_timestamp = segment->last_timestamp;
    target->min_timestamp = segment->min_timestamp;
    target->max_timestamp = segment->max_timestamp;
    target->segment = static_cast<uint16_t>(segment->segment);
    target->records = static_cast<uint16_t>(records);
}

uint32_t tc_range_gap_count(uint64_t count) {
    // Saturates at the largest 32-bit value instead of wrapping.
    return count > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
}

uint32_t tc_range_add_gap(uint32_t total, uint64_t count) {
    // Sums in 64 bits and then saturates: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF.
    uint64_t sum = static_cast<uint64_t>(total) + tc_range_gap_count(count);
    return tc_range_gap_count(sum);
}

uint64_t JrwTripleCircularVisibleFirstSequence(const jrw_tc_store* store) {
    if (store == nullptr) {
        return 0;
    }
    // The visible window starts JRW_TC_MIN_RECORDS_PER_LANE below next_sequence unless
    // oldest_sequence is later; with next 1000, a window start of 900 and oldest 850 the result is
    // 900.
    if (store->next_sequence > JRW_TC_MIN_RECORDS_PER_LANE) {
        uint64_t window = store->next_sequence - JRW_TC_MIN_RECORDS_PER_LANE;
        return store->oldest_sequence > window ? store->oldest_sequence : window;
    }
    return store->oldest_sequence;
}

jrw_status JrwTripleCircularPlanRange(const jrw_tc_store* store, uint32_t start_timestamp,
                                      uint32_t end_timestamp, jrw_tc_range_plan* plan) {
    if (store == nullptr || !store->is_open || plan == nullptr || end_timestamp < start_timestamp) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    const uint32_t t0 = start_timestamp;
    const uint32_t t1 = end_timestamp;
    *plan = jrw_tc_range_plan{};
    // The snapshot is [v, e); every later scan skips entries outside it.
    const uint64_t v = JrwTripleCircularVisibleFirstSequence(store);
    const uint64_t e = store->next_sequence;
    plan->visible_first_sequence = v;
    plan->snapshot_end_sequence = e;

    // Candidate segments: entries of the window whose envelope overlaps [t0, t1].
    uint64_t cf = kNoSequence;
    uint64_t ce = 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
            const jrw_tc_range_entry* entry = &store->range_index[lane][i];
            if (!tc_range_entry_in_snapshot(entry, v, e)) {
                continue;
            }
            // Counts each in-window entry of every lane, copies of the same segment on other lanes
            // included.
            plan->index_entries_examined += 1;
            // The entry's min/max envelope misses [t0, t1] entirely.
            if (entry->min_timestamp > t1 || entry->max_timestamp < t0) {
                continue;
            }
            uint64_t first = tc_range_entry_first_sequence(entry);
            uint64_t end = tc_range_entry_end_sequence(entry);
            // cf and ce grow to span every overlapping entry, duplicates included.
            cf = first < cf ? first : cf;
            ce = end > ce ? end : ce;
            bool seen = false;
            // Lane copies of one segment share first and end sequences; the entry counts as a
            // candidate only if no earlier slot (earlier lane, or earlier index in this lane) has
            // the same span and also overlaps. Three lanes each holding [100,150) add one
            // candidate.
            for (uint32_t pl = 0; pl <= lane && !seen; ++pl) {
                uint32_t limit = pl < lane ? JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE : i;
                for (uint32_t pi = 0; pi < limit && !seen; ++pi) {
                    const jrw_tc_range_entry* other = &store->range_index[pl][pi];
                    seen = !entry_empty(other) && tc_range_entry_first_sequence(other) == first &&
                           tc_range_entry_end_sequence(other) == end && other->min_timestamp <= t1 &&
                           other->max_timestamp >= t0;
                }
            }
            if (!seen) {
                plan->candidate_segments += 1;
            }
        }
    }
    // A non-empty window with no index entry in it cannot be planned from RAM.
    if (v < e && plan->index_entries_examined == 0) {
        return JRW_STATUS_UNSUPPORTED;
    }

    // Coverage walk over [v, e): every cursor step moves c strictly forward.
    uint64_t c = v;
    // Bounds of the entries ending where the cursor stands; unknown before the first covered run.
    Side prior{};
    while (c < e) {
        // reach is the farthest end among entries starting at or before c; next_first is the
        // nearest start after c, or e if none.
        uint64_t reach = c;
        uint64_t next_first = e;
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
                const jrw_tc_range_entry* entry = &store->range_index[lane][i];
                if (!tc_range_entry_in_snapshot(entry, v, e)) {
                    continue;
                }
                uint64_t first = tc_range_entry_first_sequence(entry);
                if (first <= c) {
                    uint64_t end = tc_range_entry_end_sequence(entry);
                    reach = end > reach ? end : reach;
                } else if (first < next_first) {
                    next_first = first;
                }
            }
        }
        // Covered: jump to the farthest end (capped at e) and rebuild prior from the last
        // timestamps of entries ending exactly there.
        if (reach > c) {
            c = reach < e ? reach : e;
            prior = Side{};
            for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
                for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
                    const jrw_tc_range_entry* entry = &store->range_index[lane][i];
                    if (!entry_empty(entry) && tc_range_entry_end_sequence(entry) == c) {
                        widen(&prior, entry->last_timestamp);
                    }
                }
            }
            continue;
        }
        if (c >= next_first) {
            return JRW_STATUS_CORRUPT;
        }
        // Bounds of the entries starting right after the gap; stays unknown when next_first is e
        // because no entry starts after c.
        Side next{};
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
                const jrw_tc_range_entry* entry = &store->range_index[lane][i];
                if (tc_range_entry_in_snapshot(entry, v, e) &&
                    tc_range_entry_first_sequence(entry) == next_first) {
                    widen(&next, entry->first_timestamp);
                }
            }
        }
        // Uncovered records: c 200 and next_first 230 add 30, saturating.
        plan->snapshot_gaps = tc_range_add_gap(plan->snapshot_gaps, next_first - c);
        // Zero means no gap recorded yet, so only the first gap's start is kept.
        if (plan->first_gap_sequence == 0) {
            plan->first_gap_sequence = c;
        }
        if (gap_touches_request(prior, next, t0, t1)) {
            plan->requested_range_gaps = tc_range_add_gap(plan->requested_range_gaps, next_first - c);
        }
        c = next_first;
    }

    // No candidates: the proof fields stay zero from the reset.
    if (plan->candidate_segments == 0 && cf == kNoSequence) {
        return JRW_STATUS_OK;
    }

    // Proof span: the candidates plus the nearest segment on each side.
    bool have_before = false;
    uint64_t before_end = 0;
    uint64_t before_first = 0;
    bool have_after = false;
    uint64_t after_first = 0;
    uint64_t after_end = 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        for (uint32_t i = 0; i < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE; ++i) {
            const jrw_tc_range_entry* entry = &store->range_index[lane][i];
            if (!tc_range_entry_in_snapshot(entry, v, e)) {
                continue;
            }
            uint64_t first = tc_range_entry_first_sequence(entry);
            uint64_t end = tc_range_entry_end_sequence(entry);
            // Before: the in-window entry ending at or before cf with the greatest end; on equal
            // ends the smaller first wins, giving the longer entry.
            if (end <= cf &&
                (!have_before || end > before_end || (end == before_end && first < before_first))) {
                have_before = true;
                before_end = end;
                before_first = first;
            }
            // After: the entry starting at or after ce with the smallest first; on equal firsts
            // the larger end wins.
            if (first >= ce &&
                (!have_after || first < after_first || (first == after_first && end > after_end))) {
                have_after = true;
                after_first = first;
                after_end = end;
            }
        }
    }
    // Without a neighbour the span falls back to the candidates alone; it is then clipped to [v,
    // e). Candidates [300,400), neighbours [250,300) and [400,450), v 260 give proof [260,450) and
    // 190 records.
    uint64_t pf = have_before ? before_first : cf;
    uint64_t pe = have_after ? after_end : ce;
    plan->proof_first_sequence = pf > v ? pf : v;
    plan->proof_end_sequence = pe < e ? pe : e;
    plan->proof_records = plan->proof_end_sequence > plan->proof_first_sequence
                              ? tc_range_gap_count(plan->proof_end_sequence - plan->proof_first_sequence)
                              : 0;
    return JRW_STATUS_OK;
}
