// What the progress screen decides, as plain functions: the value it acts on while it follows a
// customer export, the failure texts of an export and of a media initialization, and the watch
// that ends a job that stopped moving. The screen (ProgressScreen) reads the words and status
// blocks and passes them in; nothing here touches the GUI layer.
//
// The progress word protocol (gGenericProgressPercent, one job at a time): 0 when the screen
// opens, 1 to 99 while the job runs (the bar position), 900, 901 and 902 for the three failure
// classes whose texts the caller supplies, 1000 for success; any other value is shown as a bar
// position clamped to 0..100. gGenericProgressStep: 0 for no step line, else the job's step.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardStatus.h"

#define PROGRESS_FAILED_900 900u
#define PROGRESS_FAILED_901 901u
#define PROGRESS_FAILED_902 902u
#define PROGRESS_SUCCESS 1000u
#define PROGRESS_BAR_MAX 100

// True for the values that end the screen (900, 901, 902, 1000).
bool progressIsFinal(uint32_t value);

// The value to act on for word `p` while the screen follows export `request_id`, given one
// consistent copy of the export status (`status`), or none (null) when the copy could not be
// taken: a final word counts only once the export status itself is final (published with its USB
// phase complete: 1000; anything else that is not running: 900); while it runs, or without a copy,
// a final word shows as 99.
uint32_t progressConfirmExport(uint32_t p, const S_JrwExportStatus* status, uint32_t request_id);

// The text of an export failure reason, or null for none (reason 0 and unknown reasons).
const char* jrwExportFailureMessage(E_JrwExportReason reason);
// The failure text of export `request_id` from a consistent copy of its status: its reason's text
// when it failed or was cancelled, else null.
const char* progressExportFailureText(const S_JrwExportStatus* status, uint32_t request_id);

// The name of a media initialization phase (1 to 10), or null for none.
const char* jrwInitializationPhaseName(uint32_t phase);
// Composes the initialization failure text from a consistent copy of the media status into `text`;
// false (nothing composed) when the status holds no failure with a named phase.
#define PROGRESS_INIT_FAILURE_TEXT_CHARS 256u
bool progressInitializationFailureText(const S_JrwMediaStatus* status, char* text, size_t size);

// The way out of a job that never ends: a job whose word and step have not changed for this many
// one-second looks has stopped, and the screen ends with a failure.
#define PROGRESS_STALL_SECONDS 600u
typedef struct S_ProgressWatch {
    uint32_t LastPercent;
    uint32_t LastStep;
    uint32_t UnchangedSeconds;
} S_ProgressWatch;
// Starts watching with the words as they are now.
void progressWatchStart(S_ProgressWatch* watch, uint32_t percent, uint32_t step);
// One look a second: true once the words have stood still for PROGRESS_STALL_SECONDS.
bool progressWatchStalled(S_ProgressWatch* watch, uint32_t percent, uint32_t step);
