// SD card qualification: the guarded service procedure that tests an expendable card in the unit.
//
// Seven leaves (single diagnostics, services 481 to 487) and the full run of ten steps (service
// 489) share what this header declares: the leaf catalog, the status block with its ten result
// records, the request functions of the operator interface and of an external test host with
// their answers, the three RAM command words of the host, and the entries the SD Card Thread
// calls (its boot initialization and the per-pass service, twice in every pass).
//
// All qualification work runs on the SD Card Thread. Other threads only place a request (a
// service code, a confirmation word and session flags) and read a consistent copy of the status
// block; they never touch the card.
//
// The status block is an external interface in RAM (little-endian, fixed offsets, 468 bytes). It
// is published with PublishSequence: odd while the SD Card Thread changes it (one whole pass of
// the qualification service is one publication), even when complete. A reader keeps a copy only
// when the counter was even before the copy and unchanged after it
// (SdCardGetJrwQualificationStatus does so; a test host reading RAM does the same).
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// ----- constants -----
#define JRW_SDQ_ABI_VERSION 2u
#define JRW_SDQ_CATALOG_VERSION 2u
#define JRW_SDQ_LEAF_COUNT 7u
#define JRW_SDQ_FULL_STEP_COUNT 10u
#define JRW_SDQ_RESULT_COUNT 10u
#define JRW_SDQ_STATUS_OBJECT_SIZE 468u

#define JRW_SDQ_SERVICE_STATUS 480u
#define JRW_SDQ_SERVICE_IDENTITY 481u
#define JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB 482u
#define JRW_SDQ_SERVICE_INITIALIZE 483u
#define JRW_SDQ_SERVICE_LANE_DIAGNOSTIC 484u
#define JRW_SDQ_SERVICE_WRAP_RECLAIM 485u
#define JRW_SDQ_SERVICE_CONTROLLED_RECOVERY 486u
#define JRW_SDQ_SERVICE_ENDURANCE 487u
#define JRW_SDQ_SERVICE_CONTINUE 488u
#define JRW_SDQ_SERVICE_FULL_RUN 489u

// Session flags of a full run.
#define JRW_SDQ_SESSION_INCLUDE_487 0x1u  // the run includes the endurance leaf
#define JRW_SDQ_SESSION_USB_EVIDENCE 0x2u // evidence files are recorded on a USB drive
#define JRW_SDQ_SESSION_ALL 0x3u

#define JRW_SDQ_USB_WORST_CASE_BYTES (2u * 1024u * 1024u)
#define JRW_SDQ_USB_RESERVE_BYTES (8u * 1024u * 1024u)
// Free space below which a failed evidence recording counts as a capacity failure.
#define JRW_SDQ_USB_MINIMUM_FREE_BYTES (JRW_SDQ_USB_WORST_CASE_BYTES + JRW_SDQ_USB_RESERVE_BYTES)

// Longest wait of a step for a USB drive that is not the run's evidence drive to be removed (an
// hour); then the run ends blocked with JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED.
#define JRW_SDQ_USB_REMOVAL_TIMEOUT_TICKS 360000u

// The firmware version text the profile identity is built from.
#define JRW_SDQ_FIRMWARE_VERSION_TEXT "Version 00-05-00"

// Confirmation words agreed between the operator interface, the test host and the firmware.
#define JRW_SDQ_DESTRUCTIVE_CONFIRMATION 0x53445144u   // "SDQD": a destructive leaf or the full run
#define JRW_SDQ_ABANDON_CONFIRMATION 0x53445141u       // "SDQA"
#define JRW_SDQ_ABORT_CONFIRMATION 0x53445158u         // "SDQX"
#define JRW_SDQ_SESSION_START_CONFIRMATION 0x53445153u // "SDQS": the host's start word

// Answers of the request functions.
#define JRW_SDQ_REQUEST_ACCEPTED 0u
#define JRW_SDQ_REQUEST_INVALID_ARGUMENT 3u
#define JRW_SDQ_REQUEST_REFUSED 0x1Du

// ----- leaves and the catalog -----
typedef enum E_JrwSdqLeaf : uint32_t {
    JRW_SDQ_LEAF_IDENTITY = 0,
    JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB = 1,
    JRW_SDQ_LEAF_INITIALIZE = 2,
    JRW_SDQ_LEAF_LANE_DIAGNOSTIC = 3,
    JRW_SDQ_LEAF_WRAP_RECLAIM = 4,
    JRW_SDQ_LEAF_CONTROLLED_RECOVERY = 5,
    JRW_SDQ_LEAF_ENDURANCE = 6,
} E_JrwSdqLeaf;

#define JRW_SDQ_LEAF_FLAG_DESTRUCTIVE 0x01u          // needs the destructive confirmation
#define JRW_SDQ_LEAF_FLAG_JRW_READY 0x02u            // needs an open, ready store
#define JRW_SDQ_LEAF_FLAG_EXTERNAL_COORDINATOR 0x04u // published only
#define JRW_SDQ_LEAF_FLAG_POWER_WITNESS 0x08u        // published only
#define JRW_SDQ_LEAF_FLAG_USB_EVIDENCE 0x10u         // published only

#define JRW_SDQ_SAFE_STOP_IMMEDIATE 0u
#define JRW_SDQ_SAFE_STOP_TRANSFER_BOUNDARY 1u
#define JRW_SDQ_SAFE_STOP_COMMITTED_RECORD_BOUNDARY 2u
#define JRW_SDQ_SAFE_STOP_TERMINAL_ONLY 3u
#define JRW_SDQ_SAFE_STOP_EXTERNAL_POWER_BOUNDARY 4u

// One row of the catalog. The workflow acts on ServiceCode, Leaf, flag bits 0 and 1 and
// MaximumTicks; the rest is published for the dashboard and the test host. Ticks of 10 ms.
typedef struct S_JrwSdQualificationLeafContract {
    uint32_t ServiceCode;
    uint32_t Leaf;
    const char* Name;
    uint32_t Flags;
    uint32_t SafeStop;
    uint32_t ExpectedTicks;
    uint32_t MaximumTicks; // 0: no budget
} S_JrwSdQualificationLeafContract;

extern const S_JrwSdQualificationLeafContract gJrwSdqCatalog[JRW_SDQ_LEAF_COUNT];

// ----- the status block -----
typedef enum E_JrwSdqWorkflowState : uint32_t {
    JRW_SDQ_WORKFLOW_NOT_STARTED = 0,
    JRW_SDQ_WORKFLOW_READY = 1,   // defined, never set
    JRW_SDQ_WORKFLOW_PAUSING = 2, // a journal save is in flight
    JRW_SDQ_WORKFLOW_RUNNING = 3,
    JRW_SDQ_WORKFLOW_PAUSED = 4,
    JRW_SDQ_WORKFLOW_WAITING = 5,
    JRW_SDQ_WORKFLOW_COMPLETE = 6,
    JRW_SDQ_WORKFLOW_BLOCKED = 7,
} E_JrwSdqWorkflowState;

typedef enum E_JrwSdqReason : uint32_t {
    JRW_SDQ_REASON_NONE = 0,
    JRW_SDQ_REASON_INVALID_SERVICE = 1,
    JRW_SDQ_REASON_CONFLICTING_OPERATION = 2,
    JRW_SDQ_REASON_DESTRUCTIVE_CONFIRMATION_REQUIRED = 3,
    JRW_SDQ_REASON_IDENTITY_UNAVAILABLE = 4,
    JRW_SDQ_REASON_REPRESENTATIVE_READ_FAILED = 5,
    JRW_SDQ_REASON_MEDIA_NOT_READY = 6,
    JRW_SDQ_REASON_LEAF_START_FAILED = 7,
    JRW_SDQ_REASON_LEAF_FAILED = 8,
    JRW_SDQ_REASON_METHOD_BUDGET_EXCEEDED = 9,
    JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED = 10,
    JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED = 11,
    JRW_SDQ_REASON_JOURNAL_PERSISTENCE_FAILED = 12,
    JRW_SDQ_REASON_JOURNAL_INVALID = 13,
    JRW_SDQ_REASON_FIRMWARE_PROFILE_MISMATCH = 14,
    JRW_SDQ_REASON_CID_MISMATCH = 15,
    JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY = 16,
    JRW_SDQ_REASON_OPERATOR_BYPASS = 17,
    JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED = 18,
    JRW_SDQ_REASON_USB_EVIDENCE_CAPACITY = 19,
    JRW_SDQ_REASON_USB_EVIDENCE_IO = 20,
    JRW_SDQ_REASON_OPERATOR_ABANDONED = 21,
    // A USB drive that is not the run's evidence drive is mounted, and the step's child does not run
    // beside one: the step waits for it to be removed (WAITING), and ends the run BLOCKED when it
    // stays mounted too long.
    JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED = 22,
} E_JrwSdqReason;

typedef enum E_JrwSdqMode : uint32_t {
    JRW_SDQ_MODE_NONE = 0,
    JRW_SDQ_MODE_INDIVIDUAL = 1, // a single leaf
    JRW_SDQ_MODE_FULL_RUN = 2,
} E_JrwSdqMode;

#define JRW_SDQ_RESULT_NOT_RUN 0u
#define JRW_SDQ_RESULT_PASS 1u
#define JRW_SDQ_RESULT_FAIL 2u
#define JRW_SDQ_RESULT_BLOCKED 3u
#define JRW_SDQ_RESULT_INCONCLUSIVE 4u

#define JRW_SDQ_METHOD_NOT_EVALUATED 0u
#define JRW_SDQ_METHOD_ACCEPT 1u
#define JRW_SDQ_METHOD_MITIGATE 2u
#define JRW_SDQ_METHOD_NARROW 3u // defined for readers, never produced

#define JRW_SDQ_EVIDENCE_NONE 0u
#define JRW_SDQ_EVIDENCE_COMPLETE 1u // defined for readers, never produced
#define JRW_SDQ_EVIDENCE_INCOMPLETE 2u
#define JRW_SDQ_EVIDENCE_OVERRIDDEN 3u // defined for readers, never produced

// USB evidence states (the USB Thread owns them).
#define JRW_SDQ_USB_EVIDENCE_IDLE 0u
#define JRW_SDQ_USB_EVIDENCE_REQUESTED 1u
#define JRW_SDQ_USB_EVIDENCE_PREFLIGHT 2u
#define JRW_SDQ_USB_EVIDENCE_READY 3u
#define JRW_SDQ_USB_EVIDENCE_RECORDING 4u
#define JRW_SDQ_USB_EVIDENCE_COMPLETE 5u
#define JRW_SDQ_USB_EVIDENCE_INCOMPLETE 6u

#define JRW_SDQ_DISPOSITION_NOT_STARTED 0u
#define JRW_SDQ_DISPOSITION_IN_PROGRESS 1u
#define JRW_SDQ_DISPOSITION_TECHNICAL_COMPLETE 2u // defined for readers, never set
#define JRW_SDQ_DISPOSITION_EVIDENCE_COMPLETE 3u
#define JRW_SDQ_DISPOSITION_EVIDENCE_INCOMPLETE 4u
#define JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE 5u

// The result of one step of a full run (indexed by step) or of a single leaf (indexed by leaf).
typedef struct S_JrwSdQualificationLeafResult {
    uint32_t TechnicalResult; // JRW_SDQ_RESULT_
    uint32_t MethodResult;    // JRW_SDQ_METHOD_
    uint32_t EvidenceResult;  // JRW_SDQ_EVIDENCE_
    uint32_t Reason;          // E_JrwSdqReason
    uint32_t WorkCompleted;
    uint32_t WorkTotal;
    uint32_t StartTick;
    uint32_t EndTick;
    uint32_t ElapsedTicks;
} S_JrwSdQualificationLeafResult;
static_assert(sizeof(S_JrwSdQualificationLeafResult) == 36, "result record is 36 bytes");

typedef struct S_JrwSdQualificationStatus {
    uint32_t PublishSequence; // odd while the block is being changed
    uint32_t AbiVersion;      // 2
    uint32_t CatalogVersion;  // 2
    uint32_t ObjectSize;      // 468
    uint32_t WorkflowState;   // E_JrwSdqWorkflowState
    uint32_t TerminalReason;  // why the run is blocked, paused or waiting (0 otherwise)
    uint32_t RunId;           // seconds since 2017 at the start of the run, never 0
    uint32_t Mode;            // E_JrwSdqMode
    uint32_t CurrentLeaf;
    uint32_t CurrentStep; // 0..9; 10 after the last step of a full run
    uint32_t CompletedStepMask;
    uint32_t Heartbeat; // +1 at every call of the per-pass service
    uint32_t ProgressPermille;
    uint32_t WorkCompleted;
    uint32_t WorkTotal;
    uint32_t StartTick;
    uint32_t EndTick;
    uint32_t ElapsedTicks;
    uint32_t JournalGeneration;    // configuration generation that holds the journal
    uint32_t ResumeValidationMask; // JRW_SDQ_RESUME_ bits of the last restore or continuation
    uint32_t SessionFlags;
    uint32_t UsbEvidenceState; // as last seen from the USB Thread
    uint32_t FinalDisposition; // JRW_SDQ_DISPOSITION_
    uint8_t CidRaw[16];        // the card's CID at the start of the run, in card order
    S_JrwSdQualificationLeafResult Result[JRW_SDQ_RESULT_COUNT];
} S_JrwSdQualificationStatus;
static_assert(sizeof(S_JrwSdQualificationStatus) == JRW_SDQ_STATUS_OBJECT_SIZE, "status block is 468 bytes");
static_assert(offsetof(S_JrwSdQualificationStatus, WorkflowState) == 16);
static_assert(offsetof(S_JrwSdQualificationStatus, Heartbeat) == 44);
static_assert(offsetof(S_JrwSdQualificationStatus, JournalGeneration) == 72);
static_assert(offsetof(S_JrwSdQualificationStatus, FinalDisposition) == 88);
static_assert(offsetof(S_JrwSdQualificationStatus, CidRaw) == 92);
static_assert(offsetof(S_JrwSdQualificationStatus, Result) == 108);

// Written by the SD Card Thread only; copy it with SdCardGetJrwQualificationStatus.
extern S_JrwSdQualificationStatus gJrwSdQualificationStatus;

// ----- RAM command words of the test host (0: no command) -----
// The start word (the session-start confirmation asks for a full run) and its session flags,
// written before it. Both are cleared when taken; a wrong start word only clears them.
extern volatile uint32_t gJrwSdQualificationSessionStartCommand;
extern volatile uint32_t gJrwSdQualificationSessionFlagsCommand;
// The abandon confirmation abandons a saved run. The operator's abandon goes this way too.
extern volatile uint32_t gJrwSdQualificationAbandonCommand;

// The one pending request (0: none); the service code is written last, under an interrupt lock.
extern volatile uint32_t gJrwSdqPendingServiceCode;
extern volatile uint32_t gJrwSdqPendingConfirmation;
extern volatile uint32_t gJrwSdqPendingSessionFlags;

// ----- the USB evidence recording (served by the USB Thread) -----
// The run identifier the USB Thread is asked to record (0: none), and the status of the
// recording, published by the USB Thread with its own sequence counter (52 bytes).
extern volatile uint32_t gJrwSdQualificationUsbEvidenceCommand;

typedef struct S_JrwSdQualificationUsbEvidenceStatus {
    uint32_t PublishSequence; // odd while the USB Thread writes the block
    uint32_t AbiVersion;      // 2
    uint32_t ObjectSize;      // 52
    uint32_t State;           // JRW_SDQ_USB_EVIDENCE_
    uint32_t RunId;
    uint32_t LastStatus;
    uint32_t LastTick;
    uint32_t SnapshotCount;
    uint32_t FreeBytes; // free space found at the preflight (saturated)
    char Directory[16]; // the folder path
} S_JrwSdQualificationUsbEvidenceStatus;
static_assert(sizeof(S_JrwSdQualificationUsbEvidenceStatus) == 52, "evidence status is 52 bytes");

extern S_JrwSdQualificationUsbEvidenceStatus gJrwSdQualificationUsbEvidenceStatus;

// ----- requests (any thread) -----
// The constant catalog; `count` (when given) receives 7.
const S_JrwSdQualificationLeafContract* SdCardGetJrwQualificationCatalog(uint32_t* count);
// Copies a consistent status block into `status` and returns it; null for a null pointer. Waits
// (a tick at a time) while the SD Card Thread changes the block; not for the SD Card Thread's own
// qualification pass.
S_JrwSdQualificationStatus* SdCardGetJrwQualificationStatus(S_JrwSdQualificationStatus* status);
// The same within the caller's event, for the GUI system thread, which never waits for the SD Card
// Thread: a few tries without waiting; false (and `status` not to be used) while the block stays
// in the middle of a change: the screen keeps its last whole copy.
bool SdCardTryGetJrwQualificationStatus(S_JrwSdQualificationStatus* status);
// The requests decide on a consistent copy of the status; off the SD Card Thread they never wait
// for it: a status that stays in the middle of a change refuses the request (0x1D).
// Asks for service 481..487 or the full run 489: 0 accepted (consumed by the SD Card Thread's
// next pass, which checks the confirmation), 3 an invalid service code or flags, 0x1D refused now
// (a journal is stored, a request is pending, a run owns work, evidence asked with no drive).
uint32_t SdCardRequestJrwQualificationSession(uint32_t serviceCode, uint32_t destructiveConfirmation,
                                              uint32_t sessionFlags);
// Continues a saved run (service 488): 0 accepted, 0x1D refused.
uint32_t SdCardContinueJrwQualification(void);
// Abandons a saved run: 0 accepted, 3 a wrong confirmation, 0x1D refused. Off the SD Card Thread
// the abandon is handed to it through gJrwSdQualificationAbandonCommand and carried out in its
// next pass (which checks again), so that the status block keeps one writer: 0 then means handed
// over, and SdCardGetJrwQualificationAbandonAnswer tells what became of it.
uint32_t SdCardAbandonJrwQualification(uint32_t confirmation);
// What the SD Card Thread answered to the abandon the last SdCardAbandonJrwQualification off that
// thread handed over (the thread that asked calls it): true once it was taken, with the answer
// (0 carried out, 3 or 0x1D refused) in `answer`; false while it waits for the SD Card Thread's
// next pass, or when none was handed over.
bool SdCardGetJrwQualificationAbandonAnswer(uint32_t* answer);
// Stops a full run at its current leaf's safe boundary: 0 accepted, 3 a wrong confirmation, 0x1D
// refused (not a full run, nothing running, an abort already asked).
uint32_t SdCardRequestJrwQualificationAbort(uint32_t confirmation);
// The run owns work (pausing, running, paused or waiting), by the published status.
bool SdCardJrwQualificationOwnsWork(void);

// ----- the SD Card Thread -----
// Boot initialization, before the loop.
void SdCardInitializeJrwQualification(void);
// The per-pass entry (steps 3 and 8 of a pass).
void SdCardServiceJrwQualification(void);
