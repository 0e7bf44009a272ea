#pragma once
// What a card's write log says about its records, worked out without the store's own logic: for
// every sequence, the lanes whose final commit of it reached the card (whole, or only in part),
// and per lane the sequence below which the lane has reopened a segment that held its records.
//
// A lane must hold a record (its copy readable) when its final commit landed whole and no
// segment that held that record, a newer one, or that was opened after it, was reopened in that
// lane since; it may hold it when any part of such a commit landed. A crash sweep checks every reported lane
// mask between the two.

#include <cstdint>
#include <vector>

#include "store/JrwTripleCircular.h"
#include "sim/media/block_device_tap.h"

namespace storetest {

class Ledger {
  public:
    Ledger() = default;
    explicit Ledger(const jrw_tc_store* layout);

    // A block of a lane: its lane, segment and block offset in the segment; lane -1 otherwise.
    struct Place {
        int lane = -1;
        uint32_t segment = 0;
        uint32_t offset = 0;
    };
    Place locate(uint64_t block) const;

    // Applies one write as it stands on the card; `whole` is false for a write that landed only
    // in part (torn, or failed after part of it landed).
    void apply(uint64_t block, const uint8_t* data, bool whole);
    void apply(const sim::BlockDeviceTap::Write& write) {
        apply(write.block, write.data.data(), !write.failed);
    }

    // A write in flight at a cut, torn: what it would have written.
    struct Pending {
        uint64_t block;
        const uint8_t* data;
    };
    // Lanes whose copy of q may be readable, and lanes whose copy must be.
    uint32_t upper(uint64_t q, const Pending* pending = nullptr) const;
    uint32_t lower(uint64_t q, const Pending* pending = nullptr) const;

  private:
    // A final commit in a commit block of a slot: its sequence, or 0.
    uint64_t final_commit(const Place& place, const uint8_t* data) const;
    // A slot-0 commit block zeroed: the segment is being opened (reclaimed).
    bool opening(const Place& place, const uint8_t* data) const;
    uint64_t dropped_below(uint32_t lane, const Pending* pending) const;
    // Reopening a segment drops what it held and everything older: the sequence the lane's
    // records start from afterwards.
    uint64_t reclaim_bound(uint32_t lane, uint32_t segment) const;

    uint64_t first_block_[JRW_TC_LANES] = {};
    uint32_t segment_count_[JRW_TC_LANES] = {};
    uint32_t records_per_segment_ = 0;
    std::vector<uint8_t> whole_;   // per sequence: lanes whose final commit landed whole
    std::vector<uint8_t> partial_; // per sequence: lanes where part of one landed
    uint64_t dropped_below_[JRW_TC_LANES] = {};
    std::vector<uint64_t> newest_[JRW_TC_LANES]; // per segment: newest sequence committed since opened
    std::vector<uint64_t> opened_[JRW_TC_LANES]; // per segment: first sequence it was last opened with
};

} // namespace storetest
