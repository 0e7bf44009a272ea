// Internals of the endurance run shared by its files: the module state between the API (any
// thread) and the SD Card Thread, and the status publication on the writer's side.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "qualification/Jrw2Endurance.h"

// The request a start left for the SD Card Thread, and the run's own copy of it.
extern S_Jrw2EnduranceBaselineRequest gJrw2EndurancePendingRequest;
extern S_Jrw2EnduranceBaselineRequest gJrw2EnduranceActiveRequest;
// Set last by a start (under an interrupt lock), cleared by the SD Card Thread when it takes it.
extern volatile bool gJrw2EnduranceStartPending;
// The stop sequence a stop request asked for (0: none).
extern volatile uint32_t gJrw2EnduranceStopRequestedSequence;
// The ids of the last start accepted: a new start must use others.
extern uint32_t gJrw2EnduranceLastRequestId[4];
extern uint32_t gJrw2EnduranceLastRunId[4];
extern bool gJrw2EnduranceLastIdentityValid;
// The store's counters when the run started: a run passes only while they do not move.
extern uint32_t gJrw2EnduranceBaselineRetired[3];
extern uint32_t gJrw2EnduranceBaselineMismatchCount;
extern uint32_t gJrw2EnduranceBaselineLostCount;
// An append or a read of the run is in progress (false at every terminal publication).
extern bool gJrw2EnduranceAppendActive;
extern bool gJrw2EnduranceReadActive;
// Test hold points: no work before the first unit, or none once this many records are verified.
extern bool gJrw2EnduranceS0HoldBeforeFirstWork;
extern uint32_t gJrw2EnduranceS4HoldAfterRecords;

// Publication of the status block (SD Card Thread): begin makes the counter odd; end copies the
// store's and media's counters, counts the heartbeat and makes the counter even.
void jrw2EnduranceStatusBegin(void);
void jrw2EnduranceStatusEnd(void);
void jrw2EnduranceCopyMediaStatus(void);
// The terminal publication: proof bits, first failure (once), state, reason, end tick.
void jrw2EndurancePublishTerminal(uint32_t state, uint32_t reason, uint32_t failure_status,
                                  uint32_t failure_step, uint64_t failure_sequence);
bool jrw2EnduranceWordsAllZero(const uint32_t* words, uint32_t count);
bool jrw2EnduranceBytesAllZero(const uint8_t* bytes, uint32_t count);
// The API's checks of a request.
bool jrw2EnduranceRequestIsValid(const S_Jrw2EnduranceBaselineRequest* request);
// Another SD operation is armed or running (initialization, scrub, diagnostics, an export).
bool jrw2EnduranceHasConflictingOperation(void);
// Takes the pending start and checks it: RUNNING or a terminal BLOCKED.
void jrw2EnduranceStartPendingRequest(void);
// The stop at a work-unit boundary: STOP_PENDING, then STOPPED_CLEAN.
void jrw2EnduranceStopAtWorkUnitBoundary(void);
