// The SD card model: identity register, image files, bus operations, faults, timing and power
// cuts at a chosen write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "sd_card_slot.h"
#include "sim/core/boot_harness.h"
#include "sim/devices/sd_card.h"

namespace {

using sim::SdCard;
using sim::SdCid;
using tlq::test::SdCardSlot;

// The seed separates patterns from one another, and the i / 512 term separates sectors within a
// buffer of several sectors.
std::vector<std::uint8_t> pattern(std::uint8_t seed, std::size_t bytes = SdCard::kSectorSize) {
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + i / 512);
    }
    return out;
}

// Returns one sector as stored on the board's card, and fails the test if peek reports false.
std::vector<std::uint8_t> peek(std::uint32_t sector) {
    std::vector<std::uint8_t> out(SdCard::kSectorSize);
    EXPECT_TRUE(sim::board().sd_card().peek(sector, out.data()));
    return out;
}

TEST(SdCid, Crc7MatchesTheProtocolsKnownFrames) {
    // CMD0 with argument 0 ends in 0x95, CMD8 with 0x1AA in 0x87 (CRC-7 << 1 | end bit).
    const std::uint8_t cmd0[] = {0x40, 0, 0, 0, 0};
    const std::uint8_t cmd8[] = {0x48, 0, 0, 0x01, 0xAA};
    EXPECT_EQ(0x95, sim::sd_crc7(cmd0, 5) << 1 | 1);
    EXPECT_EQ(0x87, sim::sd_crc7(cmd8, 5) << 1 | 1);
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0x75 is the standard CRC-7 check value for the nine ASCII digits, taken unshifted.
    EXPECT_EQ(0x75, sim::sd_crc7(digits, 9));
}

TEST(SdCid, FieldsLandWhereTheRegisterKeepsThem) {
    const SdCid cid = SdCid::make(0x03, "SD", "SU08G", 0x80, 0x12345678u, 2013, 9);
    // The first 30 hex digits are bytes 0 to 14. They hold manufacturer 03, "SD", "SU08G",
    // revision 80 and serial 12345678. The date 00d9 holds year 13 (2013 minus 2000) as 0x0d and
    // month 9 in the low nibble.
    EXPECT_EQ("0353445355303847801234567800d9", cid.hex().substr(0, 30));
    EXPECT_EQ(0x03, cid.manufacturer());
    EXPECT_EQ(0x12345678u, cid.serial());
    EXPECT_EQ(2013u, cid.year());
    EXPECT_EQ(9u, cid.month());
    EXPECT_EQ(sim::sd_crc7(cid.raw.data(), 15) << 1 | 1, cid.raw[15]);
    SdCid parsed;
    // Parsing 30 digits computes byte 15 itself. Too few digits, or 32 non-hex characters, are
    // rejected.
    ASSERT_TRUE(SdCid::parse(cid.hex().substr(0, 30), parsed)); // byte 15 computed
    EXPECT_EQ(cid, parsed);
    EXPECT_FALSE(SdCid::parse("03534453", parsed));
    EXPECT_FALSE(SdCid::parse(std::string(32, 'g'), parsed));
}

TEST_F(SdCardSlot, ImagesAreSparseAndPropertiesLiveBesideThem) {
    // The largest card the tool makes and one just beyond what the log store lays out.
    for (const std::uint64_t sectors : {sim::kSdMaxToolSectors, std::uint64_t{67590166}}) {
        const std::string image = make_image("big.img", sectors, 77);
        struct stat st = {};
        ASSERT_EQ(0, stat(image.c_str(), &st));
        EXPECT_EQ(sectors * 512, static_cast<std::uint64_t>(st.st_size));
        // The file reports the full sector size, yet occupies under 1 MiB of disk blocks, so the
        // image is stored sparse.
        EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20);
        ASSERT_TRUE(card().insert(image)); // identity from IMAGE.cid
        EXPECT_EQ(sectors, card().sector_count());
        EXPECT_EQ(77u, card().properties().cid.serial());
    }
    std::string error;
    // 2^32 sectors is more than a 32-bit sector number reaches, so creating the image is refused.
    EXPECT_FALSE(sim::create_sd_image(dir.file("huge.img"), 1ull << 32, {}, error));

    const std::string plain = dir.file("plain.img");
    // An image with no saved properties beside it gets the default CID. A length that is not whole
    // sectors is refused.
    tlq::test::TempDir::write(plain, std::string(4 * 512, '\0'));
    ASSERT_TRUE(card().insert(plain));
    EXPECT_EQ(sim::default_sd_cid(), card().properties().cid);
    tlq::test::TempDir::write(plain, std::string(4 * 512 + 3, '\0'));
    EXPECT_FALSE(card().insert(plain)); // not whole sectors

    sim::SdCardProperties p{SdCid::make(0x74, "JE", "USD  ", 0x10, 9, 2019, 2), sim::SdCardKind::Emmc, true};
    ASSERT_TRUE(sim::save_sd_properties(plain, p));
    sim::SdCardProperties back;
    ASSERT_TRUE(sim::load_sd_properties(plain, back));
    EXPECT_EQ(p.cid, back.cid);
    EXPECT_EQ(sim::SdCardKind::Emmc, back.kind);
    EXPECT_TRUE(back.write_protected);
}

TEST_F(SdCardSlot, IdentificationHandsTheCidOverInControllerOrder) {
    insert("a.img", 4096, 0xA1B2C3D4u);
    SdCard::Identification id;
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    const SdCid& cid = card().properties().cid;
    for (int k = 0; k < 15; ++k) {
        // The response holds raw bytes 14 down to 0, packed four per word from the low byte
        // upward. For example, k = 0 puts raw[14] in bits 0–7 of response[0], and k = 14 puts
        // raw[0] in bits 16–23 of response[3].
        EXPECT_EQ(cid.raw[14 - k], (id.response[k / 4] >> (8 * (k % 4))) & 0xFFu) << "response byte " << k;
    }
    EXPECT_EQ(0u, id.response[3] >> 24); // no CRC byte
    EXPECT_EQ(4096u, id.sector_count);
    EXPECT_NE(0u, id.session);
}

TEST_F(SdCardSlot, PulledOrSwappedCardStopsAnsweringUntilIdentifiedAgain) {
    insert("a.img", 4096, 1);
    SdCard::Identification id;
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    std::vector<std::uint8_t> data = pattern(1);
    ASSERT_EQ(SdCard::kOk, card().write(id.session, 5, data.data()));
    const std::string first = card().image();

    // After the swap, the old session gets kNoResponse on reads, writes and status. A new
    // identification is needed, and it reports the new card's 8192 sectors.
    ASSERT_TRUE(card().swap(make_image("b.img", 8192, 2), card().properties()));
    EXPECT_EQ(SdCard::kNoResponse, card().read(id.session, 5, 1, data.data()));
    EXPECT_EQ(SdCard::kNoResponse, card().write(id.session, 5, data.data()));
    bool wp = false;
    EXPECT_EQ(SdCard::kNoResponse, card().status(id.session, wp));
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    EXPECT_EQ(8192u, id.sector_count);

    card().remove();
    EXPECT_FALSE(card().present());
    EXPECT_EQ(SdCard::kNoResponse, card().identify(id));
    // Putting the first image back and identifying again shows that sector 5 kept what was written
    // before the swap.
    ASSERT_TRUE(card().insert(first));
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    ASSERT_EQ(SdCard::kOk, card().read(id.session, 5, 1, data.data()));
    EXPECT_EQ(pattern(1), data);
}

TEST_F(SdCardSlot, InjectedFaultsFailTheCommandsThatTouchTheirSector) {
    insert("a.img");
    SdCard::Identification id;
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    std::vector<std::uint8_t> buffer(8 * 512);
    const std::vector<std::uint8_t> data = pattern(3);

    // A fault is {status, count}: a count of 2 fails two commands touching sector 6, and a count
    // of 0 fails every command. Reading sectors 4–7 covers sector 6 and fails. Reading 0–5 does
    // not touch it and succeeds.
    card().faults().read[6] = {20, 2};                           // fails twice, then works
    EXPECT_EQ(20, card().read(id.session, 4, 4, buffer.data())); // covers sector 6
    EXPECT_EQ(SdCard::kOk, card().read(id.session, 0, 6, buffer.data()));
    EXPECT_EQ(20, card().read(id.session, 6, 1, buffer.data()));
    EXPECT_EQ(SdCard::kOk, card().read(id.session, 6, 1, buffer.data()));

    card().faults().write[9] = {0x77, 0}; // always
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0x77, card().write(id.session, 9, data.data()));
    }
    // The failed writes leave sector 9 as zeros.
    EXPECT_EQ(std::vector<std::uint8_t>(512, 0), peek(9));

    // The corrupted write still reports kOk, but the stored sector differs from the data in
    // exactly bit 0x10 of byte 256.
    card().faults().corrupt_write_sector = 10;
    ASSERT_EQ(SdCard::kOk, card().write(id.session, 10, data.data()));
    std::vector<std::uint8_t> stored = peek(10);
    EXPECT_NE(data, stored);
    stored[256] ^= 0x10;
    EXPECT_EQ(data, stored);

    card().set_write_protected(true);
    EXPECT_EQ(SdCard::kWriteProtected, card().write(id.session, 11, data.data()));
    bool wp = false;
    ASSERT_EQ(SdCard::kOk, card().status(id.session, wp));
    EXPECT_TRUE(wp);
    card().set_write_protected(false);

    // Worn out into read-only mode: every write fails, the status does not say protected.
    card().faults().worn_out_status = 0x66;
    EXPECT_EQ(0x66, card().write(id.session, 12, data.data()));
    ASSERT_EQ(SdCard::kOk, card().status(id.session, wp));
    EXPECT_FALSE(wp);
    EXPECT_EQ(std::vector<std::uint8_t>(512, 0), peek(12));
    card().faults().worn_out_status = 0;

    // On this 4096-sector card, a 2-sector read at 4095 and any write at 4096 fall past the end.
    EXPECT_EQ(SdCard::kOutOfRange, card().read(id.session, 4095, 2, buffer.data()));
    EXPECT_EQ(SdCard::kOutOfRange, card().write(id.session, 4096, data.data()));

    card().faults().identify_status = 0x55;
    EXPECT_EQ(0x55, card().identify(id));
}

TEST_F(SdCardSlot, CardPulledAtAChosenWriteTakesNothingMore) {
    insert("a.img");
    SdCard::Identification id;
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    // With pull_at_write at 3, the first two writes succeed. The third gets no response and leaves
    // the slot empty.
    card().faults().pull_at_write = 3;
    const std::vector<std::uint8_t> data = pattern(4);
    EXPECT_EQ(SdCard::kOk, card().write(id.session, 1, data.data()));
    EXPECT_EQ(SdCard::kOk, card().write(id.session, 2, data.data()));
    EXPECT_EQ(SdCard::kNoResponse, card().write(id.session, 3, data.data()));
    EXPECT_FALSE(card().present());
}

TEST_F(SdCardSlot, CommandsTakeVirtualTimeWithOccasionalLongBusy) {
    insert("a.img");
    SdCard::Timing& t = card().timing();
    // With long_busy_every at 3, the third write of the loop below pays long_busy on top of its
    // normal time.
    t.long_busy_every = 3;
    SdCard::Identification id;
    ASSERT_EQ(SdCard::kOk, card().identify(id));
    // SetUp reset the clock to zero, so the clock now equals the identification time.
    EXPECT_EQ(t.identify, sim::clock().now());

    std::vector<std::uint8_t> buffer(64 * 512);
    sim::Nanos before = sim::clock().now();
    ASSERT_EQ(SdCard::kOk, card().read(id.session, 0, 64, buffer.data()));
    EXPECT_EQ(t.command + 64 * t.read_per_block, sim::clock().now() - before);

    for (int i = 1; i <= 3; ++i) {
        before = sim::clock().now();
        ASSERT_EQ(SdCard::kOk, card().write(id.session, 7, buffer.data()));
        EXPECT_EQ(t.command + t.write_program + (i == 3 ? t.long_busy : 0), sim::clock().now() - before) << i;
    }
    card().remove();
    before = sim::clock().now();
    // A pulled card costs no_response time. The failed read adds no write commands, so the count
    // stays at 3.
    EXPECT_EQ(SdCard::kNoResponse, card().read(id.session, 0, 1, buffer.data()));
    EXPECT_EQ(t.no_response, sim::clock().now() - before);
    EXPECT_EQ(3u, card().counters().write_commands);
}

// A power cut at the k-th card write ends the boot before that write, or in its middle when torn:
// what was written before stays, the cut write is absent or has only its first bytes.
TEST_F(SdCardSlot, PowerCutAtTheKthWriteKeepsEarlierWritesAndTearsTheCutOne) {
    sim::board().config().data_dir = dir.path();
    const std::string image = make_image("cut.img", 4096);
    sim::BootHarness harness;
    for (const bool tear : {false, true}) {
        SCOPED_TRACE(tear ? "torn" : "whole");
        ASSERT_TRUE(card().insert(image));
        const std::vector<std::uint8_t> zero(512, 0);
        // Sectors 20–22 are zeroed before each pass, so the torn pass is not judged against what
        // the whole pass left behind.
        for (std::uint32_t s = 20; s < 23; ++s) {
            ASSERT_TRUE(card().poke(s, zero.data()));
        }
        sim::PowerCutPlan plan;
        plan.armed = true;
        plan.device = sim::NvDevice::SdCard;
        // The cut falls at the third write to the SD card, which is the write of pattern(2) to
        // sector 22.
        plan.at_operation = 3;
        plan.tear = tear;
        sim::power().set_plan(plan);
        const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [] {
            sim::board().power_on(sim::ResetKind::PowerOn);
            SdCard::Identification id;
            if (sim::board().sd_card().identify(id) != SdCard::kOk) {
                return;
            }
            for (std::uint8_t i = 0; i < 3; ++i) {
                sim::board().sd_card().write(id.session, 20 + i, pattern(i).data());
            }
            // The boot reports "not cut" only if all three writes ran without a cut.
            sim::boot_report("not cut");
        });
        // The plan is cleared before peeking, so the checks and later tests run without an armed
        // cut.
        sim::power().set_plan({});
        EXPECT_EQ(sim::BootEnd::PowerCut, r.end);
        EXPECT_EQ(pattern(0), peek(20));
        EXPECT_EQ(pattern(1), peek(21));
        std::vector<std::uint8_t> expected(512, 0);
        if (tear) {
            // A torn write keeps the first 256 bytes of pattern(2), and the rest of sector 22
            // stays zero. A whole cut leaves all of it zero.
            std::memcpy(expected.data(), pattern(2).data(), 256);
        }
        EXPECT_EQ(expected, peek(22));
    }
}

} // namespace
