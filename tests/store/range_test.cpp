// Range index upkeep and timestamp range planning.

#include <gtest/gtest.h>

#include <random>

#include "store_support.h"

using namespace storetest;

namespace {

struct PlanFixture : ::testing::Test {
    std::unique_ptr<jrw_tc_store> store = new_store();

    // Marks the store open with next_sequence equal to oldest_sequence, so the planner sees an
    // open store that holds no records, without any format step.
    void SetUp() override {
        store->is_open = true;
        store->next_sequence = 1;
        store->oldest_sequence = 1;
    }

    // Puts an entry [first, first + records) with envelope [tmin, tmax] into a lane.
    void entry(uint32_t lane, uint32_t segment, uint64_t first, uint32_t records, uint32_t tfirst,
               uint32_t tlast, uint32_t tmin, uint32_t tmax) {
        jrw_tc_segment_fields f{};
        f.segment = segment;
        f.first_sequence = first;
        f.first_timestamp = tfirst;
        f.last_timestamp = tlast;
        f.min_timestamp = tmin;
        f.max_timestamp = tmax;
        // The planner only uses entries that carry an envelope; a zeroed field set, with
        // summary_valid false, removes the segment's entry instead, as the upsert test shows.
        f.summary_valid = true;
        tc_range_index_upsert(store.get(), lane, &f, records);
    }

    // Three lanes holding segments of 10 records, timestamps 100 x sequence.
    void uniform(uint32_t segments) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            for (uint32_t s = 0; s < segments; ++s) {
                // Segment s covers sequences 10s+1 to 10s+10. For example, s = 2 gives 21..30 with
                // timestamps 2100..3000, so every lane holds the same segments.
                uint64_t first = 1 + 10ull * s;
                entry(lane, s, first, 10, static_cast<uint32_t>(100 * first),
                      static_cast<uint32_t>(100 * (first + 9)), static_cast<uint32_t>(100 * first),
                      static_cast<uint32_t>(100 * (first + 9)));
            }
        }
        // Ends the snapshot just after the last indexed record (5 segments give 51), so the index
        // covers every sequence and no gaps are found.
        store->next_sequence = 1 + 10ull * segments;
    }

    jrw_tc_range_plan plan(uint32_t t0, uint32_t t1, jrw_status expected = JRW_STATUS_OK) {
        jrw_tc_range_plan p{};
        // EXPECT rather than ASSERT lets the helper still return the plan; on a status mismatch
        // the caller sees whatever the call left in p.
        EXPECT_EQ(JrwTripleCircularPlanRange(store.get(), t0, t1, &p), expected);
        return p;
    }
};

} // namespace

TEST_F(PlanFixture, ArgumentsAndEmptyStore) {
    jrw_tc_range_plan p{};
    EXPECT_EQ(JrwTripleCircularPlanRange(nullptr, 0, 1, &p), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularPlanRange(store.get(), 0, 1, nullptr), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularPlanRange(store.get(), 5, 4, &p), JRW_STATUS_INVALID_ARGUMENT);
    // The empty store's window is 1..1: nothing is examined and every proof and gap field stays
    // zero.
    p = plan(0, 0xFFFFFFFFu);
    EXPECT_EQ(p.visible_first_sequence, 1u);
    EXPECT_EQ(p.snapshot_end_sequence, 1u);
    EXPECT_EQ(p.index_entries_examined + p.candidate_segments + p.proof_records + p.snapshot_gaps +
                  p.requested_range_gaps,
              0u);
    EXPECT_EQ(p.proof_first_sequence + p.proof_end_sequence + p.first_gap_sequence, 0u);
    store->is_open = false;
    EXPECT_EQ(JrwTripleCircularPlanRange(store.get(), 0, 1, &p), JRW_STATUS_INVALID_ARGUMENT);
}

TEST_F(PlanFixture, RecordsWithoutAnyIndexAreUnsupported) {
    // 49 records exist (1..49) but no lane has an index entry, so the planner refuses rather than
    // reporting them as gaps.
    store->next_sequence = 50;
    plan(0, 100, JRW_STATUS_UNSUPPORTED);
}

TEST_F(PlanFixture, SameSegmentInThreeLanesIsOneCandidateAndThreeExaminedEntries) {
    uniform(5);
    // Each of the 3 lanes examines all 5 of its entries, so 15 are counted, but segment 2 matches
    // in all three and counts as one candidate.
    jrw_tc_range_plan p = plan(2100, 2500); // sequences 21..25: segment 2
    EXPECT_EQ(p.index_entries_examined, 15u);
    EXPECT_EQ(p.candidate_segments, 1u);
    // Proof span: segment 2 plus its neighbours 1 and 3.
    EXPECT_EQ(p.proof_first_sequence, 11u);
    EXPECT_EQ(p.proof_end_sequence, 41u);
    EXPECT_EQ(p.proof_records, 30u);
    EXPECT_EQ(p.snapshot_gaps, 0u);
    EXPECT_EQ(p.requested_range_gaps, 0u);
    // The span is clipped to the window at both ends.
    p = plan(0, 150);
    EXPECT_EQ(p.proof_first_sequence, 1u);
    EXPECT_EQ(p.proof_end_sequence, 21u);
    p = plan(4500, 9999);
    EXPECT_EQ(p.proof_first_sequence, 31u);
    EXPECT_EQ(p.proof_end_sequence, 51u);
}

TEST_F(PlanFixture, IntervalBetweenTwoEnvelopesHasNoCandidates) {
    entry(0, 0, 1, 10, 100, 190, 100, 190);
    entry(0, 1, 11, 10, 500, 590, 500, 590);
    store->next_sequence = 21;
    // Neither envelope (100..190 or 500..590) overlaps 200..400, so both entries are examined and
    // the proof fields stay zero.
    jrw_tc_range_plan p = plan(200, 400);
    EXPECT_EQ(p.candidate_segments, 0u);
    EXPECT_EQ(p.index_entries_examined, 2u);
    EXPECT_EQ(p.proof_records, 0u);
    EXPECT_EQ(p.proof_first_sequence, 0u);
}

TEST_F(PlanFixture, MissingSequenceIsOneSnapshotGapCountedByTheSideRules) {
    // Entries end at Q = 11 (exclusive end 11 means the last sequence is 10) and restart at 12.
    entry(0, 0, 1, 10, 100, 1000, 100, 1000);
    // Sequence 11 belongs to no entry. It is a snapshot gap for every interval, but it counts as a
    // requested gap only when the interval reaches the span between timestamps 1000 and 1200.
    entry(0, 1, 12, 10, 1200, 2100, 1200, 2100);
    store->next_sequence = 22;
    struct Case {
        uint32_t t0, t1;
        uint32_t requested;
    };
    // Prior side: last timestamp 1000; next side: first timestamp 1200.
    const Case cases[] = {
        {100, 500, 0},   // entirely before the gap
        {1500, 2000, 0}, // entirely after the gap
        {900, 1300, 1},  // spans the gap
        {1050, 1150, 1}, // inside the gap's time span
    };
    for (const Case& c : cases) {
        jrw_tc_range_plan p = plan(c.t0, c.t1);
        EXPECT_EQ(p.snapshot_gaps, 1u);
        EXPECT_EQ(p.first_gap_sequence, 11u);
        EXPECT_EQ(p.requested_range_gaps, c.requested) << c.t0 << ".." << c.t1;
    }
}

TEST_F(PlanFixture, VisibleWindowIsTheNewestSequences) {
    store->next_sequence = 200001;
    store->oldest_sequence = 1000;
    // The expected values fit a window of the newest 142560 sequences, floored at oldest_sequence.
    // 200001 - 142560 = 57441 is above oldest 1000; oldest 60000 is higher and wins; with next
    // 142560 the difference is 0, so oldest 3 is returned.
    EXPECT_EQ(JrwTripleCircularVisibleFirstSequence(store.get()), 57441u);
    store->oldest_sequence = 60000;
    EXPECT_EQ(JrwTripleCircularVisibleFirstSequence(store.get()), 60000u);
    store->next_sequence = 142560;
    store->oldest_sequence = 3;
    EXPECT_EQ(JrwTripleCircularVisibleFirstSequence(store.get()), 3u);
    EXPECT_EQ(JrwTripleCircularVisibleFirstSequence(nullptr), 0u);

    // A plan never reaches below the window.
    store->next_sequence = 200001;
    store->oldest_sequence = 1;
    // This entry covers 57000..57999, which starts below the window, so the proof start is raised
    // to 57441.
    entry(0, 0, 57000, 1000, 10, 20, 10, 20);
    jrw_tc_range_plan p = plan(0, 100);
    EXPECT_EQ(p.visible_first_sequence, 57441u);
    EXPECT_EQ(p.proof_first_sequence, 57441u);
}

TEST_F(PlanFixture, UpsertReplacesTheSameSegmentThenEmptyThenLowestFirst) {
    entry(1, 7, 100, 5, 1, 1, 1, 1);
    // The same lane and segment overwrite slot 0 in place instead of taking the free slot 1.
    entry(1, 7, 100, 6, 1, 2, 1, 2);
    EXPECT_EQ(store->range_index[1][0].records, 6u);
    EXPECT_EQ(store->range_index[1][1].records, 0u);
    // These fill every remaining slot with first sequences 1000, 1010 and so on, all above segment
    // 7's 100, so segment 7 is the eviction choice.
    for (uint32_t s = 0; s < JRW_TC_RANGE_INDEX_ENTRIES_PER_LANE - 1; ++s) {
        entry(1, 100 + s, 1000 + 10ull * s, 10, 1, 1, 1, 1);
    }
    // Full: the entry with the lowest first sequence (segment 7) is replaced.
    entry(1, 400, 99999, 3, 1, 1, 1, 1);
    EXPECT_EQ(store->range_index[1][0].segment, 400u);
    // No envelope removes the segment's entry.
    jrw_tc_segment_fields f{};
    f.segment = 400;
    tc_range_index_upsert(store.get(), 1, &f, 3);
    EXPECT_EQ(store->range_index[1][0].records, 0u);
}

TEST_F(PlanFixture, ArbitraryIndexContentsAlwaysTerminateWithConsistentCounts) {
    // The fixed seed keeps all 300 rounds reproducible.
    std::mt19937_64 rng(11);
    for (int round = 0; round < 300; ++round) {
        tc_range_index_clear(store.get());
        store->next_sequence = 1 + rng() % 5000;
        // oldest_sequence may equal next_sequence, which gives an empty window.
        store->oldest_sequence = 1 + rng() % store->next_sequence;
        int entries = static_cast<int>(rng() % 40);
        for (int i = 0; i < entries; ++i) {
            uint32_t a = static_cast<uint32_t>(rng() % 10000);
            uint32_t b = static_cast<uint32_t>(rng() % 10000);
            uint32_t lo = std::min(a, b);
            uint32_t hi = std::max(a, b);
            // First sequences may fall below the window or past next_sequence, and the record
            // counts run up to 1023. Lanes and segments repeat often, which exercises both
            // replacement and eviction.
            entry(static_cast<uint32_t>(rng() % 3), static_cast<uint32_t>(rng() % 200), 1 + rng() % 6000,
                  1 + static_cast<uint32_t>(rng() % 1023), lo, hi, lo, hi);
        }
        uint32_t t0 = static_cast<uint32_t>(rng() % 10000);
        // t1 is never below t0, and t0 + 2999 cannot wrap 32 bits, so INVALID_ARGUMENT never
        // applies here.
        uint32_t t1 = t0 + static_cast<uint32_t>(rng() % 3000);
        jrw_tc_range_plan p{};
        jrw_status status = JrwTripleCircularPlanRange(store.get(), t0, t1, &p);
        ASSERT_TRUE(status == JRW_STATUS_OK || status == JRW_STATUS_UNSUPPORTED);
        if (status != JRW_STATUS_OK) {
            continue;
        }
        uint64_t window = p.snapshot_end_sequence - p.visible_first_sequence;
        EXPECT_LE(p.snapshot_gaps, window);
        EXPECT_LE(p.requested_range_gaps, p.snapshot_gaps);
        if (p.proof_records != 0) {
            EXPECT_GE(p.proof_first_sequence, p.visible_first_sequence);
            EXPECT_LE(p.proof_end_sequence, p.snapshot_end_sequence);
        }
    }
}

TEST(RangeGaps, CountsSaturate) {
    // A 64-bit count narrows to 32 bits by saturating, so 2^40 yields 0xFFFFFFFF. Adding to a
    // count also saturates rather than wrapping: 0xFFFFFFF0 + 100 stops at 0xFFFFFFFF.
    EXPECT_EQ(tc_range_gap_count(5), 5u);
    EXPECT_EQ(tc_range_gap_count(1ull << 40), 0xFFFFFFFFu);
    EXPECT_EQ(tc_range_add_gap(0xFFFFFFF0u, 100), 0xFFFFFFFFu);
    EXPECT_EQ(tc_range_add_gap(3, 4), 7u);
}
