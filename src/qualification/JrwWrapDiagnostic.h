// Wrap and reclaim diagnostic (qualification leaf 4, service 485): proves that the log store
// wraps around and reclaims its oldest segments, reopens from the card, reads back exactly the
// retained records, and that a customer export over them is staged complete. It reformats the
// whole card with the small qualification layout (2 segments of 8 records per lane) and appends 64
// records: the card's log is gone from the format on, whatever the outcome. It runs within one job
// step of the SD Card Thread, yielding between appends and reads.
//
// A card left in the qualification layout is not used for logging: once no qualification run
// holds it, it is reported as needing initialization until it is commissioned again.
//
// The status block is written by the SD Card Thread and published with
// gJrwWrapDiagnosticStatusSequence; other threads copy it with SdCardGetJrwWrapDiagnosticStatus,
// a debugger reads it in place.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define JRW_WRAP_DIAGNOSTIC_RUN_COMMAND 0x4A575250u    // "JWRP"
#define JRW_WRAP_DIAGNOSTIC_CANCEL_COMMAND 0x4A57434Cu // "JWCL": during the appends or the export

#define JRW_WRAP_DIAGNOSTIC_TOTAL_RECORDS 64u // segments per lane x records per segment x 4
#define JRW_WRAP_DIAGNOSTIC_MIN_GENERATION 7u
#define JRW_WRAP_DIAGNOSTIC_RECORD_SPACING_SECONDS 60u

typedef enum E_JrwWrapDiagnosticState : uint8_t {
    JRW_WRAP_DIAGNOSTIC_IDLE = 0,
    JRW_WRAP_DIAGNOSTIC_RUNNING = 1,
    JRW_WRAP_DIAGNOSTIC_PASSED = 2,
    JRW_WRAP_DIAGNOSTIC_FAILED = 3,
    JRW_WRAP_DIAGNOSTIC_CANCELLED = 4,
} E_JrwWrapDiagnosticState;

#define JRW_WRAP_FAIL_PRECONDITION 1u
#define JRW_WRAP_FAIL_FORMAT 2u
#define JRW_WRAP_FAIL_APPEND 3u
#define JRW_WRAP_FAIL_REOPEN 4u
#define JRW_WRAP_FAIL_GEOMETRY 5u
#define JRW_WRAP_FAIL_READBACK 6u
#define JRW_WRAP_FAIL_EXPORT 7u
#define JRW_WRAP_FAIL_CONTROL_PROGRESS 8u
#define JRW_WRAP_FAIL_STACK_MARGIN 9u

typedef struct S_JrwWrapDiagnosticStatus {
    E_JrwWrapDiagnosticState State;
    uint32_t JrwStatus;
    uint32_t ProgressPermille;
    uint32_t RecordsPlanned;
    uint32_t RecordsAppended;
    uint32_t RecordsRead;
    uint32_t HealthyRecords;
    uint32_t DegradedRecords;
    uint32_t Gaps;
    uint32_t FirstFailureStep;
    uint32_t MaxAppendTicks;
    uint32_t ReopenTicks;
    uint32_t ReadbackTicks;
    uint32_t TotalTicks;
    uint32_t SdStackUsedBytes;
    uint32_t SdStackFreeBytes;
    uint32_t ControllerRunDelta;
    uint32_t HmiRunDelta;
    uint32_t ExportState;
    uint32_t ExportRecordsScanned;
    uint32_t ExportRecordsSelected;
    uint32_t ExportHealthyRecords;
    uint32_t ExportDegradedRecords;
    uint32_t ExportSnapshotGaps;
    uint32_t ExportRequestedGaps;
    uint64_t SegmentGeneration[3];
    uint64_t MediaGeneration;
    uint64_t FirstAppendedSequence;
    uint64_t LastAppendedSequence;
    uint64_t OldestRetainedSequence;
    uint64_t NextSequence;
    uint64_t FirstReadSequence;
    uint64_t LastReadSequence;
    uint64_t ExportFirstSequence;
    uint64_t ExportLastSequence;
    uint32_t FirstTimestamp;
    uint32_t LastTimestamp;
} S_JrwWrapDiagnosticStatus;
// A debugger reads the block in place: its layout is fixed.
static_assert(sizeof(S_JrwWrapDiagnosticStatus) == 208, "wrap status layout");
static_assert(offsetof(S_JrwWrapDiagnosticStatus, ExportState) == 72, "wrap status layout");
static_assert(offsetof(S_JrwWrapDiagnosticStatus, SegmentGeneration) == 104, "wrap status layout");
static_assert(offsetof(S_JrwWrapDiagnosticStatus, OldestRetainedSequence) == 152, "wrap status layout");
static_assert(offsetof(S_JrwWrapDiagnosticStatus, FirstTimestamp) == 200, "wrap status layout");

// Command word of an external host or the qualification workflow (0: none). It keeps the run
// command while the diagnostic runs and is 0 at its end.
extern volatile uint32_t gJrwWrapDiagnosticCommand;
extern S_JrwWrapDiagnosticStatus gJrwWrapDiagnosticStatus;
extern volatile uint32_t gJrwWrapDiagnosticStatusSequence;

// Any thread: a consistent copy (null does nothing).
void SdCardGetJrwWrapDiagnosticStatus(S_JrwWrapDiagnosticStatus* out);

// SD Card Thread: the job step; acts only when the command word holds the run command.
void serviceJrwWrapDiagnostic(void);
void jrwWrapDiagnosticFail(uint32_t status, uint32_t step);
