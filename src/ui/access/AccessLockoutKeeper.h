// The code-entry lockout kept across power cycles (the rules: ui/access/AccessRules.h).
//
// The GUI system thread runs the lockout (the access gate's S_AccessLockout) and hands every change
// over here; the System Monitor puts the handed-over state into each NV RAM block it writes, once
// a second, and at power-on restores it from the blocks it reads, before the gate may use it. So
// switching the unit off neither ends a lock nor forgets the wrong codes counted towards the next
// one. A lock counts down only while the unit runs: the time it was off is not known to anything
// the operator cannot change (the clock can be set from the panel).
//
// Both threads reach the kept state only through these functions, each of which copies it whole
// under the interrupt lock.
//
// The record in the NV RAM block (S_NvRam.AccessLockout): supervision/NvRamAccessLockout.h.
//
// Reading at power-on (the block's own CRC must hold first): a sound record with five refusals
// counted and no lock (the power went while the prompt of the fifth try was open) starts the lock
// that try brings. A record of all zeros (an NV RAM
// written by a release without it) is no lockout; no valid block at all (a new unit) is no lockout
// either. A record that is not all zeros and fails its tag, check or limits is read as a lock that
// has just begun (ACCESS_LOCKOUT_FIRST_TICKS, one lock counted): a record that cannot be trusted
// must not give back the tries it may have counted, and a lock of a minute costs a technician
// little, where the longest lock would keep service out for a day over a memory fault.
#pragma once

#include <stdint.h>

#include "supervision/NvRamAccessLockout.h"
#include "ui/access/AccessRules.h"

#define ACCESS_LOCKOUT_LONGEST_SECONDS (ACCESS_LOCKOUT_LONGEST_TICKS / TX_TIMER_TICKS_PER_SECOND)

// ----- the record (pure) -----
typedef enum E_AccessLockoutReading {
    ACCESS_LOCKOUT_RECORD_ABSENT = 0,  // no valid block, or a record of all zeros: no lockout
    ACCESS_LOCKOUT_RECORD_SOUND = 1,   // the lockout as it was written
    ACCESS_LOCKOUT_RECORD_CORRUPT = 2, // read as a lock that has just begun
} E_AccessLockoutReading;

// What `record` (null: no valid block) says, and the lockout it gives at tick `now`.
E_AccessLockoutReading accessLockoutReadRecord(const S_NvRamAccessLockout* record, uint32_t now,
                                               S_AccessLockout* out);
// The record of `lockout` at tick `now` (a running lock's rest rounded up to whole seconds).
void accessLockoutWriteRecord(const S_AccessLockout* lockout, uint32_t now, uint32_t sequence,
                              S_NvRamAccessLockout* out);
// The current record of the two blocks' (null for a block that is not valid): a sound record
// before one that is not, of two sound ones the later Sequence (block 0 on a tie), of two that are
// not sound one that is not all zeros. Null when both are null.
const S_NvRamAccessLockout* accessLockoutCurrentRecord(const S_NvRamAccessLockout* block0,
                                                       const S_NvRamAccessLockout* block1);

// ----- System Monitor thread -----
// Power-on: the lockout from the current record (null: no valid block) at tick `now`; the gate
// takes it at its next use. Returns the reading.
E_AccessLockoutReading AccessLockoutRestore(const S_NvRamAccessLockout* record, uint32_t now);
// The record for the next block written, at tick `now`.
void AccessLockoutToNvRam(uint32_t now, S_NvRamAccessLockout* record);

// ----- GUI system thread -----
// Once the power-on restore has run: copies the restored lockout into `lockout` the first time
// (the gate runs it from then on) and returns true; false before the restore (the gate keeps
// prompts locked meanwhile).
bool AccessLockoutTakeRestored(S_AccessLockout* lockout);
// Hands the gate's lockout over after a change.
void AccessLockoutHandOver(const S_AccessLockout* lockout);

// ----- any thread -----
// A copy of the kept lockout (tests, diagnostics).
S_AccessLockout AccessLockoutKept(void);
