// Transfer metrics of the image jobs (backup and update), for a debugger: kept in RAM that a reset
// does not clear, so the record of an update survives the restart that ends it. The timed file
// helpers below are the calls both jobs make on the drive: each is one file-system call on
// `media`, timed into its field, with a failure recorded.
#pragma once

#include <stdint.h>

#include "fx_api.h"

#define IMX_USB_METRICS_MAGIC 0x494D5855u
#define IMX_USB_METRICS_VERSION 3u
#define IMX_USB_OPERATION_SAVE 1u
#define IMX_USB_OPERATION_UPDATE 2u
#define IMX_USB_RESULT_IN_PROGRESS 0u
#define IMX_USB_RESULT_SUCCESS 1u
#define IMX_USB_RESULT_FAILED 2u
#define IMX_USB_READ_PREFLIGHT 1u
#define IMX_USB_READ_STAGING 2u

typedef struct S_ImxUsbMetrics {
    uint32_t Magic;
    uint32_t Version;
    uint32_t Operation;
    uint32_t Result;
    uint32_t BufferCapacity;
    uint32_t ImageBytes;
    uint32_t StartTicks;
    uint32_t TotalTicks;
    uint32_t AllocateTicks;
    uint32_t SourceCrcTicks;
    uint32_t SourceCopyTicks;
    uint32_t FileWriteTicks;
    uint32_t FileWriteCalls;
    uint32_t FileBytesRequested;
    uint32_t MaxFileWriteBytes;
    uint32_t FileCloseTicks;
    uint32_t MediaFlushTicks;
    uint32_t RenameTicks;
    uint32_t PreflightReadTicks;
    uint32_t PreflightReadCalls;
    uint32_t PreflightReadBytes;
    uint32_t PreflightMaxReadBytes;
    uint32_t StagingReadTicks;
    uint32_t StagingReadCalls;
    uint32_t StagingReadBytes;
    uint32_t StagingMaxReadBytes;
    uint32_t QspiProgramTicks;
    uint32_t LastFileXStatus;
    uint32_t FailureProgressStep;
    uint32_t FailureProgressPercent;
    uint32_t FileXErrorCount;
    uint32_t FirstFileXStatus;
} S_ImxUsbMetrics;
static_assert(sizeof(S_ImxUsbMetrics) == 32 * 4, "metrics record layout");

extern S_ImxUsbMetrics gImxUsbMetrics;

// Zeroes the record and starts it for `operation` (IMX_USB_OPERATION_SAVE or _UPDATE).
void imxUsbMetricsStart(uint32_t operation, uint32_t image_bytes);
// Ends it: total time and the result.
void imxUsbMetricsFinish(uint32_t success);

// Ignores 0; otherwise keeps the first failure, the last one, the progress step and percent at it,
// and counts it.
void imxRecordFileXStatus(UINT status);
// One timed file read; `phase` IMX_USB_READ_PREFLIGHT or IMX_USB_READ_STAGING names the metrics.
UINT imxFileRead(FX_FILE* file, void* buffer, ULONG length, ULONG* actual, uint32_t phase);
// One timed write (FileWriteTicks, with calls, bytes and the largest request).
UINT imxFileWrite(FX_FILE* file, const void* data, ULONG length);
// One timed rename on `media` (RenameTicks).
UINT imxFileRename(const char* old_name, const char* new_name);
// One timed flush of `media` (MediaFlushTicks).
UINT imxMediaFlush(void);
// One timed close (FileCloseTicks).
UINT imxFileClose(FX_FILE* file);
// Writes `length` bytes from `source` in pieces of at most 1024 bytes, each copied into the
// sequential buffer first (SourceCopyTicks); after each piece gGenericProgressPercent is bytes
// done x 100 / length, and when `last_progress` is given and the value changed it is stored there
// and the thread sleeps 2 ticks. 1, or 0 on a failed write (counted in usbx_app_error_count).
uint32_t imxWriteRegion(FX_FILE* file, const uint8_t* source, uint32_t length, uint32_t* last_progress);
