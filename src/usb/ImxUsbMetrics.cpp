#include "usb/ImxUsbMetrics.h"

#include "bsp_api.h"
#include "usb/UsbService.h"

S_ImxUsbMetrics gImxUsbMetrics TLQ_NOINIT;

void imxRecordFileXStatus(UINT status) {
    if (status == FX_SUCCESS) {
        return;
    }
    S_ImxUsbMetrics& m = gImxUsbMetrics;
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
        m.PreflightReadBytes += length;
        m.PreflightMaxReadBytes = length > m.PreflightMaxReadBytes ? length : m.PreflightMaxReadBytes;
    } else {
        m.StagingReadTicks += ticks;
        m.StagingReadCalls += 1u;
        m.StagingReadBytes += length;
        m.StagingMaxReadBytes = length > m.StagingMaxReadBytes ? length : m.StagingMaxReadBytes;
    }
    imxRecordFileXStatus(status);
    return status;
}
