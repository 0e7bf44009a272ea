// Layout of the lanes, retirement copies and superblocks by card size.

#include <gtest/gtest.h>

#include "store_support.h"

using namespace storetest;

namespace {

// Per-lane first block and segment count, as tc_compute_layout fills them, plus whether it
// accepted the card.
struct Layout {
    bool ok;
    uint64_t first[JRW_TC_LANES];
    uint32_t count[JRW_TC_LANES];
};

// Defaults to 512-byte blocks on a normal (non-qualification) card.
Layout layout_of(uint64_t blocks, uint32_t block_size = 512, bool qualification = false) {
    Layout l{};
    l.ok = tc_compute_layout(blocks, block_size, qualification, l.first, l.count);
    return l;
}

} // namespace

TEST(Layout, SegmentsAndRetirementBlocksByCardSize) {
    // Segments per lane S for the card sizes of the capacity table, at the smallest and the
    // largest sector count that gives S; D retirement data blocks.
    struct Row {
        const char* card;
        uint32_t segments;
        uint32_t data_blocks;
    };
    const Row rows[] = {
        {"minimum", 140, 1}, {"1 GB", 320, 1},    {"4 GB", 1260, 1},     {"8 GB", 2526, 2},
        {"16 GB", 5064, 4},  {"32 GB", 10145, 8}, {"maximum", 11000, 9},
    };
    for (const Row& row : rows) {
        // Each segment per lane costs 6144 blocks (three lanes of 2048), and 22 blocks lie outside
        // the lanes: block 0 before lane 0 and the last 21 from the first retirement copy on. For
        // S = 140 this gives 22 + 140 × 6144 = 860182.
        const uint64_t smallest = 22 + static_cast<uint64_t>(row.segments) * 6144;
        // smallest + 6143 is the last size that still gives S; one more block would add a segment
        // to each lane.
        for (uint64_t blocks : {smallest, smallest + 6143}) {
            if (row.segments == 11000 && blocks > JRW_TC_NORMAL_MAX_BLOCKS) {
                continue;
            }
            Layout l = layout_of(blocks);
            ASSERT_TRUE(l.ok) << row.card << " " << blocks;
            for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
                EXPECT_EQ(l.count[lane], row.segments) << row.card;
                // The lanes sit back to back from block 1. For S = 140, lane 2 starts at 1 + 2 ×
                // 140 × 2048 = 573441.
                EXPECT_EQ(l.first[lane], 1 + lane * static_cast<uint64_t>(row.segments) * 2048) << row.card;
            }
            auto store = new_store();
            store->geometry = {blocks, 512, 1, false};
            ASSERT_TRUE(tc_layout(store.get()));
            // These counts fit three lanes of ceil(S / 8) bitmap bytes packed into 512-byte
            // blocks. For example, 11000 gives 3 × 1375 = 4125 bytes, which is 9 blocks, and 1260
            // gives 474 bytes, which is 1 block.
            EXPECT_EQ(tc_retirement_data_blocks(store.get()), row.data_blocks) << row.card;
            // The two copies are 10 blocks apart, enough for one header and the largest case of 9
            // data blocks.
            EXPECT_EQ(tc_retirement_copy_block(store.get(), 0), blocks - 21);
            EXPECT_EQ(tc_retirement_copy_block(store.get(), 1), blocks - 11);
            // At two blocks a record, 1023 records take 2046 of a segment's 2048 blocks.
            EXPECT_EQ(store->records_per_segment, 1023u);
            EXPECT_EQ(store->retirement_active_copy, 1u);
            EXPECT_TRUE(store->recovery_checkpoint_media);
            EXPECT_FALSE(store->qualification_media);
            // Lane 2 ends at or before the first retirement header.
            EXPECT_LE(tc_segment_block(store.get(), 2, row.segments), blocks - 21);
            EXPECT_GE(static_cast<uint64_t>(row.segments) * 1023, JRW_TC_MIN_RECORDS_PER_LANE);
        }
    }
    // These pin the range constants to the same formula as the rows: 140 segments at the smallest
    // size, and 11000 segments plus the 6143 spare blocks at the largest.
    EXPECT_EQ(22 + 140 * 6144ull, JRW_TC_NORMAL_MIN_BLOCKS);
    EXPECT_EQ(22 + 11000 * 6144ull + 6143, JRW_TC_NORMAL_MAX_BLOCKS);
}

TEST(Layout, RefusedCards) {
    struct Case {
        const char* name;
        uint64_t blocks;
        uint32_t block_size;
        bool qualification;
        bool ok;
    };
    // Both the block count and the block size must fit. 4096-byte blocks are refused even at the
    // same byte capacity, and so are 1024-byte blocks for qualification. A qualification layout is
    // still accepted on a normal-sized card.
    const Case cases[] = {
        {"one block below the smallest card", JRW_TC_NORMAL_MIN_BLOCKS - 1, 512, false, false},
        {"smallest card", JRW_TC_NORMAL_MIN_BLOCKS, 512, false, true},
        {"largest card", JRW_TC_NORMAL_MAX_BLOCKS, 512, false, true},
        {"one block above the largest card (11001 segments)", JRW_TC_NORMAL_MAX_BLOCKS + 1, 512, false,
         false},
        {"a 64 GB card is refused, not truncated", 124735488, 512, false, false},
        {"4096-byte blocks", JRW_TC_NORMAL_MIN_BLOCKS * 8, 4096, false, false},
        {"22 blocks", 22, 512, false, false},
        {"qualification, one block short", JRW_TC_QUALIFICATION_MIN_BLOCKS - 1, 512, true, false},
        {"qualification, smallest", JRW_TC_QUALIFICATION_MIN_BLOCKS, 512, true, true},
        {"qualification on a normal card", JRW_TC_NORMAL_MIN_BLOCKS, 512, true, true},
        {"qualification, 1024-byte blocks", 20000, 1024, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout_of(c.blocks, c.block_size, c.qualification).ok, c.ok) << c.name;
    }
}

TEST(Layout, QualificationLanesAreTwoSegmentsOfEightSlots) {
    // Qualification lanes are two 2048-block segments each, so they start 4096 blocks apart from
    // block 1.
    Layout l = layout_of(kQualificationBlocks, 512, true);
    ASSERT_TRUE(l.ok);
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        EXPECT_EQ(l.first[lane], 1 + lane * 4096ull);
        EXPECT_EQ(l.count[lane], 2u);
    }
    auto store = new_store();
    store->geometry = {kQualificationBlocks, 512, 1, false};
    ASSERT_TRUE(tc_qualification_layout(store.get()));
    EXPECT_EQ(store->records_per_segment, 8u);
    EXPECT_TRUE(store->qualification_media);
    // Segment 1 of lane 2 starts at 1 + 8192 + 2048 = 10241. Segments keep 2048 blocks even though
    // they hold only 8 records.
    EXPECT_EQ(tc_segment_block(store.get(), 2, 1), 1 + 2 * 4096ull + 2048);
}

TEST(Layout, FormatRefusesCardsOutsideTheRangeWithoutWriting) {
    // Both sizes just outside the normal range are refused before any write command is issued, and
    // the store stays closed.
    for (uint64_t blocks : {JRW_TC_NORMAL_MIN_BLOCKS - 1, JRW_TC_NORMAL_MAX_BLOCKS + 1}) {
        sim::RamBlockDevice ram(blocks);
        jrw_block_device device = ram.device();
        auto store = new_store();
        EXPECT_EQ(JrwTripleCircularFormat(&device, store.get()), JRW_STATUS_OUT_OF_RANGE);
        EXPECT_EQ(ram.counters().write_commands, 0u);
        EXPECT_FALSE(store->is_open);
    }
    sim::RamBlockDevice small(JRW_TC_QUALIFICATION_MIN_BLOCKS - 1);
    jrw_block_device device = small.device();
    auto store = new_store();
    EXPECT_EQ(JrwTripleCircularFormatQualification(&device, store.get()), JRW_STATUS_OUT_OF_RANGE);
}

// Validation reports INVALID_ARGUMENT for a null device, a null geometry or a missing flush, and
// CORRUPT for a zero-block device. The geometry callback's own error comes back unchanged.
TEST(BlockDevice, ValidateChecksOperationsAndGeometry) {
    sim::RamBlockDevice ram(100);
    jrw_block_device device = ram.device();
    jrw_block_geometry geometry{};
    EXPECT_EQ(jrw_block_device_validate(&device, &geometry), JRW_STATUS_OK);
    EXPECT_EQ(geometry.block_count, 100u);
    EXPECT_EQ(jrw_block_device_validate(nullptr, &geometry), JRW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(jrw_block_device_validate(&device, nullptr), JRW_STATUS_INVALID_ARGUMENT);
    jrw_block_device no_flush = device;
    no_flush.flush = nullptr;
    EXPECT_EQ(jrw_block_device_validate(&no_flush, &geometry), JRW_STATUS_INVALID_ARGUMENT);
    sim::RamBlockDevice empty(uint64_t{0});
    jrw_block_device empty_device = empty.device();
    EXPECT_EQ(jrw_block_device_validate(&empty_device, &geometry), JRW_STATUS_CORRUPT);
    jrw_block_device failing = device;
    failing.geometry = [](void*, jrw_block_geometry*) { return JRW_STATUS_IO_ERROR; };
    EXPECT_EQ(jrw_block_device_validate(&failing, &geometry), JRW_STATUS_IO_ERROR);
}

TEST(MediaIo, FailedFlushIsRetriedAndTheFirstErrorBlockIsKept) {
    sim::RamBlockDevice ram(kQualificationBlocks);
    sim::BlockDeviceTap tap(ram.device());
    auto store = new_store();
    store->device = tap.device();
    store->geometry = {kQualificationBlocks, 512, 1, false};
    uint8_t block[512] = {1};
    tap.flush_fault = [] { return JRW_STATUS_UNSUPPORTED; };
    // Each attempt is a write followed by a flush. A failing flush makes tc_write try three times
    // in all and return the flush's own status.
    EXPECT_EQ(tc_write(store.get(), 40, block), JRW_STATUS_UNSUPPORTED);
    EXPECT_EQ(tap.write_calls, 3u);
    EXPECT_EQ(tap.flush_calls, 3u);
    EXPECT_TRUE(store->has_storage_error);
    EXPECT_EQ(store->first_error_block, 40u);
    tap.flush_fault = nullptr;
    tap.write_fault = [](uint64_t) { return JRW_STATUS_IO_ERROR; };
    // A later failure at block 41 leaves first_error_block at 40, so only the first failing block
    // is recorded.
    EXPECT_EQ(tc_write(store.get(), 41, block), JRW_STATUS_IO_ERROR);
    EXPECT_EQ(store->first_error_block, 40u);
    // A read that succeeds on its third attempt is no error.
    int failures = 2;
    // The read fails twice and succeeds on the third try. It returns OK, and open_read_blocks
    // counts the block once, not per attempt.
    tap.read_fault = [&](uint64_t, uint32_t) { return failures-- > 0 ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK; };
    EXPECT_EQ(tc_read(store.get(), 7, block), JRW_STATUS_OK);
    EXPECT_EQ(store->read_stats.open_read_blocks, 1u);
}
