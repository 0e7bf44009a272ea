// The export's hand-off word between the SD Card Thread and the USB Thread, and the export
// screens' request against the writers of the status block, preempted wherever the schedule
// exploration lets an interrupt fall (see publications_test.cpp).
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
//
// The request runs on the GUI system thread, above every other writer of the status block, so it
// comes in while the USB Thread is in the middle of ending an export: the block already says the
// export has ended, but its counter is odd. The request must wait for the change to end before it
// takes the block; else the USB Thread, resumed, writes the rest of its change over the request and
// ends its change on the counter of the request's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/AppVariables.h"
#include "gx_api.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardPublication.h"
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

// Formats the empty store on a card of RAM.
void make_the_empty_card() {
    g_card = std::make_unique<sim::RamBlockDevice>(sim::kSdMinStoreSectors);
    g_card_device = g_card->device();
    auto store = std::make_unique<jrw_tc_store>();
    ASSERT_EQ(JRW_STATUS_OK, JrwTripleCircularFormat(&g_card_device, store.get()));
}

// The card's store is open, as the SD Card Thread leaves it once the card is in service; false when
// it did not open.
bool open_the_empty_store() {
    gJrwQualification.device = g_card_device;
    if (JrwTripleCircularOpenQualification(&gJrwQualification.device, &gJrwQualification.store) !=
        JRW_STATUS_OK) {
        return false;
    }
    gJrwQualification.result.state = JRW_LOG_QUALIFICATION_STORE_OPEN;
    gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    return true;
}

TEST(Publications, AnExportStagedAsSoonAsTheOldOneEndedKeepsItsHandOff) {
    make_the_empty_card();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_run = {};
        tlq::test::run_on_threads(seed, 200 * kMillisecond, [](void*) {
            if (!open_the_empty_store()) {
                return;
            }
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

// ----- the request while a change of the status is under way -----

struct RequestRun {
    std::uint32_t accepted;
    std::uint32_t accepted_during_change; // requests made while a change was under way
    std::uint32_t ended_odd;              // accepted requests after which the counter was odd
    std::uint32_t begun;                  // requests the SD Card Thread began
    std::uint32_t not_whole;              // requested blocks that were not the request's
    std::uint32_t ended_by_hand;          // exports the USB Thread ended with a pause inside
};
RequestRun g_requests;
ScenarioThread g_gui;
TX_SEMAPHORE g_request_wake;
S_JrwExportStatus g_requested; // the block the last request accepted must have written

// The block an accepted request writes: the request's id and state, and the job as the screens
// set it up (below); nothing else.
S_JrwExportStatus requested_block(std::uint32_t id) {
    S_JrwExportStatus s;
    std::memset(&s, 0, sizeof(s));
    s.RequestId = id;
    s.State = JRW_EXPORT_REQUESTED;
    s.RequestedStartTimestamp = 1000u;
    s.RequestedEndTimestamp = 2000u;
    s.EnteredStartTimestamp = 900u;
    s.StartUtcSeconds = 1704067200; // 2024-01-01
    s.EndUtcSeconds = 1704067200 + 1000;
    std::strcpy(s.FileName, "EXPORT.CSV");
    return s;
}

// The screens on the GUI system thread: an export requested at every tick and whenever a change of
// the block is under way (the interrupt below); after each request it accepted, its own change has
// ended.
void request_at_every_chance(ULONG) {
    for (;;) {
        (void)tx_semaphore_get(&g_request_wake, 1);
        const bool during_change = (gJrwExportStatusSequence & 1u) != 0;
        gStartTimeJrwSeconds = 1000u;
        gEndTimeJrwSeconds = 2000u;
        gEnteredStartTimeJrwSeconds = 900u;
        gStartTimeUtcSeconds = 1704067200;
        gEndTimeUtcSeconds = 1704067200 + 1000;
        std::strcpy(gExportToUsbFileName, "EXPORT.CSV");
        const std::uint32_t id = SdCardRequestJrwCustomerExport();
        if (id == 0) {
            continue;
        }
        ++g_requests.accepted;
        g_requests.accepted_during_change += during_change ? 1u : 0u;
        g_requests.ended_odd += (gJrwExportStatusSequence & 1u) != 0 ? 1u : 0u;
        g_requested = requested_block(id);
    }
}

// The SD Card Thread: at each tick, the begin of a request (it stages at once on the empty store),
// after a look at the requested block.
void begin_each_request(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        if (gIsNewUsbExportLogProcess == 0) {
            continue;
        }
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        ++g_requests.begun;
        g_requests.not_whole += std::memcmp(&s, &g_requested, sizeof(s)) != 0 ? 1u : 0u;
        beginJrwCustomerExport();
    }
}

// The USB Thread: takes each staged export and ends it, every other one with the firmware's call
// and every other one by the same change written out, paused past the next tick half-way: the
// block already says published when the screens come in.
void end_each_staged_export(ULONG) {
    for (std::uint32_t taken = 0;;) {
        tx_thread_sleep(1);
        if (gIsNewSaveLogRecordsFromSdToUsb == 0) {
            continue;
        }
        gIsNewSaveLogRecordsFromSdToUsb = 0;
        if (taken++ % 2u == 0) {
            SdCardFinishJrwExport(0, nullptr);
        } else {
            sdCardPublicationBegin(&gJrwExportStatusSequence);
            gJrwExportStatus.State = JRW_EXPORT_PUBLISHED;
            gJrwExportStatus.Reason = JRW_EXPORT_REASON_NONE;
            tx_sim_busy(10 * kMillisecond + sim::kMicrosecond); // preempted at the tick
            gJrwExportStatus.UsbPhase = JRW_EXPORT_USB_PHASE_COMPLETE;
            gJrwExportStatus.Published = 1;
            gJrwExportStatus.UsbEndTick = static_cast<std::uint32_t>(tx_time_get());
            sdCardPublicationEnd(&gJrwExportStatusSequence);
            ++g_requests.ended_by_hand;
        }
        gIsExportingData = 0;
    }
}

// Under the schedule exploration the firmware's own changes take CPU time: an interrupt every
// 250 ns wakes the screens whenever one is under way.
void wake_the_screens_during_a_change(void*) {
    if ((gJrwExportStatusSequence & 1u) != 0) {
        (void)tx_semaphore_ceiling_put(&g_request_wake, 1);
    }
}

TEST(Publications, AnExportRequestWaitsForAChangeOfTheStatusUnderWay) {
    make_the_empty_card();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_requests = {};
        tlq::test::run_on_threads(seed, 400 * kMillisecond, [](void*) {
            if (!open_the_empty_store()) {
                return;
            }
            tx_semaphore_create(&g_request_wake, "screens wake", 0);
            if (tx_sim_explore_built()) {
                sim::clock().schedule(kWakePeriod, kWakePeriod, 5, wake_the_screens_during_a_change, nullptr,
                                      "screens wake");
            }
            g_usb.start("USB Thread", 13, end_each_staged_export);
            g_sd.start("SD Card Thread", 14, begin_each_request);
            g_gui.start("GUI System Thread", GX_SYSTEM_THREAD_PRIORITY, request_at_every_chance);
        });
        EXPECT_GE(g_requests.accepted, 10u);
        EXPECT_GE(g_requests.ended_by_hand, 4u);
        // Each change written out met a request (the last one may have had no time to end).
        EXPECT_GE(g_requests.accepted_during_change + 1u, g_requests.ended_by_hand);
        EXPECT_EQ(0u, g_requests.ended_odd);
        EXPECT_GE(g_requests.begun + 1u, g_requests.accepted);
        EXPECT_EQ(0u, g_requests.not_whole);
        std::printf("requests accepted: %u (%u during a change), begun: %u, exports ended by hand: %u\n",
                    g_requests.accepted, g_requests.accepted_during_change, g_requests.begun,
                    g_requests.ended_by_hand);
    }
    g_card.reset();
}

} // namespace
