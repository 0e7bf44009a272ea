// Lane and readback diagnostics of the open log store, sharing one command word and one status
// block. The lane diagnostic (qualification leaf 3, service 484) proves that the store keeps
// working with one and then two of its three lanes failing (write failures injected by the
// lane-fault device), that the next normal append writes all three lanes again, that the Control
// Thread kept running and that the SD Card Thread's stack kept a margin. The readback (host only)
// walks the whole store and checks that its sequence is complete. Each runs to its end within one
// job step of the SD Card Thread.
//
// The status block is written by the SD Card Thread and published with
// gJrwLaneDiagnosticStatusSequence; other threads copy it with SdCardGetJrwLaneDiagnosticStatus, a
// debugger reads it in place.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define JRW_LANE_DIAGNOSTIC_RUN_COMMAND 0x4A4C4401u
#define JRW_LANE_DIAGNOSTIC_READBACK_COMMAND 0x4A4C4402u

typedef enum E_JrwLaneDiagnosticState : uint8_t {
    JRW_LANE_DIAGNOSTIC_IDLE = 0,
    JRW_LANE_DIAGNOSTIC_RUNNING = 1,
    JRW_LANE_DIAGNOSTIC_PASSED = 2,
    JRW_LANE_DIAGNOSTIC_FAILED = 3,
} E_JrwLaneDiagnosticState;

// Tests of the lane diagnostic (bits of Passed and Failed).
#define JRW_LANE_DIAG_SINGLE_APPEND 0x001u
#define JRW_LANE_DIAG_SINGLE_READ 0x002u
#define JRW_LANE_DIAG_SINGLE_RETIRE 0x004u
#define JRW_LANE_DIAG_SINGLE_RECOVERY 0x008u
#define JRW_LANE_DIAG_DUAL_APPEND 0x010u
#define JRW_LANE_DIAG_DUAL_READ 0x020u
#define JRW_LANE_DIAG_DUAL_RETIRE 0x040u
#define JRW_LANE_DIAG_DUAL_RECOVERY 0x080u
#define JRW_LANE_DIAG_CONTROL_PROGRESS 0x100u
#define JRW_LANE_DIAG_STACK_MARGIN 0x200u
#define JRW_LANE_DIAG_ALL 0x3FFu
// FirstFailureStep of a precondition failure.
#define JRW_LANE_DIAG_PRECONDITION_FAILED 0xFFFFFFFFu
#define JRW_READBACK_PRECONDITION_FAILED 0xFFFFFFFEu
// Longest wait for a run of the Control Thread (2 s), and the stack the SD Card Thread must keep.
#define JRW_LANE_DIAG_CONTROL_WAIT_TICKS 200u
#define JRW_LANE_DIAG_MIN_STACK_FREE_BYTES 512u

#define JRW_LANE_DIAGNOSTIC_RECORD_TYPE 0x44494147u // "DIAG"
#define JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES 32u
extern const uint8_t gJrwLaneDiagnosticPayload[JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES];

typedef struct S_JrwLaneDiagnosticStatus {
    E_JrwLaneDiagnosticState State;
    uint32_t Passed;
    uint32_t Failed;
    uint32_t FirstFailureStep;
    uint32_t SingleLaneAppendStatus;
    uint32_t SingleLaneAppendHealth;
    uint32_t SingleLaneAppendMask;
    uint32_t SingleLaneReadStatus;
    uint32_t SingleLaneReadHealth;
    uint32_t SingleLaneReadMask;
    uint32_t DualLaneAppendStatus;
    uint32_t DualLaneAppendHealth;
    uint32_t DualLaneAppendMask;
    uint32_t DualLaneReadStatus;
    uint32_t DualLaneReadHealth;
    uint32_t DualLaneReadMask;
    uint32_t RecoveryMaskAfterSingle;
    uint32_t RecoveryMaskAfterDual;
    uint32_t RetiredBefore[3];
    uint32_t RetiredAfterSingle[3];
    uint32_t RetiredAfterDual[3];
    uint64_t SingleLaneSequence;
    uint64_t DualLaneSequence;
    uint64_t FinalSequence;
    uint32_t MaxAppendTicks;
    uint32_t MaxReadTicks;
    uint32_t StartupOpenTicks;
    uint32_t TotalTicks;
    uint32_t SdStackUsedBytes;
    uint32_t SdStackFreeBytes;
    uint32_t ControllerRunDelta;
    uint32_t HmiRunDelta;
    uint32_t ReadbackStatus;
    uint32_t ReadbackRecords;
    uint32_t ReadbackGaps;
    uint32_t ReadbackHealthy;
    uint32_t ReadbackDegraded;
    uint64_t ReadbackFirstSequence;
    uint64_t ReadbackLastSequence;
    uint32_t ReadbackTicks;
} S_JrwLaneDiagnosticStatus;
// A debugger reads the block in place: its layout is fixed.
static_assert(sizeof(S_JrwLaneDiagnosticStatus) == 216, "lane status layout");
static_assert(offsetof(S_JrwLaneDiagnosticStatus, RetiredBefore) == 72, "lane status layout");
static_assert(offsetof(S_JrwLaneDiagnosticStatus, SingleLaneSequence) == 112, "lane status layout");
static_assert(offsetof(S_JrwLaneDiagnosticStatus, SdStackFreeBytes) == 156, "lane status layout");
static_assert(offsetof(S_JrwLaneDiagnosticStatus, ReadbackStatus) == 168, "lane status layout");
static_assert(offsetof(S_JrwLaneDiagnosticStatus, ReadbackFirstSequence) == 192, "lane status layout");

// Command word of an external host or the qualification workflow (0: none); each diagnostic
// clears it when it starts.
extern volatile uint32_t gJrwLaneDiagnosticCommand;
extern S_JrwLaneDiagnosticStatus gJrwLaneDiagnosticStatus;
extern volatile uint32_t gJrwLaneDiagnosticStatusSequence;

// Any thread: a consistent copy (null does nothing).
void SdCardGetJrwLaneDiagnosticStatus(S_JrwLaneDiagnosticStatus* out);

// SD Card Thread.
void serviceJrwLaneDiagnostic(void);
void serviceJrwReadbackDiagnostic(void);
void jrwLaneDiagnosticRecord(uint32_t test_bit, bool passed);
void jrwLaneDiagnosticMax(uint32_t* maximum, uint32_t value);
// Scans the SD Card Thread's stack for the kernel's fill pattern into the stack fields.
void jrwLaneDiagnosticStackUsage(void);
