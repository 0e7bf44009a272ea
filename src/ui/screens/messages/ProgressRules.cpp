/*
 * Turns the progress word and the SD card service's export and media status copies into the
 * progress screen's decisions: which value to act on, which failure text to show and when a job
 * counts as stalled. Each function takes its status copy or watch from the caller and keeps no
 * state of its own. ProgressScreen calls progressConfirmExport and the text functions on each
 * timer tick, and it restarts the stall watch whenever the word or step moves.
 */
#include "ui/screens/messages/ProgressRules.h"

#include <stdio.h>

bool progressIsFinal(uint32_t value) {
    return value == PROGRESS_SUCCESS || value == PROGRESS_FAILED_900 || value == PROGRESS_FAILED_901 ||
           value == PROGRESS_FAILED_902;
}

// A running word passes through, and any word of 900 or more, final or not, shows as 99 until the
// status confirms it. For example, p = 1000 while the export is STAGED gives 99, and p = 45 with
// no status copy gives 45.
uint32_t progressConfirmExport(uint32_t p, const S_JrwExportStatus* status, uint32_t request_id) {
    const uint32_t running = p < PROGRESS_FAILED_900 ? p : 99u;
    if (status == nullptr) {
        return running;
    }
    // A status that belongs to another request ends the job as failure 900 even when p still runs,
    // for example p = 45.
    if (status->RequestId != request_id) {
        return PROGRESS_FAILED_900;
    }
    switch (status->State) {
    case JRW_EXPORT_REQUESTED:
    case JRW_EXPORT_SCANNING:
    case JRW_EXPORT_STAGED:
        return running;
    case JRW_EXPORT_PUBLISHED:
        // Published alone is not enough. The USB status must also be 0 and the USB phase complete,
        // or the result is 900.
        return status->Published == 1u && status->UsbStatus == 0u &&
                       status->UsbPhase == JRW_EXPORT_USB_PHASE_COMPLETE
                   ? PROGRESS_SUCCESS
                   : PROGRESS_FAILED_900;
    // FAILED, CANCELLED and any unknown state all end as 900. The reason text comes from
    // progressExportFailureText.
    default:
        return PROGRESS_FAILED_900;
    }
}

// The '\r' characters are line breaks in the message screen's content text.
const char* jrwExportFailureMessage(E_JrwExportReason reason) {
    switch (reason) {
    case JRW_EXPORT_REASON_RANGE_NOT_RETAINED:
        return "Requested log range is no longer available.\rChoose a shorter or more recent range.";
    case JRW_EXPORT_REASON_RETAINED_DATA_GAP:
        return "Log data validation failed.\rThe requested file was not created.";
    case JRW_EXPORT_REASON_JRW_MEDIA_IO:
        return "Log media read error.\rTry again or service the SD card.";
    case JRW_EXPORT_REASON_USB_IO:
        return "USB write error.\rCheck or replace the USB drive.";
    case JRW_EXPORT_REASON_INVALID_REQUEST:
        return "The requested date range is invalid.";
    case JRW_EXPORT_REASON_EXPORT_CAPACITY:
        return "Requested range is too large to export.\rChoose a shorter range.";
    case JRW_EXPORT_REASON_CANCELLED:
        return "Export cancelled.\rNo partial file was created.";
    default:
        return nullptr;
    }
}

// `status` must not be null because it is read at once. A copy of another request, or one that is
// still running or published, gives null.
const char* progressExportFailureText(const S_JrwExportStatus* status, uint32_t request_id) {
    if (status->RequestId != request_id ||
        (status->State != JRW_EXPORT_FAILED && status->State != JRW_EXPORT_CANCELLED)) {
        return nullptr;
    }
    return jrwExportFailureMessage(status->Reason);
}

const char* jrwInitializationPhaseName(uint32_t phase) {
    static const char* const kNames[] = {
        "startup",
        "existing-media classification",
        "existing-session close",
        "raw-media open",
        "whole-card format",
        "formatted-media reopen",
        "commissioning-record write",
        "commissioned-media reopen",
        "commissioning-record readback",
        "commissioning end verification",
    };
    // Phases 1 to 10 index kNames[0] to kNames[9]. Phase 0 and anything above 10 give null, so no
    // text is composed for them.
    return phase >= 1u && phase <= 10u ? kNames[phase - 1u] : nullptr;
}

bool progressInitializationFailureText(const S_JrwMediaStatus* status, char* text, size_t size) {
    const char* phase = jrwInitializationPhaseName(status->InitializationPhase);
    // A JrwStatus of 0 means no failure to report, even when the phase is named.
    if (status->JrwStatus == 0u || phase == nullptr) {
        return false;
    }
    // snprintf truncates to `size` and always terminates the text when `size` is not zero.
    // JrwStatus prints with at least two hex digits and SspStatus with eight.
    snprintf(
        text, size,
        "Initialization failed during %s.\rJRW status 0x%02lX; SD driver 0x%08lX.\rReturn to service 468 and "
        "review diagnostics before retrying. Power off before replacing the SD card.",
        phase, static_cast<unsigned long>(status->JrwStatus), static_cast<unsigned long>(status->SspStatus));
    return true;
}

void progressWatchStart(S_ProgressWatch* watch, uint32_t percent, uint32_t step) {
    watch->LastPercent = percent;
    watch->LastStep = step;
    watch->UnchangedSeconds = 0;
}

// Any change of word or step restarts the count. The count stops at PROGRESS_STALL_SECONDS, so it
// never wraps. After progressWatchStart, the 600th unchanged look is the first that returns true,
// and every later unchanged look returns true as well.
bool progressWatchStalled(S_ProgressWatch* watch, uint32_t percent, uint32_t step) {
    if (percent != watch->LastPercent || step != watch->LastStep) {
        progressWatchStart(watch, percent, step);
        return false;
    }
    if (watch->UnchangedSeconds < PROGRESS_STALL_SECONDS) {
        watch->UnchangedSeconds++;
    }
    return watch->UnchangedSeconds >= PROGRESS_STALL_SECONDS;
}
