#include "usb/UsbRequests.h"

#include <string.h>

#include "chamber/PidTuneRecording.h"
#include "sdcard/SdCardExport.h"
#include "tx_api.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateImageCheck.h"
#include "usb/UsbAudioFiles.h"
#include "usb/UsbDiagnostics.h"
#include "usb/UsbPidTuningFile.h"
#include "usb/UsbService.h"

S_UsbVbusDiagnosticStatus gUsbVbusDiagnosticStatus;
S_UsbWriteSizeDiagnosticStatus gUsbWriteSizeDiagnosticStatus;

namespace {

// Jobs of this release not built yet: each ends its request as a failure.
void operatorJobNotBuilt(void) {
    gGenericProgressStep = 0;
    gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
}

// The update's checks of the chosen file are built; its staging and the code-flash rewrite are
// not, so even an accepted file ends the request as a failure (902) and nothing is installed. A
// refused file ends it with 901.
void updateFirmware(void) {
    static FX_FILE file;
    gGenericProgressPercent = 0;
    gImxUsbMetrics.Magic = IMX_USB_METRICS_MAGIC;
    gImxUsbMetrics.Version = IMX_USB_METRICS_VERSION;
    gImxUsbMetrics.Operation = IMX_USB_OPERATION_UPDATE;
    gImxUsbMetrics.Result = IMX_USB_RESULT_IN_PROGRESS;
    const uint32_t index = gUpdateFileNameIndex;
    const char* name =
        index < USB_UPDATE_FILE_SLOTS ? reinterpret_cast<const char*>(gUpdateFileNameList[index]) : "";
    const E_UpdateImageVerdict v = checkUpdateImageFile(media, name, &file);
    if (v != UPDATE_IMAGE_OPEN_FAILED) {
        (void)fx_file_close(&file);
    }
    gImxUsbMetrics.Result = IMX_USB_RESULT_FAILED;
    gGenericProgressPercent =
        v == UPDATE_IMAGE_ACCEPTED ? GENERIC_PROGRESS_FAILED_OTHER : GENERIC_PROGRESS_FAILED_CHECK;
}

void copyExportFromSdToUsb(void) {
    usbx_app_error_count = usbx_app_error_count + 1u;
    operatorJobNotBuilt();
    // The staged export ends as a failure, so that the next export can be requested.
    SdCardFinishJrwExport(FX_IO_ERROR, nullptr);
    gIsExportingData = 0;
}

} // namespace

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
        operatorJobNotBuilt(); // running-image backup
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
