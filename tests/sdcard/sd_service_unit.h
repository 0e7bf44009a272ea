// The SD card service's functions called directly, outside the kernel, over the board's SD slot:
// every test starts from the service's reset state with a fresh log queue, the clock started and
// no session holding the card.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Board/bsp_sdram.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "platform/kernel/host/tx_sim.h"
#include "sdcard/SdCardCommissioning.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardService.h"
#include "sim/media/file_block_device.h"
#include "store/JrwTripleCircular.h"
#include "synergy_gen/common_data.h"
#include "tests/platform/sdmedia/sd_card_slot.h"

namespace tlq::test {

// 2026-07-23 12:00:00 UTC in seconds since 2017.
constexpr std::uint32_t kUnitNow = 301579200u;

class SdServiceUnit : public SdCardSlot {
  protected:
    void SetUp() override {
        SdCardSlot::SetUp();
        // The chart cache the service rebuilds lives in the SDRAM the start-up hook enables.
        sim::board().sdram().power_on();
        bsp_sdram_init();
        (void)JrwLogQualificationEnd(&gJrwQualification);
        std::memset(&gJrwQualification, 0, sizeof(gJrwQualification));
        std::memset(&gJrwMediaStatus, 0, sizeof(gJrwMediaStatus));
        std::memset(&gSdCardDetectionStatus, 0, sizeof(gSdCardDetectionStatus));
        std::memset(&gSdCardIdentity, 0, sizeof(gSdCardIdentity));
        std::memset(&gJrwInitializationCommandMailbox, 0, sizeof(gJrwInitializationCommandMailbox));
        std::memset(&gJrwInitializationCommandAcknowledgement, 0,
                    sizeof(gJrwInitializationCommandAcknowledgement));
        std::memset(&gJrwInitializationStatus, 0, sizeof(gJrwInitializationStatus));
        gJrwInitializeRequested = false;
        gJrwInitializationActiveRequestValid = false;
        gJrwInitializationLastIdentityValid = false;
        gJrwInitializationLastMailboxPublishSequence = 0;
        gJrwInitializationLastMailboxCommandSequence = 0;
        gSdCardState = SD_CARD_STATE_UNINITIALIZED;
        gSdLogRecordsQueued = 0;
        gSdLogRecordsDropped = 0;
        gSdLogRecordsCompleted = 0;
        gMainSystemErrors = 0;
        gGenericProgressPercent = 0;
        gGenericProgressStep = 0;
        gSeconds2017 = kUnitNow;
        gIsClockInitialized = 1;
        g_fx_media_sd.fx_media_id = 0;
        tx_sim_reset();
        std::memset(&gSdLogQueue, 0, sizeof(gSdLogQueue));
        gSdLogQueueReady = false;
        ASSERT_EQ(TX_SUCCESS, SdCardCreateLogQueue());
        const std::uint32_t witness[2] = {kUnitNow, 0x1234u};
        jrwInitializationResetAtBoot(witness);
    }
    void TearDown() override {
        (void)JrwLogQualificationEnd(&gJrwQualification);
        SdCardSlot::TearDown();
    }

  public:
    // A card in the slot whose CID has serial `serial`.
    std::string card_with_serial(const std::string& name, std::uint32_t serial) {
        const std::string path = make_image(name, sim::kSdMinStoreSectors, serial);
        EXPECT_TRUE(card().insert(path));
        return path;
    }

    // A commissioned card in the slot (formatted and commissioned by the service itself).
    void commissioned_card_in_slot(const std::string& name, std::uint32_t serial) {
        card_with_serial(name, serial);
        detectAndClassifySdCard();
        ASSERT_EQ(0u, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
        takeJrwOperatorInitializationRequest();
        ASSERT_TRUE(gJrwInitializeRequested);
        initializeJrwWholeCard();
        ASSERT_EQ(1000u, gGenericProgressPercent);
        ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    }

    static void submit(std::uint32_t seconds) {
        S_LogRecord r;
        AppLogRecordFill(&r, STRT, seconds, 37.0f, 36.9f, 0, 0);
        ASSERT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&r));
    }

    static S_SdCardIdentity identity() {
        S_SdCardIdentity id;
        SdCardGetIdentity(&id);
        return id;
    }
};

} // namespace tlq::test
