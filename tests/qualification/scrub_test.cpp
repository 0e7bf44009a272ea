// The full-address read scrub called pass by pass over a card in the slot: a card awaiting
// initialization (the scrub opens and closes it itself) and a logging card, slices that fail and
// read on a retry, the stop at 1024 failed sectors, cancels, and refused starts.
#include "qualification/JrwFullAddressScrub.h"
#include "sdcard/SdCardExport.h"
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

// A card of 5000 sectors: 78 slices of 64 and a last one of 8.
constexpr std::uint64_t kSmallCard = 5000;

class Scrub : public QualificationUnit {
  public:
    // A blank card of `sectors`, classified as awaiting initialization.
    void small_blank_card(std::uint32_t serial = 0x44, std::uint64_t sectors = kSmallCard) {
        ASSERT_TRUE(card().insert(make_image("small.img", sectors, serial)));
        detectAndClassifySdCard();
        ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_UNAVAILABLE), gSdCardState);
    }
    static S_JrwFullAddressScrubStatus status() {
        S_JrwFullAddressScrubStatus s;
        SdCardGetJrwFullAddressScrubStatus(&s);
        return s;
    }
    // Passes until the scrub ended (at most `limit`); the passes it took.
    static unsigned run(unsigned limit = 100000) {
        gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND;
        unsigned passes = 0;
        do {
            serviceJrwFullAddressScrub();
            ++passes;
        } while (jrwFullAddressScrubRunning() && passes < limit);
        return passes;
    }
};

TEST_F(Scrub, CardAwaitingInitializationIsReadWholeAndLeftAsItWas) {
    small_blank_card();
    const E_JrwMediaState media = gJrwMediaStatus.State;
    const std::uint64_t reads = card().counters().read_blocks;
    EXPECT_EQ(5u, run());
    const S_JrwFullAddressScrubStatus s = status();
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_PASSED, s.State);
    EXPECT_EQ(0u, s.JrwStatus);
    EXPECT_EQ(kSmallCard, s.TotalSectors);
    EXPECT_EQ(kSmallCard, s.CompletedSectors);
    EXPECT_EQ(kSmallCard, s.NextSector);
    EXPECT_EQ(79u, s.ReadAttempts);
    EXPECT_EQ(512u, s.BlockSize);
    EXPECT_EQ(1000u, s.ProgressPermille);
    EXPECT_EQ(0u, s.FailedSectors);
    EXPECT_EQ(kSmallCard, card().counters().read_blocks - reads);
    EXPECT_EQ(0u, gJrwFullAddressScrubCommand);
    EXPECT_FALSE(gJrwQualification.block_media_open); // its own session ended
    EXPECT_EQ(media, gJrwMediaStatus.State);
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_UNAVAILABLE), gSdCardState);
}

TEST_F(Scrub, LoggingCardIsReadThroughTheOpenSession) {
    ready_card();
    const unsigned passes = run();
    const S_JrwFullAddressScrubStatus s = status();
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_PASSED, s.State);
    EXPECT_EQ(sim::kSdMinStoreSectors, s.TotalSectors);
    EXPECT_EQ((sim::kSdMinStoreSectors + 1023) / 1024, passes);
    EXPECT_EQ(1000u, s.ProgressPermille);
    EXPECT_TRUE(gJrwQualification.block_media_open); // the store stays open for logging
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
}

TEST_F(Scrub, FailingSlices) {
    struct Case {
        const char* name;
        std::uint32_t sector; // first failing sector
        std::uint32_t sectors;
        std::uint32_t times; // 0: always
        std::uint32_t failed, recovered, attempts;
        std::uint64_t first, last;
        std::uint32_t progress;
    };
    const Case cases[] = {
        {"read on the second attempt", 200, 1, 1, 64, 64, 80, 192, 255, 1000},
        {"never read", 200, 1, 0, 64, 0, 81, 192, 255, 1000},
        {"short last slice never read", 4995, 1, 0, 8, 0, 81, 4992, 4999, 1000},
        {"1024 sectors never read", 0, 1024, 0, 1024, 0, 48, 0, 1023, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        small_blank_card();
        for (std::uint32_t i = 0; i < c.sectors; i += 64) {
            card().faults().read[c.sector + i] = sim::SdCard::SectorFault{20, c.times};
        }
        run();
        const S_JrwFullAddressScrubStatus s = status();
        EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_FAILED, s.State);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_STATUS_IO_ERROR), s.JrwStatus);
        EXPECT_EQ(c.failed, s.FailedSectors);
        EXPECT_EQ(c.recovered, s.RetryRecoveredSectors);
        EXPECT_EQ(c.attempts, s.ReadAttempts);
        EXPECT_EQ(c.first, s.FirstFailedSector);
        EXPECT_EQ(c.last, s.LastFailedSector);
        EXPECT_EQ(20u, s.FirstSspStatus);
        EXPECT_EQ(20u, s.LastSspStatus);
        EXPECT_EQ(c.progress, s.ProgressPermille);
        EXPECT_FALSE(gJrwQualification.block_media_open);
        card().faults() = {};
    }
}

TEST_F(Scrub, CancelEndsItAndAnIdleCancelIsRecorded) {
    small_blank_card();
    gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND;
    serviceJrwFullAddressScrub();
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_CANCELLED, status().State);
    EXPECT_EQ(0u, gJrwFullAddressScrubCommand);
    gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND;
    serviceJrwFullAddressScrub();
    serviceJrwFullAddressScrub();
    ASSERT_TRUE(jrwFullAddressScrubRunning());
    EXPECT_EQ(2048u, status().CompletedSectors);
    gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND;
    serviceJrwFullAddressScrub();
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_CANCELLED, status().State);
    EXPECT_EQ(2048u, status().CompletedSectors);
    EXPECT_EQ(409u, status().ProgressPermille); // kept where it was
    EXPECT_FALSE(gJrwQualification.block_media_open);
}

TEST_F(Scrub, StartsRefusedByItsConditions) {
    struct Case {
        const char* name;
        void (*set)();
        void (*clear)();
    };
    const Case cases[] = {
        {"export running", [] { gIsExportingData = 1; }, [] { gIsExportingData = 0; }},
        {"unrelated drive", [] { gIsUsbStickMounted = 1; }, [] { gIsUsbStickMounted = 0; }},
        {"initialization armed", [] { gJrwInitializeRequested = true; },
         [] { gJrwInitializeRequested = false; }},
        {"power cut word", [] { gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_CANCEL_COMMAND; },
         [] { gJrwPowerCutDiagnosticCommand = 0; }},
        {"no sector read", [] { gSdCardDetectionStatus.SectorReadValid = 0; },
         [] { gSdCardDetectionStatus.SectorReadValid = 1; }},
        {"card opened by someone else",
         [] { (void)JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc); },
         [] { (void)JrwLogQualificationEnd(&gJrwQualification); }},
    };
    small_blank_card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const std::uint64_t reads = card().counters().read_commands;
        run(1);
        EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_FAILED, status().State);
        EXPECT_EQ(1u, status().JrwStatus);
        EXPECT_EQ(0u, status().ReadAttempts);
        EXPECT_EQ(reads, card().counters().read_commands);
        EXPECT_EQ(0u, gJrwFullAddressScrubCommand);
        c.clear();
    }
}

// A card swapped while the scrub reads (on a card awaiting initialization, read through the scrub's
// own session, and on a logging card, read through the open store's): the reads of the card that
// was identified go unanswered, and the identity read afresh at the end tells that the card
// changed.
TEST_F(Scrub, CardSwappedMidScrubEndsAsAnIdentityMismatch) {
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "logging card" : "card awaiting initialization");
        if (logging) {
            ready_card(0x46);
        } else {
            small_blank_card(0x46);
        }
        gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND;
        serviceJrwFullAddressScrub();
        ASSERT_TRUE(jrwFullAddressScrubRunning());
        ASSERT_EQ(1024u, status().CompletedSectors);
        ASSERT_TRUE(card().insert(make_image("swapped.img", sim::kSdMinStoreSectors, 0x47)));
        run();
        const S_JrwFullAddressScrubStatus s = status();
        EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_FAILED, s.State);
        EXPECT_EQ(1u, s.IdentityMismatch);
        EXPECT_EQ(3u, s.JrwStatus);
        EXPECT_EQ(0u, gJrwFullAddressScrubCommand);
        EXPECT_EQ(logging, gJrwQualification.block_media_open); // only the scrub's own session ends
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
}

// Another card put in after the detection: the scrub's own open identifies it and refuses it.
TEST_F(Scrub, AnotherCardThanTheDetectedOneIsRefused) {
    small_blank_card(0x44);
    ASSERT_TRUE(card().insert(make_image("other.img", kSmallCard, 0x45)));
    run();
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_FAILED, status().State);
    EXPECT_EQ(1u, status().IdentityMismatch);
    EXPECT_EQ(3u, status().JrwStatus);
    EXPECT_EQ(0u, status().ReadAttempts);
    EXPECT_FALSE(gJrwQualification.block_media_open);
}

} // namespace
} // namespace tlq::test
