// The endurance baseline run: 129,600 records (one a minute for 90 days) appended to the open
// store and each read back at once, one work unit per pass of the SD Card Thread, with the store's
// lanes, retirement and counters checked after every record. A run is started by a request of 216
// bytes, from the qualification's full run (step 7) or from an external test host through the API
// table or the command mailbox, and is followed through a status block of 208 bytes.
//
// The request, the status block, the mailbox, the acknowledgement and the API table are external
// interfaces in RAM (little-endian, fixed offsets, asserted below). The status block and the
// acknowledgement are published by the SD Card Thread with a sequence counter: odd while written,
// even when complete; a reader keeps a copy only when the counter was even before the copy and
// unchanged after it.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// ----- constants -----
#define JRW2_ENDURANCE_BASELINE_ABI_VERSION 1u
#define JRW2_ENDURANCE_BASELINE_PROFILE_VERSION 1u
#define JRW2_ENDURANCE_BASELINE_RECORDS_TARGET 129600u
#define JRW2_ENDURANCE_CHECKPOINT_COUNT 5u
#define JRW2_ENDURANCE_RECORD_MARKER 0x4A324531u // "J2E1"
#define JRW2_ENDURANCE_REQUEST_SIZE 216u
#define JRW2_ENDURANCE_STATUS_SIZE 208u

// Records of one day, two days, one week, 31 days and 90 days of one-minute records.
extern const uint32_t gJrw2EnduranceCheckpoints[JRW2_ENDURANCE_CHECKPOINT_COUNT];

// Where a run failed first.
#define JRW2_ENDURANCE_FAILURE_APPEND 1u
#define JRW2_ENDURANCE_FAILURE_READ 2u
#define JRW2_ENDURANCE_FAILURE_CONTENT 3u
#define JRW2_ENDURANCE_FAILURE_ACCEPTANCE 4u

// Guard values agreed with the test host. Every request carries the safe-state token. The
// Reserved word of a request is 0 or a hold token: hold before the first work unit, or hold once
// a number of records around a checkpoint is verified (prefix in the upper half, the checkpoint
// index 0..4 in bits 8..15, the region in bits 0..7).
#define JRW2_ENDURANCE_BASELINE_SAFE_STATE_TOKEN 0x4A325353u // "J2SS"
#define JRW2_ENDURANCE_BASELINE_S0_HOLD_TOKEN 0x4A325330u    // "J2S0"
#define JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX 0x4A340000u   // "J4" in the upper half
#define JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX_MASK 0xFFFF0000u
#define JRW2_ENDURANCE_BASELINE_S4_TARGET_SHIFT 8u
#define JRW2_ENDURANCE_BASELINE_S4_TARGET_MASK 0xFF00u
#define JRW2_ENDURANCE_BASELINE_S4_REGION_MASK 0xFFu
#define JRW2_ENDURANCE_BASELINE_S4_REGION_BEFORE 1u // one record before the checkpoint
#define JRW2_ENDURANCE_BASELINE_S4_REGION_AT 2u
#define JRW2_ENDURANCE_BASELINE_S4_REGION_AFTER 3u // one record after it (not after the last)

// The digest that names the endurance profile; a request's ProfileSha256 must equal it.
extern const uint8_t gJrw2EnduranceProfileSha256[32];

// ----- states, reasons, proof -----
typedef enum E_Jrw2EnduranceBaselineState : uint32_t {
    JRW2_ENDURANCE_BASELINE_IDLE = 0,
    JRW2_ENDURANCE_BASELINE_START_PENDING = 1,
    JRW2_ENDURANCE_BASELINE_RUNNING = 2,
    JRW2_ENDURANCE_BASELINE_STOP_PENDING = 3,
    JRW2_ENDURANCE_BASELINE_COMPLETED = 4,
    JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN = 5,
    JRW2_ENDURANCE_BASELINE_FAILED = 6,
    JRW2_ENDURANCE_BASELINE_BLOCKED = 7,
    JRW2_ENDURANCE_BASELINE_INTERRUPTED_UNKNOWN = 8, // defined for readers, never set
} E_Jrw2EnduranceBaselineState;

typedef enum E_Jrw2EnduranceBaselineReason : uint32_t {
    JRW2_ENDURANCE_REASON_NONE = 0,
    JRW2_ENDURANCE_REASON_INVALID_REQUEST = 1,   // refused with 0x1D, never published
    JRW2_ENDURANCE_REASON_DUPLICATE_REQUEST = 2, // refused with 0x1D, never published
    JRW2_ENDURANCE_REASON_BOOT_WITNESS_MISMATCH = 3,
    JRW2_ENDURANCE_REASON_AUTHORIZATION_EXPIRED = 4,
    JRW2_ENDURANCE_REASON_CID_MISMATCH = 5,
    JRW2_ENDURANCE_REASON_MEDIA_NOT_READY = 6,
    JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION = 7,
    JRW2_ENDURANCE_REASON_APPEND_FAILED = 8,
    JRW2_ENDURANCE_REASON_READBACK_FAILED = 9,
    JRW2_ENDURANCE_REASON_INTEGRITY_MISMATCH = 10,
    JRW2_ENDURANCE_REASON_ACCEPTANCE_VIOLATION = 11,
} E_Jrw2EnduranceBaselineReason;

#define JRW2_ENDURANCE_BASELINE_TERMINAL_NO_APPEND_ACTIVE 0x01u
#define JRW2_ENDURANCE_BASELINE_TERMINAL_NO_READ_ACTIVE 0x02u
#define JRW2_ENDURANCE_BASELINE_TERMINAL_NO_CHECKPOINT 0x04u
#define JRW2_ENDURANCE_BASELINE_TERMINAL_NO_WORK_PENDING 0x08u
#define JRW2_ENDURANCE_BASELINE_TERMINAL_STATUS_COHERENT 0x10u
#define JRW2_ENDURANCE_BASELINE_TERMINAL_ALL 0x1Fu

// ----- the request -----
typedef struct S_Jrw2EnduranceBaselineRequest {
    uint32_t AbiVersion;            // 1
    uint32_t ProfileVersion;        // 1
    uint32_t SafeStateConfirmation; // the safe-state token
    uint32_t Reserved;              // 0 or a hold token
    uint32_t RequestId[4];          // not all zero; differs from the previous request's
    uint32_t RunId[4];              // not all zero; differs from the previous run's
    uint32_t BootSessionWitness[2]; // this boot's, as the status block shows it
    uint8_t ProfileSha256[32];
    uint8_t FirmwareBundleSha256[32];    // not all zero on the API path
    uint8_t FirmwareArtifactSha256[32];  // not all zero on the API path
    uint8_t DiagnosticMappingSha256[32]; // not all zero on the API path
    uint8_t CidRaw[16];                  // the card in the slot
    uint64_t AuthorizationExpiresAt;     // seconds since 2017; valid while the clock is below it
    uint32_t HeartbeatDeadlineTicks;     // not 0
    uint32_t StopDeadlineTicks;          // not 0
} S_Jrw2EnduranceBaselineRequest;
static_assert(sizeof(S_Jrw2EnduranceBaselineRequest) == JRW2_ENDURANCE_REQUEST_SIZE, "request is 216 bytes");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, RequestId) == 16, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, RunId) == 32, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, BootSessionWitness) == 48, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, ProfileSha256) == 56, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, FirmwareBundleSha256) == 88, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, FirmwareArtifactSha256) == 120, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, DiagnosticMappingSha256) == 152, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, CidRaw) == 184, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, AuthorizationExpiresAt) == 200, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, HeartbeatDeadlineTicks) == 208, "request layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineRequest, StopDeadlineTicks) == 212, "request layout");

// ----- the status block -----
typedef struct S_Jrw2EnduranceBaselineStatus {
    uint32_t PublishSequence; // odd while written
    uint32_t AbiVersion;      // 1
    uint32_t ProfileVersion;  // 1
    uint32_t State;           // E_Jrw2EnduranceBaselineState
    uint32_t TerminalReason;  // E_Jrw2EnduranceBaselineReason
    uint32_t Heartbeat;       // +1 at every publication
    uint32_t BootSessionWitness[2];
    uint32_t RequestId[4];
    uint32_t RunId[4];
    uint8_t CidRaw[16];
    uint32_t RecordsTarget;    // 129600
    uint32_t RecordsAttempted; // appends started
    uint32_t RecordsCommitted; // appends that returned OK
    uint32_t RecordsVerified;  // records read back and accepted
    uint32_t Checkpoint;       // checkpoints reached (0..5)
    uint32_t Padding0;
    uint64_t LastCommittedSequence;
    uint32_t LastAppendLaneMask;
    uint32_t LastReadLaneMask; // valid lanes of the last read (0 while reading)
    uint32_t RetiredSegments[3];
    uint32_t MismatchCount;
    uint32_t LostCount;
    uint32_t ReplaceMedia; // 0 or 1
    uint32_t MediaState;
    uint32_t JrwStatus;
    uint32_t DriverStatus;
    uint32_t FirstFailureStatus;
    uint32_t FirstFailureStep; // JRW2_ENDURANCE_FAILURE_
    uint32_t Padding1;
    uint64_t FirstFailureSequence;
    uint32_t StopRequestSequence;
    uint32_t StopAcknowledgedSequence;
    uint32_t TerminalProof; // JRW2_ENDURANCE_BASELINE_TERMINAL_ bits; 0 while running
    uint32_t StartTick;     // when the run became RUNNING
    uint32_t EndTick;       // of the terminal publication
    uint32_t MaxAppendTicks;
    uint32_t MaxReadTicks;
    uint32_t Padding2;
} S_Jrw2EnduranceBaselineStatus;
static_assert(sizeof(S_Jrw2EnduranceBaselineStatus) == JRW2_ENDURANCE_STATUS_SIZE, "status is 208 bytes");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, BootSessionWitness) == 24, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, CidRaw) == 64, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, RecordsTarget) == 80, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, Checkpoint) == 96, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, LastCommittedSequence) == 104, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, RetiredSegments) == 120, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, MediaState) == 144, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, FirstFailureStatus) == 156, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, FirstFailureSequence) == 168, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, StopRequestSequence) == 176, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, TerminalProof) == 184, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, StartTick) == 188, "status layout");
static_assert(offsetof(S_Jrw2EnduranceBaselineStatus, MaxReadTicks) == 200, "status layout");

// Written by the SD Card Thread only; copy it with SdCardGetJrw2EnduranceBaselineStatus.
extern S_Jrw2EnduranceBaselineStatus gJrw2EnduranceBaselineStatus;

// ----- the API (any thread) -----
// Start: 0 accepted (the SD Card Thread starts the run in its next work unit), 0x1D refused (an
// invalid request, a start pending or a run active, a request or run id used by the last run).
uint32_t SdCardRequestJrw2EnduranceBaseline(const S_Jrw2EnduranceBaselineRequest* request);
// Stop at the next work-unit boundary: 0 accepted, 0x1D refused (null ids, sequence 0, no run
// active, other ids than the run's, a stop already requested).
uint32_t SdCardRequestJrw2EnduranceStop(const uint32_t* requestId, const uint32_t* runId,
                                        uint32_t stopRequestSequence);
// Copies a consistent status into `status` (nothing for null). A reader that meets the SD Card
// Thread in the middle of a publication gives it the processor (a tick) before it tries again.
void SdCardGetJrw2EnduranceBaselineStatus(S_Jrw2EnduranceBaselineStatus* status);

typedef uint32_t (*F_Jrw2EnduranceBaselineStart)(const S_Jrw2EnduranceBaselineRequest*);
typedef uint32_t (*F_Jrw2EnduranceBaselineStop)(const uint32_t*, const uint32_t*, uint32_t);
typedef void (*F_Jrw2EnduranceBaselineGetStatus)(S_Jrw2EnduranceBaselineStatus*);

// The table a test host locates in RAM to call the API. Nothing in the firmware calls through it.
typedef struct S_Jrw2EnduranceBaselineApi {
    uint32_t AbiVersion;  // 1
    uint32_t RequestSize; // 216
    uint32_t StatusSize;  // 208
    F_Jrw2EnduranceBaselineStart Start;
    F_Jrw2EnduranceBaselineStop Stop;
    F_Jrw2EnduranceBaselineGetStatus GetStatus;
} S_Jrw2EnduranceBaselineApi;
static_assert(sizeof(void*) != 4 || sizeof(S_Jrw2EnduranceBaselineApi) == 24, "API table is 24 bytes");
extern S_Jrw2EnduranceBaselineApi gJrw2EnduranceBaselineApi;

// ----- the command mailbox -----
#define JRW2_ENDURANCE_MAILBOX_ABI_VERSION 1u
#define JRW2_ENDURANCE_MAILBOX_MAGIC 0x4A32434Du // "J2CM"
#define JRW2_ENDURANCE_MAILBOX_OBJECT_SIZE 256u
#define JRW2_ENDURANCE_MAILBOX_PAYLOAD_MAX 216u
#define JRW2_ENDURANCE_MAILBOX_STOP_PAYLOAD_SIZE 40u
#define JRW2_ENDURANCE_MAILBOX_STOP_PAYLOAD_VERSION 1u
#define JRW2_ENDURANCE_MAILBOX_COMMAND_NONE 0u
#define JRW2_ENDURANCE_MAILBOX_COMMAND_START 1u
#define JRW2_ENDURANCE_MAILBOX_COMMAND_STOP 2u
#define JRW2_ENDURANCE_MAILBOX_ACK_IDLE 0u
#define JRW2_ENDURANCE_MAILBOX_ACK_ACCEPTED 1u
#define JRW2_ENDURANCE_MAILBOX_ACK_REJECTED 2u
#define JRW2_ENDURANCE_MAILBOX_REJECT_NONE 0u
#define JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT 1u
#define JRW2_ENDURANCE_MAILBOX_REJECT_SEQUENCE 2u
#define JRW2_ENDURANCE_MAILBOX_REJECT_CRC 3u
#define JRW2_ENDURANCE_MAILBOX_REJECT_COMMAND 4u
#define JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD 5u
#define JRW2_ENDURANCE_MAILBOX_REJECT_API 6u

// Written by the host: PublishSequence odd while it writes, even and larger than the last when
// complete.
typedef struct S_Jrw2EnduranceCommandMailbox {
    uint32_t PublishSequence;
    uint32_t Magic;
    uint32_t MailboxAbiVersion;
    uint32_t ObjectSize;
    uint32_t CommandKind;
    uint32_t CommandSequence;                            // larger than every sequence consumed before
    uint32_t PayloadSize;                                // 216 for a start, 40 for a stop
    uint32_t PayloadCrc32;                               // of the first PayloadSize payload bytes
    uint8_t Payload[JRW2_ENDURANCE_MAILBOX_PAYLOAD_MAX]; // the bytes after PayloadSize are zero
    uint32_t Reserved[2];
} S_Jrw2EnduranceCommandMailbox;
static_assert(sizeof(S_Jrw2EnduranceCommandMailbox) == JRW2_ENDURANCE_MAILBOX_OBJECT_SIZE, "mailbox size");
static_assert(offsetof(S_Jrw2EnduranceCommandMailbox, Payload) == 32, "mailbox layout");
static_assert(offsetof(S_Jrw2EnduranceCommandMailbox, Reserved) == 248, "mailbox layout");

typedef struct S_Jrw2EnduranceMailboxStopPayload {
    uint32_t PayloadVersion; // 1
    uint32_t RequestId[4];
    uint32_t RunId[4];
    uint32_t StopRequestSequence; // not 0
} S_Jrw2EnduranceMailboxStopPayload;
static_assert(sizeof(S_Jrw2EnduranceMailboxStopPayload) == JRW2_ENDURANCE_MAILBOX_STOP_PAYLOAD_SIZE,
              "stop payload is 40 bytes");
static_assert(offsetof(S_Jrw2EnduranceMailboxStopPayload, StopRequestSequence) == 36, "stop payload layout");

// Written by the SD Card Thread with its sequence counter.
typedef struct S_Jrw2EnduranceCommandAcknowledgement {
    uint32_t PublishSequence;
    uint32_t MailboxAbiVersion; // 1
    uint32_t CommandKind;
    uint32_t AcknowledgementState; // JRW2_ENDURANCE_MAILBOX_ACK_
    uint32_t HostPublishSequence;  // the publication acknowledged
    uint32_t CommandSequence;
    uint32_t ApiStatus; // 0 accepted, 0x1D refused
    uint32_t RejectionReason;
    uint32_t RequestId[4]; // from the payload once decoded, else 0
    uint32_t RunId[4];
    uint32_t BootSessionWitness[2];
    uint32_t FirmwareHeartbeat; // the endurance status block's heartbeat
    uint32_t Reserved;
} S_Jrw2EnduranceCommandAcknowledgement;
static_assert(sizeof(S_Jrw2EnduranceCommandAcknowledgement) == 80, "acknowledgement is 80 bytes");
static_assert(offsetof(S_Jrw2EnduranceCommandAcknowledgement, RequestId) == 32, "ack layout");
static_assert(offsetof(S_Jrw2EnduranceCommandAcknowledgement, BootSessionWitness) == 64, "ack layout");
static_assert(offsetof(S_Jrw2EnduranceCommandAcknowledgement, FirmwareHeartbeat) == 72, "ack layout");

extern S_Jrw2EnduranceCommandMailbox gJrw2EnduranceCommandMailbox; // written by the host only
extern S_Jrw2EnduranceCommandAcknowledgement gJrw2EnduranceCommandAcknowledgement;
// The last publication taken and the highest command sequence consumed.
extern uint32_t gJrw2EnduranceLastMailboxPublishSequence;
extern uint32_t gJrw2EnduranceLastMailboxCommandSequence;

// ----- the SD Card Thread -----
// An endurance start is pending, or the run is in an active state (one word each: any thread).
bool jrw2EnduranceStartPendingOrActive(void);
bool jrw2EnduranceStateIsActive(uint32_t state);
// The mailbox, first in every pass.
void serviceJrw2EnduranceCommandMailbox(void);
// One work unit (a pass that took no log record).
void serviceJrw2EnduranceBaseline(void);
// Boot reset of the status block and the acknowledgement with this boot's witness, and of the
// run's hold points and pending start.
void jrw2EnduranceResetAtBoot(const uint32_t witness[2]);

// ----- shared with the mailbox and the qualification's endurance leaf (SD Card Thread) -----
// 0, the S0 hold token, or a hold-after-records token that names a count.
bool jrw2EnduranceReservedTokenIsValid(uint32_t token);
// The records after which a hold-after-records token holds; false for any other token.
bool jrw2EnduranceS4HoldRecords(uint32_t token, uint32_t* count);
// Queues a start without the API's validation (the qualification's own request): 0 or 0x1D when
// a start is pending, the run active, or an id equals the last run's.
uint32_t jrw2EnduranceQueueStart(const S_Jrw2EnduranceBaselineRequest* request);
