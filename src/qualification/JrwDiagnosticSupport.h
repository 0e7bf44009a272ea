// What the store diagnostics share: the test records they append, the run counts of the threads
// whose progress they watch, the store session's readiness, and the stack scan of the SD Card
// Thread. SD Card Thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "store/JrwLogStoreQualification.h"

// A 64-byte log record used as test payload: zero-filled, "Strt", `timestamp`, the first spare
// word `marker`, "EndR".
void jrwDiagnosticTestRecord(S_LogRecord* record, uint32_t timestamp, uint32_t marker);
// The payload read back is such a record ("Strt" and "EndR" in place).
bool jrwDiagnosticRecordFramed(const S_LogRecord* record);
// The payload read back is a log record of either kind: a periodic or test record ("Strt") or an
// event record ("Evnt"), closed by "EndR".
bool jrwDiagnosticLogRecordFramed(const S_LogRecord* record);

// The runs of the "Control Thread" and the "HMI Display Thread" so far (dispatches).
uint32_t jrwControllerRunCount(void);
uint32_t jrwHmiRunCount(void);

// The card is logging with the store of the session open (card, media and session states).
bool jrwDiagnosticStoreReady(void);
// The session's store.
jrw_tc_store* jrwDiagnosticStore(void);

// The stack scan of a thread: the bytes from its lowest address that still hold the kernel's
// fill pattern (whole 0xEFEFEFEF words) are free, the rest used.
void jrwThreadStackUsage(const void* stack_start, uint32_t stack_size, uint32_t* used, uint32_t* free_bytes);
// The scan of the SD Card Thread's stack.
void jrwSdCardStackUsage(uint32_t* used, uint32_t* free_bytes);
