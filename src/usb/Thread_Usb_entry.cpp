// Body of the "USB Thread": waits for the host stack to announce a drive whose FAT volume is open,
// commits it, lists its root and then serves at most one request per pass, every 5 ticks, until
// the drive leaves.
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbFileList.h"
#include "usb/UsbRequests.h"
#include "usb/UsbService.h"

namespace {

constexpr ULONG kPassTicks = 5;
constexpr ULONG kSessionSettleTicks = 100;
constexpr ULONG kAfterSessionTicks = 50;

void waitForDrive(void) {
    while (gIsUsbStickMounted == 0) {
        serviceUsbMediaHandoff();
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

} // namespace

void Thread_Usb_entry(void) {
    for (;;) {
        usbSessionClearMounted();
        AppPowerOnStatusSet(POWER_ON_USB_OK);
        waitForDrive();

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
        // A removal during a job shows as failing file operations; the session ends after the pass.
        do {
            (void)usbServeOneRequest();
            tx_thread_sleep(kPassTicks);
        } while (gIsUsbStickMounted == 1u);
        tx_thread_sleep(kAfterSessionTicks);
    }
}
