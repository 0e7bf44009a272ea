// Records committed in a segment that was retired afterwards: a retired segment is never written
// again, but what it committed stays readable (single reads, the three iterators, the range
// index and plan, after a reopen) until the lane's history moves past it, which happens when the
// segment opened before it is reclaimed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "store_support.h"

using namespace storetest;

namespace {

using Card = TapCard;

using LaneRule = std::function<uint32_t(uint64_t)>; // lanes expected to hold a sequence, 0: none

// The store returns exactly the records of [first, end) that `lanes` names, each with its
// content and lane mask, by single read, by a full iteration, by ranged iterations in both
// modes; `first` must be the store's oldest sequence.
void expect_exactly(jrw_tc_store* s, uint64_t first, uint64_t end, const LaneRule& lanes) {
    ASSERT_EQ(s->oldest_sequence, first);
    ASSERT_EQ(s->next_sequence, end);
    std::vector<uint64_t> expected;
    for (uint64_t q = first; q < end; ++q) {
        jrw_tc_record record{};
        uint8_t payload[472];
        const jrw_status status = JrwTripleCircularRead(s, q, &record, payload, sizeof(payload));
        ASSERT_EQ(status == JRW_STATUS_OK, lanes(q) != 0) << "single read of " << q;
        if (lanes(q) != 0) {
            expected.push_back(q);
            ASSERT_EQ(to_record(record, payload), make_record(q)) << q;
            ASSERT_EQ(record.valid_lane_mask, lanes(q)) << q;
        }
    }
    if (first > 1) {
        jrw_tc_record record{};
        uint8_t payload[472];
        EXPECT_EQ(JrwTripleCircularRead(s, first - 1, &record, payload, sizeof(payload)), JRW_STATUS_END)
            << "the sequence before the window";
    }
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode == 0 ? "full iteration" : mode == 1 ? "ranged" : "ranged, validated primary");
        jrw_tc_iterator it{};
        if (mode == 0) {
            JrwTripleCircularIteratorBegin(s, &it);
        } else {
            ASSERT_EQ(JrwTripleCircularVisibleFirstSequence(s), first);
            const jrw_status begin =
                mode == 1 ? JrwTripleCircularIteratorBeginRange(s, &it, first, end)
                          : JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &it, first, end);
            ASSERT_EQ(begin, JRW_STATUS_OK);
        }
        std::vector<uint64_t> seen;
        jrw_tc_record record{};
        uint8_t payload[472];
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            const uint64_t q = record.view.sequence;
            seen.push_back(q);
            ASSERT_NE(lanes(q), 0u) << q;
            ASSERT_EQ(to_record(record, payload), make_record(q)) << q;
            if (mode == 2) {
                ASSERT_EQ(record.valid_lane_mask & ~lanes(q), 0u) << q;
            } else {
                ASSERT_EQ(record.valid_lane_mask, lanes(q)) << q;
            }
        }
        ASSERT_EQ(seen, expected);
    }
}

enum class Failing { Data, PreparedCommit, FinalCommit, NextSlotInvalidation };

struct FailCase {
    const char* name;
    uint32_t full_segments; // segments filled before the one that fails
    uint32_t records;       // records committed in the failing segment before the failure
    Failing write;
};

const FailCase kFailCases[] = {
    {"DataAfterOneRecord", 0, 1, Failing::Data},
    {"PreparedCommitAfter500Records", 0, 500, Failing::PreparedCommit},
    {"FinalCommitOfTheLastSlot", 0, 1022, Failing::FinalCommit},
    {"NextSlotInvalidationInTheSecondSegment", 1, 700, Failing::NextSlotInvalidation},
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class AllLanesFailOnce : public testing::TestWithParam<FailCase> {};

} // namespace

TEST_P(AllLanesFailOnce, EarlierRecordsStayReadableAndAppendsGoOn) {
    const FailCase& c = GetParam();
    Card card;
    jrw_tc_store* s = card.s();
    const uint32_t segment = c.full_segments;
    const uint64_t q = uint64_t{segment} * 1023 + c.records + 1; // the record no lane takes
    card.fill_to(q - 1);

    // Every lane fails the same write of record q, after all of its retries.
    uint32_t commit_writes[3] = {};
    card.tap.write_fault = [&](uint64_t b) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            const uint64_t data = card.block(lane, segment, 1 + 2 * c.records);
            switch (c.write) {
            case Failing::Data:
                if (b == data) {
                    return JRW_STATUS_IO_ERROR;
                }
                break;
            case Failing::PreparedCommit:
                if (b == data + 1) {
                    return JRW_STATUS_IO_ERROR;
                }
                break;
            case Failing::FinalCommit:
                if (b == data + 1 && ++commit_writes[lane] > 1) { // the prepared commit goes through
                    return JRW_STATUS_IO_ERROR;
                }
                break;
            case Failing::NextSlotInvalidation:
                if (b == data + 3) {
                    return JRW_STATUS_IO_ERROR;
                }
                break;
            }
        }
        return JRW_STATUS_OK;
    };
    uint64_t sequence = 0;
    jrw_tc_health health = JRW_TC_HEALTH_HEALTHY;
    ASSERT_EQ(append(s, make_record(q), &sequence, &health), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    EXPECT_EQ(sequence, q);
    EXPECT_EQ(health, JRW_TC_HEALTH_LOST);
    EXPECT_EQ(s->lost_count, 1u);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_TRUE(tc_retired(s, lane, segment)) << lane;
        EXPECT_EQ(s->lanes[lane].active_segment, segment + 1) << lane;
        EXPECT_EQ(s->lanes[lane].active_first_sequence, q + 1) << lane;
    }
    const LaneRule all_but_q = [q](uint64_t seq) { return seq == q ? 0u : 7u; };
    expect_exactly(s, 1, q + 1, all_but_q);

    // Appends go on in the new segments of every lane.
    card.fill_to(q + 20);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].active_segment, segment + 1) << lane;
        EXPECT_EQ(s->lanes[lane].active_records, 20u) << lane;
    }
    expect_exactly(s, 1, q + 21, all_but_q);

    // The range plan covers the retired segment's records; q is the only gap.
    jrw_tc_range_plan plan{};
    ASSERT_EQ(JrwTripleCircularPlanRange(s, static_cast<uint32_t>(make_record(1).timestamp),
                                         static_cast<uint32_t>(make_record(q + 20).timestamp), &plan),
              JRW_STATUS_OK);
    EXPECT_EQ(plan.proof_first_sequence, 1u);
    EXPECT_EQ(plan.proof_end_sequence, q + 21);
    EXPECT_EQ(plan.snapshot_gaps, 1u);
    EXPECT_EQ(plan.first_gap_sequence, q);

    // A reopen rebuilds the same state and finds the same records.
    auto reopened = card.reopen();
    EXPECT_EQ(snapshot(reopened.get()), snapshot(s));
    expect_exactly(reopened.get(), 1, q + 21, all_but_q);
    jrw_tc_health after{};
    ASSERT_EQ(append(reopened.get(), make_record(q + 21), &sequence, &after), JRW_STATUS_OK);
    EXPECT_EQ(sequence, q + 21);
    EXPECT_EQ(reopened->last_lane_mask, 7u);
    EXPECT_TRUE(read_equals(reopened.get(), q + 21, make_record(q + 21)));
}

INSTANTIATE_TEST_SUITE_P(RetiredHistory, AllLanesFailOnce, testing::ValuesIn(kFailCases),
                         [](const testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RetiredHistory, AnOpeningThatFailedAfterItsHeaderDoesNotHideTheSegmentOpenedNext) {
    // Record 301 fails in every lane; lane 0's first candidate, segment 1, takes its header but
    // not its trailer, so segment 1 is retired carrying the header of segment 2, opened next.
    Card card;
    jrw_tc_store* s = card.s();
    card.fill_to(300);
    card.tap.write_fault = [&](uint64_t b) {
        bool data = false;
        for (uint32_t lane = 0; lane < 3; ++lane) {
            data = data || b == card.block(lane, 0, 1 + 2 * 300);
        }
        return (data || b == card.block(0, 1, 2047)) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
    };
    EXPECT_EQ(append(s, make_record(301)), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    EXPECT_TRUE(tc_retired(s, 0, 1));
    EXPECT_EQ(s->lanes[0].active_segment, 2u);
    EXPECT_EQ(s->lanes[1].active_segment, 1u);
    jrw_tc_segment_fields stale{};
    ASSERT_TRUE(tc_read_segment_header(s, 0, 1, &stale));
    EXPECT_EQ(stale.generation, s->lanes[0].active_generation);
    EXPECT_EQ(stale.first_sequence, 302u);
    card.fill_to(400);
    const LaneRule lanes = [](uint64_t q) { return q == 301 ? 0u : 7u; };
    expect_exactly(s, 1, 401, lanes);
    auto reopened = card.reopen();
    EXPECT_EQ(snapshot(reopened.get()), snapshot(s));
    expect_exactly(reopened.get(), 1, 401, lanes);
}

TEST(RetiredHistory, RetiredRecordsLeaveWithTheSegmentOpenedBeforeThem) {
    // Every lane keeps segments 0..3 usable, so it wraps after four segments. Segment 1 holds
    // 1024..1323 when record 1324 fails in every lane; segment 2 starts at 1325.
    Card card;
    jrw_tc_store* s = card.s();
    for (uint32_t lane = 0; lane < 3; ++lane) {
        for (uint32_t segment = 4; segment < 140; ++segment) {
            ASSERT_EQ(tc_retire(s, lane, segment), JRW_STATUS_OK);
        }
    }
    card.fill_to(1323);
    card.tap.write_fault = [&](uint64_t b) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            if (b == card.block(lane, 1, 1 + 2 * 300)) {
                return JRW_STATUS_IO_ERROR;
            }
        }
        return JRW_STATUS_OK;
    };
    EXPECT_EQ(append(s, make_record(1324)), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    const LaneRule lanes = [](uint64_t q) { return q == 1324 ? 0u : 7u; };

    // Segment 3 ends at 3370; 3371 reclaims segment 0 (1..1023). The retired records are newer
    // than those, so they stay: the lane's history now starts at the retired segment.
    card.fill_to(3370);
    expect_exactly(s, 1, 3371, lanes);
    card.fill_to(3371);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].oldest_segment, 2u);
        EXPECT_EQ(s->lanes[lane].history_segment, 1u);
    }
    expect_exactly(s, 1024, 3372, lanes);
    EXPECT_EQ(snapshot(card.reopen().get()), snapshot(s));
    expect_exactly(card.reopen().get(), 1024, 3372, lanes);

    // Segment 0 ends at 4393; 4394 reclaims segment 2 (1325..2347), the one opened after the
    // retired segment: the retired records leave with it, and with them their index entries.
    card.fill_to(4393);
    expect_exactly(s, 1024, 4394, lanes);
    card.fill_to(4394);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].history_segment, 3u);
        for (const jrw_tc_range_entry& e : s->range_index[lane]) {
            EXPECT_FALSE(e.records != 0 && e.segment == 1) << lane;
        }
    }
    expect_exactly(s, 2348, 4395, lanes);
    auto reopened = card.reopen();
    EXPECT_EQ(snapshot(reopened.get()), snapshot(s));
    expect_exactly(reopened.get(), 2348, 4395, lanes);

    // A lap later, 6440 reclaims segment 0 and the oldest moves to segment 2, just after the
    // retired segment again: its records, still on the card, do not come back.
    card.fill_to(6440);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].oldest_segment, 2u);
        EXPECT_EQ(s->lanes[lane].history_segment, 2u);
    }
    jrw_tc_segment_fields header{};
    ASSERT_TRUE(tc_read_segment_header(s, 0, 1, &header));
    EXPECT_EQ(header.first_sequence, 1024u);
    EXPECT_FALSE(read_equals(s, 1100, make_record(1100)));
    expect_exactly(s, 4394, 6441, lanes);
    expect_exactly(card.reopen().get(), 4394, 6441, lanes);
}

TEST(RetiredHistory, NoSequenceIsHandedOutAgainOnceEveryLaneIsRetired) {
    // Qualification card: every lane fails record 4 in segment 0 and record 8 in segment 1, its
    // last usable segment; the lanes then take nothing, and a reopen must not reuse 5..7.
    Card card(kQualificationBlocks);
    jrw_tc_store* s = card.s();
    card.fill_to(3);
    const auto fail_slot = [&](uint32_t segment, uint32_t slot) {
        card.tap.write_fault = [&card, segment, slot](uint64_t b) {
            for (uint32_t lane = 0; lane < 3; ++lane) {
                if (b == card.block(lane, segment, 1 + 2 * slot)) {
                    return JRW_STATUS_IO_ERROR;
                }
            }
            return JRW_STATUS_OK;
        };
    };
    fail_slot(0, 3);
    EXPECT_EQ(append(s, make_record(4)), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    card.fill_to(7);
    fail_slot(1, 3);
    EXPECT_EQ(append(s, make_record(8)), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].retired_segments, 2u);
    }
    EXPECT_EQ(append(s, make_record(9)), JRW_STATUS_IO_ERROR);
    EXPECT_EQ(s->lost_count, 3u);

    const LaneRule lanes = [](uint64_t q) { return (q == 4 || q >= 8) ? 0u : 7u; };
    auto reopened = card.reopen();
    EXPECT_EQ(reopened->next_sequence, 8u);
    expect_exactly(reopened.get(), 1, 8, lanes);
    uint64_t sequence = 0;
    EXPECT_EQ(append(reopened.get(), make_record(8), &sequence), JRW_STATUS_IO_ERROR);
    EXPECT_EQ(sequence, 8u);
}

TEST(RetiredHistory, CostOfARetiredSegmentAtOpenAndInAnIteration) {
    // 500 records in segment 0, record 501 fails in every lane, 20 records in segment 1.
    Card card;
    jrw_tc_store* s = card.s();
    card.fill_to(500);
    card.tap.write_fault = [&](uint64_t b) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            if (b == card.block(lane, 0, 1 + 2 * 500)) {
                return JRW_STATUS_IO_ERROR;
            }
        }
        return JRW_STATUS_OK;
    };
    EXPECT_EQ(append(s, make_record(501)), JRW_STATUS_IO_ERROR);
    card.tap.write_fault = nullptr;
    card.fill_to(521);

    // Per lane, beyond an open without retirement (active, next and oldest segment reconciled,
    // 2 reads each; 2 per active record and 1 that ends the scan): the retired segment's header
    // block twice (finding the history start, then walking back), and, since the open's read
    // budget allows it, 2 per record it committed and 1 that ends its count.
    auto reopened = card.reopen();
    const uint64_t per_lane = 6 + (2 * 20 + 1) + 1 + 1 + (2 * 500 + 1);
    EXPECT_EQ(reopened->read_stats.open_read_blocks, 2 + 3 * (1 + 1) + 3 + 3 * per_lane);

    // One bulk command per 16 records per compared lane, none crossing a segment; nothing read
    // for the lost sequence.
    sim::BlockDeviceTap tap(card.ram.device());
    std::vector<uint32_t> bulk;
    tap.read_fault = [&](uint64_t, uint32_t count) {
        if (count > 1) {
            bulk.push_back(count);
        }
        return JRW_STATUS_OK;
    };
    reopened->device = tap.device();
    for (bool primary : {false, true}) {
        bulk.clear();
        jrw_tc_iterator it{};
        ASSERT_EQ(primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(reopened.get(), &it, 1, 522)
                          : JrwTripleCircularIteratorBeginRange(reopened.get(), &it, 1, 522),
                  JRW_STATUS_OK);
        jrw_tc_record record{};
        uint8_t payload[472];
        uint64_t returned = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            returned += 1;
        }
        EXPECT_EQ(returned, 520u);
        const size_t per_lane_commands = (500 + 15) / 16 + (20 + 15) / 16;
        EXPECT_EQ(bulk.size(), primary ? per_lane_commands : 3 * per_lane_commands);
    }
}

TEST(RetiredHistory, OpenStaysWithinTheFormatsReadBoundWhateverIsRetired) {
    // Every lane fails at slot 1000 of ten segments in a row, then fills its active segment to
    // 1022 records: ten retired segments of 1,000 records each in every lane's history. Counting
    // them all at the open would cost about 60,000 reads; the open stays within the format's
    // bound, and what it could not count is counted when a read first needs it.
    Card card;
    jrw_tc_store* s = card.s();
    std::vector<uint64_t> lost;
    for (uint32_t segment = 0; segment < 10; ++segment) {
        card.fill_to(s->lanes[0].active_first_sequence + 999);
        card.tap.write_fault = [&card, segment](uint64_t b) {
            for (uint32_t lane = 0; lane < 3; ++lane) {
                if (b == card.block(lane, segment, 1 + 2 * 1000)) {
                    return JRW_STATUS_IO_ERROR;
                }
            }
            return JRW_STATUS_OK;
        };
        lost.push_back(s->next_sequence);
        ASSERT_EQ(append(s, make_record(s->next_sequence)), JRW_STATUS_IO_ERROR);
        card.tap.write_fault = nullptr;
    }
    card.fill_to(s->lanes[0].active_first_sequence + 1021);
    const uint64_t end = s->next_sequence;
    const LaneRule lanes = [&lost](uint64_t q) {
        return std::find(lost.begin(), lost.end(), q) != lost.end() ? 0u : 7u;
    };

    auto reopened = card.reopen();
    const uint64_t bound = 2 + 3 * (1 + 1) + 3 + 3 * (8 + 146 + 2 * 1023 + 2);
    EXPECT_LE(reopened->read_stats.open_read_blocks, bound);
    EXPECT_EQ(reopened->next_sequence, end);
    // Everything comes back, by single read and by every iterator.
    expect_exactly(reopened.get(), 1, end, lanes);
    // Once read, the retired segments are in the index: the plan sees the lost records only.
    jrw_tc_range_plan plan{};
    ASSERT_EQ(JrwTripleCircularPlanRange(reopened.get(), 0, 0xFFFFFFFFu, &plan), JRW_STATUS_OK);
    EXPECT_EQ(plan.snapshot_gaps, lost.size());
    EXPECT_EQ(plan.proof_first_sequence, 1u);
    EXPECT_EQ(plan.proof_end_sequence, end);
}

TEST(RetiredHistory, ASingleReadNeverReturnsAnEarlierMediasRecordFromAFailedOpening) {
    // The card held another media's records in segments 0 to 3. After a reformat, the opening
    // of segment 1 fails at its trailer in every lane: segment 1 is retired carrying the new
    // media's header (generation 2, first sequence 1024), its slots still the old media's, with
    // the same sequences; the lanes open segment 2 instead, and go on to segment 3.
    Card card;
    jrw_tc_store* s = card.s();
    card.fill_to(3 * 1023 + 10);
    ASSERT_EQ(JrwTripleCircularFormat(&card.device, s), JRW_STATUS_OK);
    const auto fill_new = [&](uint64_t last) {
        while (s->next_sequence <= last) {
            ASSERT_EQ(append(s, make_record(s->next_sequence, 1)), JRW_STATUS_OK);
        }
    };
    fill_new(1023);
    card.tap.write_fault = [&](uint64_t b) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            if (b == card.block(lane, 1, 2047)) {
                return JRW_STATUS_IO_ERROR;
            }
        }
        return JRW_STATUS_OK;
    };
    fill_new(1024);
    card.tap.write_fault = nullptr;
    fill_new(2100);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        ASSERT_TRUE(tc_retired(s, lane, 1));
        ASSERT_EQ(s->lanes[lane].active_segment, 3u);
    }
    auto reopened = card.reopen();
    for (jrw_tc_store* store : {s, reopened.get()}) {
        for (uint64_t q : {1024ull, 1030ull, 2046ull, 2100ull}) {
            EXPECT_TRUE(read_equals(store, q, make_record(q, 1))) << q;
        }
        jrw_tc_record record{};
        uint8_t payload[472];
        EXPECT_EQ(JrwTripleCircularRead(store, 2500, &record, payload, sizeof(payload)), JRW_STATUS_END);
    }
}
