// The store session over the SD card slot: its states, the media it recognises, a session still
// holding the card when a new one begins, and a card swapped or pulled while records go in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "store/JrwLogStoreQualification.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "r_sdmmc.h"
#include "session_slot.h"
#include "sim/media/legacy_log_image.h"

namespace {

using tlq::test::log_record;
using tlq::test::SessionSlot;

TEST_F(SessionSlot, StatesFollowTheCardsLife) {
    insert("card.img", sim::kSdMinStoreSectors);
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session())); // never opened: nothing done
    EXPECT_EQ(JRW_LOG_QUALIFICATION_IDLE, result().state);

    ASSERT_EQ(JRW_STATUS_OK, begin());
    EXPECT_EQ(JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN, result().state);
    EXPECT_EQ(sim::kSdMinStoreSectors, result().sector_count);
    EXPECT_EQ(512u, result().block_size);
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationFormatWholeCard(session()));
    EXPECT_EQ(JRW_LOG_QUALIFICATION_FORMATTED, result().state);
    // Formatted is not open: appends wait for the open, and the refusal records nothing.
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, append(1));
    EXPECT_EQ(JRW_LOG_QUALIFICATION_FORMATTED, result().state);
    EXPECT_EQ(JRW_STATUS_OK, result().status);
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, JrwLogQualificationFormatWholeCard(session()));

    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
    EXPECT_EQ(JRW_LOG_QUALIFICATION_STORE_OPEN, result().state);
    for (uint64_t s = 1; s <= 3; ++s) {
        ASSERT_EQ(JRW_STATUS_OK, append(s));
    }
    EXPECT_EQ(3u, result().acknowledged_records);
    EXPECT_EQ(7u, result().last_lane_mask);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), iterate_all());
    EXPECT_EQ(3u, result().iterated_records);
    EXPECT_EQ(JRW_STATUS_END, result().status); // the end of the iteration fails nothing
    EXPECT_EQ(JRW_LOG_QUALIFICATION_STORE_OPEN, result().state);

    // A refusal of the store itself is recorded and fails the session until it is opened again.
    static const uint8_t big[473] = {};
    uint64_t sequence = 0;
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT,
              JrwLogQualificationAppend(session(), 1, 1, big, sizeof(big), &sequence));
    EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, result().state);
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, append(4));
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
    ASSERT_EQ(JRW_STATUS_OK, append(4));

    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    EXPECT_EQ(JRW_LOG_QUALIFICATION_IDLE, result().state);
    EXPECT_FALSE(session()->block_media_open);
    EXPECT_FALSE(session()->store.is_open);
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, JrwLogQualificationOpen(session()));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, JrwLogQualificationBegin(nullptr, &g_sf_block_media_sdmmc));
    EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, JrwLogQualificationBegin(session(), nullptr));
}

// The card's retirement area stops taking writes. The reopen-after-failure flow (an append
// fails, the session is opened again, appends go on) keeps every acknowledged record, and the
// session's result names the cause from the first refused append on, after every reopen too:
// logging stops at the second segment change, with `replace_media` and `retirement_area_failed`.
TEST_F(SessionSlot, ARetirementAreaThatRefusesWritesStopsLoggingWithItsCause) {
    formatted_card("card.img", sim::kSdMinStoreSectors);
    const uint32_t area = sim::kSdMinStoreSectors - 21;
    for (uint32_t sector = area; sector < sim::kSdMinStoreSectors - 1; ++sector) {
        card().faults().write[sector] = sim::SdCard::SectorFault{20, 0};
    }
    // The first segment change cannot commit: the lanes stay on the segments they opened.
    uint64_t q = 1;
    for (; q <= 2 * 1023; ++q) {
        ASSERT_EQ(JRW_STATUS_OK, append(q)) << q;
    }
    EXPECT_EQ(1u, result().replace_media);
    EXPECT_TRUE(result().retirement_area_failed);
    EXPECT_EQ(JRW_LOG_QUALIFICATION_STORE_OPEN, result().state);
    // The second one would leave those segments: refused, with the cause.
    for (int reopen = 0; reopen < 3; ++reopen) {
        SCOPED_TRACE(reopen);
        EXPECT_EQ(JRW_STATUS_IO_ERROR, append(q));
        EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, result().state);
        EXPECT_EQ(1u, result().replace_media);
        EXPECT_TRUE(result().retirement_area_failed);
        EXPECT_GE(result().first_error_sector, area);
        ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
        EXPECT_EQ(JRW_LOG_QUALIFICATION_STORE_OPEN, result().state);
        q = session()->store.next_sequence;
    }
    std::vector<uint64_t> expected;
    for (uint64_t s = 1; s <= 2 * 1023; ++s) {
        expected.push_back(s);
    }
    EXPECT_EQ(expected, iterate_all());

    // Once the area takes writes again, the lanes commit and go on.
    card().faults() = {};
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
    q = session()->store.next_sequence;
    ASSERT_EQ(JRW_STATUS_OK, append(q));
    EXPECT_EQ(7u, result().last_lane_mask);
    EXPECT_FALSE(result().retirement_area_failed);
}

// A session that failed while holding the card is begun again without an End first (as the card
// service's re-detection does): the new session closes the old one's media, so the card opens.
TEST_F(SessionSlot, BeginEndsASessionThatStillHoldsTheCard) {
    formatted_card("a.img", sim::kSdMinStoreSectors, 0xA);
    ASSERT_TRUE(session()->block_media_open);
    EXPECT_EQ(SSP_ERR_IN_USE, open()); // the media is taken
    ASSERT_TRUE(card().insert(make_image("b.img", sim::kSdMinStoreSectors, 0xB)));
    const uint64_t identifications = card().counters().identifications;

    ASSERT_EQ(JRW_STATUS_OK, begin());
    EXPECT_EQ(JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN, result().state);
    EXPECT_EQ(identifications + 1, card().counters().identifications);
    sdmmc_cid_t cid{};
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidGet(g_sdmmc.p_ctrl, &cid));
    EXPECT_EQ(0, std::memcmp(cid.raw, card().properties().cid.raw.data(), 16)); // the new card's identity
    EXPECT_EQ(0xBu, card().properties().cid.serial());
}

// What the session makes of each kind of card: a card of the older single-copy record log is
// told apart (by its superblock alone), every other card that holds no store is corrupt or unknown.
class CardKinds : public SessionSlot {
  protected:
    static std::string mkfs_fat() {
        for (const char* path : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"}) {
            if (access(path, X_OK) == 0) {
                return path;
            }
        }
        return "";
    }
    void expect_open(jrw_status status, bool legacy, bool prototype) {
        ASSERT_EQ(JRW_STATUS_OK, begin());
        const uint64_t reads = card().counters().read_commands;
        EXPECT_EQ(status, JrwLogQualificationOpen(session()));
        EXPECT_EQ(status, result().status);
        EXPECT_EQ(legacy, result().legacy_media_1);
        EXPECT_EQ(prototype, result().prototype_media_2_without_durable_retirement);
        EXPECT_EQ(status == JRW_STATUS_OK, session()->store.is_open);
        EXPECT_EQ(status == JRW_STATUS_OK ? JRW_LOG_QUALIFICATION_STORE_OPEN : JRW_LOG_QUALIFICATION_FAILED,
                  result().state);
        if (status != JRW_STATUS_OK) {
            EXPECT_LE(card().counters().read_commands - reads, 4u); // two superblocks each way
        }
        EXPECT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    }
};

TEST_F(CardKinds, BlankCardIsCorrupt) {
    insert("blank.img", sim::kSdMinStoreSectors);
    expect_open(JRW_STATUS_CORRUPT, false, false);
}

TEST_F(CardKinds, RandomContentCardIsCorrupt) {
    insert("random.img", sim::kSdMinStoreSectors);
    std::string error;
    const uint64_t span = 1u << 20 >> 9; // the first and last MiB
    ASSERT_TRUE(sim::fill_sd_image_random(card().image(), 77, 0, span, error)) << error;
    ASSERT_TRUE(sim::fill_sd_image_random(card().image(), 77, sim::kSdMinStoreSectors - span, span, error))
        << error;
    expect_open(JRW_STATUS_CORRUPT, false, false);
}

TEST_F(CardKinds, FatCardIsNoStore) {
    const std::string mkfs = mkfs_fat();
    if (mkfs.empty()) {
        GTEST_SKIP() << "mkfs.fat missing (scripts/deps.sh installs dosfstools)";
    }
    const std::string image = make_image("fat.img", sim::kSdMinStoreSectors);
    ASSERT_EQ(0, std::system((mkfs + " -F 32 -n TLQLOG " + image + " > /dev/null").c_str()));
    ASSERT_TRUE(card().insert(image));
    uint8_t sector[512];
    ASSERT_TRUE(card().peek(0, sector));
    ASSERT_EQ("FAT32 boot sector", sim::describe_sd_sector(sector));
    expect_open(JRW_STATUS_CORRUPT, false, false);
}

TEST_F(CardKinds, SingleCopyRecordLogCardIsRecognised) {
    insert("legacy.img", sim::kSdMinStoreSectors);
    sim::LegacyLogLayout layout;
    layout.block_count = sim::kSdMinStoreSectors;
    sim::write_legacy_log(layout, 2 * 1023 + 17, [](uint64_t block, const uint8_t* data) {
        ASSERT_TRUE(sim::board().sd_card().poke(static_cast<uint32_t>(block), data));
    });
    expect_open(JRW_STATUS_UNSUPPORTED, true, false);
    EXPECT_EQ(420u, session()->legacy_probe.segment_count);
}

TEST_F(CardKinds, PrototypeCardWithoutDurableRetirementIsTold) {
    formatted_card("proto.img", sim::kSdMinStoreSectors);
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    for (const uint32_t block : {0u, static_cast<uint32_t>(sim::kSdMinStoreSectors - 1)}) {
        uint8_t super[512];
        ASSERT_TRUE(card().peek(block, super));
        super[56] = 9; // retirement copy blocks other than 10
        const uint32_t crc = jrw_crc32(super, 60);
        std::memcpy(super + 60, &crc, 4);
        ASSERT_TRUE(card().poke(block, super));
    }
    expect_open(JRW_STATUS_UNSUPPORTED, false, true);
}

TEST_F(CardKinds, FormattedCardOpens) {
    formatted_card("store.img", sim::kSdMinStoreSectors);
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    expect_open(JRW_STATUS_OK, false, false);
}

// Records go in; at a chosen write of the next append the card is swapped for another or pulled.
// The append fails with the card's time-out, the session fails, the other card is never written,
// and the first card, put back, holds every acknowledged record.
class CardChange : public SessionSlot {
  protected:
    enum class Change { Swap, Pull };

    void run(Change change, uint64_t at_write) {
        formatted_card("first.img", sim::kSdMinStoreSectors, 0x1111);
        const std::string first = card().image();
        const std::string other = make_image("other.img", sim::kSdMinStoreSectors, 0x2222);
        constexpr uint64_t kAcknowledged = 150;
        for (uint64_t s = 1; s <= kAcknowledged; ++s) {
            ASSERT_EQ(JRW_STATUS_OK, append(s));
        }
        const uint64_t written = card().counters().blocks_written;
        card().before_write() = [&, at_write, change, start = card().counters().write_commands](uint64_t,
                                                                                                uint32_t) {
            if (card().counters().write_commands - start == at_write) {
                if (change == Change::Swap) {
                    card().insert(other);
                } else {
                    card().remove();
                }
            }
        };
        // Lanes are written in turn, four blocks each: a change after lane 0's final commit leaves
        // the record taken by the lanes done before it (acknowledged, degraded), and the next
        // append is the one that fails.
        uint64_t acknowledged = kAcknowledged;
        jrw_status status;
        while ((status = append(acknowledged + 1)) == JRW_STATUS_OK) {
            EXPECT_EQ((1u << ((at_write - 1) / 4)) - 1,
                      result().last_lane_mask); // lanes done before the change
            ASSERT_LT(++acknowledged, kAcknowledged + 3);
        }
        card().before_write() = nullptr;
        EXPECT_EQ(at_write > 4 ? kAcknowledged + 1 : kAcknowledged, acknowledged);
        EXPECT_EQ(JRW_STATUS_IO_ERROR, status);
        EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, result().state);
        EXPECT_EQ(JRW_STATUS_IO_ERROR, result().status);
        EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_TIMEOUT), result().last_ssp_status);
        EXPECT_EQ(1u, result().lost_count);
        EXPECT_EQ(acknowledged, result().acknowledged_records);
        EXPECT_NE(0u, result().first_error_sector);
        EXPECT_EQ(written + at_write - 1, card().counters().blocks_written); // nothing after the change
        EXPECT_EQ(JRW_STATUS_INVALID_ARGUMENT, append(acknowledged + 1));

        // The card service's next probe: a new session finds the other card, or none.
        if (change == Change::Swap) {
            ASSERT_EQ(JRW_STATUS_OK, begin());
            sdmmc_cid_t cid{};
            ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidGet(g_sdmmc.p_ctrl, &cid));
            EXPECT_EQ(0x22, cid.raw[12]); // the other card's serial number
            EXPECT_EQ(JRW_STATUS_CORRUPT, JrwLogQualificationOpen(session()));
            uint8_t sector[512];
            ASSERT_TRUE(card().peek(0, sector));
            EXPECT_EQ("blank (all zero)", sim::describe_sd_sector(sector));
        } else {
            EXPECT_EQ(JRW_STATUS_IO_ERROR, begin());
            EXPECT_EQ(static_cast<uint32_t>(SSP_ERR_TIMEOUT), result().last_ssp_status);
            EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, result().state);
            EXPECT_FALSE(session()->block_media_open);
        }
        ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));

        ASSERT_TRUE(card().insert(first));
        ASSERT_EQ(JRW_STATUS_OK, begin());
        ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
        std::vector<uint64_t> expected;
        for (uint64_t s = 1; s <= acknowledged; ++s) {
            expected.push_back(s);
        }
        EXPECT_EQ(expected, iterate_all());
        EXPECT_EQ(acknowledged + 1, session()->store.next_sequence);
        ASSERT_EQ(JRW_STATUS_OK, append(acknowledged + 1));
    }
};

TEST_F(CardChange, SwapAtEachWriteOfAnAppend) {
    // An append writes four blocks a lane (next slot's commit cleared, data, prepared and final
    // commit): the change lands at every one of them.
    for (uint64_t at = 1; at <= 12; ++at) {
        SCOPED_TRACE("swapped at write " + std::to_string(at));
        run(Change::Swap, at);
        JrwLogQualificationEnd(session());
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_F(CardChange, PullDuringAnAppend) {
    for (const uint64_t at : {1u, 6u, 12u}) {
        SCOPED_TRACE("pulled at write " + std::to_string(at));
        run(Change::Pull, at);
        JrwLogQualificationEnd(session());
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
