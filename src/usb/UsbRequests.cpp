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

uint32_t usbServeVbusDiagnostic(void) {
    if (gUsbVbusDiagnosticCommand == 0) {
        return 0;
    }
    serviceUsbVbusDiagnostic();
    return 1;
}

uint32_t usbServeOneRequest(void) {
    if (usbServeVbusDiagnostic() != 0) {
        return 1;
    }
    if (gUsbWriteSizeDiagnosticCommand != 0) {
        serviceUsbWriteSizeDiagnostic();
    } else if (gIsSaveCodeImage == 1u) {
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
        // The hand-off is cleared after the job, which has ended the export, so that a new one may
        // be requested. The SD Card Thread stages the next export and raises the hand-off again,
        // but only once this thread waits: it runs below this one.
        static_assert(THREAD_USB_PRIORITY < THREAD_SD_CARD_PRIORITY,
                      "the USB Thread clears the export hand-off after the job: the SD Card Thread must "
                      "not be able to raise it again in between");
        copyExportFromSdToUsb();
        gIsNewSaveLogRecordsFromSdToUsb = 0;
    } else {
        return 0;
    }
    return 1;
}
