// Format and open: read cost, idempotence, recovery from the checkpoint, and the cases where a
// literal reading of the recovery rules would refuse a sound card.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"
#include "store_support.h"

using namespace storetest;

namespace {

// Reads of an open of a card whose lanes have only their active segment, not wrapped:
// 2 superblocks; both retirement copies validated (header + D data blocks each) and the winner
// loaded again; both checkpoints read and the chosen one loaded; per lane the active, the
// next and the oldest segment reconciled (2 blocks each) and the active segment's slots scanned
// (2 per record plus 1 for the slot that ends the scan); W sealed trailers walked per lane.
uint64_t open_reads(uint32_t data_blocks, const uint32_t records[3], const uint32_t walked[3]) {
    uint64_t reads = 2 + 3 * (1 + data_blocks) + 3;
    for (int lane = 0; lane < 3; ++lane) {
        reads += 6 + walked[lane] + 2 * records[lane] + (records[lane] < 1023 ? 1 : 0);
    }
    return reads;
}

struct Card {
    sim::RamBlockDevice ram;
    jrw_block_device device;
    std::unique_ptr<jrw_tc_store> store = new_store();

    explicit Card(uint64_t blocks, bool qualification = false) : ram(blocks), device(ram.device()) {
        ram.set_block_counting(false);
        jrw_status status = qualification ? JrwTripleCircularFormatQualification(&device, store.get())
                                          : JrwTripleCircularFormat(&device, store.get());
        EXPECT_EQ(status, JRW_STATUS_OK);
    }

    void fill(uint64_t count, uint32_t salt = 0) {
        for (uint64_t i = 0; i < count; ++i) {
            jrw_tc_health health{};
            ASSERT_EQ(append(store.get(), make_record(store->next_sequence, salt), nullptr, &health),
                      JRW_STATUS_OK);
            ASSERT_EQ(health, JRW_TC_HEALTH_HEALTHY);
        }
    }
};

void expect_reads_back(jrw_tc_store* store, uint64_t first, uint64_t end, uint32_t salt = 0) {
    for (uint64_t q = first; q < end; ++q) {
        ASSERT_TRUE(read_equals(store, q, make_record(q, salt))) << "sequence " << q;
    }
}

} // namespace

TEST(Format, FreshCardState) {
    Card card(kSmallestCardBlocks);
    jrw_tc_store* s = card.store.get();
    EXPECT_TRUE(s->is_open);
    EXPECT_EQ(s->media_generation, 1u);
    EXPECT_EQ(s->next_sequence, 1u);
    EXPECT_EQ(s->oldest_sequence, 1u);
    EXPECT_EQ(s->retirement_generation, 2u);
    EXPECT_EQ(s->retirement_active_copy, 1u);
    // 3 lanes x (slot-0 commit, header, trailer) + 2 x (1 bitmap block + header) + 2 superblocks.
    EXPECT_EQ(card.ram.counters().write_commands, 9u + 2 * 2 + 2);
    EXPECT_EQ(card.ram.counters().read_commands, 4u); // earlier generations: 2 superblocks, 2 copies
}

TEST(Open, FreshCardReadsAFixedSmallNumberOfBlocksAndWritesNothing) {
    const uint32_t none[3] = {0, 0, 0};
    struct Case {
        uint64_t blocks;
        bool qualification;
        uint32_t data_blocks;
    };
    for (const Case& c : {Case{kSmallestCardBlocks, false, 1}, Case{kQualificationBlocks, true, 1},
                          Case{JRW_TC_NORMAL_MAX_BLOCKS, false, 9}}) {
        Card card(c.blocks, c.qualification);
        card.ram.reset_counters();
        auto store = new_store();
        uint64_t writes = 0;
        ASSERT_EQ(open_read_only(&card.ram, store.get(), &writes), JRW_STATUS_OK);
        EXPECT_EQ(writes, 0u);
        const uint64_t expected = open_reads(c.data_blocks, none, none);
        EXPECT_EQ(card.ram.counters().read_commands, expected) << c.blocks;
        EXPECT_EQ(store->read_stats.open_read_blocks, expected);
        EXPECT_EQ(store->read_stats.open_segment_header_blocks, 3u * 6);
        EXPECT_EQ(store->next_sequence, 1u);
        EXPECT_EQ(store->qualification_media, c.qualification);
        EXPECT_EQ(store->records_per_segment, c.qualification ? 8u : 1023u);
    }
    EXPECT_EQ(open_reads(1, none, none), 32u);
    EXPECT_EQ(open_reads(9, none, none), 56u);
}

TEST(Open, OpenTwiceGivesIdenticalState) {
    Card card(kSmallestCardBlocks);
    card.fill(2100);
    auto first = new_store();
    auto second = new_store();
    ASSERT_EQ(open_read_only(&card.ram, first.get()), JRW_STATUS_OK);
    ASSERT_EQ(open_read_only(&card.ram, second.get()), JRW_STATUS_OK);
    EXPECT_EQ(snapshot(first.get()), snapshot(second.get()));
    // The open rebuilds what the appending store held.
    EXPECT_EQ(snapshot(first.get()), snapshot(card.store.get()));
    expect_reads_back(second.get(), 1, 2101);
}

TEST(Open, SteadyStateCostDoesNotDependOnCardSize) {
    // Four sealed segments per lane and part of a fifth: the same history costs the same reads
    // on every card size; only the retirement copies' size D enters.
    const uint32_t records[3] = {377, 377, 377};
    const uint32_t walked[3] = {4, 4, 4};
    struct Case {
        uint64_t blocks;
        uint32_t data_blocks;
    };
    for (const Case& c :
         {Case{kSmallestCardBlocks, 1}, Case{22 + 2526 * 6144ull, 2}, Case{JRW_TC_NORMAL_MAX_BLOCKS, 9}}) {
        Card card(c.blocks);
        card.fill(4 * 1023 + 377);
        card.ram.reset_counters();
        auto store = new_store();
        uint64_t writes = 0;
        ASSERT_EQ(open_read_only(&card.ram, store.get(), &writes), JRW_STATUS_OK);
        EXPECT_EQ(writes, 0u);
        EXPECT_EQ(card.ram.counters().read_commands, open_reads(c.data_blocks, records, walked)) << c.blocks;
        // The bound of the reading notes: 2 + 3(1+D) + 3 + sum over lanes of
        // (8 + W + 2a + 2) with W <= 146 and a <= 1023.
        EXPECT_LE(card.ram.counters().read_commands,
                  2 + 3 * (1 + c.data_blocks) + 3 + 3 * (8 + 146 + 2046 + 2));
        EXPECT_EQ(store->next_sequence, 4u * 1023 + 378);
        for (uint32_t lane = 0; lane < 3; ++lane) {
            EXPECT_EQ(store->lanes[lane].active_segment, 4u);
            EXPECT_EQ(store->lanes[lane].active_records, 377u);
        }
    }
}

TEST(Open, RejectsMissingArgumentsAndInvalidDevices) {
    sim::RamBlockDevice ram(kQualificationBlocks);
    jrw_block_device device = ram.device();
    auto store = new_store();
    EXPECT_EQ(JrwTripleCircularOpenQualification(nullptr, store.get()), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularOpenQualification(&device, nullptr), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(JrwTripleCircularFormat(nullptr, store.get()), JRW_STATUS_INVALID_ARGUMENT);
    // A blank card has no superblock.
    EXPECT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_CORRUPT);
    EXPECT_FALSE(store->is_open);
}

TEST(Open, UnreadableSuperblocksAreAnIoErrorNotCorruption) {
    Card card(kQualificationBlocks, true);
    sim::BlockDeviceTap tap(card.ram.device());
    const uint64_t last = kQualificationBlocks - 1;
    tap.read_fault = [&](uint64_t block, uint32_t) {
        return (block == 0 || block == last) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
    };
    jrw_block_device device = tap.device();
    auto store = new_store();
    EXPECT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_IO_ERROR);
    EXPECT_TRUE(store->has_storage_error);
    EXPECT_EQ(store->first_error_block, 0u);
    // One copy unreadable and the other damaged: the card is corrupt.
    uint8_t block[512];
    card.ram.peek(last, block);
    block[3] ^= 1;
    card.ram.poke(last, block);
    tap.read_fault = [&](uint64_t b, uint32_t) { return b == 0 ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    EXPECT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_CORRUPT);
}

TEST(Open, SuperblockChoice) {
    Card card(kQualificationBlocks, true);
    card.fill(5);
    const uint64_t last = kQualificationBlocks - 1;
    uint8_t good[512];
    card.ram.peek(0, good);

    // Equal generations: block 0 is used. A copy at N-1 without the checkpoint feature would be
    // refused if it were the one taken.
    uint8_t other[512];
    memcpy(other, good, sizeof(other));
    jrw_encode_u32_le(other + 52, 0x7);
    jrw_encode_u32_le(other + 60, jrw_crc32(other, 60));
    card.ram.poke(last, other);
    auto store = new_store();
    EXPECT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_OK);

    // A damaged block 0 with a valid block N-1: N-1 is used.
    card.ram.poke(last, good);
    uint8_t damaged[512];
    memcpy(damaged, good, sizeof(damaged));
    damaged[20] ^= 0x10;
    card.ram.poke(0, damaged);
    EXPECT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->next_sequence, 6u);

    // A prototype superblock (no durable retirement) and one without the checkpoint feature.
    for (uint32_t features_word : {9u, 10u}) {
        memcpy(other, good, sizeof(other));
        if (features_word == 9) {
            jrw_encode_u32_le(other + 56, 9);
        } else {
            jrw_encode_u32_le(other + 52, 0x7);
        }
        jrw_encode_u32_le(other + 60, jrw_crc32(other, 60));
        card.ram.poke(0, other);
        card.ram.poke(last, other);
        EXPECT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_UNSUPPORTED) << features_word;
    }
}

TEST(Open, LaneTableMustMatchTheLayoutOfTheCard) {
    Card card(kSmallestCardBlocks);
    uint8_t good[512];
    card.ram.peek(0, good);
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"lane 0 over the superblock", 24, 0},
        {"lane 1 overlapping lane 0", 32, 1 + 100 * 2048},
        {"lane 0 shorter", 28, 139},
        {"lane 2 into the retirement copies", 40, 1 + 2 * 140 * 2048 + 2048},
        {"qualification features on a normal lane table", 52, 0xF},
    };
    for (const Case& c : cases) {
        uint8_t bad[512];
        memcpy(bad, good, sizeof(bad));
        jrw_encode_u32_le(bad + c.offset, c.value);
        jrw_encode_u32_le(bad + 60, jrw_crc32(bad, 60));
        card.ram.poke(0, bad);
        card.ram.poke(kSmallestCardBlocks - 1, bad);
        auto store = new_store();
        EXPECT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_CORRUPT) << c.name;
        EXPECT_FALSE(store->is_open) << c.name;
    }
}

TEST(Format, NewGenerationIsAboveEveryGenerationLeftOnTheCard) {
    // Reformat of a card whose block-0 superblock has generation 7.
    Card card(kQualificationBlocks, true);
    card.fill(3);
    uint8_t block[512];
    card.ram.peek(0, block);
    jrw_encode_u64_le(block + 16, 7);
    jrw_encode_u32_le(block + 60, jrw_crc32(block, 60));
    card.ram.poke(0, block);
    auto store = new_store();
    ASSERT_EQ(JrwTripleCircularFormatQualification(&card.device, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->media_generation, 8u);

    // Block 0 destroyed (say by a PC's quick format): the second superblock and the retirement
    // copies still tell generation 8, so the new media is 9, not 1.
    memset(block, 0xEB, sizeof(block));
    card.ram.poke(0, block);
    ASSERT_EQ(JrwTripleCircularFormatQualification(&card.device, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->media_generation, 9u);

    // Only a retirement header of generation 9 left.
    memset(block, 0, sizeof(block));
    card.ram.poke(0, block);
    card.ram.poke(kQualificationBlocks - 1, block);
    card.ram.poke(tc_retirement_copy_block(store.get(), 0), block);
    ASSERT_EQ(JrwTripleCircularFormatQualification(&card.device, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->media_generation, 10u);

    // A blank card gets generation 1.
    sim::RamBlockDevice blank(kQualificationBlocks);
    jrw_block_device device = blank.device();
    ASSERT_EQ(JrwTripleCircularFormatQualification(&device, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->media_generation, 1u);
}

TEST(Open, ReformatOfAUsedCardReturnsNothingOfTheOldMedia) {
    // The old card holds 1..13 in every lane (segment 0 full, segment 1 part-full).
    Card card(kQualificationBlocks, true);
    card.fill(13, 1);
    uint8_t block0[512];
    memset(block0, 0, sizeof(block0));
    card.ram.poke(0, block0); // the first superblock lost before the reformat
    ASSERT_EQ(JrwTripleCircularFormatQualification(&card.device, card.store.get()), JRW_STATUS_OK);
    EXPECT_EQ(card.store->media_generation, 2u);
    card.fill(3, 2);
    auto store = new_store();
    ASSERT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_OK);
    EXPECT_EQ(store->next_sequence, 4u);
    expect_reads_back(store.get(), 1, 4, 2);
    jrw_tc_record record{};
    uint8_t payload[472];
    for (uint64_t q = 4; q <= 13; ++q) {
        EXPECT_EQ(JrwTripleCircularRead(store.get(), q, &record, payload, sizeof(payload)), JRW_STATUS_END)
            << q;
    }
}

TEST(Open, RollsForwardOverASegmentAdvanceThatMissedTheCheckpoint) {
    // Cut after lane 0's new segment header (boundary 5) of the 9th append, before its
    // retirement commit: the lane rolls forward to the new segment with no records.
    Card card(kQualificationBlocks, true);
    card.fill(8);
    WriteRecorder rec(&card.ram);
    jrw_block_device device = rec.device();
    auto store = new_store();
    ASSERT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_OK);
    ASSERT_EQ(append(store.get(), make_record(9)), JRW_STATUS_OK);
    // Lane 0: seal (1), zero slot-0 commit (2), header (3), trailer (4), bitmap (5), header (6).
    const uint64_t seg1 = tc_segment_block(store.get(), 0, 1);
    ASSERT_EQ(rec.tap.writes[2].block, seg1);
    for (size_t cut : {3, 4, 5}) {
        auto image = rec.image_after(cut);
        auto s = new_store();
        ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK) << cut;
        EXPECT_EQ(s->lanes[0].active_segment, 1u) << cut;
        EXPECT_EQ(s->lanes[0].active_generation, 2u);
        EXPECT_EQ(s->lanes[0].active_first_sequence, 9u);
        EXPECT_EQ(s->lanes[0].active_records, 0u);
        EXPECT_EQ(s->lanes[1].active_segment, 0u);
        EXPECT_EQ(s->next_sequence, 9u);
        expect_reads_back(s.get(), 1, 9);
    }
    // A torn header leaves segment 1 without a valid header: no roll forward.
    auto torn = rec.image_after(2, 40);
    auto s = new_store();
    ASSERT_EQ(open_read_only(torn.get(), s.get()), JRW_STATUS_OK);
    EXPECT_EQ(s->lanes[0].active_segment, 0u);
    EXPECT_EQ(s->lanes[0].active_records, 8u);
}

TEST(Open, ASegmentLeftBeforeItsTrailerWasRewrittenIsJudgedByItsHeader) {
    // Lane 1 reclaims segment 0 for sequence 17 and is cut after the new header, before the
    // trailer: segment 0 keeps the trailer it was sealed with a lap earlier (sequences 1 to 8).
    // The open rolls lane 1 forward onto it; the next append finds that lane 1 missed 17 and
    // moves it on to segment 1, leaving segment 0 empty. A reopen must not take the old trailer
    // for segment 0: no index entry for 1 to 8 in lane 1, and every view agrees on the lanes.
    Card card(kQualificationBlocks, true);
    card.fill(16);
    WriteRecorder rec(&card.ram);
    jrw_block_device device = rec.device();
    auto store = new_store();
    ASSERT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_OK);
    ASSERT_EQ(append(store.get(), make_record(17)), JRW_STATUS_OK);
    const uint64_t header = tc_segment_block(store.get(), 1, 0);
    size_t cut = 0;
    while (cut < rec.count() && rec.tap.writes[cut].block != header) {
        ++cut;
    }
    ASSERT_LT(cut, rec.count());
    auto image = rec.image_after(cut + 1);
    auto s = new_store();
    ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK);
    ASSERT_EQ(s->lanes[1].active_segment, 0u);
    ASSERT_EQ(s->next_sequence, 18u);
    ASSERT_EQ(append(s.get(), make_record(18)), JRW_STATUS_OK);
    ASSERT_EQ(s->lanes[1].active_segment, 1u);

    auto again = new_store();
    ASSERT_EQ(open_read_only(image.get(), again.get()), JRW_STATUS_OK);
    for (const jrw_tc_range_entry& e : again->range_index[1]) {
        EXPECT_FALSE(e.records != 0 && e.segment == 0) << "an entry from segment 0's old trailer";
    }
    const uint64_t visible = JrwTripleCircularVisibleFirstSequence(again.get());
    jrw_tc_iterator it{};
    ASSERT_EQ(JrwTripleCircularIteratorBeginRange(again.get(), &it, visible, again->next_sequence),
              JRW_STATUS_OK);
    jrw_tc_record record{};
    uint8_t payload[472];
    uint64_t seen = 0;
    while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
        jrw_tc_record single{};
        uint8_t single_payload[472];
        ASSERT_EQ(JrwTripleCircularRead(again.get(), record.view.sequence, &single, single_payload,
                                        sizeof(single_payload)),
                  JRW_STATUS_OK);
        EXPECT_EQ(record.valid_lane_mask, single.valid_lane_mask) << record.view.sequence;
        seen += 1;
    }
    EXPECT_EQ(seen, again->next_sequence - visible);
}

TEST(Open, NextSegmentTwoGenerationsAheadIsCorrupt) {
    Card card(kQualificationBlocks, true);
    card.fill(3);
    jrw_tc_segment_fields f{};
    f.lane = 1;
    f.segment = 1;
    f.media_generation = card.store->media_generation;
    f.generation = 3;
    f.first_sequence = 20;
    uint8_t block[512] = {};
    tc_segment_encode(block, &f);
    card.ram.poke(tc_segment_block(card.store.get(), 1, 1), block);
    auto store = new_store();
    EXPECT_EQ(open_read_only(&card.ram, store.get()), JRW_STATUS_CORRUPT);
}

TEST(Open, PreparedButNotFinalCommitIsNotCounted) {
    // Cut after lane 2's prepared commit of sequence 4: lanes 0 and 1 hold it.
    Card card(kQualificationBlocks, true);
    card.fill(3);
    WriteRecorder rec(&card.ram);
    jrw_block_device device = rec.device();
    auto store = new_store();
    ASSERT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_OK);
    ASSERT_EQ(append(store.get(), make_record(4)), JRW_STATUS_OK);
    ASSERT_EQ(rec.count(), 12u);
    auto image = rec.image_after(11);
    auto s = new_store();
    ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK);
    EXPECT_EQ(s->lanes[2].active_records, 3u);
    EXPECT_EQ(s->lanes[0].active_records, 4u);
    EXPECT_EQ(s->next_sequence, 5u);
    jrw_tc_record record{};
    ASSERT_TRUE(read_equals(s.get(), 4, make_record(4), &record));
    EXPECT_EQ(record.valid_lane_mask, 0x3u);
    EXPECT_EQ(record.health, JRW_TC_HEALTH_HEALTHY);
}

// ---- Recovery where the checkpoint or the chains are not as a plain append leaves them --------

namespace {

// A qualification card on a RAM image that records every write of what is run on it, with a
// fault on chosen writes or reads.
struct FaultRun {
    sim::RamBlockDevice base{kQualificationBlocks};
    std::unique_ptr<WriteRecorder> rec;
    std::unique_ptr<jrw_tc_store> store = new_store();

    explicit FaultRun(uint64_t records, uint64_t blocks = kQualificationBlocks) : base(blocks) {
        base.set_block_counting(false);
        jrw_block_device d = base.device();
        bool qualification = blocks == kQualificationBlocks;
        EXPECT_EQ(qualification ? JrwTripleCircularFormatQualification(&d, store.get())
                                : JrwTripleCircularFormat(&d, store.get()),
                  JRW_STATUS_OK);
        for (uint64_t q = 1; q <= records; ++q) {
            EXPECT_EQ(append(store.get(), make_record(q)), JRW_STATUS_OK);
        }
        rec = std::make_unique<WriteRecorder>(&base);
        jrw_block_device device = rec->device();
        EXPECT_EQ(JrwTripleCircularOpenQualification(&device, store.get()), JRW_STATUS_OK);
    }
    uint64_t block(uint32_t lane, uint32_t segment, uint32_t offset) const {
        return tc_segment_block(store.get(), lane, segment) + offset;
    }
};

} // namespace

TEST(Recovery, CheckpointNamingARetiredActiveSegmentRollsForward) {
    FaultRun run(3);
    const uint64_t bad = run.block(0, 0, 1 + 2 * 3); // lane 0, data block of slot 3
    run.rec->tap.write_fault = [&](uint64_t b) { return b == bad ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    jrw_tc_health health{};
    ASSERT_EQ(append(run.store.get(), make_record(4), nullptr, &health), JRW_STATUS_OK);
    EXPECT_EQ(health, JRW_TC_HEALTH_HEALTHY);
    EXPECT_EQ(run.store->last_lane_mask, 0x6u);
    EXPECT_TRUE(tc_retired(run.store.get(), 0, 0));
    EXPECT_EQ(run.store->lanes[0].active_segment, 1u);
    EXPECT_EQ(run.store->lanes[0].active_first_sequence, 5u);
    // Lane 0's writes: slot-4 commit zeroed, retirement commit (bitmap, header), then the
    // advance: slot-0 commit, header, trailer, retirement commit (bitmap, header).
    ASSERT_EQ(run.rec->tap.writes[2].block, tc_retirement_copy_block(run.store.get(), 0));
    for (size_t cut = 3; cut <= 8; ++cut) {
        auto image = run.rec->image_after(cut);
        auto s = new_store();
        ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK) << "cut after " << cut << " writes";
        EXPECT_TRUE(tc_retired(s.get(), 0, 0));
        EXPECT_EQ(s->lanes[0].active_segment, cut >= 5 ? 1u : 0u) << cut;
        EXPECT_GE(s->next_sequence, 4u);
        expect_reads_back(s.get(), 1, 4);
        // The store takes records again in all three lanes.
        jrw_tc_health h{};
        uint64_t q = 0;
        ASSERT_EQ(append(s.get(), make_record(s->next_sequence), &q, &h), JRW_STATUS_OK) << cut;
        EXPECT_EQ(s->last_lane_mask, 0x7u) << cut;
        EXPECT_FALSE(s->lanes[0].active_segment == 0 && tc_retired(s.get(), 0, 0));
        EXPECT_TRUE(read_equals(s.get(), q, make_record(q)));
        auto again = new_store();
        ASSERT_EQ(open_read_only(image.get(), again.get()), JRW_STATUS_OK);
        expect_reads_back(again.get(), 1, 4);
        EXPECT_TRUE(read_equals(again.get(), q, make_record(q)));
    }
}

TEST(Recovery, CheckpointNamingARetiredOldestSegmentMovesTheOldestOn) {
    // Lane 0 wrapped: segment 0 (oldest, 1..8) and segment 1 (9..16). The advance for 17 cannot
    // open segment 0, retires it and reopens segment 1 behind its own records.
    FaultRun run(16);
    const uint64_t bad = run.block(0, 0, 2);
    run.rec->tap.write_fault = [&](uint64_t b) { return b == bad ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    ASSERT_EQ(append(run.store.get(), make_record(17)), JRW_STATUS_OK);
    EXPECT_EQ(run.store->last_lane_mask, 0x7u);
    EXPECT_TRUE(tc_retired(run.store.get(), 0, 0));
    EXPECT_EQ(run.store->lanes[0].active_segment, 1u);
    EXPECT_EQ(run.store->lanes[0].oldest_segment, 1u);
    // Lane 0: seal (1), retirement commit (2, 3), then segment 1 reopened (4-6), commit (7, 8).
    for (size_t cut = 1; cut <= 8; ++cut) {
        auto image = run.rec->image_after(cut);
        auto s = new_store();
        ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK) << cut;
        EXPECT_LE(s->lanes[0].oldest_first_sequence, s->lanes[0].active_first_sequence);
        expect_reads_back(s.get(), 9, 17); // segment 0's records are gone in lanes 1 and 2 too
        uint64_t q = 0;
        ASSERT_EQ(append(s.get(), make_record(s->next_sequence), &q), JRW_STATUS_OK);
        EXPECT_TRUE(read_equals(s.get(), q, make_record(q)));
    }
}

TEST(Recovery, RetirementsInAllThreeLanesKeepEveryChainUsable) {
    // Smallest normal card: lane 0 fails once in segment 1, lanes 1 and 2 once in segment 2.
    FaultRun run(1033, kSmallestCardBlocks);
    const uint64_t q_lane0 = 1034;
    const uint64_t q_lanes12 = 2100;
    jrw_tc_store* s = run.store.get();
    for (uint64_t q = 1034; q <= 3200; ++q) {
        run.rec->tap.write_fault = [&, q](uint64_t b) {
            bool lane0 = q == q_lane0 && b >= tc_segment_block(s, 0, 1) && b < tc_segment_block(s, 0, 2);
            bool lanes12 = q == q_lanes12 && b >= tc_segment_block(s, 1, 0) &&
                           b < tc_retirement_copy_block(s, 0) &&
                           (b - tc_segment_block(s, 1, 0)) % (140 * 2048ull) >= 2048 * 2 &&
                           (b - tc_segment_block(s, 1, 0)) % (140 * 2048ull) < 2048 * 3;
            return (lane0 || lanes12) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
        };
        ASSERT_EQ(append(s, make_record(q)), JRW_STATUS_OK) << q;
    }
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(s->lanes[lane].retired_segments, 1u) << lane;
    }
    EXPECT_TRUE(tc_retired(s, 0, 1));
    EXPECT_TRUE(tc_retired(s, 1, 2));
    EXPECT_TRUE(tc_retired(s, 2, 2));

    auto reopened = new_store();
    ASSERT_EQ(open_read_only(&run.rec->work, reopened.get()), JRW_STATUS_OK);
    EXPECT_EQ(snapshot(reopened.get()), snapshot(s));
    // A ranged iteration over everything returns every record that a lane still holds.
    jrw_tc_iterator it{};
    ASSERT_EQ(JrwTripleCircularIteratorBeginRange(reopened.get(), &it, 1, reopened->next_sequence),
              JRW_STATUS_OK);
    jrw_tc_record record{};
    uint8_t payload[472];
    uint64_t expected = 1;
    while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
        // The retired segments keep their records readable in every lane: only 1034 is missing
        // from lane 0 and 2100 from lanes 1 and 2.
        const uint32_t lanes = expected == q_lane0 ? 0x6u : expected == q_lanes12 ? 0x1u : 0x7u;
        ASSERT_EQ(record.valid_lane_mask, lanes) << expected;
        ASSERT_EQ(record.view.sequence, expected);
        ASSERT_EQ(to_record(record, payload), make_record(expected));
        expected += 1;
    }
    EXPECT_EQ(expected, 3201u);
}

TEST(Recovery, PartFilledSealedSegmentsAreBoundedByTheNextSegment) {
    // A cut after lane 0's final commit of 501: lanes 1 and 2 missed 501 and seal part-full.
    FaultRun run(500, kSmallestCardBlocks);
    ASSERT_EQ(append(run.store.get(), make_record(501)), JRW_STATUS_OK);
    auto image = run.rec->image_after(4);
    auto s = new_store();
    ASSERT_EQ(open_read_only(image.get(), s.get()), JRW_STATUS_OK);
    EXPECT_EQ(s->next_sequence, 502u);
    for (uint64_t q = 502; q <= 2000; ++q) {
        ASSERT_EQ(append(s.get(), make_record(q)), JRW_STATUS_OK);
    }
    EXPECT_EQ(s->lanes[1].active_segment, 2u);
    EXPECT_EQ(s->lanes[1].active_first_sequence, 1525u);
    auto reopened = new_store();
    ASSERT_EQ(open_read_only(image.get(), reopened.get()), JRW_STATUS_OK);
    // Same lanes; the index may count the part-full segment up to the next segment's first
    // sequence (501 slots where 500 were written), an upper bound that the slot checks make safe.
    OpenState a = snapshot(reopened.get());
    OpenState b = snapshot(s.get());
    a.index.clear();
    b.index.clear();
    EXPECT_EQ(a, b);
    for (bool full : {false, true}) {
        jrw_tc_iterator it{};
        if (full) {
            JrwTripleCircularIteratorBegin(reopened.get(), &it);
        } else {
            ASSERT_EQ(JrwTripleCircularIteratorBeginRange(reopened.get(), &it, 1, 2001), JRW_STATUS_OK);
        }
        jrw_tc_record record{};
        uint8_t payload[472];
        uint64_t expected = 1;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            ASSERT_EQ(record.view.sequence, expected);
            ASSERT_EQ(to_record(record, payload), make_record(expected));
            EXPECT_EQ(record.valid_lane_mask, expected == 501 ? 0x1u : 0x7u) << expected;
            expected += 1;
        }
        EXPECT_EQ(expected, 2001u);
    }
    jrw_tc_record record{};
    ASSERT_TRUE(read_equals(reopened.get(), 600, make_record(600), &record));
    EXPECT_EQ(record.valid_lane_mask, 0x7u);
}

TEST(Recovery, AdvancePastAnUnreadableSegmentKeepsTheLaneConsistent) {
    // Lane 0 reclaims segment 0 for 17; the segment after it (1, the lane's newest sealed one)
    // cannot be read at that moment. The new oldest is worked out before the lane switches.
    FaultRun run(16);
    const uint64_t header = run.block(0, 1, 0);
    const uint64_t trailer = run.block(0, 1, 2047);
    run.rec->tap.read_fault = [&](uint64_t b, uint32_t) {
        return (b == header || b == trailer) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
    };
    ASSERT_EQ(append(run.store.get(), make_record(17)), JRW_STATUS_OK);
    EXPECT_EQ(run.store->last_lane_mask, 0x7u);
    EXPECT_EQ(run.store->lanes[0].active_segment, 0u);
    EXPECT_EQ(run.store->lanes[0].oldest_segment, 0u);
    run.rec->tap.read_fault = nullptr;
    ASSERT_EQ(append(run.store.get(), make_record(18)), JRW_STATUS_OK);
    auto s = new_store();
    ASSERT_EQ(open_read_only(&run.rec->work, s.get()), JRW_STATUS_OK);
    EXPECT_EQ(s->next_sequence, 19u);
    expect_reads_back(s.get(), 9, 19);
}

TEST(Recovery, RetiredOldestCandidateKeepsTheRestOfAWrappedLane) {
    // Lane 0 keeps only segments 0..3 usable, so it wraps after four segments.
    FaultRun run(0, kSmallestCardBlocks);
    jrw_tc_store* s = run.store.get();
    for (uint32_t segment = 4; segment < 140; ++segment) {
        ASSERT_EQ(tc_retire(s, 0, segment), JRW_STATUS_OK);
    }
    for (uint64_t q = 1; q <= 4 * 1023; ++q) {
        ASSERT_EQ(append(s, make_record(q)), JRW_STATUS_OK);
    }
    ASSERT_EQ(s->lanes[0].active_segment, 3u);
    ASSERT_EQ(s->lanes[0].oldest_segment, 0u);
    // The next record needs segment 0, the oldest, which cannot be opened: it is retired and
    // segment 1 is opened instead. Segments 2 and 3 still hold 2047..4092 in lane 0.
    const uint64_t bad = run.block(0, 0, 2);
    run.rec->tap.write_fault = [&](uint64_t b) { return b == bad ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    ASSERT_EQ(append(s, make_record(4093)), JRW_STATUS_OK);
    run.rec->tap.write_fault = nullptr;
    EXPECT_EQ(s->last_lane_mask, 0x7u);
    EXPECT_TRUE(tc_retired(s, 0, 0));
    EXPECT_EQ(s->lanes[0].active_segment, 1u);
    EXPECT_EQ(s->lanes[0].oldest_segment, 2u);
    EXPECT_EQ(s->lanes[0].oldest_first_sequence, 2047u);
    auto reopened = new_store();
    ASSERT_EQ(open_read_only(&run.rec->work, reopened.get()), JRW_STATUS_OK);
    for (jrw_tc_store* store : {s, reopened.get()}) {
        jrw_tc_record record{};
        ASSERT_TRUE(read_equals(store, 3000, make_record(3000), &record));
        EXPECT_EQ(record.valid_lane_mask, 0x7u);
        jrw_tc_iterator it{};
        ASSERT_EQ(JrwTripleCircularIteratorBeginRange(store, &it, 2047, 4094), JRW_STATUS_OK);
        uint8_t payload[472];
        uint64_t n = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            ASSERT_EQ(record.valid_lane_mask, 0x7u) << record.view.sequence;
            ++n;
        }
        EXPECT_EQ(n, 4094u - 2047);
    }
}

TEST(Open, TheIndexKeepsNoHoleAfterAReopenWithMoreSealedSegmentsThanItHolds) {
    // 150 segments per lane, 147 of them sealed and a fifth of the next one filled: the index
    // holds 146 entries per lane, the active segment's among them, so the reopen keeps the 145
    // newest sealed segments, one after the other, as the appending store did.
    Card card(22 + 150 * 6144ull);
    card.fill(147 * 1023 + 200);
    auto reopened = new_store();
    ASSERT_EQ(open_read_only(&card.ram, reopened.get()), JRW_STATUS_OK);
    EXPECT_EQ(snapshot(reopened.get()), snapshot(card.store.get()));
    for (uint32_t lane = 0; lane < 3; ++lane) {
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        for (const jrw_tc_range_entry& e : reopened->range_index[lane]) {
            ASSERT_NE(e.records, 0u) << "every entry is used";
            spans.push_back({tc_range_entry_first_sequence(&e), tc_range_entry_end_sequence(&e)});
        }
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i - 1].second, spans[i].first) << "lane " << lane << " entry " << i;
        }
        EXPECT_EQ(spans.back().second, reopened->next_sequence);
    }
    jrw_tc_range_plan plan{};
    ASSERT_EQ(JrwTripleCircularPlanRange(reopened.get(), 0, 0xFFFFFFFFu, &plan), JRW_STATUS_OK);
    EXPECT_EQ(plan.snapshot_gaps, 0u);
    EXPECT_EQ(plan.proof_end_sequence - plan.proof_first_sequence, uint64_t{JRW_TC_MIN_RECORDS_PER_LANE});
}
