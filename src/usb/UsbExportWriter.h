// The CSV log export writer (USB Thread): writes the export text (UsbExportCsv.h) of a set of
// records to the drive and, on the store path, publishes it through a temporary file with every
// phase reported, then reads its size and completion marker back.
//
// Store path: "JRWE.TMP" is deleted, created and opened; the text goes through the 128 KiB
// sequential buffer in file writes of at most 32 KiB; the file is closed and the media flushed;
// the destination is deleted, the temporary file renamed to it, the media flushed and the
// published file verified. Plain path: the destination itself is written, record by record
// filtered by the range, without a storage block or marker; an existing file of that name is
// deleted first, so that a shorter export leaves no stale tail of an older one.
//
// The caller (copyExportFromSdToUsb) takes the staged records and the store's figures from the SD
// card service, reports the phases to it and ends the export there.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "fx_api.h"
#include "usb/UsbExportCsv.h"

#define MAX_EXPORT_LOG_RECORDS_WRITTEN 225260u
#define JRW_USB_FILE_WRITE_CHUNK_BYTES 32768u
#define USB_EXPORT_TEMPORARY_FILE_NAME "JRWE.TMP"
#define USB_EXPORT_VERIFY_MISMATCH 8u // status of a verify that found other bytes

// Phases of the store path's publication, as the SD card service numbers them.
#define USB_EXPORT_PHASE_NONE 0u
#define USB_EXPORT_PHASE_TEMP_DELETE 1u
#define USB_EXPORT_PHASE_TEMP_CREATE 2u
#define USB_EXPORT_PHASE_TEMP_OPEN 3u
#define USB_EXPORT_PHASE_CONTENT_WRITE 4u
#define USB_EXPORT_PHASE_FILE_CLOSE 5u
#define USB_EXPORT_PHASE_MEDIA_FLUSH 6u
#define USB_EXPORT_PHASE_DESTINATION_DELETE 7u
#define USB_EXPORT_PHASE_FINAL_RENAME 8u
#define USB_EXPORT_PHASE_FINAL_FLUSH 9u
#define USB_EXPORT_PHASE_FINAL_VERIFY 10u

// Timings and counts of the store path's publication (the SD card service's publication metrics,
// field for field).
typedef struct S_UsbExportWriteMetrics {
    uint32_t RowBuildTicks; // the row phase less the file writes in it
    uint32_t FileWriteTicks;
    uint32_t FileCloseTicks;
    uint32_t MediaFlushTicks;
    uint32_t FileRenameTicks;
    uint32_t FileWriteCalls;
    uint32_t FileBytesRequested; // the expected file size
    uint32_t MaxFileWriteBytes;
    uint32_t BufferedFlushes;
    uint32_t BufferCapacity;
} S_UsbExportWriteMetrics;

typedef struct S_UsbExportJob {
    bool StorePath;
    const char* FileName; // the destination in the root directory
    const S_LogRecord* Records;
    uint32_t RecordCount;
    int64_t StartUtc; // the range lines (Unix seconds)
    int64_t EndUtc;
    uint32_t StartJrw; // the plain path's filter (seconds since 2017)
    uint32_t EndJrw;
    const char* Model;
    uint32_t SerialNumber;
    S_UsbExportStorageSummary Summary; // store path
    // Store path: called with each phase before it (status 0) and after it (its status).
    void (*ReportPhase)(uint32_t phase, uint32_t status);
} S_UsbExportJob;

// ----- the export job (USB Thread) -----
// Written by the export screens before the request: the destination in the root directory and
// the requested range in Unix seconds, for the range lines. The SD card service's request takes
// them with the range; the job writes what it took (SdCardExport.h).
#define USB_EXPORT_FILE_NAME_BYTES 50u
extern char gExportToUsbFileName[USB_EXPORT_FILE_NAME_BYTES];
extern volatile int64_t gStartTimeUtcSeconds;
extern volatile int64_t gEndTimeUtcSeconds;
// Runs while gIsNewSaveLogRecordsFromSdToUsb is 1: the store path when the SD card service's
// export is staged and complete, else the plain path (refused with 900 while the card holds the
// log store); the staged export is always ended at the SD card service; gIsExportingData = 0.
void copyExportFromSdToUsb(void);
// A staged export that no drive will take ends here (USB Thread, before it serves its requests,
// also while it waits for a drive): failed with no media when the drive session it belongs to has
// ended, or, requested without a drive, when none was committed in time (SdCardExport.h).
void usbExpireStagedExport(void);

// Writes the export of `job` on `media`; `metrics` are zeroed first (the plain path records none).
// Sets gGenericProgressPercent (1000 on success, else 900 or 902) and returns 0 on success, else
// the status of the failed step (USB_EXPORT_VERIFY_MISMATCH for a failed verify or a count of
// rows other than the records selected).
UINT usbWriteExportJob(const S_UsbExportJob* job, S_UsbExportWriteMetrics* metrics);

// The buffered writes of the open export file.
UINT usbWriteExportText(const char* text, uint32_t length, bool buffered, S_UsbExportWriteMetrics* metrics);
UINT usbFlushJrwExportBuffer(S_UsbExportWriteMetrics* metrics);
UINT usbWriteExportFileTimed(const void* data, uint32_t length, S_UsbExportWriteMetrics* metrics);
// Opens `name`: its size must be `expected_bytes` and, with a marker, its last bytes the marker.
UINT usbVerifyPublishedJrwExport(const char* name, uint32_t expected_bytes, const char* marker);
