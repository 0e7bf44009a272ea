// The SD card service's interface to the other threads. The SD Card Thread owns the card; other
// threads hand over log records through the SD log queue and never wait for it.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardStatus.h"
#include "tx_api.h"

// ----- SD log queue -----
// 16 messages of one 64-byte record (16 words) each. Messages are copies: a producer may reuse its
// record at once.
#define SD_LOG_QUEUE_DEPTH 16u
#define SD_LOG_QUEUE_MESSAGE_WORDS (sizeof(S_LogRecord) / sizeof(ULONG))
// Ticks the System Monitor waits for a start-up record to be finished.
#define SD_LOG_COMPLETION_TIMEOUT_TICKS 500u
// Status of a submission refused because there is no record or no queue.
#define SD_LOG_SUBMIT_NOT_READY 9u

static_assert(SD_LOG_QUEUE_MESSAGE_WORDS == TX_16_ULONG, "one record per queue message");

extern TX_QUEUE gSdLogQueue; // "SD log queue"
extern ULONG gSdLogQueueStorage[SD_LOG_QUEUE_DEPTH * SD_LOG_QUEUE_MESSAGE_WORDS];
extern volatile bool gSdLogQueueReady; // true once the queue was created
// Counters that wrap and are never reset after start: submissions accepted by the queue;
// submissions refused and records taken while no card could store them; every record taken from
// the queue (the completion signal).
extern volatile uint32_t gSdLogRecordsQueued;
extern volatile uint32_t gSdLogRecordsDropped;
extern volatile uint32_t gSdLogRecordsCompleted;

// Creates the queue (SD Card Thread start-up). On failure the system error bit of the SD card is
// set and every submission is refused. Returns the kernel's status.
UINT SdCardCreateLogQueue(void);
// Queues a copy of `record` without waiting: 0 when queued; SD_LOG_SUBMIT_NOT_READY without a
// record or a queue; the kernel's status (TX_QUEUE_FULL) when the queue is full. Every refusal is
// counted in gSdLogRecordsDropped.
UINT SdCardSubmitLogRecord(const S_LogRecord* record);
// Sleeps a tick at a time until gSdLogRecordsCompleted differs from `completed_at_start` or
// `budget_ticks` ran out (0: tests once); true when it moved.
bool SdCardWaitForLogCompletion(uint32_t completed_at_start, uint32_t budget_ticks);
// Counts one dropped record (any thread).
void SdCardCountDroppedLogRecord(void);

// ----- intake (SD Card Thread) -----
// Outcomes of one record taken from the queue.
#define SD_LOG_OUTCOME_STORED 0x00u
#define SD_LOG_OUTCOME_APPEND_FAILED 0x90u // the file system's I/O-error status
#define SD_LOG_OUTCOME_NOT_STORED 0x11u    // the file system's media-not-open status
// Takes at most one record from the queue and stores it when a commissioned store is open, else
// drops it with a count. True when a record was taken.
bool serviceQueuedLogRecord(void);

// ----- the SD Card Thread -----
// The boot-session witness: this boot's time and tick count, told apart from any other boot's.
#define SD_CARD_BOOT_WITNESS_TAG 0x53444257u // "SDBW"
extern uint32_t gSdCardBootSessionWitness[2];
// Start-up of the thread (everything before its loop) and one pass of its loop, sleep included.
void sdCardServiceStartup(void);
void sdCardServicePass(void);
