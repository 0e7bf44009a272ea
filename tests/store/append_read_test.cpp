// Appends, lane failures, reads with lane reconciliation, iterators and their exact costs.

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "store_support.h"

using namespace storetest;

namespace {

using Card = TapCard;

// One step of an iterator: the record with the health and lane mask it was read with.
struct Iterated {
    uint64_t sequence;
    Record record;
    jrw_tc_health health;
    uint32_t mask;
};

// Calls Next until it returns anything but OK and stores that status in last when asked: END at
// the end, or the first error. 472 bytes is the largest payload Append takes.
std::vector<Iterated> iterate(jrw_tc_iterator* it, jrw_status* last = nullptr) {
    std::vector<Iterated> out;
    jrw_tc_record record{};
    uint8_t payload[472];
    jrw_status status;
    while ((status = JrwTripleCircularIteratorNext(it, &record, payload, sizeof(payload))) == JRW_STATUS_OK) {
        out.push_back(
            {record.view.sequence, to_record(record, payload), record.health, record.valid_lane_mask});
    }
    if (last != nullptr) {
        *last = status;
    }
    return out;
}

} // namespace

TEST(AppendCost, BlockWritesPerAppendFollowTheWriteOrder) {
    // Steady state: per lane the next slot's commit is zeroed, then data, prepared and final
    // commit: 12. The last slot has no next slot: 9. A segment change adds per lane the seal,
    // the opening (slot-0 commit, header, trailer) and a retirement commit of D + 1 blocks.
    struct Case {
        uint64_t blocks;
        uint32_t slots;
        uint32_t data_blocks;
    };
    for (const Case& c : {Case{kSmallestCardBlocks, 1023, 1}, Case{kQualificationBlocks, 8, 1},
                          Case{JRW_TC_NORMAL_MAX_BLOCKS, 1023, 9}}) {
        Card card(c.blocks);
        std::map<uint64_t, uint32_t> histogram;
        // 2 × slots + 2 appends cross two segment changes (k = slots and k = 2 × slots) and two
        // last slots (k = slots − 1 and k = 2 × slots − 1).
        for (uint32_t k = 0; k < 2 * c.slots + 2; ++k) {
            uint64_t writes = card.writes_of_next_append();
            uint32_t slot = k % c.slots;
            uint64_t expected = slot == c.slots - 1 ? 9 : 12;
            // The first segment is opened by the fill, so only later first slots pay for a segment
            // change: with D = 1 that is 12 + 3 × 6 = 30.
            if (k >= c.slots && slot == 0) {
                expected += 3 * (1 + 3 + c.data_blocks + 1);
            }
            ASSERT_EQ(writes, expected) << "append " << k + 1 << " on " << c.blocks;
            histogram[writes] += 1;
        }
        EXPECT_EQ(histogram[9], 2u);
        // Both segment changes: 12 + 3 x (5 + D), so 30 with one bitmap block and 54 with nine.
        EXPECT_EQ(histogram[c.data_blocks == 1 ? 30 : 54], 2u);
    }
}

TEST(AppendCost, TheLastSlotLeavesTheNextSegmentUntouched) {
    Card card(kQualificationBlocks);
    card.fill(7);
    card.ram.set_block_counting(true);
    card.fill(1); // slot 7, the last
    for (uint32_t lane = 0; lane < 3; ++lane) {
        // Slot 8's commit block would be the next segment's header.
        EXPECT_EQ(card.ram.writes_of(tc_segment_block(card.s(), lane, 0) + 2 + 2 * 8), 0u);
        EXPECT_EQ(card.ram.writes_of(tc_segment_block(card.s(), lane, 0) + 2 + 2 * 7), 2u);
    }
}

TEST(AppendCost, BoundariesOfTheAppendThatChangesSegment) {
    Card card(kQualificationBlocks);
    card.fill(8);
    std::vector<std::pair<int, uint32_t>> seen;
    // The hook is called once per boundary the append passes, and records each boundary with its
    // lane.
    JrwTripleCircularSetBoundaryHook(
        card.s(),
        [](void* ctx, jrw_tc_boundary b, uint32_t lane, uint32_t, uint64_t, uint64_t) {
            static_cast<std::vector<std::pair<int, uint32_t>>*>(ctx)->push_back({b, lane});
        },
        &seen);
    card.fill(1);
    std::vector<std::pair<int, uint32_t>> expected;
    for (uint32_t lane = 0; lane < 3; ++lane) {
        // The lanes are handled one after another, and each one passes the same nine boundaries in
        // this order.
        for (int b : {9, 4, 5, 6, 7, 8, 1, 2, 3}) {
            expected.push_back({b, lane});
        }
    }
    EXPECT_EQ(seen, expected);
    JrwTripleCircularSetBoundaryHook(card.s(), nullptr, nullptr);
    seen.clear();
    // With the hook cleared, the next append reports nothing.
    card.fill(1);
    EXPECT_TRUE(seen.empty());
}

TEST(AppendCost, FormatAndOpenClearTheBoundaryHook) {
    Card card(kQualificationBlocks);
    int calls = 0;
    const jrw_tc_boundary_hook count = [](void* ctx, jrw_tc_boundary, uint32_t, uint32_t, uint64_t,
                                          uint64_t) { *static_cast<int*>(ctx) += 1; };
    JrwTripleCircularSetBoundaryHook(card.s(), count, &calls);
    // Format drops a hook that was set before it and calls it nowhere.
    ASSERT_EQ(JrwTripleCircularFormatQualification(&card.device, card.s()), JRW_STATUS_OK);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(card.s()->boundary_hook, nullptr);
    EXPECT_EQ(card.s()->boundary_hook_context, nullptr);
    card.fill(1);
    JrwTripleCircularSetBoundaryHook(card.s(), count, &calls);
    ASSERT_EQ(JrwTripleCircularOpenQualification(&card.device, card.s()), JRW_STATUS_OK);
    EXPECT_EQ(card.s()->boundary_hook, nullptr);
    EXPECT_EQ(card.s()->boundary_hook_context, nullptr);
    card.fill(1);
    EXPECT_EQ(calls, 0);
}

TEST(Append, RejectedArgumentsConsumeNoSequenceAndWriteNothing) {
    Card card(kQualificationBlocks);
    card.fill(2);
    uint8_t big[473] = {};
    uint64_t sequence = 0;
    jrw_tc_health health{};
    const uint64_t writes = card.tap.write_calls;
    // 473 is one byte over the largest payload.
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 1, 1, big, 473, &sequence, &health),
              JRW_STATUS_INVALID_ARGUMENT);
    // The timestamp must fit in 32 bits: 2^32 is refused and 0xFFFFFFFF is taken below.
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 1ull << 32, 1, big, 4, &sequence, &health),
              JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 1, 1, nullptr, 4, &sequence, &health),
              JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 1, 1, big, 4, nullptr, &health), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 1, 1, big, 4, &sequence, nullptr),
              JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularAppend(nullptr, 1, 1, big, 4, &sequence, &health),
              JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(card.tap.write_calls, writes);
    // fill(2) used sequences 1 and 2, so none of the refused calls took a sequence.
    EXPECT_EQ(card.s()->next_sequence, 3u);
    // The largest payload and timestamp are taken, and so is an empty payload without a buffer.
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 0xFFFFFFFFull, 1, big, 472, &sequence, &health),
              JRW_STATUS_OK);
    EXPECT_EQ(sequence, 3u);
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 5, 1, nullptr, 0, &sequence, &health), JRW_STATUS_OK);
    // A store that is not open refuses even a valid append.
    card.s()->is_open = false;
    EXPECT_EQ(JrwTripleCircularAppend(card.s(), 5, 1, big, 1, &sequence, &health),
              JRW_STATUS_INVALID_ARGUMENT);
}

TEST(Append, ALaneWhoseDataWriteFailsRetiresItsSegmentAndMovesOn) {
    Card card;
    card.fill(10);
    // Lane 1's data block for slot 10 of segment 0, where sequence 11 lands.
    const uint64_t bad = tc_segment_block(card.s(), 1, 0) + 1 + 2 * 10;
    card.tap.write_fault = [&](uint64_t b) { return b == bad ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    uint64_t sequence = 0;
    jrw_tc_health health{};
    ASSERT_EQ(append(card.s(), make_record(11), &sequence, &health), JRW_STATUS_OK);
    EXPECT_EQ(sequence, 11u);
    // Two of three lanes still count as healthy; the mask 0x5 names lanes 0 and 2.
    EXPECT_EQ(health, JRW_TC_HEALTH_HEALTHY);
    EXPECT_EQ(card.s()->last_lane_mask, 0x5u);
    EXPECT_TRUE(card.s()->has_storage_error);
    EXPECT_EQ(card.s()->first_error_block, bad);
    EXPECT_TRUE(tc_retired(card.s(), 1, 0));
    EXPECT_EQ(card.s()->lanes[1].retired_segments, 1u);
    EXPECT_EQ(card.s()->lanes[1].active_segment, 1u);
    // The failing slot's record is kept by the other lanes. Lane 1 continues in segment 1 from the
    // next sequence, 12.
    EXPECT_EQ(card.s()->lanes[1].active_first_sequence, 12u);
    // 139 usable segments x 1023 < 142,560: the smallest card asks to be replaced.
    EXPECT_TRUE(card.s()->replace_media);
    card.tap.write_fault = nullptr;
    ASSERT_EQ(append(card.s(), make_record(12), nullptr, &health), JRW_STATUS_OK);
    // The next record reaches all three lanes again.
    EXPECT_EQ(card.s()->last_lane_mask, 0x7u);
    jrw_tc_record record{};
    ASSERT_TRUE(read_equals(card.s(), 5, make_record(5), &record));
    EXPECT_EQ(record.valid_lane_mask, 0x7u); // lane 1's copies stay readable in its retired segment
    ASSERT_TRUE(read_equals(card.s(), 11, make_record(11), &record));
    EXPECT_EQ(record.valid_lane_mask, 0x5u);
    ASSERT_TRUE(read_equals(card.s(), 12, make_record(12), &record));
    EXPECT_EQ(record.valid_lane_mask, 0x7u);
}

TEST(Append, QualificationMediaNeverAskForReplacement) {
    Card card(kQualificationBlocks);
    card.fill(3);
    const uint64_t bad = tc_segment_block(card.s(), 2, 0) + 1 + 2 * 3;
    card.tap.write_fault = [&](uint64_t b) { return b == bad ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    ASSERT_EQ(append(card.s(), make_record(4)), JRW_STATUS_OK);
    EXPECT_TRUE(tc_retired(card.s(), 2, 0));
    // The segment is retired as on a normal card, but the flag stays clear.
    EXPECT_FALSE(card.s()->replace_media);
}

TEST(Append, NoLaneTakingTheRecordLosesItsSequenceOnly) {
    // Sequence 1024 opens segment 1 in every lane, and then every lane's data write fails.
    Card card;
    card.fill(1023);
    jrw_tc_store* s = card.s();
    card.tap.write_fault = [&](uint64_t b) {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            // Slot 0's data block in segment 1 of each lane.
            if (b == tc_segment_block(s, lane, 1) + 1) {
                return JRW_STATUS_IO_ERROR;
            }
        }
        return JRW_STATUS_OK;
    };
    uint64_t sequence = 0;
    jrw_tc_health health = JRW_TC_HEALTH_HEALTHY;
    // The sequence is used up and counted as lost, and every lane retires segment 1 and moves to
    // segment 2.
    EXPECT_EQ(append(s, make_record(1024), &sequence, &health), JRW_STATUS_IO_ERROR);
    EXPECT_EQ(sequence, 1024u);
    EXPECT_EQ(health, JRW_TC_HEALTH_LOST);
    EXPECT_EQ(s->lost_count, 1u);
    EXPECT_EQ(s->last_lane_mask, 0u);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_TRUE(tc_retired(s, lane, 1));
        EXPECT_EQ(s->lanes[lane].active_segment, 2u);
        EXPECT_EQ(s->lanes[lane].active_first_sequence, 1025u);
    }
    card.tap.write_fault = nullptr;
    ASSERT_EQ(append(s, make_record(1025), &sequence, &health), JRW_STATUS_OK);
    EXPECT_EQ(sequence, 1025u);
    EXPECT_EQ(health, JRW_TC_HEALTH_HEALTHY);
    jrw_tc_record record{};
    uint8_t payload[472];
    // No copy of 1024 exists, so a single read reports END.
    EXPECT_EQ(JrwTripleCircularRead(s, 1024, &record, payload, sizeof(payload)), JRW_STATUS_END);
    for (bool ranged : {false, true}) {
        jrw_tc_iterator it{};
        if (ranged) {
            ASSERT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 1000, 1026), JRW_STATUS_OK);
        } else {
            JrwTripleCircularIteratorBegin(s, &it);
        }
        std::vector<uint64_t> sequences;
        for (const Iterated& i : iterate(&it)) {
            sequences.push_back(i.sequence);
            EXPECT_EQ(i.record, make_record(i.sequence));
        }
        // The range end is exclusive, so 1000..1025 is 1000–1023 (24) plus 1025; the full
        // iteration is 1–1023 plus 1025.
        ASSERT_EQ(sequences.size(), ranged ? 25u : 1024u);
        EXPECT_EQ(sequences[sequences.size() - 2], 1023u);
        EXPECT_EQ(sequences.back(), 1025u);
    }
}

namespace {

// Five records in every lane of a qualification card, with lane copies of sequence 3 replaced.
struct CopiesFixture : ::testing::Test {
    Card card{kQualificationBlocks};
    void SetUp() override { card.fill(5); }
    void replace(uint32_t lane, const Record& r) { poke_slot(&card.ram, card.s(), lane, 0, 2, 3, r); }
    void invalidate(uint32_t lane) {
        uint8_t zero[512] = {};
        card.ram.poke(tc_segment_block(card.s(), lane, 0) + 2 + 2 * 2, zero);
    }
};

} // namespace

TEST_F(CopiesFixture, ReadAndIteratorsChooseAmongDisagreeingCopies) {
    const Record a = make_record(3, 0);
    const Record b = make_record(3, 1);
    const Record c = make_record(3, 2);
    struct Case {
        const char* name;
        Record lane[3];
        bool valid[3];
        Record chosen;
        jrw_tc_health health;
        uint32_t mask;
        uint32_t mismatches;
    };
    // Two agreeing copies win. When all three differ, lane 2's copy is taken with a mismatch
    // counted. A lone valid copy is degraded but is no mismatch. Two differing copies with the
    // third missing give lane 1's copy, with a mismatch.
    const Case cases[] = {
        {"lanes 1 and 2 agree", {b, a, a}, {true, true, true}, a, JRW_TC_HEALTH_HEALTHY, 7, 0},
        {"lanes 0 and 2 agree", {a, b, a}, {true, true, true}, a, JRW_TC_HEALTH_HEALTHY, 7, 0},
        {"all three differ", {a, b, c}, {true, true, true}, c, JRW_TC_HEALTH_DEGRADED, 7, 1},
        {"only lane 2", {a, a, c}, {false, false, true}, c, JRW_TC_HEALTH_DEGRADED, 4, 0},
        {"lanes 0 and 1 differ, lane 2 missing",
         {a, b, c},
         {true, true, false},
         b,
         JRW_TC_HEALTH_DEGRADED,
         3,
         1},
    };
    for (const Case& k : cases) {
        // Every case rewrites all three lanes first, so earlier cases leave nothing behind.
        for (uint32_t lane = 0; lane < 3; ++lane) {
            replace(lane, k.lane[lane]);
            if (!k.valid[lane]) {
                invalidate(lane);
            }
        }
        card.s()->mismatch_count = 0;
        jrw_tc_record record{};
        uint8_t payload[472];
        ASSERT_EQ(JrwTripleCircularRead(card.s(), 3, &record, payload, sizeof(payload)), JRW_STATUS_OK)
            << k.name;
        EXPECT_EQ(to_record(record, payload), k.chosen) << k.name;
        EXPECT_EQ(record.health, k.health) << k.name;
        EXPECT_EQ(record.valid_lane_mask, k.mask) << k.name;
        EXPECT_EQ(card.s()->mismatch_count, k.mismatches) << k.name;

        // The iterator must choose as the single read does and count the same mismatches.
        card.s()->mismatch_count = 0;
        jrw_tc_iterator it{};
        ASSERT_EQ(JrwTripleCircularIteratorBeginRange(card.s(), &it, 1, 6), JRW_STATUS_OK);
        auto all = iterate(&it);
        ASSERT_EQ(all.size(), 5u);
        EXPECT_EQ(all[2].record, k.chosen) << k.name;
        EXPECT_EQ(all[2].health, k.health) << k.name;
        EXPECT_EQ(all[2].mask, k.mask) << k.name;
        EXPECT_EQ(card.s()->mismatch_count, k.mismatches) << k.name;
        // Sequence 2 is untouched and stays healthy in every case.
        EXPECT_EQ(all[1].health, JRW_TC_HEALTH_HEALTHY);
    }
}

TEST_F(CopiesFixture, PrimaryModeTakesOneLaneAndFallsBackOnACorruptSlot) {
    jrw_tc_iterator it{};
    ASSERT_EQ(JrwTripleCircularIteratorBeginRangeValidatedPrimary(card.s(), &it, 1, 6), JRW_STATUS_OK);
    auto all = iterate(&it);
    ASSERT_EQ(all.size(), 5u);
    for (const Iterated& i : all) {
        // Primary mode compares no lanes, so even good records are degraded.
        EXPECT_EQ(i.health, JRW_TC_HEALTH_DEGRADED);
        EXPECT_EQ(i.mask, 1u << (1 % 3)); // the refill at sequence 1 reads lane 1 % 3
        EXPECT_EQ(i.record, make_record(i.sequence));
    }
    EXPECT_EQ(card.s()->read_stats.bulk_fallbacks, 0u);
    // Sequence 3's copy in lane 1 fails its CRC: that refill compares all lanes.
    uint8_t data[512];
    const uint64_t block = tc_segment_block(card.s(), 1, 0) + 1 + 2 * 2;
    card.ram.peek(block, data);
    // Flipping one bit in the data block breaks that copy's CRC.
    data[45] ^= 0x20;
    card.ram.poke(block, data);
    ASSERT_EQ(JrwTripleCircularIteratorBeginRangeValidatedPrimary(card.s(), &it, 1, 6), JRW_STATUS_OK);
    all = iterate(&it);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(card.s()->read_stats.bulk_fallbacks, 1u);
    EXPECT_EQ(all[2].record, make_record(3));
    // The fallback compares every lane for the whole refill: sequence 3 comes from lanes 0 and 2,
    // and sequence 1 is back to all three lanes and healthy.
    EXPECT_EQ(all[2].mask, 0x5u);
    EXPECT_EQ(all[0].mask, 0x7u);
    EXPECT_EQ(all[0].health, JRW_TC_HEALTH_HEALTHY);
}

TEST(Iterator, RangeEdgesAndPayloadTooLargeForTheCaller) {
    Card card(kQualificationBlocks);
    // With 8 slots per segment, 20 records keep 9–16 and 17–20.
    card.fill(20); // wrapped: the oldest segment starts at 9 in every lane
    jrw_tc_store* s = card.s();
    EXPECT_EQ(s->oldest_sequence, 9u);
    EXPECT_EQ(JrwTripleCircularVisibleFirstSequence(s), 9u);
    jrw_tc_iterator it{};
    // A range must start at or after the oldest visible sequence (9) and end at or before
    // next_sequence (21), and it may not end before it starts; an empty range at 21 is allowed and
    // ends at once.
    EXPECT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 8, 21), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 9, 22), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 12, 11), JRW_STATUS_INVALID_ARGUMENT);
    ASSERT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 21, 21), JRW_STATUS_OK);
    jrw_status last = JRW_STATUS_OK;
    EXPECT_TRUE(iterate(&it, &last).empty());
    EXPECT_EQ(last, JRW_STATUS_END);

    Record big = make_record(21);
    big.payload.assign(472, 0x5A);
    ASSERT_EQ(append(s, big), JRW_STATUS_OK);
    ASSERT_EQ(append(s, make_record(22)), JRW_STATUS_OK);
    ASSERT_EQ(JrwTripleCircularIteratorBeginRange(s, &it, 20, 23), JRW_STATUS_OK);
    jrw_tc_record record{};
    uint8_t small[64];
    ASSERT_EQ(JrwTripleCircularIteratorNext(&it, &record, small, sizeof(small)), JRW_STATUS_OK);
    EXPECT_EQ(record.view.sequence, 20u);
    // A payload too large for the buffer fails only that step; the iterator moves past it, so the
    // next call gives 22.
    EXPECT_EQ(JrwTripleCircularIteratorNext(&it, &record, small, sizeof(small)), JRW_STATUS_OUT_OF_RANGE);
    ASSERT_EQ(JrwTripleCircularIteratorNext(&it, &record, small, sizeof(small)), JRW_STATUS_OK);
    EXPECT_EQ(record.view.sequence, 22u);
    // A single read fills the record but not the payload.
    EXPECT_EQ(JrwTripleCircularRead(s, 21, &record, small, sizeof(small)), JRW_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(record.view.payload_length, 472u);
    EXPECT_EQ(JrwTripleCircularIteratorNext(nullptr, &record, small, 1), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularRead(s, 22, nullptr, small, 1), JRW_STATUS_INVALID_ARGUMENT);
}

// Every read is recorded through the fault hook, which lets each one succeed.
TEST(Iterator, OneBulkCommandPerSixteenRecordsPerComparedLaneWithinOneSegment) {
    Card card;
    card.fill(2 * 1023 + 300);
    jrw_tc_store* s = card.s();
    struct Read {
        uint64_t first;
        uint32_t count;
    };
    std::vector<Read> reads;
    card.tap.read_fault = [&](uint64_t first, uint32_t count) {
        reads.push_back({first, count});
        return JRW_STATUS_OK;
    };
    for (bool primary : {false, true}) {
        reads.clear();
        jrw_tc_iterator it{};
        ASSERT_EQ(primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &it, 1, s->next_sequence)
                          : JrwTripleCircularIteratorBeginRange(s, &it, 1, s->next_sequence),
                  JRW_STATUS_OK);
        auto all = iterate(&it);
        ASSERT_EQ(all.size(), 2 * 1023u + 300);
        for (const Iterated& i : all) {
            ASSERT_EQ(i.record, make_record(i.sequence));
            ASSERT_EQ(i.health, primary ? JRW_TC_HEALTH_DEGRADED : JRW_TC_HEALTH_HEALTHY);
        }
        // Per lane and segment: ceil(records / 16) bulk reads, none crossing a segment.
        const uint64_t per_lane = 2 * ((1023 + 15) / 16) + (300 + 15) / 16;
        uint64_t bulk = 0;
        for (const Read& r : reads) {
            if (r.count == 1) {
                continue;
            }
            bulk += 1;
            ASSERT_LE(r.count, 32u);
            ASSERT_EQ(r.count % 2, 0u);
            // Segments are taken as 2048 blocks from block 1. A bulk read must start after offset
            // 0 and end by offset 2047, so it stays inside one segment's slots.
            uint64_t offset = (r.first - 1) % 2048; // within its segment
            ASSERT_GE(offset, 1u);
            ASSERT_LE(offset + r.count, 2047u);
        }
        EXPECT_EQ(bulk, primary ? per_lane : 3 * per_lane);
        EXPECT_EQ(s->read_stats.bulk_fallbacks, 0u);
    }
}

TEST(Iterator, InterleavedIteratorsEachKeepTheirOwnModeAndPosition) {
    Card card(kQualificationBlocks);
    card.fill(14);
    jrw_tc_store* s = card.s();
    jrw_tc_iterator chart{};
    jrw_tc_iterator probe{};
    ASSERT_EQ(JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &chart, 1, 15), JRW_STATUS_OK);
    ASSERT_EQ(JrwTripleCircularIteratorBeginRange(s, &probe, 1, 15), JRW_STATUS_OK);
    jrw_tc_record record{};
    uint8_t payload[472];
    for (uint64_t q = 1; q <= 14; ++q) {
        ASSERT_EQ(JrwTripleCircularIteratorNext(&chart, &record, payload, sizeof(payload)), JRW_STATUS_OK);
        EXPECT_EQ(record.view.sequence, q);
        EXPECT_EQ(record.health, JRW_TC_HEALTH_DEGRADED);
        ASSERT_EQ(JrwTripleCircularIteratorNext(&probe, &record, payload, sizeof(payload)), JRW_STATUS_OK);
        EXPECT_EQ(record.view.sequence, q);
        EXPECT_EQ(record.health, JRW_TC_HEALTH_HEALTHY);
        EXPECT_EQ(record.valid_lane_mask, 7u);
        EXPECT_EQ(to_record(record, payload), make_record(q));
    }
}

// 21 records on 8-slot segments: 9–16 in the oldest segment and 17–21 in the active one.
TEST(Iterator, FullIterationFromEveryLanesOldestSegment) {
    Card card(kQualificationBlocks);
    card.fill(21);
    jrw_tc_iterator it{};
    JrwTripleCircularIteratorBegin(card.s(), &it);
    auto all = iterate(&it);
    ASSERT_EQ(all.size(), 13u); // 9..21: the oldest segment and the active one
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].sequence, 9 + i);
        EXPECT_EQ(all[i].record, make_record(9 + i));
        EXPECT_EQ(all[i].health, JRW_TC_HEALTH_HEALTHY);
    }
    // Older sequences are gone from the card: single reads say so.
    jrw_tc_record record{};
    uint8_t payload[472];
    EXPECT_EQ(JrwTripleCircularRead(card.s(), 8, &record, payload, sizeof(payload)), JRW_STATUS_END);
    // Begin on a null store leaves an iterator whose Next refuses with INVALID_ARGUMENT.
    JrwTripleCircularIteratorBegin(nullptr, &it);
    EXPECT_EQ(JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)),
              JRW_STATUS_INVALID_ARGUMENT);
}

TEST(Read, SequenceOutsideTheVisibleWindowIsStillFoundOnTheCard) {
    Card card;
    card.fill(1100);
    // Only the visible window is narrowed; the copies stay on the card.
    card.s()->oldest_sequence = 500; // as if older sequences had left the window
    EXPECT_TRUE(read_equals(card.s(), 3, make_record(3)));
    EXPECT_TRUE(read_equals(card.s(), 1050, make_record(1050)));
    jrw_tc_record record{};
    uint8_t payload[472];
    // A sequence that was never written is END, like one that has left the card.
    EXPECT_EQ(JrwTripleCircularRead(card.s(), 1100 + 5, &record, payload, sizeof(payload)), JRW_STATUS_END);
}
