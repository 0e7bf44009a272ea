// The qualification run's journal and power checkpoint, kept in spare words of the configuration
// record (core/KorvConfig.h) and saved through the configuration save (core/AppVeeprom.h).
//
// The SD Card Thread writes the words into the live record under an interrupt lock (so that the
// Misc thread's copy of the record, taken under the same lock, never holds half of them), asks the
// Misc thread for a save and proceeds only when a save that began after the words were written has
// committed. After a reboot the journal restores the run far enough to continue without repeating
// interrupted destructive work, and the checkpoint tells a controlled power cut from an unexpected
// one.
//
// Journal: Log_Spares words 0..7 (record bytes 1404..1435). All zero when there is no journal.
//   0 magic, 1 packed state word (below), 2 RunId, 3 firmware profile identity, 4..7 CidRaw.
// Checkpoint: Sys_SystemSpares words 3..12 (record bytes 32..71); words 0..2 belong to the record.
//   3 magic, 4 format, 5 RunId, 6 profile identity, 7/8 interrupted sequence (low, high), 9 armed
//   boundary 1..8, 10 CRC-32 of the run's CID, 11 cut ready or recovered, 12 CRC-32 of words 3..11.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "qualification/JrwSdQualification.h"

#define JRW_SDQ_JOURNAL_MAGIC 0x5344514Au
#define JRW_SDQ_JOURNAL_WORDS 8u

// Packed word 1.
#define JRW_SDQ_JOURNAL_FORMAT_MASK 0xFu
#define JRW_SDQ_JOURNAL_FORMAT 2u
#define JRW_SDQ_JOURNAL_STATE_SHIFT 4u
#define JRW_SDQ_JOURNAL_STATE_MASK 0x70u
#define JRW_SDQ_JOURNAL_MODE_SHIFT 7u
#define JRW_SDQ_JOURNAL_MODE_MASK 0x180u
#define JRW_SDQ_JOURNAL_STEP_SHIFT 9u
#define JRW_SDQ_JOURNAL_STEP_MASK 0x1E00u
#define JRW_SDQ_JOURNAL_COMPLETED_SHIFT 13u
#define JRW_SDQ_JOURNAL_COMPLETED_MASK 0x7FE000u
#define JRW_SDQ_JOURNAL_SESSION_SHIFT 24u
#define JRW_SDQ_JOURNAL_SESSION_MASK 0x3000000u

#define JRW_SDQ_JOURNAL_STATE_ACTIVE 1u
#define JRW_SDQ_JOURNAL_STATE_PAUSED 2u   // handled by the restore, never written
#define JRW_SDQ_JOURNAL_STATE_TERMINAL 3u // a terminal save erases the words instead

#define JRW_SDQ_POWER_CHECKPOINT_FIRST 3u
#define JRW_SDQ_POWER_CHECKPOINT_WORDS 10u
#define JRW_SDQ_POWER_CHECKPOINT_MAGIC 0x53515043u
#define JRW_SDQ_POWER_CHECKPOINT_FORMAT 1u
#define JRW_SDQ_POWER_CHECKPOINT_MAGIC_I 3u
#define JRW_SDQ_POWER_CHECKPOINT_FORMAT_I 4u
#define JRW_SDQ_POWER_CHECKPOINT_RUN_I 5u
#define JRW_SDQ_POWER_CHECKPOINT_PROFILE_I 6u
#define JRW_SDQ_POWER_CHECKPOINT_SEQ_LO_I 7u
#define JRW_SDQ_POWER_CHECKPOINT_SEQ_HI_I 8u
#define JRW_SDQ_POWER_CHECKPOINT_BOUNDARY_I 9u
#define JRW_SDQ_POWER_CHECKPOINT_CID_CRC_I 10u
#define JRW_SDQ_POWER_CHECKPOINT_STATE_I 11u
#define JRW_SDQ_POWER_CHECKPOINT_CRC_I 12u
#define JRW_SDQ_POWER_CHECKPOINT_CUT_READY 1u
#define JRW_SDQ_POWER_CHECKPOINT_RECOVERED 2u
// Longest wait for an idle configuration writer, and for the commit, at the armed boundary.
#define JRW_SDQ_POWER_CHECKPOINT_TIMEOUT_TICKS 6000u
// Longest wait for the save that carries a journal (then the run is blocked, journal persistence
// failed).
#define JRW_SDQ_JOURNAL_SAVE_TIMEOUT_TICKS 6000u
// Least time between two saves of the cleared checkpoint words (a failing data flash is not
// erased over and over).
#define JRW_SDQ_CHECKPOINT_CLEAR_RETRY_TICKS 100u

// What to do when the journal save has committed.
#define JRW_SDQ_PERSIST_START 1u
#define JRW_SDQ_PERSIST_ADVANCE 2u
#define JRW_SDQ_PERSIST_PAUSE 3u // defined, never requested
#define JRW_SDQ_PERSIST_TERMINAL 4u
#define JRW_SDQ_PERSIST_POWER_RECOVERED 5u
// The checkpoint words cleared after a refused checkpoint: the step goes on (running) once a save
// has committed them; a failed save is asked for again within the journal's time limit.
#define JRW_SDQ_PERSIST_CHECKPOINT_CLEARED 6u

// Module state (SD Card Thread).
extern bool gJrwSdqPersistencePending;
extern uint32_t gJrwSdqPersistenceAction;
// The configuration save that carries the words: a save attempt later than this transaction and
// attempt began after they were written.
extern uint32_t gJrwSdqPersistenceTransaction;
extern uint32_t gJrwSdqPersistenceAttempt;
extern uint32_t gJrwSdqPersistenceStartTick;
extern uint32_t gJrwSdqPersistenceRequestTick; // the last save asked for
extern bool gJrwSdqRestorePending;
extern bool gJrwSdqPowerRecoveryPending;
extern bool gJrwSdqPowerRecoveryCompletePending;
// A refused checkpoint cleared the words in the live record; the qualification's next pass saves
// them (JRW_SDQ_PERSIST_CHECKPOINT_CLEARED).
extern bool gJrwSdqCheckpointClearUnsaved;
// The checkpoint's sequence and boundary for the recovery of the power-cut diagnostic; an
// external coordinator may write them too.
extern volatile uint64_t gJrwPowerCutRecoveryExpectedSequence;
extern volatile uint32_t gJrwPowerCutRecoveryBoundary;

// ----- the words -----
// Word 1 for the current status block with journal state `state`.
uint32_t jrwSdqPackedJournal(uint32_t state);
// CRC-32 of "Version 00-05-00" combined with this firmware's constant.
uint32_t jrwSdqProfileIdentity(void);
// A journal is stored (word 0 holds the magic).
bool jrwSdqJournalStored(void);
void jrwSdqClearPowerCheckpoint(void);
uint32_t jrwSdqPowerCheckpointChecksum(void);
// 0 no valid checkpoint, 1 cut ready, 2 recovered; sequence and boundary when valid.
uint32_t jrwSdqPowerCheckpointState(uint64_t* expected_sequence, uint32_t* boundary);

// ----- saves -----
// Writes the journal for journal state `state` and asks for a save; `action` follows its commit.
void jrwSdqRequestPersistence(uint32_t state, uint32_t action);
// Each pass while a save is pending: acts when the save that carries the words committed or
// failed, or when it did not end in time.
void jrwSdqServicePersistence(void);
// Rebuilds the run from the journal once after boot.
void jrwSdqRestore(void);
void jrwSdqRestoreCompletedResults(void);

// ----- the power checkpoint -----
// Called by the power-cut diagnostic at its armed boundary, before it holds: true lets it hold.
// Refused, it clears the words and leaves their save to the qualification's next pass.
bool jrwSdqPersistPowerCheckpointAtBoundary(void);
// In the pass after a refused checkpoint: saves the cleared words before the step goes on.
void jrwSdqServiceCheckpointClear(void);
// Waits for a save that began after the checkpoint words were written (`mark_transaction`,
// `mark_attempt` read after the write) to commit them.
bool jrwSdqWaitForPowerCheckpointCommit(uint32_t mark_transaction, uint32_t mark_attempt);
// The recovery passed: mark the checkpoint recovered and save the journal.
void jrwSdqPersistPowerRecoveryPassed(void);

// ----- configuration save outcome -----
typedef enum E_JrwSdqSaveOutcome : uint8_t {
    JRW_SDQ_SAVE_WAITING = 0,   // no save begun after the mark has ended yet
    JRW_SDQ_SAVE_COMMITTED = 1, // one has committed the words
    JRW_SDQ_SAVE_FAILED = 2,    // one has ended in a failure
} E_JrwSdqSaveOutcome;
// Reads the persistence status into the mark (retrying a tick while no consistent copy is had).
void jrwSdqSaveMark(uint32_t* transaction, uint32_t* attempt);
// The outcome, for the save attempts that began after the mark; `committed_generation` receives
// the committed generation on success.
E_JrwSdqSaveOutcome jrwSdqSaveOutcome(uint32_t mark_transaction, uint32_t mark_attempt,
                                      uint32_t* committed_generation);
