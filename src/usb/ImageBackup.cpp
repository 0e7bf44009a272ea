/*
 * Writes a backup of the running firmware to the drive as an update image: the encoded header,
 * then the code flash, then the sound area of the QSPI flash. saveUpdateImageToUSB runs the steps
 * in a fixed order, each only when the one before returned kOk: openTemporaryFile, buildHeader,
 * writeImage, close and flush, and then swapInNewImage. buildHeader fills gUpdateHeader and the
 * encoded bytes that writeImage puts at offset 0. The file handle and those bytes are file-scope
 * state shared by the steps, and gGenericProgressStep and gGenericProgressPercent show the work as
 * it goes.
 */
#include "usb/ImageBackup.h"

#include <stdio.h>
#include <string.h>

#include "Board/Jrw_Qspi.h"
#include "bsp_memory_windows.h"
#include "clock/RtcClock.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateImage.h"
#include "usb/UsbCommStop.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

namespace {

// Each step returns 0 on success; any other value is a progress failure code that ends up in
// gGenericProgressPercent.
constexpr uint32_t kOk = 0;
// The earlier release writes the image straight under its final name (a previous file of that
// name is deleted first); this release writes a temporary file and swaps it in.
constexpr const char* kWorkingFileName =
    kAppEarlierRelease ? USB_IMAGE_FINAL_FILE_NAME : USB_IMAGE_TEMP_FILE_NAME;

// Open from openTemporaryFile until saveUpdateImageToUSB closes it.
FX_FILE mImageFile;
// The header exactly as it goes into the file, encoded by buildHeader from gUpdateHeader.
uint8_t mImageHeaderBytes[TLQ_UPDATE_HEADER_BYTES];

// Any status other than FX_SUCCESS becomes the drive failure code.
uint32_t drive(UINT status) {
    return status == FX_SUCCESS ? kOk : GENERIC_PROGRESS_FAILED_STORAGE;
}

// Lets a delete or rename of a name that is not on the drive count as done.
bool succeededOrMissing(UINT status) {
    return status == FX_SUCCESS || status == FX_NOT_FOUND;
}

// CRC of a region read through the sequential buffer (the code flash starts at address 0, which
// is not handed to the CRC unit as a pointer), under the stop handshake.
uint32_t regionCrc(const uint8_t* source, uint32_t length, uint32_t* crc) {
    // Without the stop nothing is read and *crc is left unwritten; the caller gets the check
    // failure.
    if (waitForUpdateCommunicationsStop() == 0) {
        return GENERIC_PROGRESS_FAILED_CHECK;
    }
    const ULONG start = tx_time_get();
    uint8_t* buffer = usbSequentialBuffer();
    // Each piece is fed the value left by the one before, so the pieces chain into one CRC over
    // the region.
    uint32_t value = CRC_SEED_FOR_UPDATE;
    uint32_t ok = 1;
    for (uint32_t done = 0; done < length && ok != 0;) {
        // Pieces are as large as the sequential buffer, the last one shorter when the length is
        // not a multiple of it; the loop stops at the first failing piece.
        const uint32_t piece =
            length - done < USB_SEQUENTIAL_BUFFER_BYTES ? length - done : USB_SEQUENTIAL_BUFFER_BYTES;
        memcpy(buffer, source + done, piece);
        ok = updateImageCrc(buffer, piece, value, &value);
        done += piece;
    }
    gImxUsbMetrics.SourceCrcTicks += tx_time_get() - start;
    // Reached on every path after a successful stop, so the handshake is always released.
    resumeUpdateCommunications();
    *crc = value;
    return ok != 0 ? kOk : GENERIC_PROGRESS_FAILED_CHECK;
}

// Step 2. The clock sync sets the time stamped on the new file; a failure there is only counted.
// Any file under the working name is deleted first, because FileX will not create a name that
// exists; in the earlier release that deletes the previous image.
uint32_t openTemporaryFile(void) {
    gGenericProgressStep = 2;
    if (FileXSyncSystemClockFromRtc() != FX_SUCCESS) {
        usbx_app_error_count = usbx_app_error_count + 1u;
    }
    UINT status = fx_file_delete(media, kWorkingFileName);
    // A missing file is recorded as success so the metrics keep only real failures.
    imxRecordFileXStatus(status == FX_NOT_FOUND ? FX_SUCCESS : status);
    if (!succeededOrMissing(status)) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    status = fx_file_create(media, kWorkingFileName);
    imxRecordFileXStatus(status);
    if (status == FX_SUCCESS) {
        status = fx_file_open(media, &mImageFile, kWorkingFileName, FX_OPEN_FOR_WRITE);
        imxRecordFileXStatus(status);
    }
    tx_thread_sleep(1);
    return drive(status);
}

// Steps 4 to 8: CRCs over the code region, whose length is always TLQ_UPDATE_MAIN_MAX_BYTES, and
// over the sound area, then the title, format version and machine mask.
uint32_t buildHeader(void) {
    S_UpdateHeaderStructure& header = gUpdateHeader;
    gGenericProgressStep = 4;
    header.MainCodeLength = TLQ_UPDATE_MAIN_MAX_BYTES;
    uint32_t failure =
        regionCrc(tlq_code_flash(TLQ_CODE_FLASH_ADDRESS), header.MainCodeLength, &header.MainCodeCrc);
    tx_thread_sleep(1);
    if (failure != kOk) {
        return failure;
    }
    gGenericProgressStep = 7;
    header.AudioLength = USB_IMAGE_SOUND_BYTES;
    (void)JrwQspiClose();
    failure = regionCrc(tlq_qspi_window(USB_IMAGE_SOUND_ADDRESS), header.AudioLength, &header.AudioCrc);
    tx_thread_sleep(1);
    if (failure != kOk) {
        return failure;
    }
    // Step 8. snprintf cuts the title to the size of the field and terminates it.
    gGenericProgressStep = 8;
    (void)snprintf(reinterpret_cast<char*>(header.Title), sizeof(header.Title), "%s  %s %s",
                   USB_IMAGE_VERSION_TEXT, USB_IMAGE_FINAL_FILE_NAME, USB_IMAGE_RIGHTS_NOTICE);
    header.UpdateVersion = TLQ_UPDATE_FORMAT_VERSION;
    // A machine of type VUNE marks the image for both kinds of machine; any other only for TLQ.
    header.MachineMask = gRamConfig.Sys_MachineType == MACHINE_TYPE_VUNE
                             ? UPDATE_FOR_TLQ_BIT | UPDATE_FOR_VUNE_BIT
                             : UPDATE_FOR_TLQ_BIT;
    // This first encoding carries Crc as zeroed by saveUpdateImageToUSB; the header CRC is taken
    // over those bytes and stored, and the second encoding puts it into the bytes that are
    // written.
    updateHeaderEncode(&header, mImageHeaderBytes);
    const uint32_t crc_ok = updateHeaderCrc(mImageHeaderBytes, &header.Crc);
    updateHeaderEncode(&header, mImageHeaderBytes);
    tx_thread_sleep(1);
    return crc_ok != 0 ? kOk : GENERIC_PROGRESS_FAILED_CHECK;
}

// Steps 9 to 12: the header at offset 0, then the code region, then the sound area.
uint32_t writeImage(void) {
    gGenericProgressStep = 9;
    UINT status = fx_file_seek(&mImageFile, 0);
    imxRecordFileXStatus(status);
    if (status == FX_SUCCESS) {
        status = imxFileWrite(&mImageFile, mImageHeaderBytes, TLQ_UPDATE_HEADER_BYTES);
    }
    tx_thread_sleep(1);
    if (status != FX_SUCCESS) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    gGenericProgressStep = 10;
    gGenericProgressPercent = 0;
    const S_UpdateHeaderStructure& header = gUpdateHeader;
    // Each region must be a whole number of update blocks before any of it is written.
    if (header.MainCodeLength % TLQ_UPDATE_BLOCK_SIZE != 0) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    uint32_t last_progress = 0;
    // Only the code region passes last_progress, so only it yields the thread when the percent
    // changes: a region of 4096 pieces sleeps about 100 times instead of 4096.
    if (imxWriteRegion(&mImageFile, tlq_code_flash(TLQ_CODE_FLASH_ADDRESS), header.MainCodeLength,
                       &last_progress) == 0) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    gGenericProgressStep = 12;
    if (header.AudioLength % TLQ_UPDATE_BLOCK_SIZE != 0) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    (void)JrwQspiClose();
    return imxWriteRegion(&mImageFile, tlq_qspi_window(USB_IMAGE_SOUND_ADDRESS), header.AudioLength,
                          nullptr) != 0
               ? kOk
               : GENERIC_PROGRESS_FAILED_STORAGE;
}

// Any failure of the attribute read, not only a missing name, reads as absent.
bool nameExists(const char* name) {
    UINT attributes = 0;
    return fx_file_attributes_read(media, name, &attributes) == FX_SUCCESS;
}

// Puts the new file under the final name. Returns the failure (or kOk) and tells whether the new
// file was published. A rename that reports a failure may still have moved its name (its entry
// reaches the drive with a later write), so after a failed rename the names on the drive decide
// where the previous and the new image are.
uint32_t swapInNewImage(bool* published) {
    // A backup left from an earlier run is removed so the previous image can take the backup name.
    UINT status = fx_file_delete(media, USB_IMAGE_BACKUP_FILE_NAME);
    imxRecordFileXStatus(status == FX_NOT_FOUND ? FX_SUCCESS : status);
    if (!succeededOrMissing(status)) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    const ULONG start = tx_time_get();
    // FX_NOT_FOUND here means there is no previous image: previous_moved stays false, so nothing
    // is put back later.
    status = fx_file_rename(media, USB_IMAGE_FINAL_FILE_NAME, USB_IMAGE_BACKUP_FILE_NAME);
    gImxUsbMetrics.RenameTicks += tx_time_get() - start;
    bool previous_moved = status == FX_SUCCESS;
    if (!succeededOrMissing(status)) {
        imxRecordFileXStatus(status);
        // Final name gone and backup present means the failed rename did move the previous image,
        // so it is renamed back.
        if (!nameExists(USB_IMAGE_FINAL_FILE_NAME) && nameExists(USB_IMAGE_BACKUP_FILE_NAME)) {
            (void)imxFileRename(USB_IMAGE_BACKUP_FILE_NAME, USB_IMAGE_FINAL_FILE_NAME);
        }
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    uint32_t failure = kOk;
    if (imxFileRename(USB_IMAGE_TEMP_FILE_NAME, USB_IMAGE_FINAL_FILE_NAME) != FX_SUCCESS) {
        failure = GENERIC_PROGRESS_FAILED_STORAGE;
        // Temp name still present or final name missing: the new file did not take the final name,
        // so the previous image is put back if it was moved, and saveUpdateImageToUSB then deletes
        // the temporary file.
        if (nameExists(USB_IMAGE_TEMP_FILE_NAME) || !nameExists(USB_IMAGE_FINAL_FILE_NAME)) {
            if (previous_moved) {
                (void)imxFileRename(USB_IMAGE_BACKUP_FILE_NAME, USB_IMAGE_FINAL_FILE_NAME);
            }
            return failure;
        }
        // The new file holds the final name after all: it is published.
    }
    *published = true;
    // The new name reaches the drive before the previous image under the backup name is deleted.
    if (imxMediaFlush() != FX_SUCCESS) {
        failure = GENERIC_PROGRESS_FAILED_STORAGE;
    }
    if (previous_moved) {
        status = fx_file_delete(media, USB_IMAGE_BACKUP_FILE_NAME);
        imxRecordFileXStatus(status);
        if (status != FX_SUCCESS || imxMediaFlush() != FX_SUCCESS) {
            failure = GENERIC_PROGRESS_FAILED_STORAGE;
        }
    }
    return failure;
}

} // namespace

// Step 1. Zeroing gUpdateHeader gives buildHeader zero fields to start from, including the Crc
// field that the header CRC is taken over.
void saveUpdateImageToUSB(void) {
    imxUsbMetricsStart(IMX_USB_OPERATION_SAVE, USB_IMAGE_FILE_BYTES);
    gGenericProgressPercent = 0;
    gGenericProgressStep = 1;
    memset(&gUpdateHeader, 0, sizeof(gUpdateHeader));
    tx_thread_sleep(1);

    uint32_t failure = openTemporaryFile();
    // Only an opened file is closed; after an open failure there is nothing to close.
    const bool opened = failure == kOk;
    if (failure == kOk) {
        failure = buildHeader();
    }
    if (failure == kOk) {
        failure = writeImage();
    }
    if (opened) {
        const uint32_t closed = drive(imxFileClose(&mImageFile));
        // A close failure is reported only when no earlier step failed, so the first failure is
        // the one kept.
        failure = failure != kOk ? failure : closed;
    }
    if (failure == kOk) {
        // The file's data is flushed to the drive before the file takes the final name.
        failure = drive(imxMediaFlush());
    }
    bool published = false;
    if (kAppEarlierRelease) {
        published = true; // the file holds its final name from the start
    } else if (failure == kOk) {
        failure = swapInNewImage(&published);
    }
    // An unpublished file under the temporary name is removed; the results are ignored because the
    // failure is already set.
    if (!published) {
        (void)fx_file_delete(media, USB_IMAGE_TEMP_FILE_NAME);
        (void)fx_media_flush(media);
    }
    // The progress word ends with the failure code, or with GENERIC_PROGRESS_SUCCESS.
    gGenericProgressPercent = failure != kOk ? failure : GENERIC_PROGRESS_SUCCESS;
    imxUsbMetricsFinish(failure == kOk ? 1u : 0u);
}
