// On-media encoders and decoders: round trips, single-bit corruption, commit-marker states.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"
#include "store_support.h"

using namespace storetest;

namespace {

jrw_tc_segment_fields segment_fields(bool envelope) {
    jrw_tc_segment_fields f{};
    f.lane = 2;
    f.segment = 10999;
    f.media_generation = 0x0102030405060708ull;
    f.generation = 0x1112131415161718ull;
    f.first_sequence = 0x2122232425262728ull;
    if (envelope) {
        f.first_timestamp = 200;
        f.last_timestamp = 150;
        f.min_timestamp = 100;
        f.max_timestamp = 300;
        f.summary_valid = true;
    }
    return f;
}

bool same_segment(const jrw_tc_segment_fields& a, const jrw_tc_segment_fields& b) {
    return a.lane == b.lane && a.segment == b.segment && a.media_generation == b.media_generation &&
           a.generation == b.generation && a.first_sequence == b.first_sequence &&
           a.first_timestamp == b.first_timestamp && a.last_timestamp == b.last_timestamp &&
           a.min_timestamp == b.min_timestamp && a.max_timestamp == b.max_timestamp &&
           a.summary_valid == b.summary_valid;
}

// Calls `check` once for every single-bit flip of bytes [first, end) of `block`.
template <typename Check> void for_each_flip(uint8_t* block, size_t first, size_t end, Check check) {
    for (size_t byte = first; byte < end; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            block[byte] ^= static_cast<uint8_t>(1u << bit);
            check(byte, bit);
            block[byte] ^= static_cast<uint8_t>(1u << bit);
        }
    }
}

} // namespace

// Both the table form and the bitwise form must give the standard CRC-32 check value for the ASCII
// digits "123456789". A zero length, or a null pointer with length 5, must give 0.
TEST(Crc32, PublishedCheckValueAndEmptyInputs) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(jrw_crc32(digits, sizeof(digits)), 0xCBF43926u);
    EXPECT_EQ(jrw_crc32_bitwise(digits, sizeof(digits)), 0xCBF43926u);
    EXPECT_EQ(jrw_crc32(digits, 0), 0u);
    EXPECT_EQ(jrw_crc32(nullptr, 5), 0u);
    EXPECT_EQ(jrw_crc32_bitwise(nullptr, 5), 0u);
}

// Seed 7 makes the random data the same on every run. Starting offsets 0 to 7 cover every
// alignment. Lengths step by 1 up to 70, then by 37 (70, 107, ... 995). So the largest read ends
// at 7 + 995 = 1002, inside the 1100 bytes.
TEST(Crc32, TableFormMatchesBitwiseReferenceAtEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(1100);
    for (auto& b : data) {
        b = static_cast<uint8_t>(rng());
    }
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length <= 1030; length += (length < 70 ? 1 : 37)) {
            ASSERT_EQ(jrw_crc32(data.data() + offset, length),
                      jrw_crc32_bitwise(data.data() + offset, length))
                << "offset " << offset << " length " << length;
        }
    }
}

// The odd offsets 1, 3 and 7 keep the codecs from relying on aligned access. The u64 at offset 7
// fills bytes 7 to 14, all inside the 17-byte buffer.
TEST(LittleEndianCodecs, RoundTripAndByteOrderAtOddAddresses) {
    uint8_t buffer[17] = {};
    jrw_encode_u16_le(buffer + 1, 0xA1B2);
    jrw_encode_u32_le(buffer + 3, 0xC1D2E3F4u);
    jrw_encode_u64_le(buffer + 7, 0x0102030405060708ull);
    // Least significant byte comes first: 0xA1B2 is stored as B2 then A1.
    EXPECT_EQ(buffer[1], 0xB2);
    EXPECT_EQ(buffer[2], 0xA1);
    EXPECT_EQ(buffer[3], 0xF4);
    EXPECT_EQ(buffer[6], 0xC1);
    EXPECT_EQ(buffer[7], 0x08);
    // Byte 14 is the last of the eight u64 bytes, so it holds the top byte 0x01.
    EXPECT_EQ(buffer[14], 0x01);
    EXPECT_EQ(jrw_decode_u16_le(buffer + 1), 0xA1B2);
    EXPECT_EQ(jrw_decode_u32_le(buffer + 3), 0xC1D2E3F4u);
    EXPECT_EQ(jrw_decode_u64_le(buffer + 7), 0x0102030405060708ull);
}

// The superblock is encoded from the laid-out store and must decode back to the same media
// generation and per-lane placement. The test expects features 0xD and 140 segments per lane for
// this geometry, and no valid decode after any single-bit flip in the 64 encoded bytes.
TEST(Superblock, RoundTripAndEveryBitFlipInvalidates) {
    auto store = new_store();
    store->geometry = {kSmallestCardBlocks, 512, 1, false};
    ASSERT_TRUE(tc_layout(store.get()));
    store->media_generation = 0x0A0B0C0D0E0F1011ull;
    uint8_t block[512];
    tc_super_encode(block, store.get());
    EXPECT_EQ(memcmp(block, "JCT2", 4), 0);
    EXPECT_EQ(jrw_decode_u32_le(block + 52), 0xDu);

    jrw_tc_super_fields fields{};
    ASSERT_TRUE(tc_super_decode(block, &store->geometry, &fields));
    EXPECT_EQ(fields.media_generation, store->media_generation);
    EXPECT_EQ(fields.features, 0xDu);
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        EXPECT_EQ(fields.lane_first_block[lane], store->lanes[lane].first_block);
        EXPECT_EQ(fields.lane_segment_count[lane], 140u);
    }
    // The lambda decodes the same buffer that for_each_flip is mutating, so each decode sees
    // exactly one flipped bit.
    for_each_flip(block, 0, 64, [&](size_t byte, int bit) {
        jrw_tc_super_fields f{};
        EXPECT_FALSE(tc_super_decode(block, &store->geometry, &f)) << byte << ":" << bit;
    });
    // Bytes behind the 64 encoded ones are not part of the superblock.
    block[100] ^= 0xFF;
    // The decode still succeeds with byte 100 corrupted, reusing the fields struct filled before
    // the flips.
    EXPECT_TRUE(tc_super_decode(block, &store->geometry, &fields));
}

// The qualification layout encodes features 0xF instead of the 0xD of the normal layout.
TEST(Superblock, QualificationFeaturesAndValidityRules) {
    auto store = new_store();
    store->geometry = {kQualificationBlocks, 512, 1, false};
    ASSERT_TRUE(tc_qualification_layout(store.get()));
    store->media_generation = 3;
    uint8_t block[512];
    tc_super_encode(block, store.get());
    jrw_tc_super_fields fields{};
    ASSERT_TRUE(tc_super_decode(block, &store->geometry, &fields));
    EXPECT_EQ(fields.features, 0xFu);

    // Each case works on a copy, so every case starts from the untouched block. The CRC at offset
    // 60 is recomputed over bytes 0 to 59 after the write. So a rejected decode comes from a field
    // rule, not from a checksum mismatch.
    auto reencode = [&](size_t offset, uint32_t value) {
        uint8_t copy[512];
        memcpy(copy, block, sizeof(copy));
        jrw_encode_u32_le(copy + offset, value);
        jrw_encode_u32_le(copy + 60, jrw_crc32(copy, 60));
        jrw_tc_super_fields f{};
        bool valid = tc_super_decode(copy, &store->geometry, &f);
        return std::make_pair(valid, f.features);
    };
    // A prototype without durable retirement stays valid with no features.
    EXPECT_EQ(reencode(56, 9), std::make_pair(true, 0u));
    EXPECT_FALSE(reencode(16, 0).first);            // media generation 0 (low word; high word is 0)
    EXPECT_FALSE(reencode(28, 0).first);            // lane 0 without segments
    EXPECT_FALSE(reencode(28, 11001).first);        // lane 0 too large
    EXPECT_FALSE(reencode(8, 4096).first);          // another block size than the device's
    EXPECT_FALSE(reencode(12, 1024).first);         // another segment size
    EXPECT_FALSE(reencode(48, 0).first);            // no commit marker
    EXPECT_FALSE(reencode(40, 12310 - 2048).first); // lane 2 would end beyond block N - 1
}

// Both shapes are checked: zero envelope fields with summary_valid false, and a full envelope. A
// flip in any of the first 64 bytes must make decode fail in either shape.
TEST(SegmentBlock, RoundTripWithAndWithoutEnvelopeAndEveryBitFlipInvalidates) {
    for (bool envelope : {false, true}) {
        jrw_tc_segment_fields in = segment_fields(envelope);
        uint8_t block[512] = {};
        tc_segment_encode(block, &in);
        jrw_tc_segment_fields out{};
        ASSERT_TRUE(tc_segment_decode(block, &out));
        EXPECT_TRUE(same_segment(in, out));
        for_each_flip(block, 0, 64, [&](size_t byte, int bit) {
            jrw_tc_segment_fields f{};
            EXPECT_FALSE(tc_segment_decode(block, &f)) << envelope << " " << byte << ":" << bit;
        });
    }
}

// The table pins the envelope rules. Marker 0 with zero timestamps is accepted. The envelope magic
// is accepted only when last is not below min, first is not above max, and min is not above max.
// Any other marker is rejected.
TEST(SegmentBlock, MarkerAndEnvelopeRules) {
    struct Case {
        const char* name;
        uint32_t marker;
        uint32_t first, last, min, max;
        bool valid;
    };
    const Case cases[] = {
        {"no envelope", 0, 0, 0, 0, 0, true},
        {"envelope", JRW_TC_RANGE_ENVELOPE_MAGIC, 5, 7, 5, 7, true},
        {"unknown marker", 0x12345678u, 5, 7, 5, 7, false},
        {"last below minimum", JRW_TC_RANGE_ENVELOPE_MAGIC, 5, 4, 5, 7, false},
        {"first above maximum", JRW_TC_RANGE_ENVELOPE_MAGIC, 8, 7, 5, 7, false},
        {"minimum above maximum", JRW_TC_RANGE_ENVELOPE_MAGIC, 6, 6, 7, 5, false},
    };
    for (const Case& c : cases) {
        jrw_tc_segment_fields in = segment_fields(false);
        uint8_t block[512] = {};
        tc_segment_encode(block, &in);
        // After a plain encode, the marker goes to offset 12 and the timestamps to offsets 40, 44,
        // 52 and 56. The CRC is then rewritten at 60, so only the marker and range rules decide
        // validity.
        jrw_encode_u32_le(block + 12, c.marker);
        jrw_encode_u32_le(block + 40, c.first);
        jrw_encode_u32_le(block + 44, c.last);
        jrw_encode_u32_le(block + 52, c.min);
        jrw_encode_u32_le(block + 56, c.max);
        jrw_encode_u32_le(block + 60, jrw_crc32(block, 60));
        jrw_tc_segment_fields out{};
        EXPECT_EQ(tc_segment_decode(block, &out), c.valid) << c.name;
    }
}

// The cases fix the reconcile rules. With neither block there is no result, and a lone header or
// trailer is taken as it is. The higher generation wins from either side. At equal generation the
// trailer's envelope is preferred over a header without one. A different first sequence or a
// different envelope at equal generation is rejected.
TEST(SegmentBlock, ReconcileHeaderAndTrailer) {
    jrw_tc_segment_fields open = segment_fields(false);
    jrw_tc_segment_fields sealed = segment_fields(true);
    jrw_tc_segment_fields newer = segment_fields(false);
    // "newer" differs in both generation and first sequence, so the generation alone must decide,
    // not a first-sequence match.
    newer.generation += 1;
    newer.first_sequence += 1023;
    jrw_tc_segment_fields other_first = segment_fields(false);
    other_first.first_sequence += 1;
    jrw_tc_segment_fields other_envelope = segment_fields(true);
    other_envelope.max_timestamp += 1;

    struct Case {
        const char* name;
        const jrw_tc_segment_fields* header;
        const jrw_tc_segment_fields* trailer;
        bool valid;
        const jrw_tc_segment_fields* chosen;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, false, nullptr},
        {"header only", &open, nullptr, true, &open},
        {"trailer only", nullptr, &sealed, true, &sealed},
        {"open segment", &open, &open, true, &open},
        {"sealed segment reads through its trailer", &open, &sealed, true, &sealed},
        {"newer trailer wins", &open, &newer, true, &newer},
        {"newer header wins", &newer, &sealed, true, &newer},
        {"same generation, different first sequence", &open, &other_first, false, nullptr},
        {"same generation, different envelopes", &sealed, &other_envelope, false, nullptr},
    };
    for (const Case& c : cases) {
        jrw_tc_segment_fields out{};
        // ASSERT stops at the first validity mismatch, so chosen is only dereferenced for valid
        // cases, where it is never null.
        ASSERT_EQ(tc_segment_reconcile(c.header, c.trailer, &out), c.valid) << c.name;
        if (c.valid) {
            EXPECT_TRUE(same_segment(out, *c.chosen)) << c.name;
        }
    }
}

// A data block holds a 40-byte header followed by the payload. A separate commit block holds the
// sequence, the CRC of the whole 512-byte data block and the committed flag. tc_decode_slot
// returns OK only when both blocks check out and the caller's sequence and buffer fit.
TEST(RecordSlot, RoundTripAndCorruptionOfDataAndCommit) {
    auto store = new_store();
    store->geometry = {kQualificationBlocks, 512, 1, false};
    const Record r = make_record(77, 3);
    ASSERT_GT(r.payload.size(), 0u);
    uint8_t data[512] = {};
    jrw_record_header_fields header{77, r.timestamp, r.type, static_cast<uint32_t>(r.payload.size()),
                                    jrw_crc32(r.payload.data(), r.payload.size())};
    jrw_record_header_encode(data, &header);
    memcpy(data + 40, r.payload.data(), r.payload.size());
    jrw_record_header_fields decoded{};
    ASSERT_TRUE(jrw_record_header_decode(data, &decoded));
    EXPECT_EQ(decoded.sequence, 77u);
    EXPECT_EQ(decoded.payload_crc32, header.payload_crc32);

    uint8_t commit[512] = {};
    // The CRC spans all 512 bytes, including the zero padding after the payload. That is why a
    // flip anywhere in the data block is caught.
    jrw_record_commit_fields cf{77, jrw_crc32(data, 512), true};
    jrw_record_commit_encode(commit, &cf);
    jrw_record_commit_fields cd{};
    ASSERT_TRUE(jrw_record_commit_decode(commit, &cd));
    EXPECT_TRUE(cd.committed);
    EXPECT_EQ(cd.data_crc32, cf.data_crc32);

    jrw_record_view view{};
    // 472 = 512 minus the 40-byte header, the most payload one data block can carry.
    uint8_t payload[472];
    ASSERT_EQ(tc_decode_slot(store.get(), data, commit, 77, &view, payload, sizeof(payload)), JRW_STATUS_OK);
    EXPECT_EQ(view.timestamp, r.timestamp);
    EXPECT_EQ(view.type, r.type);
    EXPECT_EQ(Record({view.timestamp, view.type, {payload, payload + view.payload_length}}), r);
    // Asking for sequence 78 against a slot written for 77 is reported as END, not as an error.
    EXPECT_EQ(tc_decode_slot(store.get(), data, commit, 78, &view, payload, sizeof(payload)), JRW_STATUS_END);
    EXPECT_EQ(tc_decode_slot(store.get(), data, commit, 77, &view, payload, 3), JRW_STATUS_END);

    // Every bit of the data block is covered: the header CRC, the payload CRC or the commit's
    // CRC of the whole block catches it.
    for_each_flip(data, 0, 512, [&](size_t byte, int bit) {
        EXPECT_EQ(tc_decode_slot(store.get(), data, commit, 77, &view, payload, sizeof(payload)),
                  JRW_STATUS_END)
            << byte << ":" << bit;
    });
    // Only commit bytes 0 to 27 are flipped here. Bytes 28 to 31 hold the marker, which the next
    // test covers separately.
    for_each_flip(commit, 0, 28, [&](size_t byte, int bit) {
        EXPECT_EQ(tc_decode_slot(store.get(), data, commit, 77, &view, payload, sizeof(payload)),
                  JRW_STATUS_END)
            << byte << ":" << bit;
    });
    // The header decode alone rejects any flip inside its 40 bytes, without needing the commit
    // block.
    for_each_flip(data, 0, 40, [&](size_t byte, int bit) {
        jrw_record_header_fields f{};
        EXPECT_FALSE(jrw_record_header_decode(data, &f)) << byte << ":" << bit;
    });
}

// The commit block is 32 bytes: 28 bytes under the CRC and a 4-byte marker after them. Starting
// from either a prepared or a committed encode, a single flip either invalidates the block or
// leaves it decodable as not committed.
TEST(RecordSlot, CommitMarkerFlipsMoveOnlyBetweenPreparedFinalAndInvalid) {
    for (bool committed : {false, true}) {
        uint8_t commit[32] = {};
        jrw_record_commit_fields cf{0x123456789ull, 0xDEADBEEFu, committed};
        jrw_record_commit_encode(commit, &cf);
        for_each_flip(commit, 0, 32, [&](size_t byte, int bit) {
            jrw_record_commit_fields out{};
            bool valid = jrw_record_commit_decode(commit, &out);
            if (byte < 28) {
                EXPECT_FALSE(valid) << byte << ":" << bit;
            } else {
                // The marker is outside the CRC: the block stays decodable, never with another
                // sequence or data CRC, and a flipped marker is never final.
                ASSERT_TRUE(valid);
                EXPECT_EQ(out.sequence, cf.sequence);
                EXPECT_EQ(out.data_crc32, cf.data_crc32);
                EXPECT_FALSE(out.committed);
            }
        });
    }
    uint8_t zero[32] = {};
    jrw_record_commit_fields out{};
    EXPECT_FALSE(jrw_record_commit_decode(zero, &out)); // the invalidated state
}

namespace {

// A qualification-layout store on a RAM image, formatted, for the retirement-copy cases.
struct RetirementFixture : ::testing::Test {
    // Members initialize in declaration order, so ram exists before device is taken from it.
    // device is declared before store is created.
    sim::RamBlockDevice ram{kQualificationBlocks};
    jrw_block_device device = ram.device();
    std::unique_ptr<jrw_tc_store> store = new_store();

    void SetUp() override {
        // Every test starts from a fresh format. The other tests rely on format having written
        // copy 0 with generation 1, then copy 1 with generation 2.
        ASSERT_EQ(JrwTripleCircularFormatQualification(&device, store.get()), JRW_STATUS_OK);
    }

    // The copy's header block. Its single bitmap data block in this layout sits at the next block,
    // which is why the tests use header_block(copy) + 1.
    uint64_t header_block(uint32_t copy) const { return tc_retirement_copy_block(store.get(), copy); }

    // Opens the retirement copies into a fresh handle with the same layout.
    std::unique_ptr<jrw_tc_store> reopen_copies(jrw_status* status) {
        // The fresh handle shares the same device and thus the same RAM image, without formatting.
        // It takes the original's media generation, because copies carrying another media
        // generation are rejected. The handle is returned even when opening fails, and the status
        // goes out through the pointer.
        auto s = new_store();
        s->device = device;
        s->geometry = store->geometry;
        tc_qualification_layout(s.get());
        s->media_generation = store->media_generation;
        *status = tc_retirement_open(s.get());
        return s;
    }
};

} // namespace

// The commit writes copy 0 with generation 3, after format's generations 1 and 2. Reopening must
// restore both the retirement bitmap and every lane's checkpoint fields.
TEST_F(RetirementFixture, CommitThenOpenRoundTripsBitmapAndCheckpoint) {
    store->retired[1][0] = 0x2;
    store->lanes[1].retired_segments = 1;
    store->lanes[2].active_segment = 1;
    store->lanes[2].active_generation = 9;
    store->lanes[2].active_first_sequence = 70;
    store->lanes[2].oldest_generation = 8;
    store->lanes[2].oldest_first_sequence = 60;
    ASSERT_EQ(tc_retirement_commit(store.get(), 1, 1), JRW_STATUS_OK);
    EXPECT_EQ(store->retirement_active_copy, 0u); // format wrote copy 0 then 1
    EXPECT_EQ(store->retirement_generation, 3u);

    jrw_status status;
    auto s = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(s->retirement_active_copy, 0u);
    EXPECT_EQ(s->retirement_generation, 3u);
    EXPECT_TRUE(s->recovery_checkpoint_loaded);
    EXPECT_EQ(s->retired[1][0], 0x2);
    EXPECT_EQ(s->lanes[1].retired_segments, 1u);
    EXPECT_EQ(s->lanes[2].active_segment, 1u);
    EXPECT_EQ(s->lanes[2].active_generation, 9u);
    EXPECT_EQ(s->lanes[2].active_first_sequence, 70u);
    EXPECT_EQ(s->lanes[2].oldest_generation, 8u);
    EXPECT_EQ(s->lanes[2].oldest_first_sequence, 60u);

    uint8_t header[512];
    // The header is laid out as snapshot bytes 0 to 79, then a checkpoint area of bytes 80 to 219
    // whose CRC at 216 covers bytes 80 to 215.
    ram.peek(header_block(0), header);
    for_each_flip(header, 0, 80, [&](size_t byte, int bit) {
        // Each call writes the whole block with the single flip. So every read sees exactly one
        // corrupted bit, even though the device keeps the last flipped image between calls.
        ram.poke(header_block(0), header);
        EXPECT_FALSE(tc_retirement_snapshot_read(s.get(), 0, false, nullptr)) << byte << ":" << bit;
    });
    for_each_flip(header, 80, 220, [&](size_t byte, int bit) {
        ram.poke(header_block(0), header);
        EXPECT_FALSE(tc_recovery_checkpoint_read(s.get(), 0, false, nullptr)) << byte << ":" << bit;
    });
}

// With the generation reset to 0 and copy 0 marked active, the commit writes copy 1 with
// generation 1, the same as copy 0's. On the tie, open takes copy 0, so its empty bitmap wins over
// the 0x1 just written.
TEST_F(RetirementFixture, EqualGenerationsChooseCopyZero) {
    // Copy 1 rewritten with copy 0's generation and a different bitmap.
    store->retirement_generation = 0;
    store->retirement_active_copy = 0;
    store->retired[0][0] = 0x1;
    ASSERT_EQ(tc_retirement_commit(store.get(), 0, 0), JRW_STATUS_OK); // copy 1, generation 1
    jrw_status status;
    auto s = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(s->retirement_active_copy, 0u);
    EXPECT_EQ(s->retired[0][0], 0x0);
}

// A flip in copy 1's bitmap block invalidates that copy even though its header is intact, and open
// falls back to copy 0 with generation 1. Byte 5 lies past the 3 bitmap bytes, yet flipping it in
// copy 0 still leaves no valid copy, and open reports CORRUPT.
TEST_F(RetirementFixture, BadBitmapBlockInvalidatesTheWholeCopy) {
    uint8_t data[512];
    ram.peek(header_block(1) + 1, data);
    data[0] ^= 0x4;
    ram.poke(header_block(1) + 1, data);
    jrw_status status;
    auto s = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(s->retirement_active_copy, 0u); // copy 1 (newer) is invalid
    EXPECT_EQ(s->retirement_generation, 1u);
    ram.peek(header_block(0) + 1, data);
    data[5] ^= 0x4;
    ram.poke(header_block(0) + 1, data);
    s = reopen_copies(&status);
    EXPECT_EQ(status, JRW_STATUS_CORRUPT);
}

TEST_F(RetirementFixture, NewerCopyWithBadCheckpointTakesCheckpointFromOlderCopy) {
    store->lanes[0].active_segment = 1;
    store->lanes[0].active_generation = 2;
    store->lanes[0].active_first_sequence = 9;
    store->retired[2][0] = 0x1;
    ASSERT_EQ(tc_retirement_commit(store.get(), 0, 1), JRW_STATUS_OK); // copy 0, generation 3
    // Copy 0's checkpoint names segment 5 of a 2-segment lane, with a correct checkpoint CRC.
    uint8_t header[512];
    ram.peek(header_block(0), header);
    // Offset 96 holds lane 0's active segment inside the checkpoint. The checkpoint CRC is
    // rewritten over bytes 80 to 215, so only the range check can reject the value 5.
    jrw_encode_u32_le(header + 96, 5);
    jrw_encode_u32_le(header + 216, jrw_crc32(header + 80, 136));
    ram.poke(header_block(0), header);

    jrw_status status;
    auto s = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(s->retired[2][0], 0x1); // bitmap from the newer copy
    EXPECT_TRUE(s->recovery_checkpoint_loaded);
    // These are format's checkpoint values for lane 0, stored in copy 1.
    EXPECT_EQ(s->lanes[0].active_segment, 0u); // checkpoint from the older copy
    EXPECT_EQ(s->lanes[0].active_first_sequence, 1u);
    // The next commit goes over the newer copy, not over the only checkpoint left, and comes
    // before any lane moves: cut after its bitmap block, the older copy still opens whole.
    EXPECT_EQ(s->retirement_active_copy, 1u);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_TRUE(s->lanes[lane].commit_pending) << lane;
    }
    EXPECT_EQ(s->retirement_generation, 3u);
    uint8_t older[512];
    ram.peek(header_block(1), older);
    s->lanes[1].active_segment = 1;
    // This commit lands in copy 0 with generation 4. Copy 1's header must stay byte-for-byte as it
    // was.
    ASSERT_EQ(tc_retirement_commit(s.get(), 1, 1), JRW_STATUS_OK);
    uint8_t now[512];
    ram.peek(header_block(1), now);
    EXPECT_EQ(memcmp(older, now, sizeof(now)), 0) << "copy 1 untouched";
    auto after = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(after->retirement_generation, 4u);
    EXPECT_EQ(after->lanes[1].active_segment, 1u);
}

TEST_F(RetirementFixture, AHeaderTornBeforeItsCheckpointDoesNotPassAnOldCheckpointForNew) {
    // Three commits with lane 0 at generations 3, 4 and 5; the third, into copy 0, is torn after
    // 80 bytes: its header (and CRC) are new, its checkpoint area is still the first commit's,
    // whole. That checkpoint is behind copy 1's, which holds.
    for (uint64_t generation = 3; generation <= 4; ++generation) {
        // This is the lane's generation, not the retirement generation. The two loop commits go to
        // copy 0 (retirement generation 3), then to copy 1 (retirement generation 4).
        store->lanes[0].active_generation = generation;
        ASSERT_EQ(tc_retirement_commit(store.get(), 0, 0), JRW_STATUS_OK);
    }
    uint8_t old_header[512];
    ram.peek(header_block(0), old_header);
    store->lanes[0].active_generation = 5;
    ASSERT_EQ(tc_retirement_commit(store.get(), 0, 0), JRW_STATUS_OK);
    uint8_t torn[512];
    ram.peek(header_block(0), torn);
    // The block keeps the newest write's first 80 bytes and takes everything after them from the
    // first commit, like a write cut off after 80 bytes.
    memcpy(torn + 80, old_header + 80, 512 - 80);
    ram.poke(header_block(0), torn);

    jrw_status status;
    auto s = reopen_copies(&status);
    ASSERT_EQ(status, JRW_STATUS_OK);
    EXPECT_EQ(s->retirement_generation, 5u); // the bitmap: copy 0, the newest
    EXPECT_TRUE(s->recovery_checkpoint_loaded);
    EXPECT_EQ(s->lanes[0].active_generation, 4u); // the checkpoint: copy 1
    // Neither copy holds both: the next commit goes over copy 0, and before any lane moves.
    EXPECT_EQ(s->retirement_active_copy, 1u);
    for (uint32_t lane = 0; lane < 3; ++lane) {
        EXPECT_TRUE(s->lanes[lane].commit_pending) << lane;
    }
}

// The handle expects the next media generation, so copy 0's snapshot and checkpoint reads both
// fail, and open finds no usable copy.
TEST_F(RetirementFixture, CopyOfAnotherMediaGenerationIsInvalid) {
    auto s = new_store();
    s->device = device;
    s->geometry = store->geometry;
    tc_qualification_layout(s.get());
    s->media_generation = store->media_generation + 1;
    EXPECT_FALSE(tc_retirement_snapshot_read(s.get(), 0, false, nullptr));
    EXPECT_FALSE(tc_recovery_checkpoint_read(s.get(), 0, false, nullptr));
    EXPECT_EQ(tc_retirement_open(s.get()), JRW_STATUS_CORRUPT);
}

// At the largest normal geometry the bitmap takes 4125 bytes. 8 × 512 = 4096 is too few, so it
// needs 9 data blocks. The qualification layout needs 3 bytes in 1 block, one byte per lane.
TEST(RetirementBitmap, SizesByLayout) {
    auto store = new_store();
    store->geometry = {JRW_TC_NORMAL_MAX_BLOCKS, 512, 1, false};
    ASSERT_TRUE(tc_layout(store.get()));
    EXPECT_EQ(tc_retirement_bitmap_bytes(store.get()), 4125u);
    EXPECT_EQ(tc_retirement_data_blocks(store.get()), 9u);
    store->geometry.block_count = kQualificationBlocks;
    ASSERT_TRUE(tc_qualification_layout(store.get()));
    EXPECT_EQ(tc_retirement_bitmap_bytes(store.get()), 3u);
    EXPECT_EQ(tc_retirement_data_blocks(store.get()), 1u);
    // Concatenated lanes: byte 1 of the bitmap is lane 1's first byte.
    tc_retirement_bitmap_set(store.get(), 1, 0x3);
    EXPECT_EQ(store->retired[1][0], 0x3);
    EXPECT_EQ(tc_retirement_bitmap_get(store.get(), 1), 0x3);
    // The test expects 0 for index 3, which lies past the 3 bitmap bytes of this layout.
    EXPECT_EQ(tc_retirement_bitmap_get(store.get(), 3), 0x0);
}
