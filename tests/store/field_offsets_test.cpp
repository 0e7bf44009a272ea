// Every on-media field at its offset: each block kind is written out here by hand, byte by byte
// from the format's tables (little-endian, one distinct value per field), and compared with what
// the encoder writes; the decoder must read the hand-written block back into the same fields.
// Two fields swapped in both encoder and decoder still round-trip, but no longer match these.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/log_store.h"
#include "store_support.h"

using namespace storetest;

namespace {

// A 512-byte image that starts all zero and is filled by chained calls. Any byte that no call
// writes stays zero, so each hand-built block also says which bytes the encoder must leave zero.
struct Image {
    std::array<uint8_t, 512> b{};
    // Writes the low `width` bytes of `value` least significant first, so put(4, 0x0A0B, 2) stores
    // 0x0B at 4 and 0x0A at 5. Higher bits are dropped, and offset + width must stay within the
    // 512 bytes.
    Image& put(size_t offset, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        return *this;
    }
    Image& u16(size_t offset, uint64_t value) { return put(offset, value, 2); }
    Image& u32(size_t offset, uint64_t value) { return put(offset, value, 4); }
    Image& u64(size_t offset, uint64_t value) { return put(offset, value, 8); }
    // Copies exactly eight bytes, so the literal's terminating NUL is not written and byte offset
    // + 8 keeps whatever it held.
    Image& text(size_t offset, const char* eight) {
        memcpy(&b[offset], eight, 8);
        return *this;
    }
    // The CRC of bytes [from, to) written at `offset`.
    Image& crc(size_t offset, size_t from, size_t to) { return u32(offset, jrw_crc32(&b[from], to - from)); }
    // Both the decoder calls and jrw_crc32 read this raw pointer.
    const uint8_t* data() const { return b.data(); }
};

// The ASSERT returns from this helper at the first mismatch and names that byte's index; the
// calling test then carries on with its later checks.
void expect_bytes(const uint8_t* got, const Image& want, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(got[i], want.b[i]) << "byte " << i;
    }
}

// The largest normal card serves as the superblock's geometry, so block size 512 and 2048 segment
// blocks are what the encoder derives from it.
constexpr uint64_t kCardBlocks = JRW_TC_NORMAL_MAX_BLOCKS;

} // namespace

TEST(FieldOffsets, Superblock) {
    Image image;
    // Each multi-byte field gets a value whose bytes all differ, so a field written at a shifted
    // offset or with the wrong width changes at least one byte.
    image
        .u32(0, 0x3254434A)             // "JCT2"
        .u16(4, 2)                      // format major
        .u16(6, 0)                      // format minor
        .u32(8, 512)                    // block size
        .u32(12, 2048)                  // segment blocks
        .u64(16, 0x0102030405060708ull) // media generation
        .u32(24, 1)                     // lane 0 first block
        .u32(28, 10001)                 // lane 0 segment count
        .u32(32, 20484097)              // lane 1 first block
        .u32(36, 10002)                 // lane 1 segment count
        .u32(40, 40968193)              // lane 2 first block
        .u32(44, 10003)                 // lane 2 segment count
        .u32(48, 0x54494D43)            // "CMIT"
        .u32(52, 0xD)                   // features
        .u32(56, 10)                    // retirement copy blocks
        .crc(60, 0, 60);

    auto store = new_store();
    store->geometry = jrw_block_geometry{kCardBlocks, 512, 1, false};
    store->media_generation = 0x0102030405060708ull;
    // These first blocks are set by hand rather than by the layout, so the encoder has to copy
    // them from the lanes as they stand.
    const uint64_t first[3] = {1, 20484097, 40968193};
    for (uint32_t lane = 0; lane < 3; ++lane) {
        store->lanes[lane].first_block = first[lane];
        store->lanes[lane].segment_count = 10001 + lane;
    }
    // Nothing here sets the features word or the retirement copy count. The 0xD and 10 in the
    // image therefore have to come from this flag, the geometry and new_store's defaults.
    store->recovery_checkpoint_media = true;
    uint8_t block[512];
    // The 0xA5 fill means that any byte the encoder does not write fails against the image's
    // zeros. So the encoder must write all 512 bytes, not just the first 64.
    memset(block, 0xA5, sizeof(block));
    tc_super_encode(block, store.get());
    expect_bytes(block, image, 512);

    jrw_tc_super_fields fields{};
    // The decoder reads the hand-built image, not the encoder's output, so its offsets are checked
    // on their own. It also takes the geometry, which it is given here unchanged.
    ASSERT_TRUE(tc_super_decode(image.data(), &store->geometry, &fields));
    EXPECT_EQ(fields.media_generation, 0x0102030405060708ull);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_EQ(fields.lane_first_block[lane], first[lane]);
        EXPECT_EQ(fields.lane_segment_count[lane], 10001u + lane);
    }
    EXPECT_EQ(fields.features, 0xDu);
}

TEST(FieldOffsets, SegmentHeaderAndTrailer) {
    jrw_tc_segment_fields fields{};
    fields.lane = 2;
    fields.segment = 0x0A0B;
    fields.media_generation = 0x1112131415161718ull;
    fields.generation = 0x2122232425262728ull;
    fields.first_sequence = 0x3132333435363738ull;
    // The same fields are encoded twice. The first pass is an opening block with no summary, where
    // the summary marker and all four timestamps are zero; the second is a sealed trailer that
    // carries them.
    for (bool envelope : {false, true}) {
        SCOPED_TRACE(envelope ? "sealed trailer" : "opening block");
        // summary_valid alone selects whether the summary marker at offset 12 is written. The
        // timestamps are zeroed with it so the opening image holds zeros there too.
        fields.summary_valid = envelope;
        fields.first_timestamp = envelope ? 0x40000002u : 0;
        fields.last_timestamp = envelope ? 0x40000009u : 0;
        fields.min_timestamp = envelope ? 0x40000001u : 0;
        fields.max_timestamp = envelope ? 0x4000000Au : 0;
        Image image;
        image
            .u32(0, 0x32474553)                 // "SEG2"
            .u32(4, 2)                          // lane
            .u32(8, 0x0A0B)                     // segment
            .u32(12, envelope ? 0x31474E52 : 0) // "RNG1" or none
            .u64(16, 0x1112131415161718ull)     // media generation
            .u64(24, 0x2122232425262728ull)     // segment generation
            .u64(32, 0x3132333435363738ull)     // first sequence
            .u32(40, envelope ? 0x40000002 : 0) // first timestamp
            .u32(44, envelope ? 0x40000009 : 0) // last timestamp
            .u32(48, 0x54494D43)                // "CMIT"
            .u32(52, envelope ? 0x40000001 : 0) // minimum timestamp
            .u32(56, envelope ? 0x4000000A : 0) // maximum timestamp
            .crc(60, 0, 60);
        // Zeroed first, so bytes the encoder leaves alone compare equal to the image's zeros.
        uint8_t block[512] = {};
        tc_segment_encode(block, &fields);
        expect_bytes(block, image, 512);

        jrw_tc_segment_fields decoded{};
        ASSERT_TRUE(tc_segment_decode(image.data(), &decoded));
        EXPECT_EQ(decoded.lane, fields.lane);
        EXPECT_EQ(decoded.segment, fields.segment);
        EXPECT_EQ(decoded.media_generation, fields.media_generation);
        EXPECT_EQ(decoded.generation, fields.generation);
        EXPECT_EQ(decoded.first_sequence, fields.first_sequence);
        EXPECT_EQ(decoded.summary_valid, envelope);
        EXPECT_EQ(decoded.first_timestamp, fields.first_timestamp);
        EXPECT_EQ(decoded.last_timestamp, fields.last_timestamp);
        EXPECT_EQ(decoded.min_timestamp, fields.min_timestamp);
        EXPECT_EQ(decoded.max_timestamp, fields.max_timestamp);
    }
}

TEST(FieldOffsets, RecordDataAndCommitBlocks) {
    const uint8_t payload[5] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    Image data;
    // The record header takes 36 bytes of fields, then its CRC at 36 over [0, 36). The payload
    // starts at 40.
    data.text(0, "JRWREC01")
        .u64(8, 0x0102030405060708ull)   // sequence
        .u64(16, 0x00000000F1F2F3F4ull)  // timestamp
        .u32(24, 0x53747274)             // type ("Strt")
        .u32(28, 5)                      // payload length
        .u32(32, jrw_crc32(payload, 5)); // payload CRC
    // The header CRC is taken only after every byte of [0, 36) is in place. The payload is copied
    // afterwards because the CRC does not cover it.
    data.crc(36, 0, 36);
    memcpy(&data.b[40], payload, 5);

    // The fields are in declaration order: sequence, timestamp, type, payload length, payload CRC.
    // The timestamp 0xF1F2F3F4 fills an eight-byte field whose upper four bytes stay zero.
    jrw_record_header_fields header{0x0102030405060708ull, 0xF1F2F3F4ull, 0x53747274u, 5,
                                    jrw_crc32(payload, 5)};
    uint8_t block[512] = {};
    jrw_record_header_encode(block, &header);
    // The encoder writes only the header, so the test places the payload at 40 itself, and bytes
    // 45 to 511 must still be zero.
    memcpy(block + 40, payload, 5);
    expect_bytes(block, data, 512);
    jrw_record_header_fields decoded{};
    ASSERT_TRUE(jrw_record_header_decode(data.data(), &decoded));
    EXPECT_EQ(decoded.sequence, header.sequence);
    EXPECT_EQ(decoded.timestamp, header.timestamp);
    EXPECT_EQ(decoded.type, header.type);
    EXPECT_EQ(decoded.payload_length, header.payload_length);
    EXPECT_EQ(decoded.payload_crc32, header.payload_crc32);

    // The CRC covers the whole 512-byte data block, including the zero padding after the payload,
    // so it ties the commit to every byte of that block.
    const uint32_t data_crc = jrw_crc32(data.data(), 512);
    // Prepared and final commits differ only at offset 28. The commit's CRC at 24 covers [0, 24),
    // so both variants share bytes 0 to 27 and only the marker word changes.
    for (bool final_commit : {false, true}) {
        SCOPED_TRACE(final_commit ? "final" : "prepared");
        Image commit;
        commit.text(0, "JRWCOM01")
            .u64(8, 0x0102030405060708ull) // sequence
            .u32(16, data_crc)             // CRC of the whole data block
            .u32(20, 0);                   // zero
        commit.crc(24, 0, 24).u32(28, final_commit ? 0x54494D43 : 0);
        uint8_t out[512] = {};
        // The committed flag alone decides whether the marker is written at 28 or left zero.
        jrw_record_commit_fields fields{0x0102030405060708ull, data_crc, final_commit};
        jrw_record_commit_encode(out, &fields);
        expect_bytes(out, commit, 512);
        jrw_record_commit_fields back{};
        ASSERT_TRUE(jrw_record_commit_decode(commit.data(), &back));
        EXPECT_EQ(back.sequence, fields.sequence);
        EXPECT_EQ(back.data_crc32, data_crc);
        EXPECT_EQ(back.committed, final_commit);
    }
}

TEST(FieldOffsets, RetirementCopyAndRecoveryCheckpoint) {
    // Qualification layout: two segments per lane, three bitmap bytes in one data block.
    sim::RamBlockDevice ram(kQualificationBlocks);
    jrw_block_device device = ram.device();
    auto store = new_store();
    // Formatting the qualification card fills in the store's layout and retirement state, which
    // the commit below relies on.
    ASSERT_EQ(JrwTripleCircularFormatQualification(&device, store.get()), JRW_STATUS_OK);
    store->media_generation = 0x0102030405060708ull;
    // The commit writes this value plus one, as the image's offset 24 shows: 0x0E0E0E0E00000006
    // becomes 0x0E0E0E0E00000007.
    store->retirement_generation = 0x0E0E0E0E00000006ull;
    const uint8_t bitmap[3] = {0x02, 0x01, 0x03};
    struct LaneValues {
        uint32_t active, oldest;
        uint64_t active_generation, oldest_generation, active_first, oldest_first;
    };
    // In each lane the active and oldest generations and first sequences differ by one in the last
    // byte, so swapping the active and oldest slots shows in the image.
    const LaneValues lanes[3] = {
        {1, 0, 0x1A1A1A1A1A1A1A1Bull, 0x1A1A1A1A1A1A1A1Aull, 0x1C1C1C1C1C1C1C1Dull, 0x1C1C1C1C1C1C1C1Cull},
        {0, 1, 0x2A2A2A2A2A2A2A2Bull, 0x2A2A2A2A2A2A2A2Aull, 0x2C2C2C2C2C2C2C2Dull, 0x2C2C2C2C2C2C2C2Cull},
        {1, 0, 0x3A3A3A3A3A3A3A3Bull, 0x3A3A3A3A3A3A3A3Aull, 0x3C3C3C3C3C3C3C3Dull, 0x3C3C3C3C3C3C3C3Cull},
    };
    for (uint32_t lane = 0; lane < 3; ++lane) {
        store->retired[lane][0] = bitmap[lane];
        jrw_tc_lane& l = store->lanes[lane];
        l.active_segment = lanes[lane].active;
        l.oldest_segment = lanes[lane].oldest;
        l.active_generation = lanes[lane].active_generation;
        l.oldest_generation = lanes[lane].oldest_generation;
        l.active_first_sequence = lanes[lane].active_first;
        l.oldest_first_sequence = lanes[lane].oldest_first;
    }

    Image data; // the bitmap: the lanes' bytes one after the other, the rest zero
    data.b[0] = 0x02;
    data.b[1] = 0x01;
    data.b[2] = 0x03;
    Image header;
    // The retirement header occupies bytes [0, 76), with one CRC slot per data block from 32 on.
    // Only block 0 exists on this layout, so the remaining slots up to the header CRC stay zero.
    header
        .u32(0, 0x32544552)                    // "RET2"
        .u32(4, 1)                             // version
        .u32(8, 3)                             // bitmap bytes
        .u32(12, 0x54494D43)                   // "CMIT"
        .u64(16, 0x0102030405060708ull)        // media generation
        .u64(24, 0x0E0E0E0E00000007ull)        // retirement generation, one above the store's
        .u32(32, jrw_crc32(data.data(), 512)); // data block 0's CRC; entries 1 to 8 stay 0
    // Taken after all header bytes are written, because it reads the image as it stands. The
    // checkpoint written next starts at 80 and lies outside this CRC.
    header.crc(76, 0, 76);
    header
        .u32(80, 0x31504352)             // "RCP1"
        .u32(84, 1)                      // checkpoint version
        .u64(88, 0x0102030405060708ull); // media generation
    for (uint32_t lane = 0; lane < 3; ++lane) {
        // Each lane takes 40 bytes: two 4-byte segment numbers and four 8-byte values. Lane 0
        // starts at 96, lane 1 at 136 and lane 2 at 176, so the table ends exactly at 216, where
        // its CRC goes.
        const size_t at = 96 + 40 * lane;
        header.u32(at + 0, lanes[lane].active)
            .u32(at + 4, lanes[lane].oldest)
            .u64(at + 8, lanes[lane].active_generation)
            .u64(at + 16, lanes[lane].oldest_generation)
            .u64(at + 24, lanes[lane].active_first)
            .u64(at + 32, lanes[lane].oldest_first);
    }
    // The checkpoint has its own CRC over [80, 216), separate from the header CRC at 76.
    header.crc(216, 80, 216);

    // Encoder: the commit writes copy 0 (the copy not written last) with these blocks.
    ASSERT_EQ(store->retirement_active_copy, 1u);
    ASSERT_EQ(tc_retirement_commit(store.get(), 0, 0), JRW_STATUS_OK);
    // Copy 0 begins 21 blocks before the card's end. Its header block comes first and its single
    // bitmap data block follows at copy0 + 1.
    const uint64_t copy0 = kQualificationBlocks - 21;
    uint8_t block[512];
    ram.peek(copy0 + 1, block);
    expect_bytes(block, data, 512);
    ram.peek(copy0, block);
    expect_bytes(block, header, 512);

    // Decoder: the hand-written copy, newer than copy 1, gives back the bitmap and the lanes.
    sim::RamBlockDevice card(kQualificationBlocks);
    card.poke(copy0, header.data());
    card.poke(copy0 + 1, data.data());
    auto open = new_store();
    open->device = card.device();
    // The layout is set up directly instead of formatting, so no block other than the two
    // hand-written ones is on the card.
    open->geometry = jrw_block_geometry{kQualificationBlocks, 512, 1, false};
    ASSERT_TRUE(tc_qualification_layout(open.get()));
    // This matches the media generation the image carries at offsets 16 and 88.
    open->media_generation = 0x0102030405060708ull;
    ASSERT_EQ(tc_retirement_open(open.get()), JRW_STATUS_OK);
    // This is the header's own generation, read back unchanged; no increment happens on open.
    EXPECT_EQ(open->retirement_generation, 0x0E0E0E0E00000007ull);
    // Set only when the checkpoint section at 80 is read; the lane values checked below come from
    // that section.
    EXPECT_TRUE(open->recovery_checkpoint_loaded);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE(testing::Message() << "lane " << lane);
        EXPECT_EQ(open->retired[lane][0], bitmap[lane]);
        const jrw_tc_lane& l = open->lanes[lane];
        EXPECT_EQ(l.active_segment, lanes[lane].active);
        EXPECT_EQ(l.oldest_segment, lanes[lane].oldest);
        EXPECT_EQ(l.active_generation, lanes[lane].active_generation);
        EXPECT_EQ(l.oldest_generation, lanes[lane].oldest_generation);
        EXPECT_EQ(l.active_first_sequence, lanes[lane].active_first);
        EXPECT_EQ(l.oldest_first_sequence, lanes[lane].oldest_first);
    }
}

TEST(FieldOffsets, OlderSingleCopyMedia) {
    Image super;
    // The older superblock is only decoded here; there is no encoder to compare against.
    super.text(0, "JRWLOG01")
        .u16(8, 1)                      // format major
        .u16(10, 0x0203)                // format minor
        .u32(12, 512)                   // block size
        .u32(16, 0x0600)                // segment blocks
        .u64(20, 0x0102030405060708ull) // generation
        .u32(28, 0x00070009)            // segment count
        .u32(32, 0x0A0B0C0D);           // flags
    // The CRC covers [0, 56) and the commit marker sits after it at 60. Bytes 36 to 55 stay zero
    // inside the CRC.
    super.crc(56, 0, 56).u32(60, 0x54494D43);
    jrw_log_superblock_fields s{};
    ASSERT_TRUE(jrw_log_superblock_decode(super.data(), &s));
    EXPECT_EQ(s.major, 1u);
    EXPECT_EQ(s.minor, 0x0203u);
    EXPECT_EQ(s.block_size, 512u);
    EXPECT_EQ(s.segment_blocks, 0x0600u);
    EXPECT_EQ(s.generation, 0x0102030405060708ull);
    EXPECT_EQ(s.segment_count, 0x00070009u);
    EXPECT_EQ(s.flags, 0x0A0B0C0Du);

    Image segment;
    segment.text(0, "JRWSEG01")
        .u32(8, 0x0A0B0C0D)              // segment index
        .u64(16, 0x1112131415161718ull)  // generation
        .u64(24, 0x2122232425262728ull); // first sequence
    // Bytes 12 to 15 are left zero between the segment index and the generation, and the CRC
    // covers them.
    segment.crc(32, 0, 32).u32(36, 0x54494D43);
    jrw_log_segment_fields g{};
    ASSERT_TRUE(jrw_log_segment_decode(segment.data(), &g));
    EXPECT_EQ(g.index, 0x0A0B0C0Du);
    EXPECT_EQ(g.generation, 0x1112131415161718ull);
    EXPECT_EQ(g.first_sequence, 0x2122232425262728ull);

    Image close;
    close.text(0, "JRWCLOSE")
        .u32(8, 0x0A0B0C0D)              // segment index
        .u32(12, 0x00000123)             // record count
        .u64(16, 0x3132333435363738ull); // last sequence
    // As in the other older blocks, the marker at 28 lies outside the CRC, which covers [0, 24).
    close.crc(24, 0, 24).u32(28, 0x54494D43);
    jrw_log_close_fields c{};
    ASSERT_TRUE(jrw_log_close_decode(close.data(), &c));
    EXPECT_EQ(c.index, 0x0A0B0C0Du);
    EXPECT_EQ(c.record_count, 0x123u);
    EXPECT_EQ(c.last_sequence, 0x3132333435363738ull);
}
