// The "SD Card Thread": it owns the SD card and the log store session. Its start-up detects the
// card; each pass of its loop serves the command mailboxes, runs at most one job step, takes at
// most one queued log record and, only when it took none, the work that depends on the card
// state; then it sleeps.
#include <string.h>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardCommissioning.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardService.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/common_data.h"

uint32_t gSdCardBootSessionWitness[2];

namespace {

constexpr ULONG kIdleSleepTicks = 10;
constexpr ULONG kSlicedJobSleepTicks = 1;
constexpr ULONG kRedetectSleepTicks = 100;

// The three media states of a card that stays as classified until it is initialized.
bool mediaAwaitsInitialization(void) {
    const E_JrwMediaState state = gJrwMediaStatus.State;
    return state == JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION;
}

void buildBootSessionWitness(void) {
    gSdCardBootSessionWitness[0] = gSeconds2017;
    gSdCardBootSessionWitness[1] = static_cast<uint32_t>(tx_time_get()) ^ SD_CARD_BOOT_WITNESS_TAG;
    if (gSdCardBootSessionWitness[0] == 0 && gSdCardBootSessionWitness[1] == 0) {
        gSdCardBootSessionWitness[1] = SD_CARD_BOOT_WITNESS_TAG;
    }
}

// The media and detection blocks and the initialization request flags start from zero.
void resetServiceState(void) {
    sdCardStatusWriteBegin();
    memset(&gJrwMediaStatus, 0, sizeof(gJrwMediaStatus));
    memset(&gSdCardDetectionStatus, 0, sizeof(gSdCardDetectionStatus));
    sdCardStatusWriteEnd();
    gJrwInitializeRequested = false;
    gJrwInitializationActiveRequestValid = false;
}

// Step 4: at most one job step, none while the endurance run holds the card.
void runJobStep(void) {
    if (jrw2EnduranceStartPendingOrActive()) {
        return;
    }
    const uint32_t scrub = gJrwFullAddressScrubCommand;
    const uint32_t power_cut = gJrwPowerCutDiagnosticCommand;
    const uint32_t lane = gJrwLaneDiagnosticCommand;
    if (gJrwInitializeRequested) {
        initializeJrwWholeCard();
    } else if (scrub == JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND ||
               scrub == JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND || jrwFullAddressScrubRunning()) {
        serviceJrwFullAddressScrub();
    } else if (jrwPowerCutBoundaryForCommand(power_cut) != 0 || power_cut == JRW_POWER_CUT_RECOVER_COMMAND) {
        serviceJrwPowerCutDiagnostic();
    } else if (gJrwWrapDiagnosticCommand == JRW_WRAP_DIAGNOSTIC_RUN_COMMAND) {
        serviceJrwWrapDiagnostic();
    } else if (lane == JRW_LANE_DIAGNOSTIC_RUN_COMMAND) {
        serviceJrwLaneDiagnostic();
    } else if (lane == JRW_LANE_DIAGNOSTIC_READBACK_COMMAND) {
        serviceJrwReadbackDiagnostic();
    } else if (gSdCardState != SD_CARD_STATE_RAW_JRW) {
        serviceSdSoak();
    }
}

// Step 7, in a pass that took no record: the work that depends on the card state.
void runStateWork(void) {
    if (jrw2EnduranceStartPendingOrActive()) {
        serviceJrw2EnduranceBaseline();
    } else if (sdEvaluatorStartPending()) {
        refuseSdEvaluatorStart();
    } else if (gSdCardState == SD_CARD_STATE_RAW_JRW) {
        if (gIsNewUsbExportLogProcess == 1) {
            beginJrwCustomerExport();
        } else if (jrwExportScanning()) {
            serviceJrwCustomerExport();
        } else if (gIsLoadNewChartLogs == 1) {
            loadAllChartLogs();
            gIsLoadNewChartLogs = 0;
        } else {
            gIsNewLoadLogRecords = 0;
        }
    } else if (gSdCardState == SD_CARD_STATE_READY) {
        // A card kept open as a FAT volume (never so in this release): the legacy FAT log's work.
        serviceLegacyFatCardWork();
    } else {
        // No usable log medium.
        gIsNewLoadLogRecords = 0;
        gIsLoadNewChartLogs = 0;
        dropJrwCustomerExportRequest(); // ends as a media failure the waiting screen shows
        if (gIsEraseAllLogRecords == 1) {
            gIsEraseAllLogRecords = 0;
            gGenericProgressPercent = 900;
        }
        if (!jrwFullAddressScrubRunning()) {
            // A card held as classified (it awaits initialization, holds a store never proven or
            // one in the qualification layout, or takes no writes) is detected again only when it
            // changed; any other is probed again.
            const E_SdCardHoldCheck held = sdCardCheckHeldCard();
            if (held == SD_CARD_HELD_CHANGED || (held == SD_CARD_NOT_HELD && !mediaAwaitsInitialization())) {
                detectAndClassifySdCard();
            }
            tx_thread_sleep(kRedetectSleepTicks);
        }
    }
}

bool slicedJobRunning(void) {
    return jrwExportScanning() || jrw2EnduranceStartPendingOrActive() || jrwFullAddressScrubRunning() ||
           sdRetiredServiceWorking();
}

} // namespace

void sdCardServiceStartup(void) {
    gSdCardFormatStatus = FX_MEDIA_NOT_OPEN;
    sdCard_ptr = &g_fx_media_sd;
    clearSdRetiredServiceStatus();
    SdCardCreateLogQueue();
    restoreSdSoakState();
    restoreSdContinuousState();
    resetServiceState();
    while (gIsClockInitialized == 0) {
        tx_thread_sleep(1);
    }
    detectAndClassifySdCard();
    buildBootSessionWitness();
    jrw2EnduranceResetAtBoot(gSdCardBootSessionWitness);
    jrwInitializationResetAtBoot(gSdCardBootSessionWitness);
    SdCardInitializeJrwQualification();
    powerOnInitChartRecords();
    AppPowerOnStatusSet(POWER_ON_SD_CARD_OK);
}

void sdCardServicePass(void) {
    serviceJrw2EnduranceCommandMailbox();
    takeJrwOperatorInitializationRequest();
    serviceJrwInitializationCommandMailbox();
    SdCardServiceJrwQualification();
    runJobStep();
    serviceSdEvaluatorStop();
    if (!serviceQueuedLogRecord()) {
        runStateWork();
    }
    SdCardServiceJrwQualification();
    if (gSeconds2017 > gNextFullReloadJrwTimeStamp) {
        rollChartWindowAtMidnight();
    }
    tx_thread_sleep(slicedJobRunning() ? kSlicedJobSleepTicks : kIdleSleepTicks);
}

void Thread_SdCard_entry(void) {
    sdCardServiceStartup();
    for (;;) {
        sdCardServicePass();
    }
}
