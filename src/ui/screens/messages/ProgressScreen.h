// The progress screen (ProgressScreen): a bar and an optional step line that follow the progress
// word of a long job of another thread (gGenericProgressPercent with gGenericProgressStep, protocol
// in ui/screens/messages/ProgressRules.h), looked at once a second. A final value replaces it by
// the result on the message screen, whose button calls the caller's success or failure callback. A
// followed customer export or media initialization is confirmed from its status block, read with
// its sequence counter and never waited for. A job whose words stand still for
// PROGRESS_STALL_SECONDS ends in a failure message, so the operator is never trapped on it.
// GUI system thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/messages/ProgressRules.h"

#define PROGRESS_STEP_CHARS 50u
#define PROGRESS_TEXT_CHARS 512u

typedef struct S_ProgressScreenCache {
    char charStepPad[PROGRESS_STEP_CHARS];
    char char512[PROGRESS_TEXT_CHARS]; // callers may compose their content text here
    const GX_CHAR* gxStr1;
    const GX_CHAR* gxStr2;
} S_ProgressScreenCache;

typedef struct S_ProgressScreen {
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2SuccessFunc;
    T_ScreenFunc p2FailedFunc;
    GX_RESOURCE_ID gxStrIdContentByGXID; // 0: none
    const char* p2ContentText;
    GX_RESOURCE_ID gxStrIdErrTxt900;
    GX_RESOURCE_ID gxStrIdErrTxt901;
    GX_RESOURCE_ID gxStrIdErrTxt902;
    GX_RESOURCE_ID gxStrIdSuccessTxt_1000;
    S_ProgressScreenCache Cache;
} S_ProgressScreen;

extern S_ProgressScreen S_Progress;

// The screen follows a customer export (the export flow sets both after newProgressScreen, with
// the request id SdCardRequestJrwCustomerExport returned).
extern bool mProgressUsesJrwExportStatus;
extern uint32_t mProgressJrwExportRequestId;
// A failure may be explained by the media initialization status (set by the initialization
// screen after newProgressScreen).
extern bool mProgressUsesJrwInitializationStatus;
// The job's stall watch.
extern S_ProgressWatch mProgressWatch;

// Clears the confirmation state, stores the arguments, sets gGenericProgressPercent to 0 and opens
// the progress screen directly (no gate: the screen that started the job has passed it) with its
// one-second timer. The caller then raises the job's request.
void newProgressScreen(GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                       T_ScreenFunc p2SuccessFunc, T_ScreenFunc p2FailedFunc,
                       GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText,
                       GX_RESOURCE_ID gxStrIdErrTxt900, GX_RESOURCE_ID gxStrIdErrTxt901,
                       GX_RESOURCE_ID gxStrIdErrTxt902, GX_RESOURCE_ID gxStrIdSuccessTxt_1000);
// The value the screen acts on for the word `genericProgress` (see progressConfirmExport).
uint32_t confirmedJrwExportProgress(uint32_t genericProgress);
// The failure text of the followed export, or null.
const char* confirmedJrwExportFailureMessage(void);
// The composed failure text of the followed media initialization, or null.
const char* confirmedJrwInitializationFailureMessage(void);
// The export failure text if there is one, else the initialization failure text, else null.
const char* confirmedProgressFailureMessage(void);

// The stall message's second line (the screen shows it at run time after string 356).
#define PROGRESS_STALL_TEXT "No progress for 10 minutes.\rThe job did not finish."
