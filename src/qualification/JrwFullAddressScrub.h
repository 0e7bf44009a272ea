// Full-address read scrub: reads every sector of the card once, in slices of up to 64 sectors
// (16 slices a pass of the SD Card Thread), retrying a failing slice up to three times, and
// reports how much of the card read cleanly. It works on a card holding a ready store as well as
// on one that awaits initialization (then it opens the card itself), and it pins the card's
// identity: a card swapped during the scrub fails it. Qualification leaf 1 (service 482); a test
// host starts it with the command word.
//
// The status block is written by the SD Card Thread and published with
// gJrwFullAddressScrubStatusSequence (odd while it changes); other threads copy it with
// SdCardGetJrwFullAddressScrubStatus, a debugger reads it in place.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND 0x4A534352u    // "JSCR"
#define JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND 0x4A534358u // "JSCX"

#define JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS 64u
#define JRW_FULL_ADDRESS_SCRUB_SLICES_PER_PASS 16u
#define JRW_FULL_ADDRESS_SCRUB_ATTEMPTS 3u
#define JRW_FULL_ADDRESS_SCRUB_MAX_FAILED_SECTORS 1024u // the scrub stops failed here

typedef enum E_JrwFullAddressScrubState : uint8_t {
    JRW_FULL_ADDRESS_SCRUB_IDLE = 0,
    JRW_FULL_ADDRESS_SCRUB_RUNNING = 1,
    JRW_FULL_ADDRESS_SCRUB_PASSED = 2,
    JRW_FULL_ADDRESS_SCRUB_FAILED = 3,
    JRW_FULL_ADDRESS_SCRUB_CANCELLED = 4,
} E_JrwFullAddressScrubState;

typedef struct S_JrwFullAddressScrubStatus {
    E_JrwFullAddressScrubState State;
    uint32_t JrwStatus;
    uint32_t ProgressPermille;
    uint32_t BlockSize;
    uint32_t ReadAttempts;          // read commands issued
    uint32_t FailedSectors;         // sectors of slices that failed at least once
    uint32_t RetryRecoveredSectors; // of those, sectors whose slice read on a retry
    uint32_t FirstSspStatus;        // platform status of the first failure
    uint32_t LastSspStatus;         // of the last failure
    uint32_t MaxReadTicks;          // longest slice, retries included
    uint32_t StartTick;
    uint32_t EndTick;
    uint32_t ControllerRunDelta; // runs of the "Control Thread" since the start
    uint32_t HmiRunDelta;        // runs of the "HMI Display Thread" since the start
    uint32_t IdentityMismatch;   // 1 when the card changed
    uint64_t TotalSectors;
    uint64_t NextSector;
    uint64_t CompletedSectors;
    uint64_t FirstFailedSector;
    uint64_t LastFailedSector;
} S_JrwFullAddressScrubStatus;
// A debugger reads the block in place: its layout is fixed.
static_assert(sizeof(S_JrwFullAddressScrubStatus) == 104, "scrub status layout");
static_assert(offsetof(S_JrwFullAddressScrubStatus, IdentityMismatch) == 56, "scrub status layout");
static_assert(offsetof(S_JrwFullAddressScrubStatus, TotalSectors) == 64, "scrub status layout");
static_assert(offsetof(S_JrwFullAddressScrubStatus, LastFailedSector) == 96, "scrub status layout");

// Command word of an external host or the qualification workflow (0: none); the scrub clears it
// when it finishes.
extern volatile uint32_t gJrwFullAddressScrubCommand;
extern S_JrwFullAddressScrubStatus gJrwFullAddressScrubStatus;
extern volatile uint32_t gJrwFullAddressScrubStatusSequence;

// Working state: one slice, the pinned identity, the run counts at the start, whether the scrub
// opened the card itself.
extern uint8_t gJrwFullAddressScrubBuffer[JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS * 512u];
extern uint8_t gJrwFullAddressScrubCid[16];
extern uint32_t gJrwFullAddressScrubControllerStart;
extern uint32_t gJrwFullAddressScrubHmiStart;
extern bool gJrwFullAddressScrubOwnsRawSession;
extern bool gJrwFullAddressScrubIdentityPinned;

// Any thread: a consistent copy (null does nothing).
void SdCardGetJrwFullAddressScrubStatus(S_JrwFullAddressScrubStatus* out);

// SD Card Thread.
bool jrwFullAddressScrubRunning(void);
// One pass: the loop calls it while the command word holds a command or the scrub runs.
void serviceJrwFullAddressScrub(void);
void startJrwFullAddressScrub(void);
void finishJrwFullAddressScrub(E_JrwFullAddressScrubState state, uint32_t status);
// `foreign_drive`: jrwSdqForeignUsbDriveMounted as the job step read it.
bool jrwFullAddressScrubCommonPreconditions(bool foreign_drive);
bool jrwFullAddressScrubReadyStoreAvailable(void);
bool jrwFullAddressScrubPreInitializationAvailable(void);
