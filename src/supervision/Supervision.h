// Supervision by the System Monitor: the hardware watchdog, started once and refreshed only while
// the sensor thread, the Misc thread and the monitor itself show signs of life; the reason of the
// last reset; and the start-up and event log records.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"

// ----- watchdog and liveness -----
// Liveness counters: each thread increments its own, the monitor takes them (gIsCom485ThreadRunning
// in core/AppVariables.h, gIsMiscThreadRunning in misc/MiscThread.h).
extern volatile uint32_t gIsMonitorThreadRunning;
// Refreshes made by the monitor, and seconds in which it found a thread without life.
extern uint32_t mWatchdogRefreshes;
extern uint32_t mWatchdogRefreshesWithheld;

// gIsWatchdogTimerEnabled = 1, the control register written (which starts the counter), one refresh.
void watchdogStart(void);
void watchdogRefresh(void);
// Refreshes when the watchdog runs and every thread of `with_monitor` (sensor and Misc, and the
// monitor when true) has counted since the last refresh; the counters are cleared with it.
// True when it refreshed.
bool watchdogRefreshIfAlive(bool with_monitor);

// ----- the reason of the last reset -----
typedef enum E_ResetCause {
    RESET_CAUSE_POWER_ON = 0,
    RESET_CAUSE_WATCHDOG = 1,
    RESET_CAUSE_SOFTWARE = 2,
} E_ResetCause;
// Read from the reset status flags at the monitor's start (the flags are cleared then).
extern volatile uint32_t gLastResetCause;
void readResetCause(void);

// ----- log records -----
// Event bits of the last event record.
extern volatile uint32_t gLastEventFlags;
extern S_LogRecord gEventLogRecordToSave;
// Start-up records that were given up because the SD card service did not finish them.
extern uint32_t mStartupRecordsGivenUp;
// Ticks the monitor waits, at most, for a start-up record to be stored, and the slices between
// which it refreshes the watchdog.
#define MONITOR_RECORD_WAIT_TICKS 505u
#define MONITOR_RECORD_WAIT_SLICE_TICKS 5u
// The event, power-off or power-on record of this second, the first case that matches.
void serviceMonitorLogRecords(void);

// ----- the monitor -----
// The thread's start (everything before its loop) and one pass of its loop after the semaphore.
void monitorStartup(void);
void monitorSecond(void);
// Alarm output P703: high while an alarm slot is in alarm.
extern volatile uint32_t mUnitInAlarm;
