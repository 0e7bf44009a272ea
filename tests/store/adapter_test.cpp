// The SD block-device adapter over the simulated card: window and transfer checks, single and
// multi-block reads, write-protection, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "store/JrwLogStoreRenesas.h"
#include "session_slot.h"

namespace {

using tlq::test::SessionSlot;

// Word alignment matters here, since a multi-block read into an unaligned buffer is refused. 34
// blocks hold the 32-block read, the refused 33-block one and a spare.
struct alignas(4) Blocks {
    uint8_t bytes[34 * 512];
};

// Each test gets a 4096-block card image and a begun session; read and write go through the
// session's block-device table with its own context.
class AdapterTest : public SessionSlot {
  protected:
    void SetUp() override {
        SessionSlot::SetUp();
        insert("card.img", 4096);
        ASSERT_EQ(JRW_STATUS_OK, begin());
    }
    jrw_log_store_renesas& adapter() { return session()->adapter; }
    jrw_status read(uint64_t block, uint32_t count, uint8_t* into) {
        return session()->device.read(session()->device.context, block, count, into);
    }
    jrw_status write(uint64_t block, uint32_t count, const uint8_t* from) {
        return session()->device.write(session()->device.context, block, count, from);
    }
};

TEST_F(AdapterTest, InitBindsWindowsThatLieOnTheCard) {
    struct Case {
        uint32_t first;
        uint32_t count;
        jrw_status expected;
    };
    // The window must end at or before block 4096. 4095+1 ends exactly there; 0xFFFFFFFF+2 would
    // wrap in 32 bits and is refused, not wrapped. A count of zero is an invalid argument, not out
    // of range.
    const Case cases[] = {
        {0, 4096, JRW_STATUS_OK},
        {4095, 1, JRW_STATUS_OK},
        {1, 4096, JRW_STATUS_OUT_OF_RANGE},
        {0, 4097, JRW_STATUS_OUT_OF_RANGE},
        {0xFFFFFFFFu, 2, JRW_STATUS_OUT_OF_RANGE},
        {0, 0, JRW_STATUS_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        jrw_log_store_renesas a{};
        jrw_block_device d{};
        EXPECT_EQ(c.expected, JrwLogStoreRenesasInit(&a, &g_sf_block_media_sdmmc, c.first, c.count, &d))
            << c.first << "+" << c.count;
        if (c.expected == JRW_STATUS_OK) {
            EXPECT_EQ(&a, d.context);
            EXPECT_EQ(nullptr, d.discard);
            // Init sets the last sector to the window's first sector.
            EXPECT_EQ(c.first, a.last_physical_sector);
            jrw_block_geometry g{};
            ASSERT_EQ(JRW_STATUS_OK, d.geometry(d.context, &g));
            EXPECT_EQ(c.count, g.block_count);
            EXPECT_EQ(512u, g.block_size);
            EXPECT_EQ(1u, g.optimal_write_blocks);
            EXPECT_FALSE(g.discard_supported);
        }
    }
    jrw_log_store_renesas a{};
    jrw_block_device d{};
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, JrwLogStoreRenesasInit(&a, nullptr, 0, 1, &d));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT,
              JrwLogStoreRenesasInit(&a, &g_sf_block_media_sdmmc, 0, 1, nullptr));
    // A closed medium cannot tell its sector size: the platform's status is kept.
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    EXPECT_EQ(JRW_STATUS_IO_ERROR, JrwLogStoreRenesasInit(&a, &g_sf_block_media_sdmmc, 0, 1, &d));
    // The platform's own status is stored as a number in last_ssp_status.
    EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_NOT_OPEN), a.last_ssp_status);
}

TEST_F(AdapterTest, ReadsUpToThirtyTwoBlocksInOneCommand) {
    static Blocks source;
    for (size_t i = 0; i < sizeof(source.bytes); ++i) {
        // Mixing in the block number keeps blocks from repeating the same pattern, so a block read
        // from the wrong place fails the compare.
        source.bytes[i] = static_cast<uint8_t>(i * 7 + i / 512);
    }
    for (uint32_t s = 0; s < 34; ++s) {
        ASSERT_TRUE(card().poke(200 + s, source.bytes + s * 512));
    }
    static Blocks into;
    const uint64_t card_commands = card().counters().read_commands;
    ASSERT_EQ(JRW_STATUS_OK, read(200, 32, into.bytes));
    EXPECT_EQ(0, std::memcmp(source.bytes, into.bytes, 32 * 512));
    // 32 blocks cost one card command and one adapter command; max_read_blocks keeps the largest
    // single read.
    EXPECT_EQ(card_commands + 1, card().counters().read_commands);
    EXPECT_EQ(1u, adapter().read_commands);
    EXPECT_EQ(32u, adapter().max_read_blocks);

    // 33 is one block over the single-command limit.
    EXPECT_EQ(JRW_STATUS_OUT_OF_RANGE, read(200, 33, into.bytes));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, read(200, 2, into.bytes + 1)); // not word-aligned
    EXPECT_EQ(1u, adapter().read_commands);                               // neither was counted
    EXPECT_EQ(32u, adapter().read_blocks);

    ASSERT_EQ(JRW_STATUS_OK, read(201, 1, into.bytes + 1)); // one block goes through the bounce buffer
    EXPECT_EQ(0, std::memcmp(source.bytes + 512, into.bytes + 1, 512));
    EXPECT_EQ(2u, adapter().read_commands);
    EXPECT_EQ(33u, adapter().read_blocks);
}

// Requests refused by the transfer check answer OUT_OF_RANGE and leave the last platform failure
// as it was; only the platform's own failures answer IO_ERROR with their status and sector.
TEST_F(AdapterTest, TransferCheckRejectionsRecordNothing) {
    static Blocks b;
    // Block 7 fails with a timeout, which is a platform failure, so the adapter records its status
    // and sector.
    card().faults().read[7] = {SSP_ERR_TIMEOUT, 1};
    EXPECT_EQ(JRW_STATUS_IO_ERROR, read(7, 1, b.bytes));
    EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_TIMEOUT), adapter().last_ssp_status);
    EXPECT_EQ(7u, adapter().last_physical_sector);

    struct Case {
        bool is_write;
        uint64_t block;
        uint32_t count;
    };
    // Each case falls off the card or is empty: the block after the last, a block that would wrap,
    // a read across the end, a zero count, and a two-block write.
    for (const Case c : {Case{false, 4096, 1}, Case{false, ~0ull, 1}, Case{false, 4095, 2}, Case{false, 0, 0},
                         Case{true, 4096, 1}, Case{true, 0, 2}, Case{true, ~0ull, 1}}) {
        const jrw_status s = c.is_write ? write(c.block, c.count, b.bytes) : read(c.block, c.count, b.bytes);
        EXPECT_EQ(JRW_STATUS_OUT_OF_RANGE, s)
            << (c.is_write ? "write " : "read ") << c.block << "+" << c.count;
        EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_TIMEOUT), adapter().last_ssp_status);
        EXPECT_EQ(7u, adapter().last_physical_sector);
    }
    // A null buffer is answered as out of range here, not as an invalid argument.
    EXPECT_EQ(JRW_STATUS_OUT_OF_RANGE, read(0, 1, nullptr));

    ASSERT_EQ(JRW_STATUS_OK, read(7, 1, b.bytes));
    // A successful read resets the stored platform status to 0.
    EXPECT_EQ(0u, adapter().last_ssp_status);
    card().faults().write[9] = {0x1234, 1};
    EXPECT_EQ(JRW_STATUS_IO_ERROR, write(9, 1, b.bytes));
    EXPECT_EQ(0x1234u, adapter().last_ssp_status);
    EXPECT_EQ(9u, adapter().last_physical_sector);
}

TEST_F(AdapterTest, WritesReachTheCardAtOnceUnlessItIsProtected) {
    static Blocks b;
    std::memset(b.bytes, 0x3C, 512);
    ASSERT_EQ(JRW_STATUS_OK, write(11, 1, b.bytes));
    // write_pending stays set from the write to the next flush, even though the data is already on
    // the card.
    EXPECT_TRUE(adapter().write_pending);
    uint8_t stored[512];
    ASSERT_TRUE(card().peek(11, stored));
    EXPECT_EQ(0, std::memcmp(stored, b.bytes, 512)); // on the card before the flush
    ASSERT_EQ(JRW_STATUS_OK, session()->device.flush(session()->device.context));
    EXPECT_FALSE(adapter().write_pending);

    card().set_write_protected(true);
    const uint64_t commands = card().counters().write_commands;
    EXPECT_EQ(JRW_STATUS_IO_ERROR, write(12, 1, b.bytes));
    // A protected card fails in the adapter's own check, with the card's protection status, before
    // any command is sent.
    EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_CARD_WRITE_PROTECTED), adapter().last_ssp_status);
    EXPECT_EQ(12u, adapter().last_physical_sector);
    EXPECT_EQ(commands, card().counters().write_commands); // nothing was sent to the card
    card().set_write_protected(false);

    card().remove(); // the protection query itself fails now
    EXPECT_EQ(JRW_STATUS_IO_ERROR, write(13, 1, b.bytes));
    // With the card removed, the protection query's timeout is what gets recorded.
    EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_TIMEOUT), adapter().last_ssp_status);

    // A null context or geometry pointer is refused before anything is touched.
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, jrw_renesas_flush(nullptr));
    jrw_block_geometry g{};
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, jrw_renesas_geometry(nullptr, &g));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, jrw_renesas_geometry(&adapter(), nullptr));
}

} // namespace
