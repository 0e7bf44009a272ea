// The retired FAT test services of the SD card (evaluator, soak monitor, continuous endurance,
// export fixtures). None of them can run in this release; their hooks sit in the SD Card Thread's
// start-up and pass. Not built yet: the hooks do nothing.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"

// Start-up: the status blocks cleared, a soak or continuous state restored.
void clearSdRetiredServiceStatus(void);
void restoreSdSoakState(void);
void restoreSdContinuousState(void);
// Per pass.
void serviceSdSoak(void);
void recordSdSoakLogCompletion(const S_LogRecord* record, uint32_t outcome);
void serviceSdEvaluatorStop(void);
// The working steps of the evaluator, the continuous run and the export fixtures while the card
// is a ready FAT volume.
void serviceSdRetiredFatCardWork(void);
// A pending evaluator start (refused in this release) and its refusal.
bool sdEvaluatorStartPending(void);
void refuseSdEvaluatorStart(void);
// An evaluator, running soak or continuous run is in a state that conflicts with an
// initialization.
bool sdRetiredServiceActive(void);
// One of them is in a working state that runs in slices (the SD Card Thread then sleeps 1 tick).
bool sdRetiredServiceWorking(void);
