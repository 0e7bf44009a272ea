// The qualification dashboard's decisions, without the GUI: from a copy of the qualification
// status block (and the words read beside it: the power-cut diagnostic's state, whether a USB
// drive is mounted and whether the card was given up for logging) everything the dashboard shows: the banner
// with its colours and its instruction, the phase, the progress, the one-line summary, the labels of the two
// task buttons, and which widgets are on show. The dashboard (JrwSdqDashboard.h) puts the result on the
// screen.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gx_api.h"
#include "qualification/JrwSdQualification.h"

// Text sizes of the dashboard (characters with the terminating zero).
#define JRW_SDQ_BANNER_CHARS 64u
#define JRW_SDQ_PHASE_CHARS 96u
#define JRW_SDQ_ACTION_CHARS 256u
#define JRW_SDQ_LABEL_CHARS 32u
#define JRW_SDQ_SUMMARY_CHARS 512u

// The highest progress the bar shows (100 %).
#define JRW_SDQ_PROGRESS_FULL 1000u

// What one refresh reads.
typedef struct S_JrwSdqDashboardInputs {
    const S_JrwSdQualificationStatus* Status;
    const S_JrwSdQualificationLeafContract* Catalog; // may be null
    uint32_t CatalogCount;
    bool AbortPending;      // the operator's stop was accepted
    uint32_t PowerCutState; // State of the power-cut diagnostic
    bool UsbMounted;
    bool LoggingStopped; // the card is out of service in the qualification layout a run left
} S_JrwSdqDashboardInputs;

// One row of the banner table: the first row whose condition holds decides.
typedef struct S_JrwSdqBannerRow {
    const char* Banner;
    const char* Instruction; // for the row WithReason a format with the reason number (%lu)
    GX_RESOURCE_ID Fill;
    GX_RESOURCE_ID Text;
    bool PowerAlert; // the power-cycle alert replaces phase, progress and instruction
    bool WithReason; // the instruction shows the run's TerminalReason
} S_JrwSdqBannerRow;

// Everything the dashboard shows.
typedef struct S_JrwSdqDashboardView {
    char Banner[JRW_SDQ_BANNER_CHARS];
    char Phase[JRW_SDQ_PHASE_CHARS];
    char Action[JRW_SDQ_ACTION_CHARS];
    char ExitLabel[JRW_SDQ_LABEL_CHARS];
    char ActionLabel[JRW_SDQ_LABEL_CHARS];
    GX_RESOURCE_ID BannerFill;
    GX_RESOURCE_ID BannerText;
    bool PowerAlert;    // the power-cycle alert is on show
    bool ActionOffered; // task button 9 and its label are on show
    uint32_t Progress;  // 0..1000
} S_JrwSdqDashboardView;

// The fixed texts of the power-cycle alert.
#define JRW_SDQ_POWER_ALERT_TEXT "POWER CYCLE CONTROL"
#define JRW_SDQ_POWER_INSTRUCTIONS_TEXT                                                                      \
    "Turn controller power OFF.\rWait 30 seconds.\rTurn controller power ON."

// True for the workflow states that own work: pausing, running, paused and waiting.
bool appJrwSdqWorkflowIsActive(uint32_t workflowState);
// The phase name of a leaf ("Qualification status" for any other).
const char* appJrwSdqPhaseName(uint32_t leaf);
// The catalog name of the current leaf, "Qualification status" without one.
const char* jrwSdqLeafName(const S_JrwSdqDashboardInputs* in);
// The step number the summary shows: CurrentStep + 1, at most 10.
uint32_t jrwSdqStepNumber(uint32_t currentStep);
// The USB evidence word of the summary ("off" without evidence).
const char* jrwSdqUsbWord(const S_JrwSdQualificationStatus* status);
// The banner row that applies.
const S_JrwSdqBannerRow* jrwSdqBannerRow(const S_JrwSdqDashboardInputs* in);
// The summary line into `out` (at most `size` characters with the zero).
void jrwSdqSummaryLine(const S_JrwSdqDashboardInputs* in, char* out, size_t size);
// The whole view.
void jrwSdqDashboardCompose(const S_JrwSdqDashboardInputs* in, S_JrwSdqDashboardView* view);
