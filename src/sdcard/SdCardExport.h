// Customer export staging (docs/chart-cache.md): the export screens request an export of a time
// range; the SD Card Thread plans the range on the store, proves in slices of 16 records that no
// record of it is missing, and stages its records in SDRAM; the USB Thread writes them as a CSV
// file and reports its phases back.
//
// The status block gJrwExportStatus has one writer at a time, fixed by its state: the request (any
// thread, usually the GUIX thread) writes it only while no export is requested, scanning or staged;
// the SD Card Thread while it is requested or scanning; the USB Thread while it is staged (its
// publication calls, and the failure of a staged export no drive took). Each change is a
// publication of gJrwExportStatusSequence (odd while it is written) through the firmware's one
// publication helper (sdcard/SdCardPublication.h); every reader copies the block whole with
// SdCardGetJrwExportStatus.
//
// The staged records: the SD Card Thread writes gExportDataSdram and gNumLogRecordsInSdram only
// between the begin of an export and its staging, then raises gIsNewSaveLogRecordsFromSdToUsb.
// Requests are refused while an export is staged, so the records stay as staged until the USB
// Thread ends the export. The USB Thread clears the hand-off word before it ends the export, so
// that an export staged after the end keeps its own hand-off.
//
// A staged export belongs to the drive session that was committed when it was requested: the USB
// Thread writes it in that session only, and fails it (USB_IO, no media) when that session has
// ended; an export requested without a drive is written in the first session committed within
// JRW_EXPORT_DRIVE_WAIT_TICKS of its staging, and failed after that time.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "bsp_sdram_section.h"
#include "chamber/AppLogRecord.h"
#include "store/JrwTripleCircular.h"

// ----- the range (written by the export screens before the request, taken by the request) -----
extern volatile uint32_t gStartTimeJrwSeconds;        // first second of the range (system time)
extern volatile uint32_t gEndTimeJrwSeconds;          // last second of the range
extern volatile uint32_t gEnteredStartTimeJrwSeconds; // the start as the operator entered it

// ----- the staged records -----
#define MAX_EXPORT_LOG_RECORDS 225260u
#define EXPORT_DATA_ARRAY_RECORDS 225270u
#define JRW_EXPORT_RECORDS_PER_SLICE 16u
// In the SDRAM section .tlq_export.
TLQ_SDRAM_ARRAY_EXTERN(S_LogRecord, gExportDataSdram, EXPORT_DATA_ARRAY_RECORDS);
extern volatile uint32_t gNumLogRecordsInSdram;

// ----- request and hand-off words -----
extern volatile uint32_t gIsNewUsbExportLogProcess;       // request for the SD Card Thread
extern volatile uint32_t gIsNewSaveLogRecordsFromSdToUsb; // hand-off to the USB Thread (defined there)
extern volatile uint32_t gIsExportingData;                // 1 from the begin to the end of the export
extern volatile uint32_t gJrwExportNextRequestId;         // the last id handed out
extern volatile bool gJrwExportCancelRequested;           // nothing sets it in this release

// ----- the status -----
// The export file's name with its terminating zero, as the export screens build it.
#define JRW_EXPORT_FILE_NAME_BYTES 50u
// A staged export waits this long for a drive when it was requested without one (ticks from its
// staging).
#define JRW_EXPORT_DRIVE_WAIT_TICKS 3000u
// The USB status a staged export fails with when no drive takes it: no media.
#define JRW_EXPORT_USB_STATUS_NO_MEDIA 0x18u
typedef enum E_JrwExportState : uint8_t {
    JRW_EXPORT_IDLE = 0,
    JRW_EXPORT_REQUESTED = 1,
    JRW_EXPORT_SCANNING = 2,
    JRW_EXPORT_STAGED = 3,
    JRW_EXPORT_PUBLISHED = 4,
    JRW_EXPORT_FAILED = 5,
    JRW_EXPORT_CANCELLED = 6,
} E_JrwExportState;

typedef enum E_JrwExportReason : uint8_t {
    JRW_EXPORT_REASON_NONE = 0,
    JRW_EXPORT_REASON_RANGE_NOT_RETAINED = 1,
    JRW_EXPORT_REASON_RETAINED_DATA_GAP = 2,
    JRW_EXPORT_REASON_JRW_MEDIA_IO = 3,
    JRW_EXPORT_REASON_USB_IO = 4,
    JRW_EXPORT_REASON_INVALID_REQUEST = 5,
    JRW_EXPORT_REASON_EXPORT_CAPACITY = 6,
    JRW_EXPORT_REASON_CANCELLED = 7,
} E_JrwExportReason;

// Phases of the USB Thread's publication of the file.
typedef enum E_JrwExportUsbPhase : uint8_t {
    JRW_EXPORT_USB_PHASE_NONE = 0,
    JRW_EXPORT_USB_PHASE_TEMP_DELETE = 1,
    JRW_EXPORT_USB_PHASE_TEMP_CREATE = 2,
    JRW_EXPORT_USB_PHASE_TEMP_OPEN = 3,
    JRW_EXPORT_USB_PHASE_CONTENT_WRITE = 4,
    JRW_EXPORT_USB_PHASE_FILE_CLOSE = 5,
    JRW_EXPORT_USB_PHASE_MEDIA_FLUSH = 6,
    JRW_EXPORT_USB_PHASE_DESTINATION_DELETE = 7,
    JRW_EXPORT_USB_PHASE_FINAL_RENAME = 8,
    JRW_EXPORT_USB_PHASE_FINAL_FLUSH = 9,
    JRW_EXPORT_USB_PHASE_FINAL_VERIFY = 10,
    JRW_EXPORT_USB_PHASE_DEVICE_STOP = 11,
    JRW_EXPORT_USB_PHASE_DEVICE_POWER_CYCLE = 12,
    JRW_EXPORT_USB_PHASE_FRESH_VERIFY = 13,
    JRW_EXPORT_USB_PHASE_COMPLETE = 14,
} E_JrwExportUsbPhase;

// Timings and counts of the USB Thread's publication.
typedef struct S_JrwUsbPublicationMetrics {
    uint32_t RowBuildTicks;
    uint32_t FileWriteTicks;
    uint32_t FileCloseTicks;
    uint32_t MediaFlushTicks;
    uint32_t FileRenameTicks;
    uint32_t FileWriteCalls;
    uint32_t FileBytesRequested;
    uint32_t MaxFileWriteBytes;
    uint32_t BufferedFlushes;
    uint32_t BufferCapacity;
} S_JrwUsbPublicationMetrics;

typedef struct S_JrwExportStatus {
    uint32_t RequestId;
    E_JrwExportState State;
    E_JrwExportReason Reason;
    uint32_t JrwStatus; // store status of a failure
    uint32_t UsbStatus;
    E_JrwExportUsbPhase UsbPhase;
    uint32_t FirstUsbFailureStatus;
    uint32_t RequestedStartTimestamp;
    uint32_t RequestedEndTimestamp;
    uint32_t RetainedOldestTimestamp;
    uint32_t RetainedNewestTimestamp;
    uint32_t ActualFirstTimestamp;
    uint32_t ActualLastTimestamp;
    uint64_t SnapshotMediaGeneration;
    uint64_t SnapshotFirstSequence;
    uint64_t SnapshotEndSequence;
    uint64_t RetainedOldestSequence;
    uint64_t RetainedNewestSequence;
    uint64_t ActualFirstSequence;
    uint64_t ActualLastSequence;
    uint64_t FirstFailureSequence;
    uint32_t RetainedRecords;
    uint32_t RecordsScanned;
    uint32_t RecordsSelected;
    uint32_t SnapshotGaps;
    uint32_t RequestedRangeGaps;
    uint32_t HealthyRecords;
    uint32_t DegradedRecords;
    uint32_t RetainedBoundsValid;
    uint32_t Complete;
    uint32_t Published;
    uint32_t StartTick;
    uint32_t EndTick;
    uint32_t ElapsedTicks;
    uint32_t ReadCommands;
    uint32_t ReadBlocks;
    uint32_t MaxReadBlocks;
    uint32_t BulkRefills;
    uint32_t BulkBlocks;
    uint32_t BulkFallbacks;
    uint32_t EnteredStartTimestamp;
    uint32_t UsbTimingValid;
    uint32_t UsbStartTick;
    uint32_t UsbEndTick;
    uint32_t UsbElapsedTicks;
    uint32_t TotalElapsedTicks;
    S_JrwUsbPublicationMetrics UsbMetrics;
    uint32_t RangeLookupTicks;
    uint32_t JrwReadTicks;
    uint32_t ValidationTicks;
    uint32_t StagingTicks;
    uint32_t RangeIndexEntries;
    uint32_t CandidateSegments;
    uint32_t ProofRecords;
    uint32_t RangeIndexFallbacks;
    uint64_t ProofFirstSequence;
    uint64_t ProofEndSequence;
    // The USB Thread's job as it was requested: the drive session the export is tied to (the one
    // committed when it was requested; 0: none was), and the file name and the range in Unix
    // seconds, taken with the range by the request (what the screens set afterwards changes
    // nothing).
    uint32_t UsbSessionGeneration;
    int64_t StartUtcSeconds;
    int64_t EndUtcSeconds;
    char FileName[JRW_EXPORT_FILE_NAME_BYTES];
} S_JrwExportStatus;

extern S_JrwExportStatus gJrwExportStatus;
extern volatile uint32_t gJrwExportStatusSequence;

// ----- other threads -----
// Requests an export of [gStartTimeJrwSeconds, gEndTimeJrwSeconds] (with the entered start) into
// the file gExportToUsbFileName, whose range lines are [gStartTimeUtcSeconds, gEndTimeUtcSeconds]:
// all taken now, into the status block. The new request id, or 0 when refused (an endurance run
// holds the card, or an export is requested, scanning or staged).
uint32_t SdCardRequestJrwCustomerExport(void);
// Copies the whole status block (one publication); a null pointer does nothing.
void SdCardGetJrwExportStatus(S_JrwExportStatus* out);
// The same in one try, for the GUI system thread, which never waits: false (and `out` not to be
// used) while the block is being changed.
bool SdCardTryGetJrwExportStatus(S_JrwExportStatus* out);
// The USB Thread's publication of a staged export; each acts only while the export is staged.
void SdCardStartJrwUsbPublication(void);
void SdCardUpdateJrwUsbPublication(E_JrwExportUsbPhase phase, uint32_t usb_status);
// Ends the export: published for status 0, else failed (USB_IO); `metrics` may be null.
void SdCardFinishJrwExport(uint32_t usb_status, const S_JrwUsbPublicationMetrics* metrics);
// Ends a staged export that no drive takes (USB Thread, before it would take it): failed (USB_IO)
// with `usb_status`.
void SdCardFailStagedJrwExport(uint32_t usb_status);
// The export is requested, scanning or staged.
bool jrwExportInProgress(void);

// ----- the SD Card Thread -----
// The export is scanning (one slice per pass).
bool jrwExportScanning(void);
// The begin of the export requested, with the range and the file name the request took.
void beginJrwCustomerExport(void);
// The begin of an export of [start, end] that no request made (the wrap diagnostic's own, never
// handed to the USB Thread).
void beginJrwCustomerExportOfRange(uint32_t start, uint32_t end);
void serviceJrwCustomerExport(void);
// Endings.
void stageJrwCustomerExport(void);
void failJrwCustomerExport(E_JrwExportReason reason, uint32_t store_status, uint64_t failure_sequence);
void cancelJrwCustomerExport(void);
// A requested export that cannot begin because no usable card is present: it fails as a media
// error, so the screen that waits for it can show the failure.
void dropJrwCustomerExportRequest(void);
// A gap of `gap` sequences as a count (saturated at 0xFFFFFFFF).
uint32_t jrwExportGapCount(uint64_t gap);
// Whether a gap between the previous and the current record read can hide a record of the range.
bool jrwExportGapMayAffectRequestedRange(bool has_previous, uint64_t previous_timestamp, bool has_current,
                                         uint64_t current_timestamp);
// Tests: stages at most `records` records (at most MAX_EXPORT_LOG_RECORDS).
void jrwExportSetStagingLimit(uint32_t records);
