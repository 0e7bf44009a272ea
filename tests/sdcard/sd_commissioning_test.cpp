// The commissioning run called directly: its failure exits with their statuses, reasons, card
// states and progress, a card that held a store, and a card whose run failed after it was
// written to, which stays "needs initialization" until a commissioning of it succeeds.
#include <gtest/gtest.h>

#include <vector>

#include "sd_service_unit.h"

namespace {

using tlq::test::kUnitNow;
using tlq::test::SdServiceUnit;

class Commissioning : public SdServiceUnit {
  protected:
    // Detects the card in the slot and arms the operator's request for it.
    void approve_card_in_slot() {
        detectAndClassifySdCard();
        ASSERT_TRUE(SdCardJrwInitializationEligible());
        ASSERT_EQ(0u, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
        takeJrwOperatorInitializationRequest();
        ASSERT_TRUE(gJrwInitializeRequested);
        ASSERT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_REQUEST_PENDING),
                  gJrwInitializationStatus.State);
        ASSERT_EQ(JRW_MEDIA_STATE_INITIALIZE_PENDING, gJrwMediaStatus.State);
    }
    void expect_failed(std::uint32_t status, std::uint32_t reason, E_SdCardState card_state,
                       std::uint32_t percent) {
        EXPECT_FALSE(gJrwInitializeRequested);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_FAILED), gJrwInitializationStatus.State);
        EXPECT_EQ(reason, gJrwInitializationStatus.TerminalReason);
        EXPECT_EQ(status, gJrwInitializationStatus.FirstFailureStatus);
        EXPECT_EQ(JRW_INITIALIZATION_TERMINAL_REQUEST_CONSUMED, gJrwInitializationStatus.TerminalProof);
        EXPECT_EQ(status, gJrwMediaStatus.JrwStatus);
        EXPECT_EQ(static_cast<std::uint32_t>(card_state), gSdCardState);
        EXPECT_EQ(percent, gGenericProgressPercent);
        EXPECT_FALSE(gJrwQualification.block_media_open);
        EXPECT_EQ(0u, gJrwInitializationStatus.PublishSequence % 2);
    }
    std::vector<std::uint64_t> stored_sequences() {
        std::vector<std::uint64_t> sequences;
        JrwLogQualificationIteratorBegin(&gJrwQualification);
        std::uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        jrw_record_view view{};
        while (JrwLogQualificationIteratorNext(&gJrwQualification, &view, payload, sizeof(payload)) ==
               JRW_STATUS_OK) {
            sequences.push_back(view.sequence);
        }
        return sequences;
    }
};

// The card is swapped between the request and the run: nothing is written to the other card.
TEST_F(Commissioning, AnotherCardInTheSlotIsRefusedUnwritten) {
    card_with_serial("approved.img", 0x61);
    approve_card_in_slot();
    card_with_serial("other.img", 0x62);
    const std::uint64_t writes = card().counters().write_commands;
    initializeJrwWholeCard();
    expect_failed(JRW_STATUS_INVALID_ARGUMENT, JRW_INITIALIZATION_REASON_CID_MISMATCH,
                  SD_CARD_STATE_UNAVAILABLE, 900);
    EXPECT_EQ(writes, card().counters().write_commands);
    EXPECT_EQ(JRW_INIT_PHASE_BEGIN, gJrwMediaStatus.InitializationPhase);
}

TEST_F(Commissioning, SectorZeroReadErrorIsAnIoFailure) {
    card_with_serial("card.img", 0x63);
    approve_card_in_slot();
    card().faults().read[0] = sim::SdCard::SectorFault{20, 0};
    initializeJrwWholeCard();
    expect_failed(JRW_STATUS_IO_ERROR, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED,
                  SD_CARD_STATE_IO_ERROR, 901);
    EXPECT_EQ(JRW_INIT_PHASE_BEGIN, gJrwMediaStatus.InitializationPhase);
}

// One lane refuses every write of the commissioning record: the store takes it in two lanes, which
// is not enough for a new card.
TEST_F(Commissioning, RecordNotInAllThreeLanesIsAnIoFailure) {
    card_with_serial("card.img", 0x64);
    approve_card_in_slot();
    card().before_write() = [](std::uint64_t, std::uint32_t sector) {
        const jrw_tc_lane& lane = gJrwQualification.store.lanes[2];
        if (gJrwMediaStatus.InitializationPhase == JRW_INIT_PHASE_APPEND_COMMISSIONING &&
            sector >= lane.first_block && sector < lane.first_block + JRW_TC_SEGMENT_BLOCKS) {
            card().faults().write[sector] = sim::SdCard::SectorFault{20, 0};
        }
    };
    initializeJrwWholeCard();
    expect_failed(JRW_STATUS_IO_ERROR, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED,
                  SD_CARD_STATE_IO_ERROR, 901);
    EXPECT_EQ(JRW_INIT_PHASE_APPEND_COMMISSIONING, gJrwMediaStatus.InitializationPhase);
    EXPECT_EQ(3u, gJrwMediaStatus.LastLaneMask);
}

// A card with a store and records is formatted afresh: its records are gone, the next record is
// sequence 2.
TEST_F(Commissioning, CardWithAStoreStartsAfresh) {
    commissioned_card_in_slot("card.img", 0x65);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        submit(kUnitNow + 60 * i);
        ASSERT_TRUE(serviceQueuedLogRecord());
    }
    EXPECT_EQ((std::vector<std::uint64_t>{1, 2, 3, 4}), stored_sequences());
    const std::uint64_t generation = gJrwQualification.store.media_generation;
    approve_card_in_slot();
    initializeJrwWholeCard();
    ASSERT_EQ(1000u, gGenericProgressPercent);
    EXPECT_EQ(generation + 1, gJrwQualification.store.media_generation);
    submit(kUnitNow + 600);
    ASSERT_TRUE(serviceQueuedLogRecord());
    EXPECT_EQ((std::vector<std::uint64_t>{1, 2}), stored_sequences());
}

// The run fails after it formatted the card: the commissioning record, written well, cannot be read
// back. Detection then finds a store that opens and proves itself, yet the card is not taken into
// service: it stays "needs initialization" until a commissioning of it succeeds.
TEST_F(Commissioning, CardWhoseRunFailedAfterFormattingStaysUninitialized) {
    card_with_serial("card.img", 0x66);
    approve_card_in_slot();
    card().before_write() = [](std::uint64_t, std::uint32_t sector) {
        if (gJrwMediaStatus.InitializationPhase == JRW_INIT_PHASE_APPEND_COMMISSIONING) {
            card().faults().read[sector] = sim::SdCard::SectorFault{20, 0};
        }
    };
    initializeJrwWholeCard();
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_FAILED), gJrwInitializationStatus.State);
    EXPECT_GE(gJrwMediaStatus.InitializationPhase, JRW_INIT_PHASE_REOPEN_COMMISSIONED);
    EXPECT_GE(gGenericProgressPercent, 900u);

    card().before_write() = nullptr;
    card().faults() = {};
    detectAndClassifySdCard();
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_UNAVAILABLE), gSdCardState);
    EXPECT_EQ(JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, gJrwMediaStatus.State);
    EXPECT_EQ(JRW_MEDIA_CONTENT_STORE_NOT_OPENED, gJrwMediaStatus.Content);
    EXPECT_EQ(SD_CARD_DETECTION_NEEDS_INITIALIZATION, gSdCardDetectionStatus.State);
    EXPECT_TRUE(SdCardJrwInitializationEligible());

    // Another card is not affected; this one is accepted again once a commissioning succeeded.
    approve_card_in_slot();
    initializeJrwWholeCard();
    ASSERT_EQ(1000u, gGenericProgressPercent);
    detectAndClassifySdCard();
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
}

} // namespace
