// A retirement area that refuses writes: the commit of a segment advance or of a retirement
// fails. The lane stays on the segment it opened (the open rolls forward to it), never advances
// again before a commit succeeds, and the store asks for the card to be replaced. Nothing that
// was acknowledged is reclaimed, and the card still opens.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "store_support.h"

using namespace storetest;

namespace {

// The smallest card with six usable segments per lane: four full segments hold 4,092 records.
struct SixSegmentCard : TapCard {
    SixSegmentCard() {
        for (uint32_t lane = 0; lane < 3; ++lane) {
            for (uint32_t segment = 6; segment < 140; ++segment) {
                EXPECT_EQ(tc_retire(s(), lane, segment), JRW_STATUS_OK);
            }
        }
    }
    bool retirement_block(uint64_t b) const { return b >= tc_retirement_copy_block(store.get(), 0); }
    void refuse_retirement_writes(bool on) {
        tap.write_fault = on ? std::function<jrw_status(uint64_t)>([this](uint64_t b) {
            return retirement_block(b) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
        })
                             : nullptr;
    }
};

void expect_all_readable(jrw_tc_store* s, uint64_t first, uint64_t end) {
    for (uint64_t q = first; q < end; ++q) {
        ASSERT_TRUE(read_equals(s, q, make_record(q))) << "sequence " << q;
    }
}

} // namespace

TEST(CommitFailure, ARefusingRetirementAreaReclaimsNothingAndTheCardStillOpens) {
    SixSegmentCard card;
    jrw_tc_store* s = card.s();
    card.fill_to(4092);
    card.refuse_retirement_writes(true);

    // The 4,093rd append seals segment 3 and opens segment 4 in every lane; its commit fails,
    // but the lanes stay on segment 4, where the open will find them, and take the records.
    // Once segment 4 is full they must not advance again: the appends are refused, and only the
    // retirement area is tried, once per append.
    std::vector<uint64_t> acknowledged;
    uint64_t refused_writes = 0;
    for (int i = 0; i < 1023 + 6; ++i) {
        const uint64_t q = s->next_sequence;
        const uint64_t writes_before = card.tap.write_calls;
        jrw_tc_health health{};
        if (append(s, make_record(q), nullptr, &health) == JRW_STATUS_OK) {
            acknowledged.push_back(q);
            EXPECT_EQ(s->last_lane_mask, 7u) << q;
        } else {
            EXPECT_EQ(health, JRW_TC_HEALTH_LOST);
            refused_writes += card.tap.write_calls - writes_before;
        }
    }
    EXPECT_EQ(acknowledged.size(), 1023u);
    EXPECT_EQ(refused_writes, 6u * 3u); // one retirement data block, three attempts
    EXPECT_TRUE(s->replace_media);
    EXPECT_TRUE(s->retirement_area_failed);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].active_segment, 4u);
        EXPECT_EQ(s->lanes[lane].oldest_segment, 0u);
        EXPECT_TRUE(s->lanes[lane].commit_pending);
    }
    expect_all_readable(s, 1, 4093);
    for (uint64_t q : acknowledged) {
        EXPECT_TRUE(read_equals(s, q, make_record(q))) << q;
    }

    // The card opens: every lane rolls forward to segment 4 and nothing acknowledged is lost.
    auto reopened = new_store();
    ASSERT_EQ(open_read_only(&card.ram, reopened.get()), JRW_STATUS_OK);
    expect_all_readable(reopened.get(), 1, 4093);
    for (uint64_t q : acknowledged) {
        EXPECT_TRUE(read_equals(reopened.get(), q, make_record(q))) << q;
    }
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(reopened->lanes[lane].active_segment, 4u);
        EXPECT_TRUE(reopened->lanes[lane].commit_pending) << "the card's checkpoint lags the lane";
    }
}

TEST(CommitFailure, AReopenedLaneThatRolledForwardCommitsBeforeItAdvancesAgain) {
    // The reopen-after-failure flow: the open rolls every lane forward over the advance whose
    // commit failed. While the retirement area still refuses writes, a lane that fills that
    // segment is refused rather than opening a second segment the card's checkpoint does not
    // reach; once the area takes writes again, the first advance commits first and goes on.
    SixSegmentCard card;
    card.fill_to(4092);
    card.refuse_retirement_writes(true);
    card.fill_to(4092 + 500);
    auto reopened = card.reopen();
    reopened->device = card.device;
    jrw_tc_store* s = reopened.get();
    EXPECT_FALSE(s->replace_media) << "a fresh open has not tried the retirement area yet";
    ASSERT_EQ(s->next_sequence, 4593u);
    while (s->next_sequence <= 4092 + 1023) {
        ASSERT_EQ(append(s, make_record(s->next_sequence)), JRW_STATUS_OK);
    }
    EXPECT_EQ(append(s, make_record(s->next_sequence)), JRW_STATUS_IO_ERROR);
    EXPECT_TRUE(s->replace_media);
    EXPECT_TRUE(s->retirement_area_failed);
    auto again = card.reopen();
    expect_all_readable(again.get(), 1, 4092 + 1024);

    card.refuse_retirement_writes(false);
    const uint64_t next = s->next_sequence;
    ASSERT_EQ(append(s, make_record(next)), JRW_STATUS_OK);
    EXPECT_EQ(s->last_lane_mask, 7u);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].active_segment, 5u);
        EXPECT_FALSE(s->lanes[lane].commit_pending);
    }
    auto last = card.reopen();
    EXPECT_EQ(snapshot(last.get()), snapshot(s));
    expect_all_readable(last.get(), 1, 4092 + 1024);
    EXPECT_TRUE(read_equals(last.get(), next, make_record(next)));
}

TEST(CommitFailure, AFailedRetirementCommitKeepsTheLaneOffItsRetiredSegment) {
    // Lane 1's data write fails and its retirement cannot be committed: the lane waits on the
    // retired segment (the card still names it active) and advances only once a commit works.
    TapCard card;
    jrw_tc_store* s = card.s();
    card.fill_to(10);
    const uint64_t bad = card.block(1, 0, 1 + 2 * 10);
    card.tap.write_fault = [&](uint64_t b) {
        return (b == bad || b >= tc_retirement_copy_block(s, 0)) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
    };
    ASSERT_EQ(append(s, make_record(11)), JRW_STATUS_OK);
    EXPECT_EQ(s->last_lane_mask, 5u);
    EXPECT_TRUE(s->replace_media);
    ASSERT_EQ(append(s, make_record(12)), JRW_STATUS_OK);
    EXPECT_EQ(s->last_lane_mask, 5u);
    EXPECT_EQ(s->lanes[1].active_segment, 0u);
    auto reopened = card.reopen();
    expect_all_readable(reopened.get(), 1, 13);

    card.tap.write_fault = nullptr;
    ASSERT_EQ(append(s, make_record(13)), JRW_STATUS_OK);
    EXPECT_EQ(s->last_lane_mask, 7u);
    EXPECT_EQ(s->lanes[1].active_segment, 1u);
    auto last = card.reopen();
    EXPECT_EQ(snapshot(last.get()), snapshot(s));
    expect_all_readable(last.get(), 1, 14);
}
