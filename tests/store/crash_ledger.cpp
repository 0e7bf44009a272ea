/*
 * Replays a card's block writes, in the order they reached the card, to bound which lanes can hold
 * each record. The constructor copies each lane's block range and segment count from a store's
 * layout. `apply` locates each write and reads it as one of three things: a segment reopening (the
 * zeroed slot-0 commit block), a whole segment header, or a final commit. It keeps per-sequence
 * lane bitmasks and per-segment newest and opened sequences, and raises per-lane drop bounds.
 * `upper` and `lower` read these, optionally counting one torn pending write.
 */
#include "crash_ledger.h"

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/media_format.h"

namespace storetest {

// Per-segment entries start at 0, meaning nothing committed or opened since the ledger began.
Ledger::Ledger(const jrw_tc_store* layout) : records_per_segment_(layout->records_per_segment) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        first_block_[lane] = layout->lanes[lane].first_block;
        segment_count_[lane] = layout->lanes[lane].segment_count;
        newest_[lane].assign(segment_count_[lane], 0);
        opened_[lane].assign(segment_count_[lane], 0);
    }
}

Ledger::Place Ledger::locate(uint64_t block) const {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const uint64_t first = first_block_[lane];
        const uint64_t end = first + uint64_t{segment_count_[lane]} * JRW_TC_SEGMENT_BLOCKS;
        // Example: block first + 2 * JRW_TC_SEGMENT_BLOCKS + 5 gives segment 2, offset 5.
        if (block >= first && block < end) {
            return Place{static_cast<int>(lane),
                         static_cast<uint32_t>((block - first) / JRW_TC_SEGMENT_BLOCKS),
                         static_cast<uint32_t>((block - first) % JRW_TC_SEGMENT_BLOCKS)};
        }
    }
    // Blocks outside every lane, such as superblocks or the retirement area, give lane -1, which
    // callers ignore.
    return Place{};
}

uint64_t Ledger::final_commit(const Place& place, const uint8_t* data) const {
    // Commit blocks sit at even offsets 2 to 2 * records_per_segment. Offset 0 (the header) and
    // odd offsets (data) give 0.
    if (place.lane < 0 || place.offset < 2 || place.offset % 2 != 0 ||
        place.offset > 2 * records_per_segment_) {
        return 0;
    }
    jrw_record_commit_fields fields{};
    return jrw_record_commit_decode(data, &fields) && fields.committed ? fields.sequence : 0;
}

bool Ledger::opening(const Place& place, const uint8_t* data) const {
    if (place.lane < 0 || place.offset != 2) {
        return false;
    }
    for (uint32_t i = 0; i < JRW_TC_BLOCK_SIZE; ++i) {
        if (data[i] != 0) {
            return false;
        }
    }
    return true;
}

uint64_t Ledger::reclaim_bound(uint32_t lane, uint32_t segment) const {
    const uint64_t newest = newest_[lane][segment];
    const uint64_t opened = opened_[lane][segment];
    // Takes the larger of newest + 1 and opened, or opened alone when nothing committed. Example:
    // newest 40, opened 30 gives 41; newest 0, opened 30 gives 30.
    return newest != 0 && newest + 1 > opened ? newest + 1 : opened;
}

void Ledger::apply(uint64_t block, const uint8_t* data, bool whole) {
    const Place place = locate(block);
    if (place.lane < 0) {
        return;
    }
    const uint32_t lane = static_cast<uint32_t>(place.lane);
    if (opening(place, data)) {
        const uint64_t bound = reclaim_bound(lane, place.segment);
        // The drop bound only rises. Resetting newest_ starts the reopened segment's tally afresh.
        if (bound > dropped_below_[lane]) {
            dropped_below_[lane] = bound;
        }
        newest_[lane][place.segment] = 0;
        return;
    }
    jrw_tc_segment_fields header{};
    // A torn header, or one naming another lane or segment, leaves opened_ unchanged.
    if (place.offset == 0 && whole && tc_segment_decode(data, &header) && header.lane == lane &&
        header.segment == place.segment) {
        opened_[lane][place.segment] = header.first_sequence;
        return;
    }
    const uint64_t q = final_commit(place, data);
    if (q == 0) {
        return;
    }
    std::vector<uint8_t>& masks = whole ? whole_ : partial_;
    if (masks.size() <= q) {
        // Indexed by sequence and grown 1024 past q, so resizes stay rare.
        masks.resize(q + 1024, 0);
    }
    masks[q] = static_cast<uint8_t>(masks[q] | (1u << lane));
    // Only whole commits raise newest_, so a partial commit never moves a later drop bound.
    if (whole && q > newest_[lane][place.segment]) {
        newest_[lane][place.segment] = q;
    }
}

uint64_t Ledger::dropped_below(uint32_t lane, const Pending* pending) const {
    uint64_t dropped = dropped_below_[lane];
    if (pending != nullptr) {
        const Place place = locate(pending->block);
        // The pending write raises the bound as if it had landed, but only when it reopens a
        // segment of this lane.
        if (place.lane == static_cast<int>(lane) && opening(place, pending->data)) {
            const uint64_t bound = reclaim_bound(lane, place.segment);
            dropped = bound > dropped ? bound : dropped;
        }
    }
    return dropped;
}

uint32_t Ledger::upper(uint64_t q, const Pending* pending) const {
    uint32_t lanes = 0;
    if (q < whole_.size()) {
        lanes |= whole_[q];
    }
    if (q < partial_.size()) {
        lanes |= partial_[q];
    }
    if (pending != nullptr) {
        const Place place = locate(pending->block);
        if (final_commit(place, pending->data) == q) {
            lanes |= 1u << place.lane;
        }
    }
    return lanes;
}

uint32_t Ledger::lower(uint64_t q, const Pending* pending) const {
    uint32_t lanes = 0;
    const uint32_t whole = q < whole_.size() ? whole_[q] : 0;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        // Partial commits never count here. Example: a drop bound of 41 excludes q = 40 even with
        // its whole commit.
        if ((whole & (1u << lane)) && q >= dropped_below(lane, pending)) {
            lanes |= 1u << lane;
        }
    }
    return lanes;
}

} // namespace storetest
