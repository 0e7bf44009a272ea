// The earlier release's "USB Thread": the same drive session and jobs as the current release, but
// without what came later: no VBUS power cycle or write-size test, no quarantine of a drive whose
// Bulk-Only session failed, no restart of a failed enumeration and no host-port record.
#include "chamber/PidTuneRecording.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"
#include "usb/ImageBackup.h"
#include "usb/UpdateFirmware.h"
#include "usb/UsbAudioFiles.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbFileList.h"
#include "usb/UsbPidTuningFile.h"
#include "usb/UsbRequests.h"
#include "usb/UsbService.h"

namespace {

constexpr ULONG kPassTicks = 5;
constexpr ULONG kSessionSettleTicks = 100;
constexpr ULONG kAfterSessionTicks = 50;

// Marks the session active on `media`, waits for the drive to settle, then builds the file list; a
// failed list is recorded in the diagnostic, but the request loop still runs.
void startSession(void) {
    usbSessionRecord(USB_APPLICATION_SESSION_ACTIVE, 0, media);
    tx_thread_sleep(kSessionSettleTicks);
    const UINT list_status = makeFileList();
    gUsbApplicationSessionDiagnostic.FileListStatus = list_status;
    if (list_status != FX_SUCCESS) {
        gUsbApplicationSessionDiagnostic.State = USB_APPLICATION_SESSION_FILE_LIST_FAILED;
    }
}

} // namespace

// Serves the first set request word in this fixed order and returns 1, or 0 when none is set. Most
// words are cleared before their job; the SD-to-USB copy clears its word only after the copy.
uint32_t usbServeOneRequest(void) {
    if (gIsSaveCodeImage == 1u) {
        gIsSaveCodeImage = 0;
        saveUpdateImageToUSB();
    } else if (gIsUpdateCode == 1u) {
        gIsUpdateCode = 0;
        updateFirmware();
    } else if (gIsLoadAudioFiles == 1u) {
        gIsLoadAudioFiles = 0;
        readAndSaveAudioFiles();
    } else if (gIsWritePidTuningFile == 1u) {
        gIsWritePidTuningFile = 0;
        savePidTuningRecordsToFile();
    } else if (gIsNewSaveLogRecordsFromSdToUsb == 1u) {
        copyExportFromSdToUsb();
        gIsNewSaveLogRecordsFromSdToUsb = 0;
    } else {
        return 0;
    }
    return 1;
}

void Thread_Usb_entry(void) {
    for (;;) {
        usbSessionClearMounted();
        AppPowerOnStatusSet(POWER_ON_USB_OK);
        while (gIsUsbStickMounted == 0) {
            serviceUsbMediaHandoff();
            tx_thread_sleep(kPassTicks);
        }
        tx_thread_sleep(kPassTicks);
        media = g_fx_media0_ptr;
        while (gIsClockInitialized == 0) {
            tx_thread_sleep(1);
        }
        // A failed clock sync is only counted; the session goes on.
        if (FileXSyncSystemClockFromRtc() != FX_SUCCESS) {
            usbx_app_error_count = usbx_app_error_count + 1u;
        }
        // A drive that fails revalidation gets no session: the loop starts over and clears the
        // mounted state again.
        if (usbSessionRevalidate(media) == 0) {
            tx_thread_sleep(kPassTicks);
            continue;
        }
        startSession();
        // Keeping the generation ends the loop when the drive is unmounted or a newer session
        // replaces this one, even while the mounted flag stays 1.
        const uint32_t generation = gUsbMediaSessionGeneration;
        do {
            (void)usbServeOneRequest();
            tx_thread_sleep(kPassTicks);
        } while (gIsUsbStickMounted == 1u && gUsbMediaSessionGeneration == generation);
        tx_thread_sleep(kAfterSessionTicks);
    }
}
