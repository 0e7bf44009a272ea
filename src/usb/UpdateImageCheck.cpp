/*
 * Runs the whole acceptance of one update image and records the outcome in gUpdateImageCheckStatus
 * through verdict(), which every exit passes through. The raw header bytes are kept in
 * mHeaderBytes because the header CRC is taken over the stored bytes. The decoded copy in
 * gUpdateHeader drives the layout, machine and payload checks. Progress steps 1 to 3 mark open,
 * header read and the checks after layout. After a successful open the file stays open on every
 * exit.
 */
#include "usb/UpdateImageCheck.h"

#include <string.h>

#include "core/AppVariables.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateImage.h"
#include "usb/UsbCommStop.h"
#include "usb/UsbService.h"

S_UpdateImageCheckStatus gUpdateImageCheckStatus;
uint8_t gIoTargetSoftwareVersion[UPDATE_IO_TARGET_VERSION_BYTES];

namespace {

uint8_t mHeaderBytes[TLQ_UPDATE_HEADER_BYTES];

// Stores the verdict with its file-system status and returns the verdict unchanged, so each exit
// is a single return.
E_UpdateImageVerdict verdict(E_UpdateImageVerdict v, UINT status) {
    gUpdateImageCheckStatus.Verdict = v;
    gUpdateImageCheckStatus.Status = status;
    return v;
}

} // namespace

E_UpdateImageVerdict checkUpdateImageFile(FX_MEDIA* check_media, const char* name, FX_FILE* file) {
    gUpdateImageCheckStatus.Checks = gUpdateImageCheckStatus.Checks + 1u;
    gGenericProgressStep = 1;
    UINT status = fx_file_open(check_media, file, name, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        usbx_app_error_count = usbx_app_error_count + 1u;
        return verdict(UPDATE_IMAGE_OPEN_FAILED, status);
    }
    gGenericProgressStep = 2;
    ULONG actual = 0;
    status = fx_file_seek(file, 0);
    if (status == FX_SUCCESS) {
        status = imxFileRead(file, mHeaderBytes, TLQ_UPDATE_HEADER_BYTES, &actual, IMX_USB_READ_PREFLIGHT);
    }
    // A short read with a good status also fails here, but only a bad status is counted as an
    // application error.
    if (status != FX_SUCCESS || actual != TLQ_UPDATE_HEADER_BYTES) {
        if (status != FX_SUCCESS) {
            usbx_app_error_count = usbx_app_error_count + 1u;
        }
        return verdict(UPDATE_IMAGE_HEADER_READ_FAILED, status);
    }
    updateHeaderDecode(mHeaderBytes, &gUpdateHeader);
    if (waitForUpdateCommunicationsStop() == 0) {
        return verdict(UPDATE_IMAGE_HANDSHAKE_FAILED, 0);
    }
    uint32_t crc = 0;
    const uint32_t crc_ok = updateHeaderCrc(mHeaderBytes, &crc);
    // Resumed before the CRC is compared, so a mismatch still releases the handshake.
    resumeUpdateCommunications();
    if (crc_ok == 0 || crc != gUpdateHeader.Crc) {
        return verdict(UPDATE_IMAGE_HEADER_CRC, 0);
    }
    memcpy(gIoTargetSoftwareVersion, &gUpdateHeader.Title[8], 8);
    gIoTargetSoftwareVersion[8] = 0;
    // Once the layout holds, the size fits 32 bits: at most 256 + 0x400000 + 0x480000 = 8913152
    // bytes.
    if (isTlqUpdateLayoutValid(&gUpdateHeader, file->fx_file_current_file_size) == 0) {
        return verdict(UPDATE_IMAGE_LAYOUT, 0);
    }
    gImxUsbMetrics.ImageBytes = static_cast<uint32_t>(file->fx_file_current_file_size);
    gGenericProgressStep = 3;
    if (isTlqUpdateMachineAccepted(gUpdateHeader.MachineMask, gRamConfig.Sys_MachineType) == 0) {
        return verdict(UPDATE_IMAGE_MACHINE, 0);
    }
    if (preflightTlqUpdatePayloads(file, &gUpdateHeader) == 0) {
        return verdict(UPDATE_IMAGE_PAYLOAD, 0);
    }
    return verdict(UPDATE_IMAGE_ACCEPTED, 0);
}
