// The periodic "Strt" log record of the control thread: one for every whole minute of the system
// time once start-up is complete, whether the heater is enabled or not.
//
// A record is due at the first control pass in a minute later than the last record's, stamped with
// that minute: a pass that misses a minute's first second, or a system time that is re-synchronised
// across a minute's start, neither loses nor repeats a minute. A system time set back more than
// PERIODIC_LOG_SET_BACK_SECONDS behind the last record starts the sequence afresh, as at start-up
// (the next record at the next whole minute); smaller steps back wait for the time to catch up.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"

#define PERIODIC_LOG_SECONDS 60u
#define PERIODIC_LOG_SET_BACK_SECONDS 120u

extern S_LogRecord gLogRecordToSave;       // staging record, reused after each submission
extern uint32_t mLastPeriodicLogJrwSecond; // minute of the last record
extern bool mIsPeriodicLogStarted;         // the minute sequence is anchored

// Once per control pass, after the PID step.
void periodicLogRecordPass(void);
