// Internals of the qualification workflow shared by its files and by the diagnostics that take
// part in a run: the status publication on the writer's side, the workflow flags, the common
// checks and the workflow engine that sequences the leaves. SD Card Thread only, unless a
// function says otherwise.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "qualification/JrwSdQualification.h"

// ----- resume validation -----
#define JRW_SDQ_RESUME_CATALOG_MATCH 0x01u
#define JRW_SDQ_RESUME_FIRMWARE_MATCH 0x02u
#define JRW_SDQ_RESUME_CID_MATCH 0x04u
#define JRW_SDQ_RESUME_SECTOR_READABLE 0x08u
#define JRW_SDQ_RESUME_MEDIA_STATE_VALID 0x10u
#define JRW_SDQ_RESUME_CHECKS 0x1Fu // the five a restore or continuation needs
#define JRW_SDQ_RESUME_MANUAL_CONTINUATION 0x20u
#define JRW_SDQ_RESUME_ALL 0x3Fu

// The leaf of each step of the full run.
extern const uint32_t gJrwSdqFullOrder[JRW_SDQ_FULL_STEP_COUNT];
#define JRW_SDQ_FULL_CONTROLLED_RECOVERY_STEP_MASK (1u << 6)

// ----- child command words written by the workflow -----
#define JRW_SDQ_CHILD_SCRUB_RUN 0x4A534352u
#define JRW_SDQ_CHILD_SCRUB_CANCEL 0x4A534358u
#define JRW_SDQ_CHILD_LANE_RUN 0x4A4C4401u
#define JRW_SDQ_CHILD_WRAP_RUN 0x4A575250u
#define JRW_SDQ_CHILD_WRAP_CANCEL 0x4A57434Cu
#define JRW_SDQ_CHILD_POWER_CUT_ARM_DATA_DURABLE 0x4A504331u
#define JRW_SDQ_CHILD_POWER_CUT_RECOVER 0x4A505231u
#define JRW_SDQ_CHILD_POWER_CUT_CANCEL 0x4A504358u

// ----- workflow flags (SD Card Thread; the abort request is set by other threads) -----
extern bool gJrwSdqLeafIssued;         // the current leaf was started and has not finished
extern bool gJrwSdqLeafObservedActive; // its child was seen in an active state
extern bool gJrwSdqWaitingForUsbEvidence;
// The current step waits for a USB drive that is not the run's evidence drive to be removed
// (since the tick kept beside it) before it starts its child.
extern bool gJrwSdqWaitingForUsbRemoval;
extern uint32_t gJrwSdqUsbRemovalWaitStart;
// The current step's child found such a drive where it checks its start and gave its word back:
// the next pass puts the step back to waiting for the drive's removal.
extern bool gJrwSdqChildWaitsForDriveRemoval;
extern volatile bool gJrwSdqAbortRequested;
extern bool gJrwSdqAbortStopIssued;
extern uint32_t gJrwSdqTerminalWorkflow; // visible once the terminal save has committed
extern uint32_t gJrwSdqTerminalReason;

// ----- publication (writer side) -----
// Odd after begin, even after end, whatever the counter held before.
void jrwSdqPublishBegin(void);
void jrwSdqPublishEnd(void);
// Resets the block to an empty one (keeping the counter): versions and size set, all else zero.
void jrwSdqClearStatus(void);

// ----- common -----
bool jrwSdqStateOwnsWork(uint32_t state);
// The catalog row of `leaf`, null above 6.
const S_JrwSdQualificationLeafContract* jrwSdqContract(uint32_t leaf);
// The leaf of `service_code`, 0xFFFFFFFF when the catalog has none.
uint32_t jrwSdqLeafForService(uint32_t service_code);
// The result record of the current step (full run) or leaf; null when the index is above 9.
S_JrwSdQualificationLeafResult* jrwSdqCurrentResult(void);
// Work of the current leaf into its record and the block (saturated); progress when total > 0.
void jrwSdqUpdateProgress(uint64_t completed, uint64_t total);
uint32_t jrwSdqCountBits(uint32_t value);
// The card identity is available and the detection read the identity and a sector.
bool jrwSdqIdentityReady(void);
// Captures the identity again and reads one block of the card; then as jrwSdqIdentityReady.
bool jrwSdqRefreshIdentityReady(void);
// Another SD operation is armed or running (initialization, scrub, diagnostics, endurance).
bool jrwSdqOtherOperationActive(void);
// The child operation of the current leaf still runs.
bool jrwSdqCurrentLeafOperationActive(void);
// The mounted USB drive is the running full run's evidence drive.
bool jrwSdqMountedUsbIsSessionEvidence(void);
// A USB drive is mounted that is not the running full run's evidence drive (one read of the mount
// word): the scrub, the wrap and the power-cut diagnostic do not start beside it.
bool jrwSdqForeignUsbDriveMounted(void);
// Called by the scrub, the wrap and the power-cut diagnostic (`leaf`) where they check their start,
// when they found a foreign drive: true when their word came from the current step of a run, which
// then waits for the drive's removal instead of failing the card. The child takes its word back
// and starts nothing; the drive is decided where the child checks, so a drive mounted between the
// step's own check and the child's job step cannot fail the step.
bool jrwSdqStepWaitsForDriveRemoval(uint32_t leaf);
// A consistent copy of the USB Thread's evidence status: up to 4 attempts, no sleep.
bool jrwSdqUsbEvidenceSnapshot(S_JrwSdQualificationUsbEvidenceStatus* out);
// The media is ready and the card logging: what leaves with the JRW_READY flag need.
bool jrwSdqMediaReady(void);
// Writes `count` words of the live configuration record under an interrupt lock.
void jrwSdqWriteConfigWords(volatile uint32_t* destination, const uint32_t* words, uint32_t count);

// ----- the workflow engine -----
void jrwSdqConsumeRequest(void);
void jrwSdqStartCurrentLeaf(void);
void jrwSdqPollCurrentLeaf(void);
void jrwSdqFinishLeaf(uint32_t technical_result, uint32_t reason);
void jrwSdqAdvanceFullRun(void);
void jrwSdqBypassCurrentLeaf(void);
void jrwSdqSetTerminal(uint32_t workflow_state, uint32_t reason);
void jrwSdqServiceAbortRequest(void);
// Each pass while the step waits for the drive's removal: starts the step once the drive is gone,
// ends the run blocked once it stayed JRW_SDQ_USB_REMOVAL_TIMEOUT_TICKS.
void jrwSdqServiceUsbRemovalWait(void);
uint32_t jrwSdqResumeValidation(void);
// The abandon itself (SD Card Thread): the checks of SdCardAbandonJrwQualification, then the
// terminal path. Returns the answer.
uint32_t jrwSdqAbandonOnSdThread(uint32_t confirmation);
// Takes the abandon word (the host's, or one handed over by another thread), carries it out and
// publishes the answer for SdCardGetJrwQualificationAbandonAnswer.
void jrwSdqTakeAbandonWord(void);
// The card left in the small qualification layout is given up for logging once no run holds it.
void jrwSdqReleaseQualificationMedia(void);

// ----- the endurance leaf (the endurance run answers these) -----
typedef enum E_JrwSdqChildOutcome : uint8_t {
    JRW_SDQ_CHILD_IDLE = 0,         // not started, or not seen active
    JRW_SDQ_CHILD_ACTIVE = 1,       // start pending, running or stopping
    JRW_SDQ_CHILD_PASSED = 2,       // completed
    JRW_SDQ_CHILD_FAILED = 3,       // failed
    JRW_SDQ_CHILD_INCONCLUSIVE = 4, // stopped, blocked or interrupted
} E_JrwSdqChildOutcome;
// Queues the endurance run of step 7 of a full run: 0 or 0x1D.
uint32_t jrwSdqRequestEnduranceChild(void);
// Where the endurance run is, with its records committed and its target.
E_JrwSdqChildOutcome jrwSdqEnduranceChildOutcome(uint64_t* committed, uint64_t* target);
// Asks the endurance run to stop at its safe boundary; true when the stop was accepted.
bool jrwSdqStopEnduranceChild(void);
