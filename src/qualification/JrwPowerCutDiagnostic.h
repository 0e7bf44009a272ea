// Power-cut diagnostic: proves that the log store recovers from a loss of power at each of its
// durability boundaries. An arm command drives the store into the write of one marked record and
// stops the SD Card Thread exactly at the armed boundary, where it holds (the other threads run
// on) until the power is cut or the cancel command arrives. After the reboot the recover command
// checks that the record before the cut is intact, that the interrupted record is absent or a
// legitimately durable copy, and that the store takes and returns a new record.
//
// In a full qualification run (step 6) the workflow arms boundary 1 and the qualification's power
// checkpoint is saved before the hold, so that the reboot is told from an unexpected one; a host
// can arm any of the eight boundaries for itself, and then writes the two recovery words before
// the recover command.
//
// The status block is written by the SD Card Thread and published with
// gJrwPowerCutDiagnosticStatusSequence; other threads copy it with
// SdCardGetJrwPowerCutDiagnosticStatus, a debugger reads it in place.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "store/JrwTripleCircular.h"

#define JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND 0x4A504331u      // "JPC1"
#define JRW_POWER_CUT_ARM_COMMIT_PREPARED_COMMAND 0x4A504332u   // "JPC2"
#define JRW_POWER_CUT_ARM_COMMIT_FINAL_COMMAND 0x4A504333u      // "JPC3"
#define JRW_POWER_CUT_ARM_RECLAIM_COMMAND 0x4A504334u           // "JPC4"
#define JRW_POWER_CUT_ARM_SEGMENT_HEADER_COMMAND 0x4A504335u    // "JPC5"
#define JRW_POWER_CUT_ARM_SEGMENT_SEAL_COMMAND 0x4A504336u      // "JPC6"
#define JRW_POWER_CUT_ARM_RETIREMENT_DATA_COMMAND 0x4A504337u   // "JPC7"
#define JRW_POWER_CUT_ARM_RETIREMENT_COMMIT_COMMAND 0x4A504338u // "JPC8"
#define JRW_POWER_CUT_CANCEL_COMMAND 0x4A504358u                // "JPCX": releases a hold
#define JRW_POWER_CUT_RECOVER_COMMAND 0x4A505231u               // "JPR1"

typedef enum E_JrwPowerCutBoundary : uint8_t {
    JRW_POWER_CUT_BOUNDARY_NONE = 0,
    JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT = 1,
    JRW_POWER_CUT_BOUNDARY_COMMIT_PREPARED = 2,
    JRW_POWER_CUT_BOUNDARY_COMMIT_FINAL = 3,
    JRW_POWER_CUT_BOUNDARY_RECLAIM_INVALIDATED = 4,
    JRW_POWER_CUT_BOUNDARY_SEGMENT_HEADER = 5,
    JRW_POWER_CUT_BOUNDARY_SEGMENT_SEAL = 6,
    JRW_POWER_CUT_BOUNDARY_RETIREMENT_DATA = 7,
    JRW_POWER_CUT_BOUNDARY_RETIREMENT_COMMIT = 8,
} E_JrwPowerCutBoundary;

typedef enum E_JrwPowerCutDiagnosticState : uint8_t {
    JRW_POWER_CUT_DIAGNOSTIC_IDLE = 0,
    JRW_POWER_CUT_DIAGNOSTIC_PREPARING = 1,
    JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER = 2,
    JRW_POWER_CUT_DIAGNOSTIC_CANCELLED = 3,
    JRW_POWER_CUT_DIAGNOSTIC_FAILED = 4,
    JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING = 5,
    JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED = 6,
} E_JrwPowerCutDiagnosticState;

// First failing step.
#define JRW_POWER_CUT_FAIL_PRECONDITION 1u
#define JRW_POWER_CUT_FAIL_SETUP_APPEND 2u
#define JRW_POWER_CUT_FAIL_HOLD_NOT_REACHED 3u
#define JRW_POWER_CUT_FAIL_PRIOR_RECORD 4u
#define JRW_POWER_CUT_FAIL_FALSE_COMMIT 5u
#define JRW_POWER_CUT_FAIL_RECOVERY_APPEND 6u
#define JRW_POWER_CUT_FAIL_RECOVERY_READ 7u
#define JRW_POWER_CUT_FAIL_BOUNDARY_LANE_STATE 8u
#define JRW_POWER_CUT_FAIL_BOUNDARY_SETUP_LIMIT 9u
#define JRW_POWER_CUT_FAIL_BOUNDARY_SETUP_APPEND 10u
#define JRW_POWER_CUT_FAIL_CHECKPOINT_PERSISTENCE 11u

// Markers in the first spare word of the test records' payloads.
#define JRW_POWER_CUT_PAYLOAD_MARKER 0x50435554u  // "PCUT": the interrupted record
#define JRW_POWER_CUT_RECOVERY_MARKER 0x52454356u // "RECV": setup and recovery records
#define JRW_POWER_CUT_MAX_SETUP_RECORDS JRW_TC_RECORDS_PER_SEGMENT

typedef struct S_JrwPowerCutDiagnosticStatus {
    E_JrwPowerCutDiagnosticState State;
    E_JrwPowerCutBoundary Boundary;
    uint32_t JrwStatus;        // last store status
    uint32_t FirstFailureStep; // JRW_POWER_CUT_FAIL_
    uint32_t TargetPhysicalSector;
    uint32_t TargetLane;
    uint32_t TargetSegment;
    uint32_t WritesObserved;
    uint32_t FlushesObserved;
    uint32_t ControllerRunDelta; // runs of the Control and HMI threads since the arm, refreshed
    uint32_t HmiRunDelta;        // while holding
    uint32_t InterruptedTimestamp;
    uint32_t InterruptedRecordStatus;
    uint32_t InterruptedRecordType;
    uint32_t InterruptedRecordMarker;
    uint32_t InterruptedRecordAbsent;
    uint32_t InterruptedRecordReplaced;
    uint32_t InterruptedRecordDurableUnacknowledged;
    uint32_t PriorRecordStatus;
    uint32_t RecoveryAppendStatus;
    uint32_t RecoveryReadStatus;
    uint32_t RecoveryLaneMask;
    uint64_t MediaGeneration;
    uint64_t PreviousOldestSequence;
    uint64_t OriginalNextSequence;
    uint64_t SetupSequence;
    uint64_t InterruptedSequence;
    uint64_t TargetLogicalBlock;
    uint64_t RecoverySequence;
} S_JrwPowerCutDiagnosticStatus;
// A debugger reads the block in place: its layout is fixed.
static_assert(sizeof(S_JrwPowerCutDiagnosticStatus) == 144, "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, JrwStatus) == 4, "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, InterruptedRecordAbsent) == 56,
              "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, RecoveryLaneMask) == 80, "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, MediaGeneration) == 88, "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, InterruptedSequence) == 120, "power-cut status layout");
static_assert(offsetof(S_JrwPowerCutDiagnosticStatus, RecoverySequence) == 136, "power-cut status layout");

// Command word of an external host or the qualification workflow (0: none).
extern volatile uint32_t gJrwPowerCutDiagnosticCommand;
extern S_JrwPowerCutDiagnosticStatus gJrwPowerCutDiagnosticStatus;
extern volatile uint32_t gJrwPowerCutDiagnosticStatusSequence;

// Any thread: a consistent copy (null does nothing).
void SdCardGetJrwPowerCutDiagnosticStatus(S_JrwPowerCutDiagnosticStatus* out);
// The same within the caller's event, for the GUI system thread: a few tries without waiting;
// false (and `out` not to be used) while the block stays in the middle of a change.
bool SdCardTryGetJrwPowerCutDiagnosticStatus(S_JrwPowerCutDiagnosticStatus* out);

// The boundary an arm command arms (1 to 8), else 0.
uint32_t jrwPowerCutBoundaryForCommand(uint32_t command);
uint32_t jrwPowerCutCoreBoundary(uint32_t boundary);
// The state is one in which the diagnostic still owns the card (preparing, holding, recovering).
bool jrwPowerCutDiagnosticActive(void);

// SD Card Thread: the job step for an arm or recover command.
void serviceJrwPowerCutDiagnostic(void);
// `foreign_drive`: jrwSdqForeignUsbDriveMounted as the job step read it.
bool jrwPowerCutPreconditions(bool foreign_drive);
void jrwPowerCutBoundaryHook(void* context, jrw_tc_boundary boundary, uint32_t lane, uint32_t segment,
                             uint64_t block, uint64_t sequence);
void jrwPowerCutFail(uint32_t status, uint32_t step);
void jrwPowerCutRestoreOwnership(void);
// The hold at the armed boundary, shared by the boundary hook and the power-cut device's flush:
// true when the write goes on normally (held and cancelled, or nothing to hold), false when the
// checkpoint could not be saved and the diagnostic failed.
bool jrwPowerCutHoldAtBoundary(void);
// Writes the working status into the published block.
void jrwPowerCutPublish(void);
// The working status, which the fault devices update.
S_JrwPowerCutDiagnosticStatus* jrwPowerCutWorkingStatus(void);
