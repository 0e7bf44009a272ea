/*
 * Keeps the metrics record of the current image job and wraps each file-system call the jobs make,
 * timing it into the record. imxUsbMetricsStart must open a job because it clears the record; the
 * wrappers then add to their fields, and imxRecordFileXStatus notes each failure with the progress
 * step and percent of that moment. imxUsbMetricsFinish sets the total time and the result.
 * imxWriteRegion copies a memory region into a file through the shared sequential buffer and
 * imxFileWrite.
 */
#include "usb/ImxUsbMetrics.h"

#include <string.h>

#include "bsp_api.h"
#include "usb/UpdateImage.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

// Not zeroed at startup, so after a reset it holds what the last job left.
S_ImxUsbMetrics gImxUsbMetrics TLQ_NOINIT;

namespace {

constexpr ULONG kRegionProgressSleepTicks = 2;

uint32_t larger(uint32_t a, uint32_t b) {
    return a > b ? a : b;
}

} // namespace

// Magic and version are set after the clear so that a debugger can tell a started record from
// leftover RAM; Result stays 0, which is IMX_USB_RESULT_IN_PROGRESS, until imxUsbMetricsFinish.
void imxUsbMetricsStart(uint32_t operation, uint32_t image_bytes) {
    S_ImxUsbMetrics& m = gImxUsbMetrics;
    memset(&m, 0, sizeof(m));
    m.Magic = IMX_USB_METRICS_MAGIC;
    m.Version = IMX_USB_METRICS_VERSION;
    m.Operation = operation;
    m.BufferCapacity = USB_SEQUENTIAL_BUFFER_BYTES;
    m.ImageBytes = image_bytes;
    m.StartTicks = tx_time_get();
}

void imxUsbMetricsFinish(uint32_t success) {
    // Unsigned subtraction gives the right duration even when the tick counter wraps during the
    // job.
    gImxUsbMetrics.TotalTicks = tx_time_get() - gImxUsbMetrics.StartTicks;
    gImxUsbMetrics.Result = success != 0 ? IMX_USB_RESULT_SUCCESS : IMX_USB_RESULT_FAILED;
}

void imxRecordFileXStatus(UINT status) {
    if (status == FX_SUCCESS) {
        return;
    }
    S_ImxUsbMetrics& m = gImxUsbMetrics;
    // FirstFileXStatus is set only while the count is still 0; later failures change only
    // LastFileXStatus.
    if (m.FileXErrorCount == 0) {
        m.FirstFileXStatus = status;
    }
    m.LastFileXStatus = status;
    m.FailureProgressStep = gGenericProgressStep;
    m.FailureProgressPercent = gGenericProgressPercent;
    m.FileXErrorCount = m.FileXErrorCount + 1u;
}

UINT imxFileRead(FX_FILE* file, void* buffer, ULONG length, ULONG* actual, uint32_t phase) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_read(file, buffer, length, actual);
    const uint32_t ticks = tx_time_get() - start;
    S_ImxUsbMetrics& m = gImxUsbMetrics;
    if (phase == IMX_USB_READ_PREFLIGHT) {
        m.PreflightReadTicks += ticks;
        m.PreflightReadCalls += 1u;
        // Counts the requested length, not the bytes actually read.
        m.PreflightReadBytes += length;
        m.PreflightMaxReadBytes = larger(length, m.PreflightMaxReadBytes);
    } else {
        m.StagingReadTicks += ticks;
        m.StagingReadCalls += 1u;
        m.StagingReadBytes += length;
        m.StagingMaxReadBytes = larger(length, m.StagingMaxReadBytes);
    }
    imxRecordFileXStatus(status);
    return status;
}

UINT imxFileWrite(FX_FILE* file, const void* data, ULONG length) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_write(file, data, length);
    S_ImxUsbMetrics& m = gImxUsbMetrics;
    m.FileWriteTicks += tx_time_get() - start;
    m.FileWriteCalls += 1u;
    m.FileBytesRequested += length;
    m.MaxFileWriteBytes = larger(length, m.MaxFileWriteBytes);
    imxRecordFileXStatus(status);
    return status;
}

UINT imxFileRename(const char* old_name, const char* new_name) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_rename(media, old_name, new_name);
    gImxUsbMetrics.RenameTicks += tx_time_get() - start;
    imxRecordFileXStatus(status);
    return status;
}

UINT imxMediaFlush(void) {
    const ULONG start = tx_time_get();
    const UINT status = fx_media_flush(media);
    gImxUsbMetrics.MediaFlushTicks += tx_time_get() - start;
    imxRecordFileXStatus(status);
    return status;
}

UINT imxFileClose(FX_FILE* file) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_close(file);
    gImxUsbMetrics.FileCloseTicks += tx_time_get() - start;
    imxRecordFileXStatus(status);
    return status;
}

uint32_t imxWriteRegion(FX_FILE* file, const uint8_t* source, uint32_t length, uint32_t* last_progress) {
    uint8_t* buffer = usbSequentialBuffer();
    uint32_t done = 0;
    while (done < length) {
        const uint32_t piece =
            length - done < IMX_USB_TRANSFER_BYTES ? length - done : IMX_USB_TRANSFER_BYTES;
        const ULONG copy_start = tx_time_get();
        // The piece goes through the sequential buffer, so the file system is handed a RAM buffer
        // rather than a pointer into flash, where the code flash starts at address 0.
        memcpy(buffer, source + done, piece);
        gImxUsbMetrics.SourceCopyTicks += tx_time_get() - copy_start;
        if (imxFileWrite(file, buffer, piece) != FX_SUCCESS) {
            usbx_app_error_count = usbx_app_error_count + 1u;
            return 0;
        }
        done += piece;
        // The product is 64-bit because done x 100 overflows 32 bits once done passes 42,949,672.
        // Example for 4 MiB: 1024 bytes give 0 percent and 41,944 bytes give 1.
        const uint32_t percent = static_cast<uint32_t>(uint64_t{done} * 100u / length);
        gGenericProgressPercent = percent;
        if (last_progress != nullptr && *last_progress != percent) {
            *last_progress = percent;
            // Sleeping only when the percent changes lets other threads run about 100 times per
            // region instead of after every piece.
            tx_thread_sleep(kRegionProgressSleepTicks);
        }
    }
    return 1;
}
