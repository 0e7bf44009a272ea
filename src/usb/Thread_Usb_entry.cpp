// Body of the "USB Thread": waits for the host stack to announce a drive whose FAT volume is open,
// commits it, lists its root and then serves at most one request per pass, every 5 ticks, until
// the drive leaves.
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbFileList.h"
#include "usb/UsbHostRecovery.h"
#include "usb/UsbRequests.h"
#include "usb/UsbService.h"

namespace {

constexpr ULONG kPassTicks = 5;
constexpr ULONG kSessionSettleTicks = 100;
constexpr ULONG kAfterSessionTicks = 50;

void waitForDrive(void) {
    while (gIsUsbStickMounted == 0) {
        usbExpireStagedExport();
        captureUsbHostPortDiagnostic();
        serviceUsbMediaHandoff();
        serviceUsbEnumerationRecovery();
        if (usbServeVbusDiagnostic() == 0) {
            tx_thread_sleep(kPassTicks);
        }
    }
}

void startSession(void) {
    usbSessionRecord(USB_APPLICATION_SESSION_ACTIVE, 0, media);
    tx_thread_sleep(kSessionSettleTicks);
    const UINT list_status = makeFileList();
    gUsbApplicationSessionDiagnostic.FileListStatus = list_status;
    if (list_status != FX_SUCCESS) {
        gUsbApplicationSessionDiagnostic.State = USB_APPLICATION_SESSION_FILE_LIST_FAILED;
    }
}

// A new Bulk-Only failure since the last capture: the port's state goes with it.
void captureHostPortAfterBotFailure(void) {
    if (g_ux_host_class_storage_bot_diagnostic.ux_host_class_storage_bot_diagnostic_failure_count !=
        gUsbHostPortDiagnosticCapturedBotFailureCount) {
        captureUsbHostPortDiagnostic();
    }
}

} // namespace

void Thread_Usb_entry(void) {
    // A VBUS diagnostic inside a session commits the drive again: that commit gets a session of
    // its own (media, clock, file lists taken afresh) without waiting for another hand-off.
    bool recommitted = false;
    for (;;) {
        if (!recommitted) {
            usbSessionClearMounted();
            AppPowerOnStatusSet(POWER_ON_USB_OK);
            waitForDrive();
        }
        recommitted = false;

        tx_thread_sleep(kPassTicks);
        media = g_fx_media0_ptr;
        while (gIsClockInitialized == 0) {
            tx_thread_sleep(1);
        }
        if (FileXSyncSystemClockFromRtc() != FX_SUCCESS) {
            usbx_app_error_count = usbx_app_error_count + 1u;
        }
        if (usbSessionRevalidate(media) == 0) {
            tx_thread_sleep(kPassTicks);
            continue;
        }

        startSession();
        const uint32_t generation = gUsbMediaSessionGeneration;
        // A removal during a job shows as failing file operations, a quarantine as commands refused
        // at once; either way the session ends after the pass.
        do {
            usbExpireStagedExport();
            serviceJrwSdqUsbEvidence();
            if (serviceUsbBotSessionQuarantine() == 0) {
                (void)usbServeOneRequest();
                (void)serviceUsbBotSessionQuarantine();
            }
            captureHostPortAfterBotFailure();
            tx_thread_sleep(kPassTicks);
        } while (gIsUsbStickMounted == 1u && gUsbMediaSessionGeneration == generation);
        recommitted = gIsUsbStickMounted == 1u;
        if (!recommitted) {
            tx_thread_sleep(kAfterSessionTicks);
        }
    }
}
