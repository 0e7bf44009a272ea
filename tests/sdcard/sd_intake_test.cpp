// The intake of queued records, called directly: what it does with a record in each card state,
// and how the card leaves the logging state after an append failed; and the retired evaluator's
// pending start, refused in the first pass that takes no record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "legacy/SdRetiredServices.h"
#include "sd_service_unit.h"

namespace {

using tlq::test::kUnitNow;
using tlq::test::SdServiceUnit;

// An append that fails takes the card out of service at once: it is no longer shown as logging,
// the media status names the failure with the driver's status, the SD error bit is raised, the
// record counts as dropped, and the session lets the card go, so that the file system (or
// anything else) can open the block media again. The card is remembered: not taken back until a
// write to it succeeds.
TEST_F(SdServiceUnit, AFailedAppendTakesTheCardOutOfServiceAtOnce) {
    commissioned_card_in_slot("card.img", 0x51);
    const std::string image = card().image();
    submit(kUnitNow + 60);
    ASSERT_TRUE(serviceQueuedLogRecord());
    EXPECT_EQ(0u, gSdLogRecordsDropped);
    EXPECT_FALSE(sdCardWriteFailedBefore(&gSdCardIdentity));

    card().remove(); // the card is pulled between two records
    submit(kUnitNow + 120);
    ASSERT_TRUE(serviceQueuedLogRecord());
    EXPECT_EQ(JRW_MEDIA_STATE_IO_ERROR, gJrwMediaStatus.State);
    EXPECT_EQ(static_cast<std::uint32_t>(SSP_ERR_TIMEOUT), gJrwMediaStatus.SspStatus);
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_IO_ERROR), gSdCardState);
    EXPECT_EQ(SD_CARD_DETECTION_READ_ERROR, gSdCardDetectionStatus.State);
    EXPECT_NE(0u, gMainSystemErrors & SYS_ERR_BIT_SD_CARD_SYSTEM);
    EXPECT_EQ(1u, gSdLogRecordsDropped); // the record whose append failed
    EXPECT_FALSE(gJrwQualification.block_media_open);
    EXPECT_TRUE(sdCardWriteFailedBefore(&gSdCardIdentity));

    submit(kUnitNow + 180);
    ASSERT_TRUE(serviceQueuedLogRecord());
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_IO_ERROR), gSdCardState);
    EXPECT_EQ(2u, gSdLogRecordsDropped);
    EXPECT_EQ(3u, gSdLogRecordsCompleted);
    ASSERT_TRUE(card().insert(image)); // the card is put back: its block media is free to open
    EXPECT_EQ(SSP_SUCCESS, open());
}

// A record that the store had stopped accepting is counted as dropped like any other; a card
// that was never open for logging drops records with a count too.
TEST_F(SdServiceUnit, EveryRecordNoStoreTookCountsAsDropped) {
    struct Case {
        E_SdCardState state;
        E_JrwMediaState media;
    };
    for (const Case c : {Case{SD_CARD_STATE_RAW_JRW, JRW_MEDIA_STATE_JRW_READY},
                         Case{SD_CARD_STATE_RAW_JRW, JRW_MEDIA_STATE_IO_ERROR},
                         Case{SD_CARD_STATE_UNAVAILABLE, JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN},
                         Case{SD_CARD_STATE_IO_ERROR, JRW_MEDIA_STATE_IO_ERROR},
                         Case{SD_CARD_STATE_OPENING, JRW_MEDIA_STATE_PROBING}}) {
        SCOPED_TRACE(c.state);
        gSdCardState = c.state;
        gJrwMediaStatus.State = c.media; // no session is open
        const std::uint32_t dropped = gSdLogRecordsDropped;
        S_LogRecord r;
        AppLogRecordFill(&r, EVNT, kUnitNow, 37.0f, 36.9f, 0, 0);
        gIsSaveEventLog = 1;
        ASSERT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&r));
        ASSERT_TRUE(serviceQueuedLogRecord());
        EXPECT_EQ(dropped + 1, gSdLogRecordsDropped);
        EXPECT_EQ(0u, gIsSaveEventLog); // an event record clears the flag whatever became of it
        EXPECT_NE(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    }
    EXPECT_FALSE(serviceQueuedLogRecord()); // nothing queued
}

// Detection lets go of a session that still holds the card (as a failed store diagnostic leaves
// it) before it opens the file system: a FAT card put in meanwhile is recognised at once.
TEST_F(SdServiceUnit, DetectionEndsASessionStillHoldingTheCardBeforeTheFileSystemOpen) {
    const char* mkfs = access("/usr/sbin/mkfs.fat", X_OK) == 0 ? "/usr/sbin/mkfs.fat" : "/sbin/mkfs.fat";
    if (access(mkfs, X_OK) != 0) {
        GTEST_SKIP() << "mkfs.fat missing (scripts/deps.sh installs dosfstools)";
    }
    const std::string fat = make_image("fat.img", sim::kSdMinStoreSectors, 0x53);
    ASSERT_EQ(0, std::system((std::string(mkfs) + " -F 32 " + fat + " > /dev/null").c_str()));
    commissioned_card_in_slot("card.img", 0x52);
    ASSERT_TRUE(gJrwQualification.block_media_open);
    ASSERT_TRUE(card().insert(fat));
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    detectAndClassifySdCard();
    EXPECT_EQ(JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION, gJrwMediaStatus.State);
    EXPECT_EQ(JRW_MEDIA_CONTENT_FAT_VOLUME, gJrwMediaStatus.Content);
    EXPECT_EQ(0x53u, gSdCardIdentity.SerialNumber);
    EXPECT_FALSE(gJrwQualification.block_media_open);
    EXPECT_NE(FX_MEDIA_ID, g_fx_media_sd.fx_media_id); // closed again
}

// A pending start of the retired evaluator is refused (failed with 0x1D) in the first whole pass
// that takes no queued record, with a store card in the slot or with none.
TEST_F(SdServiceUnit, APendingEvaluatorStartIsRefusedInThePassThatTakesNoRecordWhateverTheCard) {
    for (const bool with_card : {false, true}) {
        SCOPED_TRACE(with_card ? "a store card" : "no card");
        if (with_card) {
            commissioned_card_in_slot("card.img", 0x52);
        } else {
            detectAndClassifySdCard(); // the empty slot
        }
        std::memset(&gSdEvaluatorStatus, 0, sizeof(gSdEvaluatorStatus));
        gSdEvaluatorStatus.State = SD_EVALUATOR_FORMAT_PENDING;
        gSdEvaluatorStatus.RunId = 5;
        submit(kUnitNow + 60);
        const std::uint32_t completed = gSdLogRecordsCompleted;
        sdCardServicePass();
        ASSERT_EQ(completed + 1u, gSdLogRecordsCompleted) << "the pass took the record";
        EXPECT_EQ(SD_EVALUATOR_FORMAT_PENDING, gSdEvaluatorStatus.State);
        sdCardServicePass();
        EXPECT_EQ(SD_EVALUATOR_FAILED, gSdEvaluatorStatus.State);
        EXPECT_EQ(0x1Du, gSdEvaluatorStatus.FirstFailureStatus);
        EXPECT_EQ(0x1Du, gSdEvaluatorStatus.LastStatus);
        EXPECT_EQ(0u, gSdEvaluatorStatus.RecordsWritten);
        EXPECT_EQ(with_card ? SD_CARD_STATE_RAW_JRW : SD_CARD_STATE_UNAVAILABLE,
                  static_cast<E_SdCardState>(gSdCardState));
    }
}

} // namespace
