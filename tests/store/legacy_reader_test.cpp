// The reader of the older single-copy record-log media: recognition by superblock, the segment
// scan with its corruption rules, and the cost of each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "vendor/jrw_embedded_log_store/core/log_store.h"
#include "sim/media/block_device_tap.h"
#include "sim/media/legacy_log_image.h"
#include "sim/media/ram_block_device.h"

namespace {

using sim::LegacyLogLayout;

// Eight blocks per segment hold a header, three records of a data block and a commit block each,
// and a close block: 1 + 6 + 1 = 8.
constexpr uint32_t kSegmentBlocks = 8; // 3 records a segment
constexpr uint32_t kSegments = 10;

LegacyLogLayout small_layout(uint32_t block_size = 512) {
    LegacyLogLayout layout;
    layout.block_size = block_size;
    layout.segment_blocks = kSegmentBlocks;
    // That is 82 blocks: the superblock at 0, its second copy at 81, and segments from block 1. So
    // segment n starts at block 1 + 8n.
    layout.block_count = 2 + kSegmentBlocks * kSegments;
    return layout;
}

// A RAM image holding `records` records of a small layout.
std::unique_ptr<sim::RamBlockDevice> image(uint64_t records, const LegacyLogLayout& layout = small_layout()) {
    auto device = std::make_unique<sim::RamBlockDevice>(layout.block_count, layout.block_size);
    sim::write_legacy_log(layout, records,
                          [&](uint64_t block, const uint8_t* data) { device->poke(block, data); });
    return device;
}

std::unique_ptr<jrw_log_store> handle() {
    return std::make_unique<jrw_log_store>();
}

TEST(LegacyReader, ScanCountsCommittedRecordsOverClosedSegments) {
    struct Case {
        uint32_t block_size;
        uint64_t records;
        uint32_t active_segment;
        uint32_t active_records;
    };
    // Records fill segments three at a time. After 7 records, segments 0 and 1 are closed and 1
    // record is in segment 2. With all 30 records, the active segment is 10, one past the last.
    const Case cases[] = {
        {512, 7, 2, 1},
        {64, 7, 2, 1},
        {4096, 7, 2, 1},                    // two closed segments, one record in the third
        {512, 0, 0, 0},                     // superblocks only
        {512, 6, 2, 0},                     // the third segment never opened
        {512, 3 * kSegments, kSegments, 0}, // every segment closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.block_size) + " bytes, " + std::to_string(c.records) + " records");
        auto device = image(c.records, small_layout(c.block_size));
        auto store = handle();
        const jrw_block_device d = device->device();
        ASSERT_EQ(JRW_STATUS_OK, jrw_log_store_open(&d, store.get()));
        EXPECT_TRUE(store->is_open);
        // Sequences start at 1, so the next sequence is always one above the record count.
        EXPECT_EQ(c.records + 1, store->next_sequence);
        EXPECT_EQ(c.active_segment, store->active_segment);
        EXPECT_EQ(c.active_records, store->active_records);
        EXPECT_EQ(kSegments, store->segment_count);
        EXPECT_EQ(kSegmentBlocks, store->segment_blocks);
        // The record header takes 40 bytes, so the payload limit is 472 for 512-byte blocks and 24
        // for 64-byte blocks.
        EXPECT_EQ(c.block_size - 40, jrw_log_store_max_payload(store.get()));
    }
    EXPECT_EQ(0u, jrw_log_store_max_payload(nullptr));
}

// Each damage of a seven-record image and what the open makes of it.
TEST(LegacyReader, DamageIsJudgedAsTheFormatRules) {
    const LegacyLogLayout layout = small_layout();
    const uint64_t last = layout.block_count - 1;
    // Writes v little-endian at byte `at`, the same byte order as the on-media fields.
    auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    struct Case {
        const char* name;
        std::function<void(sim::RamBlockDevice&)> damage;
        jrw_status expected;
        uint64_t next_sequence; // when OK
    };
    // Block offsets follow the small layout. Segment 1 spans blocks 9 to 16, with record 4 at 10
    // and 11 and record 5 at 12 and 13. Record 7's commit is at 19, and block 8 is segment 0's
    // close block.
    const std::vector<Case> cases = {
        {"primary superblock bad, second copy good",
         [&](sim::RamBlockDevice& d) { d.poke(0, std::vector<uint8_t>(512, 0x5A).data()); }, JRW_STATUS_OK,
         8},
        {"both superblocks bad",
         [&](sim::RamBlockDevice& d) {
             d.poke(0, std::vector<uint8_t>(512, 0).data());
             d.poke(last, std::vector<uint8_t>(512, 0).data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"same generation, other flags",
         [&](sim::RamBlockDevice& d) {
             // Two valid copies with the same generation but different flags cannot be ordered, so
             // the open refuses both.
             LegacyLogLayout other = layout;
             other.flags = 1;
             d.poke(last, sim::legacy_superblock(other).data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"newer second copy with other flags wins",
         [&](sim::RamBlockDevice& d) {
             LegacyLogLayout other = layout;
             other.flags = 1;
             // The higher generation picks the copy even though its flags differ, and the seven
             // records still scan.
             other.generation = 2;
             d.poke(last, sim::legacy_superblock(other).data());
         },
         JRW_STATUS_OK, 8},
        {"superblock without commit marker",
         [&](sim::RamBlockDevice& d) {
             for (uint64_t b : {uint64_t{0}, last}) {
                 std::vector<uint8_t> s = sim::legacy_superblock(layout);
                 // Offset 60 is the superblock's commit marker, which lies outside its CRC, so
                 // zeroing it in both copies leaves no committed superblock.
                 set32(s, 60, 0);
                 d.poke(b, s.data());
             }
         },
         JRW_STATUS_CORRUPT, 0},
        {"another major version",
         [&](sim::RamBlockDevice& d) {
             LegacyLogLayout other = layout;
             other.major = 2;
             d.poke(0, sim::legacy_superblock(other).data());
             d.poke(last, sim::legacy_superblock(other).data());
         },
         JRW_STATUS_UNSUPPORTED, 0},
        {"wrong segment count",
         [&](sim::RamBlockDevice& d) {
             LegacyLogLayout other = layout;
             // With nine segments claimed, the superblock no longer matches the ten segments that
             // 82 blocks hold.
             other.segment_count = kSegments - 1;
             d.poke(0, sim::legacy_superblock(other).data());
             d.poke(last, sim::legacy_superblock(other).data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"odd segment size",
         [&](sim::RamBlockDevice& d) {
             LegacyLogLayout other = layout;
             other.segment_blocks = 9;
             // (82 − 2) / 9 = 8 segments keeps the count consistent with the new size, so only the
             // segment size itself is wrong.
             other.segment_count = static_cast<uint32_t>((layout.block_count - 2) / 9);
             d.poke(0, sim::legacy_superblock(other).data());
             d.poke(last, sim::legacy_superblock(other).data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"block size other than the device's",
         [&](sim::RamBlockDevice& d) {
             LegacyLogLayout other = layout;
             other.block_size = 256;
             std::vector<uint8_t> s = sim::legacy_superblock(other);
             // The 256-byte superblock is padded to the device's 512-byte block before it is
             // written to both places.
             s.resize(512, 0);
             d.poke(0, s.data());
             d.poke(last, s.data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"second segment starts at a wrong sequence",
         [&](sim::RamBlockDevice& d) {
             // Segment 1 holds records 4 to 6, so its header must give 4 as the first sequence.
             d.poke(1 + kSegmentBlocks, sim::legacy_segment_header(512, 1, 1, 5).data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"a committed record whose payload changed",
         [&](sim::RamBlockDevice& d) {
             std::vector<uint8_t> data(512);
             d.peek(1 + kSegmentBlocks + 3, data.data()); // record 5, slot 1 of segment 1
             // Byte 45 is payload byte 5 of record 5. That record's commit still names the old
             // data CRC, so the mismatch counts as corruption rather than an uncommitted tail.
             data[45] ^= 1;
             d.poke(1 + kSegmentBlocks + 3, data.data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"a commit that names another sequence",
         [&](sim::RamBlockDevice& d) {
             std::vector<uint8_t> data, commit;
             sim::legacy_record(512, 9, 0, 0, {}, data, commit);
             // Record 9's commit block lands in record 5's commit slot, so it names another
             // sequence than the one the scan expects there.
             d.poke(1 + kSegmentBlocks + 4, commit.data());
         },
         JRW_STATUS_CORRUPT, 0},
        {"a prepared commit ends the segment's records",
         [&](sim::RamBlockDevice& d) {
             std::vector<uint8_t> commit(512);
             d.peek(1 + 2 * kSegmentBlocks + 2, commit.data()); // record 7
             // Clearing the marker at 28 leaves record 7 prepared but not committed. The scan
             // stops before it, and the next sequence is 7.
             set32(commit, 28, 0);
             d.poke(1 + 2 * kSegmentBlocks + 2, commit.data());
         },
         JRW_STATUS_OK, 7},
        {"a close block that counts otherwise leaves the segment open",
         [&](sim::RamBlockDevice& d) {
             // Segment 0's close block gets a record count other than 3. The segment counts as
             // open, the scan ends after its three records, and the next sequence is 4.
             d.poke(kSegmentBlocks, sim::legacy_segment_close(512, 0, 2, 2).data());
         },
         JRW_STATUS_OK, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = image(7);
        c.damage(*device);
        auto store = handle();
        const jrw_block_device d = device->device();
        EXPECT_EQ(c.expected, jrw_log_store_open(&d, store.get()));
        if (c.expected == JRW_STATUS_OK) {
            EXPECT_EQ(c.next_sequence, store->next_sequence);
        } else {
            EXPECT_FALSE(store->is_open);
        }
    }
}

TEST(LegacyReader, UnreadableMediaReportTheDevicesFailure) {
    auto device = image(7);
    sim::BlockDeviceTap tap(device->device());
    const jrw_block_device d = tap.device();
    auto store = handle();
    tap.read_fault = [](uint64_t, uint32_t) { return JRW_STATUS_IO_ERROR; };
    // Recognition fails at its first read, block 0, and that block becomes the first error block.
    EXPECT_EQ(JRW_STATUS_IO_ERROR, jrw_log_store_recognise(&d, store.get()));
    EXPECT_TRUE(store->has_storage_error);
    EXPECT_EQ(0u, store->first_error_block);

    // A read failure inside the scan comes back as it came.
    tap.read_fault = [](uint64_t block, uint32_t) {
        // Block 13 is record 5's commit. The same store is reused, and after this open
        // first_error_block is 13, not the 0 left by recognition.
        return block == 1 + kSegmentBlocks + 4 ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
    };
    EXPECT_EQ(JRW_STATUS_IO_ERROR, jrw_log_store_open(&d, store.get()));
    EXPECT_EQ(1u + kSegmentBlocks + 4, store->first_error_block);

    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, jrw_log_store_open(nullptr, store.get()));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, jrw_log_store_recognise(&d, nullptr));
}

// Recognition reads the two superblocks only, however many records follow and whatever state
// they are in; the full scan reads two blocks a record.
TEST(LegacyReader, RecognitionCostsTwoReadsWhereTheScanCostsTwoPerRecord) {
    LegacyLogLayout layout;
    // The default layout gives 2048-block segments of 1023 records. Forty segments fit, and 30 are
    // filled with 5 records in the 31st.
    layout.block_count = 2 + 2048ull * 40; // 40 segments of 1023 records
    const uint64_t records = 30 * 1023 + 5;
    auto device = image(records, layout);
    std::vector<uint8_t> data(512);
    // This targets the first record of segment 29. Byte 60 is payload byte 20 of that committed
    // record, so the scan fails only after reading segments 0 to 28.
    device->peek(1 + 29 * 2048 + 1, data.data()); // the first record of the 30th segment
    data[60] ^= 0x80;
    device->poke(1 + 29 * 2048 + 1, data.data());
    const jrw_block_device d = device->device();
    auto store = handle();

    device->reset_counters();
    EXPECT_EQ(JRW_STATUS_OK, jrw_log_store_recognise(&d, store.get()));
    EXPECT_EQ(2u, device->counters().read_blocks);
    // Recognition succeeds without opening the store; it does not look at the records.
    EXPECT_FALSE(store->is_open);

    device->reset_counters();
    EXPECT_EQ(JRW_STATUS_CORRUPT, jrw_log_store_open(&d, store.get()));
    // Before reaching the damage, the scan reads a data and a commit block for each of 29 × 1023
    // records.
    EXPECT_GT(device->counters().read_blocks, 2u * 29 * 1023);
}

} // namespace
