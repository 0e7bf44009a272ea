// What the SD card service makes of each kind of card at start-up, and how it goes on: the card,
// detection and media states, what the card is known to hold, whether it may be initialized and
// whether it is probed again.
#include <gtest/gtest.h>

#include "sd_service_fixture.h"

namespace {

using namespace tlq::test;

struct Expected {
    long long card;
    long long detection;
    long long media;
    long long jrw_status;
    long long content;
    long long identity;
    long long eligible;
    long long holds_store;
    bool probed_again;
};

class CardStates : public SdServiceBoot {
  protected:
    // Boots with `image` in the slot (none: an empty slot) for 6 s and checks the state.
    void expect_states(const std::string& image, const Expected& e) {
        FirmwareScenario s;
        s.run_for = 8 * kS;
        s.before_start = [image] {
            if (!image.empty()) {
                sim::board().sd_card().insert(image);
            }
        };
        s.at.emplace_back(2 * kS, [] { report_value("attempts_at_2s", gSdCardOpenAttempts); });
        s.extra_thread = [] {
            tx_thread_sleep(600);
            // Between two detections of a card that is probed again.
            wait_until([] { return gSdCardState != SD_CARD_STATE_OPENING; });
            report_sd_state("");
        };
        ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
        EXPECT_EQ(e.card, value("card"));
        EXPECT_EQ(e.detection, value("detection"));
        EXPECT_EQ(e.media, value("media"));
        EXPECT_EQ(e.jrw_status, value("jrw_status"));
        EXPECT_EQ(e.content, value("content"));
        EXPECT_EQ(e.identity, value("identity"));
        EXPECT_EQ(e.identity, value("identity_valid"));
        EXPECT_EQ(e.eligible, value("eligible"));
        EXPECT_EQ(e.holds_store, value("holds_store"));
        // A card held as classified (it awaits initialization or holds a store never proven) is
        // detected once; any other unusable card about every 1.1 s (three or four more times in
        // the 4 s that follow).
        const long long later = value("attempts") - value("attempts_at_2s");
        if (e.probed_again) {
            EXPECT_GE(later, 3);
            EXPECT_LE(later, 4);
        } else {
            EXPECT_EQ(0, later);
        }
    }
};

TEST_F(CardStates, NoCard) {
    expect_states("", {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_IO_ERROR,
                       JRW_STATUS_IO_ERROR, JRW_MEDIA_CONTENT_UNREADABLE, 0, 0, 0, true});
    EXPECT_EQ(SYS_ERR_BIT_SD_CARD_SYSTEM, value("sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);
}

TEST_F(CardStates, BlankCardNeedsInitializationAndIsProbedAgain) {
    expect_states(blank_card("blank.img", 1),
                  {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                   JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, JRW_STATUS_CORRUPT,
                   JRW_MEDIA_CONTENT_NOTHING_RECOGNISED, 1, 1, 0, true});
    EXPECT_EQ(1, value("sector_read_valid"));
}

TEST_F(CardStates, FatCardNeedsInitializationAndStaysClassified) {
    const std::string image = fat_card("fat.img", 2);
    if (image.empty()) {
        GTEST_SKIP() << "mkfs.fat missing (scripts/deps.sh installs dosfstools)";
    }
    if (!fat_layer_opens(image)) {
        GTEST_SKIP() << "the file system layer does not open FAT volumes yet";
    }
    expect_states(image, {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                          JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION, JRW_STATUS_CORRUPT,
                          JRW_MEDIA_CONTENT_FAT_VOLUME, 1, 1, 0, false});
}

TEST_F(CardStates, LegacyCardIsToldApartAndStaysClassified) {
    expect_states(legacy_card("legacy.img", 3),
                  {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                   JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION, JRW_STATUS_UNSUPPORTED,
                   JRW_MEDIA_CONTENT_LEGACY_STORE, 1, 1, 1, false});
}

TEST_F(CardStates, PrototypeCardIsToldApartAndStaysClassified) {
    expect_states(prototype_card("proto.img", 4),
                  {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                   JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION, JRW_STATUS_UNSUPPORTED,
                   JRW_MEDIA_CONTENT_PROTOTYPE_STORE, 1, 1, 1, false});
}

// A store whose superblock is valid but which does not open holds data: it is not "nothing".
TEST_F(CardStates, StoreThatDoesNotOpenIsToldApartFromNothing) {
    const std::string image = commissioned_card("damaged.img", 5);
    {
        // Both retirement copies (which hold the recovery checkpoint) damaged.
        sim::FileBlockDevice file(image, sim::kSdMinStoreSectors);
        const jrw_block_device device = file.device();
        auto store = std::make_unique<jrw_tc_store>();
        ASSERT_EQ(JRW_STATUS_OK, JrwTripleCircularOpenQualification(&device, store.get()));
        const jrw_tc_lane& last = store->lanes[JRW_TC_LANES - 1];
        const std::uint64_t copies =
            last.first_block + std::uint64_t{last.segment_count} * JRW_TC_SEGMENT_BLOCKS;
        std::uint8_t noise[512];
        std::memset(noise, 0xA5, sizeof(noise));
        for (std::uint64_t b = copies; b < copies + JRW_TC_RETIREMENT_COPIES * JRW_TC_RETIREMENT_COPY_BLOCKS;
             ++b) {
            ASSERT_EQ(JRW_STATUS_OK, file.write(b, 1, noise));
        }
        ASSERT_NE(JRW_STATUS_OK, JrwTripleCircularOpenQualification(&device, store.get()));
    }
    expect_states(image, {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                          JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, JRW_STATUS_CORRUPT,
                          JRW_MEDIA_CONTENT_STORE_NOT_OPENED, 1, 1, 1, true});
}

// A store that opens but was never commissioned (a host format, or a commissioning cut short) is
// not taken into service, and not probed again while it stays in the slot (a probe opens the
// whole store, seconds on a large card).
TEST_F(CardStates, UncommissionedStoreIsNotTakenIntoService) {
    expect_states(formatted_card("formatted.img", 6),
                  {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
                   JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, JRW_STATUS_CORRUPT, JRW_MEDIA_CONTENT_STORE_NOT_OPENED,
                   1, 1, 1, false});
}

TEST_F(CardStates, CommissionedCardIsOpenForLogging) {
    expect_states(commissioned_card("store.img", 7),
                  {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK,
                   JRW_MEDIA_CONTENT_STORE, 1, 1, 1, false});
    EXPECT_EQ(JRW_DIAG_ALL_TESTS, value("diag_passed"));
    // The start-up open of the FAT media failed (no FAT volume); the store's open clears the error.
    EXPECT_EQ(0, value("sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);
}

// An eMMC device keeps no CID: the identity stays cleared with the driver's status.
TEST_F(CardStates, EmmcDeviceHasNoIdentity) {
    const std::string image = commissioned_card("emmc.img", 8);
    sim::SdCardProperties p = sd_card_properties(8);
    p.kind = sim::SdCardKind::Emmc;
    ASSERT_TRUE(sim::save_sd_properties(image, p));
    expect_states(image, {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY,
                          JRW_STATUS_OK, JRW_MEDIA_CONTENT_STORE, 0, 0, 1, false});
    EXPECT_EQ(SSP_ERR_CARD_NOT_READY, value("driver_status"));
}

} // namespace
