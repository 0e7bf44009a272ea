// The block media over the SD card slot: open and close rules, transfer sizes and alignment,
// durable single-sector writes, the media queries, failures of the card, and virtual time spent
// with only the calling thread blocked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/exploration.h"
#include "platform/kernel/host/tx_sim.h"
#include "sd_card_slot.h"
#include "tx_api.h"

namespace {

using sim::SdCard;
using tlq::test::SdCardSlot;

struct alignas(4) Buffer {
    std::uint8_t bytes[66 * 512];
};

// An empty slot makes open fail with the card's timeout, and the media stays closed, so reads
// still report NOT_OPEN.
TEST_F(SdCardSlot, OpensOnceAndOnlyWithACardThatAnswers) {
    std::uint8_t sector[512];
    EXPECT_EQ(SSP_ERR_NOT_OPEN, read(sector, 0, 1));
    EXPECT_EQ(SSP_ERR_NOT_OPEN, close());

    EXPECT_EQ(SSP_ERR_TIMEOUT, open()); // empty slot
    EXPECT_EQ(SSP_ERR_NOT_OPEN, read(sector, 0, 1));
    // With identify_status set, a card that is present fails identification with that status. It
    // is cleared again before the next open so that open can succeed.
    card().faults().identify_status = SSP_ERR_TIMEOUT;
    insert("a.img");
    EXPECT_EQ(SSP_ERR_TIMEOUT, open());
    card().faults().identify_status = 0;

    ASSERT_EQ(SSP_SUCCESS, open());
    // A second open is refused with IN_USE, and the first open keeps working, as the read after it
    // shows.
    EXPECT_EQ(SSP_ERR_IN_USE, open());
    EXPECT_EQ(SSP_SUCCESS, read(sector, 0, 1)); // the first open is untouched
    EXPECT_EQ(3u, card().counters().identifications);
    ASSERT_EQ(SSP_SUCCESS, close());
    EXPECT_EQ(SSP_ERR_NOT_OPEN, close());
    ASSERT_EQ(SSP_SUCCESS, open());
}

TEST_F(SdCardSlot, ReadsOneToSixtyFourSectorsInOneCommand) {
    insert("a.img", 4096);
    static Buffer source;
    for (std::size_t i = 0; i < sizeof(source.bytes); ++i) {
        // The i / 512 term adds the sector index, so each sector's bytes differ even where i * 13
        // repeats. A sector delivered to the wrong place would fail the comparison.
        source.bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 512);
    }
    for (std::uint32_t s = 0; s < 66; ++s) {
        ASSERT_TRUE(card().poke(100 + s, source.bytes + s * 512));
    }
    ASSERT_EQ(SSP_SUCCESS, open());
    static Buffer into;
    struct Case {
        std::uint32_t sector;
        std::uint32_t count;
        std::size_t offset; // into the destination buffer
        ssp_err_t expected;
    };
    // These cases run against the 4096-sector card. At most 64 sectors go in one command, so 65
    // and 0 are rejected. A single sector may land at offset 1, but several sectors need a 4-byte
    // boundary: offset 4 passes and offset 2 fails. Sector 4095 is the last one, so 4095+2 runs
    // past the end, as does 0xFFFFFFFF.
    const Case cases[] = {
        {100, 1, 0, SSP_SUCCESS},
        {101, 1, 1, SSP_SUCCESS}, // one sector at any address
        {100, 2, 0, SSP_SUCCESS},
        {100, 64, 4, SSP_SUCCESS},
        {100, 65, 0, SSP_ERR_INVALID_ARGUMENT},
        {100, 2, 2, SSP_ERR_INVALID_ARGUMENT},
        {100, 0, 0, SSP_ERR_INVALID_ARGUMENT},
        {4095, 1, 0, SSP_SUCCESS},
        {4095, 2, 0, SSP_ERR_INVALID_ARGUMENT},
        {0xFFFFFFFFu, 1, 0, SSP_ERR_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sector) + "+" + std::to_string(c.count) + " @" +
                     std::to_string(c.offset));
        // Filling the buffer with 0xEE first means bytes the read never wrote do not match the
        // source.
        std::memset(into.bytes, 0xEE, sizeof(into.bytes));
        const std::uint64_t commands = card().counters().read_commands;
        EXPECT_EQ(c.expected, read(into.bytes + c.offset, c.sector, c.count));
        // A rejected request issues no card command, and an accepted one issues exactly one, even
        // for 64 sectors.
        EXPECT_EQ(commands + (c.expected == SSP_SUCCESS ? 1 : 0), card().counters().read_commands);
        // The source was poked starting at sector 100, so only cases starting there can be
        // compared byte for byte.
        if (c.expected == SSP_SUCCESS && c.sector == 100) {
            EXPECT_EQ(0, std::memcmp(into.bytes + c.offset, source.bytes, c.count * 512));
        }
    }
}

TEST_F(SdCardSlot, WritesAreOnTheCardWhenTheyReturn) {
    insert("a.img", 4096);
    ASSERT_EQ(SSP_SUCCESS, open());
    static Buffer data;
    for (std::size_t i = 0; i < 3 * 512; ++i) {
        data.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    std::uint8_t stored[512];
    ASSERT_EQ(SSP_SUCCESS, write(data.bytes + 1, 7)); // a single sector at any address
    ASSERT_TRUE(card().peek(7, stored));
    EXPECT_EQ(0, std::memcmp(stored, data.bytes + 1, 512));

    const std::uint64_t before = card().counters().write_commands;
    // Each sector of a multi-sector write costs its own write command: 3 sectors add 3 to the
    // counter.
    ASSERT_EQ(SSP_SUCCESS, write(data.bytes, 8, 3)); // one command per sector
    EXPECT_EQ(before + 3, card().counters().write_commands);
    for (std::uint32_t s = 0; s < 3; ++s) {
        ASSERT_TRUE(card().peek(8 + s, stored));
        EXPECT_EQ(0, std::memcmp(stored, data.bytes + s * 512, 512)) << s;
    }
    EXPECT_EQ(SSP_ERR_INVALID_ARGUMENT, write(data.bytes, 4095, 2));
}

TEST_F(SdCardSlot, AnswersSectorCountSizeAndWriteProtection) {
    insert("a.img", 1000);
    ASSERT_EQ(SSP_SUCCESS, open());
    std::uint32_t value = 0;
    ASSERT_EQ(SSP_SUCCESS, ioctl(SSP_COMMAND_GET_SECTOR_COUNT, &value));
    EXPECT_EQ(1000u, value);
    ASSERT_EQ(SSP_SUCCESS, ioctl(SSP_COMMAND_GET_SECTOR_SIZE, &value));
    EXPECT_EQ(512u, value);
    // Starting the flag at true shows that the query really writes false into it.
    bool wp = true;
    ASSERT_EQ(SSP_SUCCESS, ioctl(SSP_COMMAND_GET_WRITE_PROTECTED, &wp));
    EXPECT_FALSE(wp);
    card().set_write_protected(true);
    ASSERT_EQ(SSP_SUCCESS, ioctl(SSP_COMMAND_GET_WRITE_PROTECTED, &wp));
    EXPECT_TRUE(wp);
    EXPECT_EQ(SSP_ERR_UNSUPPORTED, ioctl(static_cast<ssp_command_t>(99), &value));
    // A null output pointer is refused with ASSERTION.
    EXPECT_EQ(SSP_ERR_ASSERTION, ioctl<void>(SSP_COMMAND_GET_SECTOR_COUNT, nullptr));
}

TEST_F(SdCardSlot, CardFailuresReachTheCallerAsTheirStatus) {
    insert("a.img", 4096);
    ASSERT_EQ(SSP_SUCCESS, open());
    static Buffer buffer;
    // The fault {TIMEOUT, 1} fails one command that touches sector 3. The 8-sector read from 0
    // covers sector 3 and fails once, then the retry succeeds.
    card().faults().read[3] = {SSP_ERR_TIMEOUT, 1};
    EXPECT_EQ(SSP_ERR_TIMEOUT, read(buffer.bytes, 0, 8));
    EXPECT_EQ(SSP_SUCCESS, read(buffer.bytes, 0, 8));
    card().faults().write[4] = {SSP_ERR_TIMEOUT, 1};
    EXPECT_EQ(SSP_ERR_TIMEOUT, write(buffer.bytes, 4));

    card().set_write_protected(true);
    // A write refused for protection must leave the card's written-block count unchanged.
    const std::uint64_t written = card().counters().blocks_written;
    EXPECT_EQ(SSP_ERR_CARD_WRITE_PROTECTED, write(buffer.bytes, 5));
    EXPECT_EQ(written, card().counters().blocks_written);
    card().set_write_protected(false);

    // Once the card is pulled, every transfer and query times out, but close still succeeds.
    card().remove();
    bool wp = false;
    EXPECT_EQ(SSP_ERR_TIMEOUT, read(buffer.bytes, 0, 1));
    EXPECT_EQ(SSP_ERR_TIMEOUT, write(buffer.bytes, 0));
    EXPECT_EQ(SSP_ERR_TIMEOUT, ioctl(SSP_COMMAND_GET_WRITE_PROTECTED, &wp));
    ASSERT_EQ(SSP_SUCCESS, close()); // closing needs no card
}

// A transfer blocks only the thread that asked for it: a lower-priority thread runs meanwhile,
// and the caller continues when the card's time has passed.
TEST_F(SdCardSlot, TransfersBlockOnlyTheCallingThread) {
    insert("a.img", 4096);
    // The thread entries are captureless lambdas passed as function pointers, so results and the
    // fixture pointer go through statics.
    static sim::Nanos read_done = 0, write_done = 0, low_ran_at = sim::kNever;
    static SdCardSlot* self = nullptr;
    self = this;
    tx_sim_reset();
    // The simulated kernel run is bounded by one virtual second.
    tx_sim_set_deadline(sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        static TX_THREAD high, low;
        static unsigned char high_stack[1024], low_stack[1024];
        tx_thread_create(
            &high, "sd user",
            [](ULONG) {
                static Buffer b;
                if (self->open() != SSP_SUCCESS || self->read(b.bytes, 0, 64) != SSP_SUCCESS) {
                    return;
                }
                read_done = sim::clock().now();
                if (self->write(b.bytes, 9) == SSP_SUCCESS) {
                    write_done = sim::clock().now();
                }
            },
            0, high_stack, sizeof(high_stack), 5, 5, 1, TX_AUTO_START);
        tx_thread_create(
            &low, "lower", [](ULONG) { low_ran_at = sim::clock().now(); }, 0, low_stack, sizeof(low_stack),
            10, 10, 1, TX_AUTO_START);
    });
    const SdCard::Timing& t = card().timing();
    // Time zero shows the lower thread ran while open was waiting out the card's identification,
    // not after it.
    EXPECT_EQ(0u, low_ran_at); // during the card's identification
    // The read finishes after identification, one command and 64 per-block times. Slack allows for
    // the cost of running code.
    EXPECT_GE(read_done, t.identify + t.command + 64 * t.read_per_block);
    EXPECT_LE(read_done, t.identify + t.command + 64 * t.read_per_block + tlq::test::code_time_slack());
    EXPECT_GE(write_done, read_done + t.command + t.write_program);
    EXPECT_LE(write_done, read_done + t.command + t.write_program + tlq::test::code_time_slack());
    tx_sim_reset();
}

} // namespace
