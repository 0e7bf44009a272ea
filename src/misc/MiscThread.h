// The Misc thread's published words: liveness for the watchdog, and its error count.
#pragma once

#include <stdint.h>

// Incremented on every pass of the Misc thread; the System Monitor clears it when it checks.
extern volatile uint32_t gIsMiscThreadRunning;
// Failed platform calls of the Misc thread, and the status of the last one.
extern uint32_t mMiscErrorCount;
extern uint32_t miscErr;
// Save attempts that failed on storage within the current save transaction.
extern uint32_t mSaveFailureCount;

// Counts a failed platform call (a non-zero status); a zero status is ignored.
void MiscCountError(uint32_t status);
