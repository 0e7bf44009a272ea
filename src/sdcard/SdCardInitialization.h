// Requests to initialize (commission) the card in the slot, and their status.
//
// Two ways in: the operator's initialization screens and the qualification workflow call
// SdCardRequestJrwInitialization with the confirmation word; an external test host or debugger
// writes a request into the command mailbox in RAM, which the SD Card Thread reads once per loop
// pass, checks and acknowledges. Both arm the same request, which the next job step of the SD
// Card Thread carries out, and both are followed through the initialization status block.
//
// The mailbox checks that a request is complete, well formed, meant for this boot and for the
// card in the slot, and not a repeat. They guard against stale or mistaken requests; they are no
// access control: whoever can write the unit's RAM can initialize the card.
//
// The mailbox, the acknowledgement and the status block are external interfaces with fixed
// layouts (little-endian). Each block the firmware writes has a PublishSequence that is odd while
// it is written and even when complete; the host does the same with the mailbox.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "sdcard/SdCardStatus.h"

// Confirmation word of the operator's request (a destructive request): the value the caller
// passes to SdCardRequestJrwInitialization ("JINC").
#define SD_CARD_INITIALIZATION_CONFIRMATION 0x4A494E43u
// Safe-state confirmation word a host request carries ("SAFE").
#define JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION 0x53414645u

// Kernel-style answers of the request functions.
#define SD_CARD_REQUEST_ACCEPTED 0x00u
#define SD_CARD_REQUEST_INVALID_ARGUMENT 0x03u // wrong confirmation word
#define SD_CARD_REQUEST_REFUSED 0x1Du          // not in the present state

typedef enum E_JrwInitializationState : uint32_t {
    JRW_INITIALIZATION_IDLE = 0,
    JRW_INITIALIZATION_REQUEST_PENDING = 1,
    JRW_INITIALIZATION_RUNNING = 2,
    JRW_INITIALIZATION_COMPLETED = 3,
    JRW_INITIALIZATION_FAILED = 4,
    JRW_INITIALIZATION_BLOCKED = 5, // not used
} E_JrwInitializationState;

typedef enum E_JrwInitializationReason : uint32_t {
    JRW_INITIALIZATION_REASON_NONE = 0,
    JRW_INITIALIZATION_REASON_INVALID_REQUEST = 1,
    JRW_INITIALIZATION_REASON_DUPLICATE_REQUEST = 2,
    JRW_INITIALIZATION_REASON_BOOT_WITNESS_MISMATCH = 3,
    JRW_INITIALIZATION_REASON_AUTHORIZATION_EXPIRED = 4, // the request's expiry has passed
    JRW_INITIALIZATION_REASON_CID_MISMATCH = 5,
    JRW_INITIALIZATION_REASON_MEDIA_NOT_ELIGIBLE = 6,
    JRW_INITIALIZATION_REASON_CONFLICTING_OPERATION = 7,
    JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED = 8,
} E_JrwInitializationReason;

// Proof bits of a terminal publication.
#define JRW_INITIALIZATION_TERMINAL_REQUEST_CONSUMED 1u
#define JRW_INITIALIZATION_TERMINAL_MEDIA_READY 2u
#define JRW_INITIALIZATION_TERMINAL_COMMISSIONING_READ 4u
#define JRW_INITIALIZATION_TERMINAL_CID_MATCH 8u
#define JRW_INITIALIZATION_TERMINAL_ALL 15u

#define JRW_INITIALIZATION_MAILBOX_MAGIC 0x4A494E49u // "JINI" from the most significant byte
#define JRW_INITIALIZATION_MAILBOX_ABI_VERSION 1u
#define JRW_INITIALIZATION_ABI_VERSION 1u
#define JRW_INITIALIZATION_MAILBOX_COMMAND_NONE 0u
#define JRW_INITIALIZATION_MAILBOX_COMMAND_START 1u
#define JRW_INITIALIZATION_MAILBOX_ACK_IDLE 0u
#define JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED 1u
#define JRW_INITIALIZATION_MAILBOX_ACK_REJECTED 2u
#define JRW_INITIALIZATION_MAILBOX_REJECT_NONE 0u
#define JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT 1u
#define JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE 2u
#define JRW_INITIALIZATION_MAILBOX_REJECT_CRC 3u
#define JRW_INITIALIZATION_MAILBOX_REJECT_COMMAND 4u
#define JRW_INITIALIZATION_MAILBOX_REJECT_PAYLOAD 5u // not used
#define JRW_INITIALIZATION_MAILBOX_REJECT_API 6u

// A host's request to initialize one card (the mailbox payload).
typedef struct S_JrwInitializationRequest {
    uint32_t AbiVersion;                    // 1
    uint32_t SafeStateConfirmation;         // JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION
    uint32_t RequestId[4];                  // not all zero
    uint32_t OperationId[4];                // not all zero
    uint32_t BootSessionWitness[2];         // of the current boot, as published in the status block
    uint8_t FirmwareBundleSha256[32];       // not all zero; carried for the host's records
    uint8_t FirmwareArtifactSha256[32];     // not all zero
    uint8_t DiagnosticMappingSha256[32];    // not all zero
    uint8_t CidRaw[SD_CARD_CID_RAW_LENGTH]; // the card to initialize
    uint64_t AuthorizationExpiresAt; // seconds since 2017; the request counts while gSeconds2017 is below it
    uint32_t Reserved[2];            // 0
} S_JrwInitializationRequest;

static_assert(sizeof(S_JrwInitializationRequest) == 176, "initialization request size");
static_assert(offsetof(S_JrwInitializationRequest, AbiVersion) == 0, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, SafeStateConfirmation) == 4, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, RequestId) == 8, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, OperationId) == 24, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, BootSessionWitness) == 40, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, FirmwareBundleSha256) == 48, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, FirmwareArtifactSha256) == 80, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, DiagnosticMappingSha256) == 112, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, CidRaw) == 144, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, AuthorizationExpiresAt) == 160, "request layout");
static_assert(offsetof(S_JrwInitializationRequest, Reserved) == 168, "request layout");

// The command mailbox, written by the host only.
typedef struct S_JrwInitializationCommandMailbox {
    uint32_t PublishSequence; // odd while the host writes, even and non-zero when complete, growing
    uint32_t Magic;           // JRW_INITIALIZATION_MAILBOX_MAGIC
    uint32_t MailboxAbiVersion;
    uint32_t ObjectSize;      // 256
    uint32_t CommandKind;     // JRW_INITIALIZATION_MAILBOX_COMMAND_START
    uint32_t CommandSequence; // non-zero, larger than every sequence consumed before
    uint32_t PayloadSize;     // 176
    uint32_t PayloadCrc32;    // jrw_crc32 of the payload
    S_JrwInitializationRequest Payload;
    uint32_t Reserved[12]; // 0
} S_JrwInitializationCommandMailbox;

static_assert(sizeof(S_JrwInitializationCommandMailbox) == 256, "mailbox size");
static_assert(offsetof(S_JrwInitializationCommandMailbox, PublishSequence) == 0, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, Magic) == 4, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, MailboxAbiVersion) == 8, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, ObjectSize) == 12, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, CommandKind) == 16, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, CommandSequence) == 20, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, PayloadSize) == 24, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, PayloadCrc32) == 28, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, Payload) == 32, "mailbox layout");
static_assert(offsetof(S_JrwInitializationCommandMailbox, Reserved) == 208, "mailbox layout");

// The firmware's acknowledgement of each complete mailbox publication it took.
typedef struct S_JrwInitializationCommandAcknowledgement {
    uint32_t PublishSequence;
    uint32_t MailboxAbiVersion;    // 1
    uint32_t CommandKind;          // copied from the mailbox
    uint32_t AcknowledgementState; // JRW_INITIALIZATION_MAILBOX_ACK_
    uint32_t HostPublishSequence;  // the mailbox publication acknowledged
    uint32_t CommandSequence;      // copied from the mailbox
    uint32_t ApiStatus;            // 0 accepted, 0x1D refused
    uint32_t RejectionReason;      // JRW_INITIALIZATION_MAILBOX_REJECT_
    uint32_t RequestId[4];         // from the payload (0 when it was not decoded)
    uint32_t OperationId[4];
    uint32_t BootSessionWitness[2];
    uint32_t FirmwareHeartbeat; // the status block's heartbeat
    uint32_t Reserved;
} S_JrwInitializationCommandAcknowledgement;

static_assert(sizeof(S_JrwInitializationCommandAcknowledgement) == 80, "acknowledgement size");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, MailboxAbiVersion) == 4, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, CommandKind) == 8, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, AcknowledgementState) == 12, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, HostPublishSequence) == 16, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, CommandSequence) == 20, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, ApiStatus) == 24, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, RejectionReason) == 28, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, RequestId) == 32, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, OperationId) == 48, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, BootSessionWitness) == 64, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, FirmwareHeartbeat) == 72, "ack layout");
static_assert(offsetof(S_JrwInitializationCommandAcknowledgement, Reserved) == 76, "ack layout");

// The initialization status block.
typedef struct S_JrwInitializationStatus {
    uint32_t PublishSequence;
    uint32_t AbiVersion;     // 1
    uint32_t State;          // E_JrwInitializationState
    uint32_t TerminalReason; // E_JrwInitializationReason
    uint32_t Heartbeat;      // +1 at every publication
    uint32_t BootSessionWitness[2];
    uint32_t RequestId[4]; // of the current request (0 for an operator request)
    uint32_t OperationId[4];
    uint8_t CidRaw[SD_CARD_CID_RAW_LENGTH]; // approved by the current request
    uint32_t MediaState;                    // copies of the media status from here ...
    uint32_t JrwStatus;
    uint32_t DriverStatus; // the store session's last driver status
    uint32_t InitializationPhase;
    uint32_t Padding0;
    uint64_t AcknowledgedRecords;
    uint64_t IteratedRecords;
    uint32_t LastLaneMask;
    uint32_t RetiredSegments[3];
    uint32_t MismatchCount;
    uint32_t LostCount;
    uint32_t ReplaceMedia; // ... to here
    uint32_t FirstFailureStatus;
    uint32_t TerminalProof;
    uint32_t StartTick; // kernel tick of the first progress publication
    uint32_t EndTick;   // kernel tick of the terminal publication
    uint32_t Padding1;
} S_JrwInitializationStatus;

static_assert(sizeof(S_JrwInitializationStatus) == 160, "status size");
static_assert(offsetof(S_JrwInitializationStatus, AbiVersion) == 4, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, State) == 8, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, TerminalReason) == 12, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, Heartbeat) == 16, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, BootSessionWitness) == 20, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, RequestId) == 28, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, OperationId) == 44, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, CidRaw) == 60, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, MediaState) == 76, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, JrwStatus) == 80, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, DriverStatus) == 84, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, InitializationPhase) == 88, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, AcknowledgedRecords) == 96, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, IteratedRecords) == 104, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, LastLaneMask) == 112, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, RetiredSegments) == 116, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, MismatchCount) == 128, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, LostCount) == 132, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, ReplaceMedia) == 136, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, FirstFailureStatus) == 140, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, TerminalProof) == 144, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, StartTick) == 148, "status layout");
static_assert(offsetof(S_JrwInitializationStatus, EndTick) == 152, "status layout");

// ----- the external blocks -----
extern S_JrwInitializationCommandMailbox gJrwInitializationCommandMailbox; // written by the host only
extern S_JrwInitializationCommandAcknowledgement gJrwInitializationCommandAcknowledgement;
extern S_JrwInitializationStatus gJrwInitializationStatus;

// ----- request state (SD Card Thread) -----
extern volatile bool gJrwInitializeRequested; // the armed request, consumed by the commissioning
extern uint8_t gJrwInitializeApprovedCid[SD_CARD_CID_RAW_LENGTH];
extern volatile bool gJrwInitializationActiveRequestValid; // from acceptance to the terminal publication
extern uint32_t gJrwInitializationLastRequestId[4];
extern uint32_t gJrwInitializationLastOperationId[4];
extern bool gJrwInitializationLastIdentityValid;
extern uint32_t gJrwInitializationLastMailboxPublishSequence;
extern uint32_t gJrwInitializationLastMailboxCommandSequence;

// ----- interface -----
// True when the card in the slot may be initialized: identity and sector 0 read, and a media
// state that is neither unchecked, probing, pending, initializing nor an I/O error. Any thread; it
// never waits for the SD Card Thread (a few tries of SdCardTryGetStatusSnapshot): false also when
// the status stayed in the middle of a change.
bool SdCardJrwInitializationEligible(void);
// The same decision on a copy the caller has (the status screen decides on the copy it shows).
bool SdCardJrwSnapshotEligible(const S_SdCardStatusSnapshot* snapshot);
// The operator's request to initialize the card now in the slot. `confirmation` must be
// SD_CARD_INITIALIZATION_CONFIRMATION (else 3). 0x1D when the card is not eligible, a conflicting
// service (endurance run, retired service) runs, a diagnostic of the card is asked for or runs, a
// request is already armed, or the card's status stayed in the middle of a change (it never waits
// for the SD Card Thread); 0 when the request is taken: the SD Card Thread publishes it and runs the
// commissioning in its next pass. Any thread but the SD Card Thread's own job steps.
uint32_t SdCardRequestJrwInitialization(uint32_t confirmation);
// A host's request, checked in order (form, expiry and boot, card, repeat); 0 when armed, else
// 0x1D. SD Card Thread (the mailbox service).
uint32_t SdCardRequestHostJrwInitialization(const S_JrwInitializationRequest* request);
// Reads the mailbox once per loop pass and acknowledges each complete publication.
void serviceJrwInitializationCommandMailbox(void);
// Takes an operator request stored since the last pass, checks it again (a diagnostic or an
// endurance run may have started since the operator's thread checked it) and publishes it and
// arms it, or publishes its refusal: state FAILED, reason MEDIA_NOT_ELIGIBLE or
// CONFLICTING_OPERATION, nothing armed, the progress word 900.
void takeJrwOperatorInitializationRequest(void);

// Publications of a commissioning run (only while a request is active).
void jrwInitializationPublishProgress(E_JrwInitializationPhase phase);
void jrwInitializationPublishTerminal(E_JrwInitializationState state, E_JrwInitializationReason reason,
                                      uint32_t status, uint32_t proof);
// Resets the status block and the acknowledgement at boot with this boot's witness.
void jrwInitializationResetAtBoot(const uint32_t witness[2]);
// A consistent copy of the status block (any thread).
void SdCardGetJrwInitializationStatus(S_JrwInitializationStatus* out);

// ----- support -----
bool jrwInitializationWordsAllZero(const uint32_t* words, uint32_t count);
bool jrwInitializationBytesAllZero(const uint8_t* bytes, uint32_t count);
bool jrwInitializationHasConflictingOperation(void);
void jrwInitializationCopyCommandMailbox(S_JrwInitializationCommandMailbox* snapshot);
void jrwInitializationStatusBegin(void);
void jrwInitializationStatusEnd(void);
void jrwInitializationPublishCommandAcknowledgement(const S_JrwInitializationCommandMailbox* snapshot,
                                                    const uint32_t request_id[4],
                                                    const uint32_t operation_id[4], uint32_t state,
                                                    uint32_t api_status, uint32_t rejection_reason);
