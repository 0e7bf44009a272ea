// The export's hand-off word between the SD Card Thread and the USB Thread, preempted wherever the
// schedule exploration lets an interrupt fall (see publications_test.cpp).
//
// The SD Card Thread stages an export and raises gIsNewSaveLogRecordsFromSdToUsb; the USB Thread
// takes it, writes the file and ends the export at the SD card service, which lets the next
// request in. The SD Card Thread stages the next export as soon as the old one has ended, so the
// USB Thread must be done with the word by then: a word cleared after the end would clear the new
// export's hand-off, and that export would stay staged with no job to take it, refusing every
// request after it; a word left raised would give the ended export a second job. On the unit the
// SD Card Thread ranks below the USB Thread, so it cannot run in that window today; the hand-off
// must not rest on the ranks, so here the SD Card Thread runs above the USB Thread and an
// interrupt every 250 ns wakes it to look, wherever the USB Thread is in its job.
#include <gtest/gtest.h>

#include <memory>

#include "core/AppVariables.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardStatus.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/ram_block_device.h"
#include "store/JrwLogStoreQualification.h"
#include "store/JrwTripleCircular.h"
#include "tests/support/exploration.h"
#include "tx_api.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbRequests.h"

namespace {

using sim::kMillisecond;
using tlq::test::ScenarioThread;

ScenarioThread g_sd;
ScenarioThread g_usb;
TX_SEMAPHORE g_wake;

// An empty store the exports are planned on: each one stages at once, with no record.
std::unique_ptr<sim::RamBlockDevice> g_card;
jrw_block_device g_card_device;

constexpr sim::Nanos kWakePeriod = 250;
// Exports staged at most: as many as the fastest CPU of the exploration stages in the staging time
// (in the default model the jobs take no time, and planning each export on the store would make
// the run long for nothing).
constexpr std::uint32_t kMostExports = 600;
constexpr std::uint32_t kStagingEndsAtTick = 17;
constexpr std::uint32_t kLookAtTick = 19;

struct HandoffRun {
    std::uint32_t staged;   // exports the SD Card Thread staged
    std::uint32_t refused;  // requests refused although no export was in progress
    bool looked;            // the end state below was taken
    E_JrwExportState state; // at the end, with the USB Thread idle
    std::uint32_t handoff;
    std::uint32_t jobs; // export jobs the USB Thread began
};
HandoffRun g_run;

bool inProgress(E_JrwExportState state) {
    return state == JRW_EXPORT_REQUESTED || state == JRW_EXPORT_SCANNING || state == JRW_EXPORT_STAGED;
}

// The SD Card Thread: at each wake, a new export once the old one has ended (the screens' request
// and the SD card service's begin, which stages at once on the empty store); after the staging
// time, a look at what is left once the USB Thread is idle.
void stage_when_ended(ULONG) {
    for (;;) {
        (void)tx_semaphore_get(&g_wake, TX_WAIT_FOREVER);
        const ULONG now = tx_time_get();
        if (now >= kLookAtTick) {
            if (!g_run.looked) {
                S_JrwExportStatus s;
                SdCardGetJrwExportStatus(&s);
                g_run.looked = true;
                g_run.state = s.State;
                g_run.handoff = gIsNewSaveLogRecordsFromSdToUsb;
                g_run.jobs = gUsbJobsBegun[USB_JOB_LOG_EXPORT];
            }
            continue;
        }
        // A look at the block in no time (this code is the test's): the firmware's request
        // below comes only once the old export has ended and no change of the block is under way.
        if (now >= kStagingEndsAtTick || g_run.staged == kMostExports || inProgress(gJrwExportStatus.State) ||
            (gJrwExportStatusSequence & 1u) != 0) {
            continue;
        }
        if (SdCardRequestJrwCustomerExport() == 0) {
            ++g_run.refused;
            continue;
        }
        beginJrwCustomerExport();
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        if (s.State == JRW_EXPORT_STAGED) {
            ++g_run.staged;
        }
    }
}

// The USB Thread: serves its requests all the time; with no drive, each export job fails at its
// first file call and ends the export.
void serve_requests(ULONG) {
    for (;;) {
        (void)usbServeOneRequest();
        tlq::test::spend_loop_time();
    }
}

void wake_the_sd_card_thread(void*) {
    (void)tx_semaphore_ceiling_put(&g_wake, 1);
}

TEST(Publications, AnExportStagedAsSoonAsTheOldOneEndedKeepsItsHandOff) {
    g_card = std::make_unique<sim::RamBlockDevice>(sim::kSdMinStoreSectors);
    g_card_device = g_card->device();
    {
        auto store = std::make_unique<jrw_tc_store>();
        ASSERT_EQ(JRW_STATUS_OK, JrwTripleCircularFormat(&g_card_device, store.get()));
    }
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_run = {};
        tlq::test::run_on_threads(seed, 200 * kMillisecond, [](void*) {
            // The card's store is open, as the SD Card Thread leaves it once the card is in service.
            gJrwQualification.device = g_card_device;
            if (JrwTripleCircularOpenQualification(&gJrwQualification.device, &gJrwQualification.store) !=
                JRW_STATUS_OK) {
                return;
            }
            gJrwQualification.result.state = JRW_LOG_QUALIFICATION_STORE_OPEN;
            gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
            gSdCardState = SD_CARD_STATE_RAW_JRW;
            gStartTimeJrwSeconds = 1000u;
            gEndTimeJrwSeconds = 2000u;
            gEnteredStartTimeJrwSeconds = 1000u;
            tx_semaphore_create(&g_wake, "SD Card Thread wake", 0);
            sim::clock().schedule(kWakePeriod, kWakePeriod, 5, wake_the_sd_card_thread, nullptr,
                                  "SD Card Thread wake");
            g_usb.start("USB Thread", 13, serve_requests);
            g_sd.start("SD Card Thread", 12, stage_when_ended);
        });
        EXPECT_TRUE(g_run.looked);
        EXPECT_GE(g_run.staged, 20u);
        EXPECT_EQ(0u, g_run.refused);
        // Every staged export was taken by exactly one job and ended; none waits without its word.
        EXPECT_EQ(g_run.staged, g_run.jobs);
        EXPECT_FALSE(inProgress(g_run.state)) << "state " << int{g_run.state};
        EXPECT_EQ(0u, g_run.handoff);
    }
    g_card.reset();
}

} // namespace
