/*
 * Runs the progress screen on the GUI thread. newProgressScreen stores the caller's texts and
 * callbacks, resets the shared word and the stall watch, and opens the screen with a repeating
 * timer. Each timer event reads gGenericProgressPercent and gGenericProgressStep, confirms the
 * word against a followed export status when one is set, updates the step line and the bar, and on
 * a final or stalled value replaces the screen with a message screen result. The follow flags are
 * cleared here and set by the caller after newProgressScreen. The failure texts come from
 * ProgressRules, through consistent status copies that are never waited for.
 */
#include "ui/screens/messages/ProgressScreen.h"

#include <stdio.h>

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_ProgressScreen S_Progress;
bool mProgressUsesJrwExportStatus;
uint32_t mProgressJrwExportRequestId;
bool mProgressUsesJrwInitializationStatus;
S_ProgressWatch mProgressWatch;

namespace {

// The SD card service's export and media status blocks the screen follows; the earlier release has
// no log store and publishes neither (nothing there asks the screen to follow them).
bool tryGetExportStatus(S_JrwExportStatus* status) {
    // In the earlier release no copy is ever taken. A followed export therefore shows a final word
    // as 99 until the stall watch ends the job.
    if constexpr (kAppEarlierRelease) {
        (void)status;
        return false;
    } else {
        return SdCardTryGetJrwExportStatus(status);
    }
}

bool tryGetMediaStatus(S_JrwMediaStatus* status) {
    if constexpr (kAppEarlierRelease) {
        (void)status;
        return false;
    } else {
        return SdCardTryGetJrwMediaStatus(status);
    }
}

// Holds the composed initialization text. It must outlive the call because showResult reads it
// after confirmedJrwInitializationFailureMessage returns.
char mJrwInitializationFailureText[PROGRESS_INIT_FAILURE_TEXT_CHARS];

// A missing or failing string lookup gives "", so snprintf never receives a null.
const GX_CHAR* stringOf(GX_RESOURCE_ID id) {
    const GX_CHAR* text = nullptr;
    if (gx_system_string_get(id, &text) != GX_SUCCESS || text == nullptr) {
        return "";
    }
    return text;
}

// A followed status block that is being changed right now: the screen looks again next second.
bool followedStatusBusy() {
    S_JrwExportStatus export_status;
    if (mProgressUsesJrwExportStatus && !tryGetExportStatus(&export_status)) {
        return true;
    }
    S_JrwMediaStatus media;
    return mProgressUsesJrwInitializationStatus && !tryGetMediaStatus(&media);
}

// The result on the message screen: "\r\r<first line>\r<second line>". It only reports, so it
// opens without a code. The long initialization failure text comes in the smaller font, so that
// all of it shows.
void showResult(GX_RESOURCE_ID first, const char* second, bool success,
                GX_RESOURCE_ID font = GX_FONT_ID_NS_BOLD_36) {
    // The text is composed into the message screen's own char512 and truncated to its 512 bytes.
    // On success, only the right button acts, through the success callback with a forward arrow.
    // On failure, only the left button acts, through the failure callback with a cancel image. The
    // other button calls doNothingFunction.
    S_MsgNav.Cache.gxStr1 = stringOf(first);
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512), "\r\r%s\r%s", S_MsgNav.Cache.gxStr1,
             second);
    if (success) {
        newMsgNavScreenWithFont(ALL_ACCESS, S_Progress.gxStrIdCrumb, S_Progress.p2gxWidReturnScreen,
                                doNothingFunction, 0, S_Progress.p2SuccessFunc, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                GX_STRING_ID_U_BLANK, S_MsgNav.Cache.char512, font);
    } else {
        newMsgNavScreenWithFont(ALL_ACCESS, S_Progress.gxStrIdCrumb, S_Progress.p2gxWidReturnScreen,
                                S_Progress.p2FailedFunc, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                                GX_STRING_ID_U_BLANK, S_MsgNav.Cache.char512, font);
    }
}

// Step 0 blanks all three parts of the line. Any other step shows its decimal digits, at most ten
// for a uint32_t.
void showStep() {
    PROGRESSSCREEN_CONTROL_BLOCK& s = ProgressScreen;
    const uint32_t step = gGenericProgressStep;
    if (step != 0u) {
        snprintf(S_Progress.Cache.charStepPad, sizeof(S_Progress.Cache.charStepPad), "%lu",
                 static_cast<unsigned long>(step));
        gx_prompt_text_id_set(&s.ProgressScreen_PSStepTextLeft, GX_STRING_ID_S_STEP);
        gx_prompt_text_id_set(&s.ProgressScreen_PSStepTextCenter, GX_STRING_ID_C_EQUALS);
    } else {
        S_Progress.Cache.charStepPad[0] = '\0';
        gx_prompt_text_id_set(&s.ProgressScreen_PSStepTextLeft, GX_STRING_ID_U_BLANK);
        gx_prompt_text_id_set(&s.ProgressScreen_PSStepTextCenter, GX_STRING_ID_U_BLANK);
    }
    gx_prompt_text_set(&s.ProgressScreen_PSStepTextRight, S_Progress.Cache.charStepPad);
}

// Unknown values fall back to the 900 text, as 900 itself does.
GX_RESOURCE_ID classText(uint32_t value) {
    switch (value) {
    case PROGRESS_FAILED_901:
        return S_Progress.gxStrIdErrTxt901;
    case PROGRESS_FAILED_902:
        return S_Progress.gxStrIdErrTxt902;
    default:
        return S_Progress.gxStrIdErrTxt900;
    }
}

// The raw words feed the stall watch, and the confirmed value v drives the bar and the result.
void timerEvent() {
    const uint32_t percent = gGenericProgressPercent;
    const uint32_t step = gGenericProgressStep;
    const uint32_t v = confirmedJrwExportProgress(percent);
    // The step line is refreshed before any result, so it is current even on the tick that leaves
    // the screen.
    showStep();
    if (v == PROGRESS_SUCCESS) {
        S_MsgNav.Cache.gxStr2 = stringOf(S_Progress.gxStrIdSuccessTxt_1000);
        showResult(GX_STRING_ID_U_SUCCESS, S_MsgNav.Cache.gxStr2, true);
        return;
    }
    if (progressIsFinal(v)) {
        // When a followed status copy cannot be taken, the screen waits a tick instead of showing
        // the generic class text in place of the real reason.
        if (followedStatusBusy()) {
            return;
        }
        GX_RESOURCE_ID font = GX_FONT_ID_NS_BOLD_36;
        const char* text = confirmedJrwExportFailureMessage();
        // The export reason takes precedence. Only the composed initialization text switches to
        // the 24-point font, because it is longer.
        if (text == nullptr && (text = confirmedJrwInitializationFailureMessage()) != nullptr) {
            font = GX_FONT_ID_NS_BOLD_24;
        }
        if (text == nullptr) {
            S_MsgNav.Cache.gxStr2 = stringOf(classText(v));
            text = S_MsgNav.Cache.gxStr2;
        }
        showResult(GX_STRING_ID_U_ERROR, text, false, font);
        return;
    }
    gx_progress_bar_value_set(&ProgressScreen.ProgressScreen_progress_bar,
                              static_cast<INT>(v > 0x7FFFFFFFu ? PROGRESS_BAR_MAX : v));
    // The watch is only consulted for values that are not final. Once it trips, the stall text
    // opens the message screen with the failure callback.
    if (progressWatchStalled(&mProgressWatch, percent, step)) {
        showResult(GX_STRING_ID_U_ERROR, PROGRESS_STALL_TEXT, false);
    }
}

} // namespace

void newProgressScreen(GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                       T_ScreenFunc p2SuccessFunc, T_ScreenFunc p2FailedFunc,
                       GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText,
                       GX_RESOURCE_ID gxStrIdErrTxt900, GX_RESOURCE_ID gxStrIdErrTxt901,
                       GX_RESOURCE_ID gxStrIdErrTxt902, GX_RESOURCE_ID gxStrIdSuccessTxt_1000) {
    // The follow flags are cleared so that the previous job's export or initialization is not
    // confirmed against this one. Callers set them again after this call.
    mProgressUsesJrwExportStatus = false;
    mProgressJrwExportRequestId = 0;
    mProgressUsesJrwInitializationStatus = false;
    S_Progress.gxStrIdCrumb = gxStrIdCrumb;
    S_Progress.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_Progress.p2SuccessFunc = p2SuccessFunc;
    S_Progress.p2FailedFunc = p2FailedFunc;
    S_Progress.gxStrIdContentByGXID = gxStrIdContentByGXID;
    S_Progress.p2ContentText = p2ContentText;
    S_Progress.gxStrIdErrTxt900 = gxStrIdErrTxt900;
    S_Progress.gxStrIdErrTxt901 = gxStrIdErrTxt901;
    S_Progress.gxStrIdErrTxt902 = gxStrIdErrTxt902;
    S_Progress.gxStrIdSuccessTxt_1000 = gxStrIdSuccessTxt_1000;
    // The word is reset before the screen opens, so a final value left over from the last job does
    // not end this one on the first tick.
    gGenericProgressPercent = 0;
    progressWatchStart(&mProgressWatch, 0u, gGenericProgressStep);
    // The same tick count is passed for the first and the repeat period, so the first look comes
    // one period after opening.
    newScreenWithTimeout(gx_widget_of(&ProgressScreen), PROGRESS_REAL_TIME_UPDATE_TICKS,
                         PROGRESS_REAL_TIME_UPDATE_TICKS);
}

uint32_t confirmedJrwExportProgress(uint32_t genericProgress) {
    if (!mProgressUsesJrwExportStatus) {
        return genericProgress;
    }
    S_JrwExportStatus status;
    const bool copied = tryGetExportStatus(&status);
    // A copy that cannot be taken is passed as null, and progressConfirmExport then keeps a
    // running value.
    return progressConfirmExport(genericProgress, copied ? &status : nullptr, mProgressJrwExportRequestId);
}

const char* confirmedJrwExportFailureMessage(void) {
    S_JrwExportStatus status;
    if (!mProgressUsesJrwExportStatus || !tryGetExportStatus(&status)) {
        return nullptr;
    }
    return progressExportFailureText(&status, mProgressJrwExportRequestId);
}

const char* confirmedJrwInitializationFailureMessage(void) {
    S_JrwMediaStatus status;
    if (!mProgressUsesJrwInitializationStatus || !tryGetMediaStatus(&status)) {
        return nullptr;
    }
    return progressInitializationFailureText(&status, mJrwInitializationFailureText,
                                             sizeof(mJrwInitializationFailureText))
               ? mJrwInitializationFailureText
               : nullptr;
}

const char* confirmedProgressFailureMessage(void) {
    const char* text = confirmedJrwExportFailureMessage();
    return text != nullptr ? text : confirmedJrwInitializationFailureMessage();
}

// The header is redrawn on every event before the event's own handling.
UINT ProgressScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    PROGRESSSCREEN_CONTROL_BLOCK& s = ProgressScreen;
    appHeaderShow(&s.ProgressScreen_Header, S_Progress.gxStrIdCrumb);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_FOCUS_GAINED:
        // Both content views are set: the text by id and the literal text, with a null pointer
        // shown as empty.
        gx_multi_line_text_view_text_id_set(&s.ProgressScreen_PSMsgTextGXID, S_Progress.gxStrIdContentByGXID);
        gx_multi_line_text_view_text_set(&s.ProgressScreen_PSMsgText,
                                         S_Progress.p2ContentText != nullptr ? S_Progress.p2ContentText : "");
        gx_progress_bar_value_set(&s.ProgressScreen_progress_bar, 0);
        return GX_SUCCESS;
    case GX_EVENT_TIMER:
        timerEvent();
        return GX_SUCCESS;
    default:
        // Any other event goes to the standard window processing.
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}
