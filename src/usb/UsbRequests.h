// The requests the USB Thread serves, one per pass, in this order:
//   1 gUsbVbusDiagnosticCommand       VBUS power cycle (any non-zero value; also without a drive)
//   2 gUsbWriteSizeDiagnosticCommand  write-size test (any non-zero value)
//   3 gIsSaveCodeImage                running-image backup (exactly 1; cleared before the job)
//   4 gIsUpdateCode                   firmware update (exactly 1; cleared before the job)
//   5 gIsLoadAudioFiles               sound clip loading (exactly 1; cleared before the job)
//   6 gIsWritePidTuningFile           PID tuning file (exactly 1; cleared before the job; also
//                                     served between the rows of an export)
//   7 gIsNewSaveLogRecordsFromSdToUsb CSV log export (exactly 1; the job clears it once the file
//                                     is written, before it ends the export, so that an export
//                                     staged after the end keeps its own hand-off)
// A job that is not built into this release ends its request as a failure: the diagnostics
// report state 3 (failed) in their records, the operator's jobs end with progress 902, the tuning
// file's save is counted as failed and its buffer freed.
#pragma once

#include <stdint.h>

#define USB_VBUS_DIAGNOSTIC_MAGIC 0x56425553u
#define USB_VBUS_DIAGNOSTIC_VERSION 1u
#define USB_WRITE_SIZE_DIAGNOSTIC_MAGIC 0x55575344u
#define USB_WRITE_SIZE_DIAGNOSTIC_VERSION 2u
#define USB_WRITE_SIZE_DIAGNOSTIC_FILES 4u
#define USB_DIAGNOSTIC_STATE_RUNNING 1u
#define USB_DIAGNOSTIC_STATE_PASSED 2u
#define USB_DIAGNOSTIC_STATE_FAILED 3u

typedef struct S_UsbVbusDiagnosticStatus {
    uint32_t Magic;
    uint32_t Version;
    uint32_t State; // 1 running, 2 passed, 3 failed or refused
    uint32_t Command;
    uint32_t StopStatus;
    uint32_t PowerDownStatus;
    uint32_t PowerOnStatus;
    uint32_t PowerCycles;
    uint32_t DisconnectTicks;
    uint32_t OffTicks;
    uint32_t RemountTicks;
    uint32_t MountedAfter;
} S_UsbVbusDiagnosticStatus;

typedef struct S_UsbWriteSizeDiagnosticFileResult {
    uint32_t WriteLimitBytes;
    uint32_t TargetBytes;
    uint32_t ActualBytes;
    uint32_t RowCount;
    uint32_t FileWriteTicks;
    uint32_t FileWriteCalls;
    uint32_t MaxFileWriteBytes;
    uint32_t FileCloseTicks;
    uint32_t MediaFlushTicks;
    uint32_t FileRenameTicks;
    uint32_t VerifyTicks;
    uint32_t FirstFileXStatus;
    uint32_t FinalFileXStatus;
    uint32_t Complete;
} S_UsbWriteSizeDiagnosticFileResult;

typedef struct S_UsbWriteSizeDiagnosticStatus {
    uint32_t Magic;
    uint32_t Version;
    uint32_t State; // 0 idle, 1 running, 2 complete, 3 failed
    uint32_t Command;
    uint32_t TargetBytes;
    uint32_t CurrentFile;
    uint32_t OverallStatus;
    uint32_t StartTick;
    uint32_t EndTick;
    uint32_t TotalTicks;
    S_UsbWriteSizeDiagnosticFileResult Files[USB_WRITE_SIZE_DIAGNOSTIC_FILES];
} S_UsbWriteSizeDiagnosticStatus;

extern S_UsbVbusDiagnosticStatus gUsbVbusDiagnosticStatus;
extern S_UsbWriteSizeDiagnosticStatus gUsbWriteSizeDiagnosticStatus;

// The jobs of the table above, counted as the USB Thread begins each one (since start-up; the
// counters wrap). Only the USB Thread writes them; a debugger or a test host reads them.
typedef enum E_UsbJobKind {
    USB_JOB_VBUS_DIAGNOSTIC = 0,
    USB_JOB_WRITE_SIZE_DIAGNOSTIC = 1,
    USB_JOB_IMAGE_BACKUP = 2,
    USB_JOB_FIRMWARE_UPDATE = 3,
    USB_JOB_SOUND_CLIPS = 4,
    USB_JOB_PID_TUNING_FILE = 5,
    USB_JOB_LOG_EXPORT = 6,
    USB_JOB_KINDS = 7,
} E_UsbJobKind;
extern volatile uint32_t gUsbJobsBegun[USB_JOB_KINDS];

// The VBUS diagnostic, served also while no drive is committed. Returns 1 when it ran.
uint32_t usbServeVbusDiagnostic(void);
// Saves the tuning records handed over (request 6), when they are: 1 when it did. Also called by a
// long job between its own writes (the export, row by row), so that a buffer of the control thread
// never waits longer than one row for the drive (chamber/PidTuneRecording.h).
uint32_t usbServePidTuningSave(void);
// Serves the first request of the table that is set, and only that one; 1 when one was served.
uint32_t usbServeOneRequest(void);
