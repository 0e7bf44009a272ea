// Format and open: read cost, idempotence, recovery from the checkpoint, and the cases where a
// literal reading of the recovery rules would refuse a sound card.

#include <gtest/gtest.h>

#include <cstring>

#include "crc32.h"
#include "encoding.h"
#include "store_support.h"

using namespace storetest;

namespace {

// Reads of an open of a card whose lanes have only their active segment, not wrapped:
// 2 superblocks; both retirement copies validated (header + D data blocks each) and the winner
// loaded again; both checkpoints read and the chosen one loaded; per lane the active, the
// next and the oldest segment reconciled (2 blocks each) and the active segment's slots scanned
// (2 per record plus 1 for the slot that ends the scan); W sealed trailers walked per lane.
uint64_t open_reads(uint32_t data_blocks, const uint32_t records[3], const uint32_t walked[3])
{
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

    explicit Card(uint64_t blocks, bool qualification = false) : ram(blocks), device(ram.device())
    {
        ram.set_block_counting(false);
        jrw_status status = qualification ? JrwTripleCircularFormatQualification(&device, store.get())
                                          : JrwTripleCircularFormat(&device, store.get());
        EXPECT_EQ(status, JRW_STATUS_OK);
    }

    void fill(uint64_t count, uint32_t salt = 0)
    {
        for (uint64_t i = 0; i < count; ++i) {
            jrw_tc_health health{};
            ASSERT_EQ(append(store.get(), make_record(store->next_sequence, salt), nullptr, &health), JRW_STATUS_OK);
            ASSERT_EQ(health, JRW_TC_HEALTH_HEALTHY);
        }
    }
};

void expect_reads_back(jrw_tc_store* store, uint64_t first, uint64_t end, uint32_t salt = 0)
{
    for (uint64_t q = first; q < end; ++q) {
        ASSERT_TRUE(read_equals(store, q, make_record(q, salt))) << "sequence " << q;
    }
}

}  // namespace

TEST(Format, FreshCardState)
{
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
    EXPECT_EQ(card.ram.counters().read_commands, 4u);  // earlier generations: 2 superblocks, 2 copies
}

TEST(Open, FreshCardReadsAFixedSmallNumberOfBlocksAndWritesNothing)
{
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

TEST(Open, OpenTwiceGivesIdenticalState)
{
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

TEST(Open, SteadyStateCostDoesNotDependOnCardSize)
{
    // Four sealed segments per lane and part of a fifth: the same history costs the same reads
    // on every card size; only the retirement copies' size D enters.
    const uint32_t records[3] = {377, 377, 377};
    const uint32_t walked[3] = {4, 4, 4};
    struct Case {
        uint64_t blocks;
        uint32_t data_blocks;
    };
    for (const Case& c : {Case{kSmallestCardBlocks, 1}, Case{22 + 2526 * 6144ull, 2}, Case{JRW_TC_NORMAL_MAX_BLOCKS, 9}}) {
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
        EXPECT_LE(card.ram.counters().read_commands, 2 + 3 * (1 + c.data_blocks) + 3 + 3 * (8 + 146 + 2046 + 2));
        EXPECT_EQ(store->next_sequence, 4u * 1023 + 378);
        for (uint32_t lane = 0; lane < 3; ++lane) {
            EXPECT_EQ(store->lanes[lane].active_segment, 4u);
            EXPECT_EQ(store->lanes[lane].active_records, 377u);
        }
    }
}

TEST(Open, RejectsMissingArgumentsAndInvalidDevices)
{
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

TEST(Open, UnreadableSuperblocksAreAnIoErrorNotCorruption)
{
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

TEST(Open, SuperblockChoice)
{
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

TEST(Open, LaneTableMustMatchTheLayoutOfTheCard)
{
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

TEST(Format, NewGenerationIsAboveEveryGenerationLeftOnTheCard)
{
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

TEST(Open, ReformatOfAUsedCardReturnsNothingOfTheOldMedia)
{
    // The old card holds 1..13 in every lane (segment 0 full, segment 1 part-full).
    Card card(kQualificationBlocks, true);
    card.fill(13, 1);
    uint8_t block0[512];
    memset(block0, 0, sizeof(block0));
    card.ram.poke(0, block0);  // the first superblock lost before the reformat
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
        EXPECT_EQ(JrwTripleCircularRead(store.get(), q, &record, payload, sizeof(payload)), JRW_STATUS_END) << q;
    }
}

TEST(Open, RollsForwardOverASegmentAdvanceThatMissedTheCheckpoint)
{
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

TEST(Open, NextSegmentTwoGenerationsAheadIsCorrupt)
{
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

TEST(Open, PreparedButNotFinalCommitIsNotCounted)
{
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
