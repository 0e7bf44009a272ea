/*
 * Serves the USB Thread's requests, one per call, in a fixed priority order, counting each job in
 * gUsbJobsBegun before it runs. The job flags are cleared before their jobs, so a request set
 * while a job runs is served in a later pass. The diagnostic commands are not cleared here, and
 * the export job clears its own flag.
 */
#include "usb/UsbRequests.h"

#include <string.h>

#include "chamber/PidTuneRecording.h"
#include "sdcard/SdCardExport.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_Usb.h"
#include "tx_api.h"
#include "usb/ImageBackup.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateFirmware.h"
#include "usb/UpdateImageCheck.h"
#include "usb/UsbAudioFiles.h"
#include "usb/UsbDiagnostics.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbPidTuningFile.h"
#include "usb/UsbService.h"

S_UsbVbusDiagnosticStatus gUsbVbusDiagnosticStatus;
S_UsbWriteSizeDiagnosticStatus gUsbWriteSizeDiagnosticStatus;
volatile uint32_t gUsbJobsBegun[USB_JOB_KINDS];

namespace {

void countJob(E_UsbJobKind kind) {
    // A plain increment, which wraps at 2^32.
    gUsbJobsBegun[kind] = gUsbJobsBegun[kind] + 1u;
}

} // namespace

uint32_t usbServeVbusDiagnostic(void) {
    // Any non-zero value is a request; the command word is left for the diagnostic itself.
    if (gUsbVbusDiagnosticCommand == 0) {
        return 0;
    }
    countJob(USB_JOB_VBUS_DIAGNOSTIC);
    serviceUsbVbusDiagnostic();
    return 1;
}

uint32_t usbServePidTuningSave(void) {
    if (gIsWritePidTuningFile != 1u) {
        return 0;
    }
    gIsWritePidTuningFile = 0;
    countJob(USB_JOB_PID_TUNING_FILE);
    savePidTuningRecordsToFile();
    return 1;
}

uint32_t usbServeOneRequest(void) {
    if (usbServeVbusDiagnostic() != 0) {
        return 1;
    }
    // Not cleared here; serviceUsbWriteSizeDiagnostic handles its own command word.
    if (gUsbWriteSizeDiagnosticCommand != 0) {
        countJob(USB_JOB_WRITE_SIZE_DIAGNOSTIC);
        serviceUsbWriteSizeDiagnostic();
    } else if (gIsSaveCodeImage == 1u) {
        gIsSaveCodeImage = 0;
        countJob(USB_JOB_IMAGE_BACKUP);
        saveUpdateImageToUSB();
    } else if (gIsUpdateCode == 1u) {
        gIsUpdateCode = 0;
        countJob(USB_JOB_FIRMWARE_UPDATE);
        updateFirmware();
    } else if (gIsLoadAudioFiles == 1u) {
        gIsLoadAudioFiles = 0;
        countJob(USB_JOB_SOUND_CLIPS);
        readAndSaveAudioFiles();
    } else if (usbServePidTuningSave() != 0) {
    } else if (gIsNewSaveLogRecordsFromSdToUsb == 1u) {
        countJob(USB_JOB_LOG_EXPORT);
        copyExportFromSdToUsb(); // clears the hand-off word itself, before the export ends
    } else {
        return 0;
    }
    return 1;
}
