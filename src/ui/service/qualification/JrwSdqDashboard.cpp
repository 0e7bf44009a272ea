/*
 * Builds the qualification dashboard on the message screen and keeps it current. The eight widgets
 * are created and styled once, on the first show, and the created flag guards every later call
 * that touches them. Each refresh takes fresh copies of the qualification, power-cut and media
 * status when the SD card layer hands one over, and keeps the previous copy otherwise. It passes
 * them to the composer and the summary line, then writes the composed view into the widgets. The
 * message screen reaches show, hide and refresh only through the hooks stored by
 * appJrwSdqRegisterDashboard, so that registration must come first.
 */
#include "ui/service/qualification/JrwSdqDashboard.h"

#include "qualification/JrwPowerCutDiagnostic.h"
#include "sdcard/SdCardStatus.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/QualificationService.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/UsbService.h"

// Set only after every creation and the styling succeeded. Show creates the widgets on demand,
// while hide, refresh and the banner colours leave the widgets alone until it is set.
bool mJrwSdqDashboardWidgetsCreated;
// The refresh clears this once the status shows a run that is no longer active and that ended as
// operator-abandoned. While it is set and the run is active, the stop banner wins.
bool mJrwSdqAbortPending;
S_JrwSdqDashboardView mJrwSdqView;
S_JrwSdqDashboardWidgets mJrwSdqWidgets;

namespace {

// The last whole copies the screens show, and the blocks a copy is read into first (too large for
// the GUI thread's stack).
S_JrwSdQualificationStatus mStatus;
// The try-get functions write into these read blocks. Only a successful read is copied to the
// shown block, so a failed attempt leaves the last whole copy in place.
S_JrwSdQualificationStatus mStatusRead;
S_JrwPowerCutDiagnosticStatus mPowerCut;
S_JrwPowerCutDiagnosticStatus mPowerCutRead;
S_JrwMediaStatus mMedia;
S_JrwMediaStatus mMediaRead;

// The range runs from 0 to JRW_SDQ_PROGRESS_FULL and the bar starts empty, so the composed
// Progress, already capped at that value, is set as it is.
const GX_PROGRESS_BAR_INFO mJrwSdqProgressInfo = {
    0,
    JRW_SDQ_PROGRESS_FULL,
    0,
    GX_FONT_ID_NS_BOLD_24,
    GX_COLOR_ID_A_KRV_BLACK,
    GX_COLOR_ID_A_KRV_BLACK,
    GX_COLOR_ID_A_KRV_DARK_GREY,
    0,
};

// Where the message screen's text goes while the dashboard is on show, and where it normally is.
// The summary of a full run takes two lines: its box ends inside the message panel (which ends at
// 370), not below it.
GX_RECTANGLE kContentBelowDashboard = {25, 318, 774, 368};
// Restored on hide. Both rectangles are applied with the text centred.
GX_RECTANGLE kContentAlone = {31, 64, 770, 363};

constexpr ULONG kCentred = GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER;

// Calls `fn` for each of the eight widgets.
template <typename F> void forAll(F fn) {
    // Show and hide each use this with one lambda. A widget added to the struct must also be added
    // here, or it would stay visible or hidden.
    S_JrwSdqDashboardWidgets& w = mJrwSdqWidgets;
    fn(gx_widget_of(&w.BannerPrompt));
    fn(gx_widget_of(&w.PhasePrompt));
    fn(gx_widget_of(&w.ProgressBar));
    fn(gx_widget_of(&w.ActionText));
    fn(gx_widget_of(&w.PowerAlertPrompt));
    fn(gx_widget_of(&w.PowerInstructions));
    fn(gx_widget_of(&w.ExitLabel));
    fn(gx_widget_of(&w.ActionLabel));
}

void showOrHide(GX_WIDGET* widget, bool show) {
    if (show) {
        gx_widget_show(widget);
    } else {
        gx_widget_hide(widget);
    }
}

// The alert pair takes the place of the phase, the progress bar and the instruction, so exactly
// one of the two groups is visible. The banner and the labels are untouched.
void powerAlertShown(bool alert) {
    S_JrwSdqDashboardWidgets& w = mJrwSdqWidgets;
    showOrHide(gx_widget_of(&w.PhasePrompt), !alert);
    showOrHide(gx_widget_of(&w.ProgressBar), !alert);
    showOrHide(gx_widget_of(&w.ActionText), !alert);
    showOrHide(gx_widget_of(&w.PowerAlertPrompt), alert);
    showOrHide(gx_widget_of(&w.PowerInstructions), alert);
}

// Both positions end centred, because every move removes left alignment and adds centre alignment.
void contentTextAt(GX_RECTANGLE* where) {
    GX_WIDGET* content = gx_widget_of(&MsgNavScreen.MsgNavScreen_ContentText);
    gx_widget_resize(content, where);
    gx_widget_style_remove(content, GX_STYLE_TEXT_LEFT);
    gx_widget_style_add(content, GX_STYLE_TEXT_CENTER);
}

// Each creation runs only if all the creations before it succeeded, so the first failing status is
// returned and the later widgets are not attempted.
UINT createAll() {
    S_JrwSdqDashboardWidgets& w = mJrwSdqWidgets;
    GX_WIDGET* parent = gx_widget_of(&MsgNavScreen);
    static const GX_RECTANGLE kBanner = {24, 48, 775, 96};
    static const GX_RECTANGLE kPhase = {24, 106, 775, 151};
    static const GX_RECTANGLE kProgress = {100, 165, 699, 207};
    static const GX_RECTANGLE kAction = {40, 218, 759, 324};
    // The alert rectangles span the bands of the phase, progress bar and instruction, so the alert
    // can replace them in the same space.
    static const GX_RECTANGLE kPowerAlert = {24, 106, 775, 220};
    static const GX_RECTANGLE kPowerLines = {24, 221, 775, 324};
    static const GX_RECTANGLE kExit = {83, 413, 330, 466};
    static const GX_RECTANGLE kActionLabel = {470, 413, 716, 466};
    UINT status = gx_prompt_create(&w.BannerPrompt, "SDQ status", parent, 0, kCentred | GX_STYLE_BORDER_THIN,
                                   0, &kBanner);
    if (status == GX_SUCCESS) {
        status = gx_prompt_create(&w.PhasePrompt, "SDQ phase", parent, 0, kCentred, 0, &kPhase);
    }
    if (status == GX_SUCCESS) {
        status = gx_progress_bar_create(&w.ProgressBar, "SDQ progress", parent, &mJrwSdqProgressInfo,
                                        GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN |
                                            GX_STYLE_PROGRESS_TEXT_DRAW | GX_STYLE_PROGRESS_PERCENT,
                                        0, &kProgress);
    }
    if (status == GX_SUCCESS) {
        status = gx_multi_line_text_view_create(&w.ActionText, "SDQ action", parent, 0,
                                                kCentred | GX_STYLE_TRANSPARENT, 0, &kAction);
    }
    if (status == GX_SUCCESS) {
        status =
            gx_prompt_create(&w.PowerAlertPrompt, "SDQ power alert", parent, 0, kCentred, 0, &kPowerAlert);
    }
    if (status == GX_SUCCESS) {
        status = gx_multi_line_text_view_create(&w.PowerInstructions, "SDQ power instructions", parent, 0,
                                                kCentred, 0, &kPowerLines);
    }
    if (status == GX_SUCCESS) {
        status = gx_prompt_create(&w.ExitLabel, "SDQ exit label", parent, 0,
                                  GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, 0, &kExit);
    }
    if (status == GX_SUCCESS) {
        status =
            gx_prompt_create(&w.ActionLabel, "SDQ action label", parent, 0,
                             GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, 0, &kActionLabel);
    }
    return status;
}

// Fonts, colours, fills and the fixed texts.
void dressAll() {
    S_JrwSdqDashboardWidgets& w = mJrwSdqWidgets;
    gx_prompt_font_set(&w.BannerPrompt, GX_FONT_ID_NS_BOLD_30);
    gx_prompt_font_set(&w.PhasePrompt, GX_FONT_ID_NS_BOLD_36);
    gx_prompt_text_color_set(&w.PhasePrompt, GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                             GX_COLOR_ID_A_KRV_WHITE);
    appJrwSdqWidgetFillColorSet(gx_widget_of(&w.PhasePrompt), GX_COLOR_ID_A_KRV_DARK_BLUE,
                                GX_COLOR_ID_A_KRV_DARK_BLUE, GX_COLOR_ID_A_KRV_DARK_BLUE);
    appJrwSdqWidgetFillColorSet(gx_widget_of(&w.ProgressBar), GX_COLOR_ID_A_KRV_LIGHT_GREY,
                                GX_COLOR_ID_A_KRV_GREEN, GX_COLOR_ID_A_KRV_LIGHT_GREY);
    gx_multi_line_text_view_font_set(&w.ActionText, GX_FONT_ID_NS_BOLD_24);
    // Four lines of instruction (the stop's) fit the box when set closer.
    gx_multi_line_text_view_line_space_set(&w.ActionText, -4);
    gx_multi_line_text_view_text_color_set(&w.ActionText, GX_COLOR_ID_A_KRV_BLACK, GX_COLOR_ID_A_KRV_BLACK,
                                           GX_COLOR_ID_A_KRV_BLACK);
    gx_prompt_font_set(&w.PowerAlertPrompt, GX_FONT_ID_NS_BOLD_50);
    gx_prompt_text_color_set(&w.PowerAlertPrompt, GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                             GX_COLOR_ID_A_KRV_WHITE);
    appJrwSdqWidgetFillColorSet(gx_widget_of(&w.PowerAlertPrompt), GX_COLOR_ID_A_KRV_RED,
                                GX_COLOR_ID_A_KRV_RED, GX_COLOR_ID_A_KRV_RED);
    gx_multi_line_text_view_font_set(&w.PowerInstructions, GX_FONT_ID_NS_BOLD_24);
    gx_multi_line_text_view_text_color_set(&w.PowerInstructions, GX_COLOR_ID_A_KRV_WHITE,
                                           GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE);
    appJrwSdqWidgetFillColorSet(gx_widget_of(&w.PowerInstructions), GX_COLOR_ID_A_KRV_RED,
                                GX_COLOR_ID_A_KRV_RED, GX_COLOR_ID_A_KRV_RED);
    gx_prompt_font_set(&w.ExitLabel, GX_FONT_ID_NS_BOLD_24);
    gx_prompt_text_color_set(&w.ExitLabel, GX_COLOR_ID_A_KRV_DARK_BLUE, GX_COLOR_ID_A_KRV_DARK_BLUE,
                             GX_COLOR_ID_A_KRV_DARK_BLUE);
    gx_prompt_font_set(&w.ActionLabel, GX_FONT_ID_NS_BOLD_24);
    gx_prompt_text_color_set(&w.ActionLabel, GX_COLOR_ID_A_KRV_RED, GX_COLOR_ID_A_KRV_RED,
                             GX_COLOR_ID_A_KRV_RED);
    // The alert texts are fixed, so they are set once here. The pair starts hidden until a refresh
    // reports a power alert.
    gx_prompt_text_set(&w.PowerAlertPrompt, JRW_SDQ_POWER_ALERT_TEXT);
    gx_multi_line_text_view_text_set(&w.PowerInstructions, JRW_SDQ_POWER_INSTRUCTIONS_TEXT);
    gx_widget_hide(gx_widget_of(&w.PowerAlertPrompt));
    gx_widget_hide(gx_widget_of(&w.PowerInstructions));
}

} // namespace

void appJrwSdqWidgetFillColorSet(GX_WIDGET* widget, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                 GX_RESOURCE_ID disabled) {
    (void)disabled; // the disabled fill is always the normal one
    gx_widget_fill_color_set(widget, normal, selected, normal);
}

void appJrwSdqSetBannerColors(GX_RESOURCE_ID fill, GX_RESOURCE_ID text) {
    if (!mJrwSdqDashboardWidgetsCreated) {
        return;
    }
    appJrwSdqWidgetFillColorSet(gx_widget_of(&mJrwSdqWidgets.BannerPrompt), fill, fill, fill);
    gx_prompt_text_color_set(&mJrwSdqWidgets.BannerPrompt, text, text, text);
}

UINT appJrwSdqCreateDashboardWidgets(void) {
    // After a success, repeated calls return at once, so show can call this every time.
    if (mJrwSdqDashboardWidgetsCreated) {
        return GX_SUCCESS;
    }
    const UINT status = createAll();
    if (status != GX_SUCCESS) {
        return status;
    }
    // Styling follows only a complete creation and the flag is set last, so a failure leaves the
    // widgets counted as absent.
    dressAll();
    mJrwSdqDashboardWidgetsCreated = true;
    return GX_SUCCESS;
}

void appJrwSdqShowDashboardWidgets(void) {
    if (appJrwSdqCreateDashboardWidgets() != GX_SUCCESS) {
        return;
    }
    // The message text moves below the dashboard and takes the dashboard's font before the widgets
    // appear. The alert pair is then hidden again, because forAll showed all eight widgets.
    contentTextAt(&kContentBelowDashboard);
    gx_multi_line_text_view_font_set(&MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_24);
    forAll([](GX_WIDGET* widget) { gx_widget_show(widget); });
    powerAlertShown(false);
}

void appJrwSdqHideDashboardWidgets(void) {
    if (!mJrwSdqDashboardWidgetsCreated) {
        return;
    }
    // Task button 9 is shown again because a refresh may have hidden it when no action was
    // offered.
    gx_widget_show(gx_widget_of(&MsgNavScreen.MsgNavScreen_TaskBtn9));
    forAll([](GX_WIDGET* widget) { gx_widget_hide(widget); });
    contentTextAt(&kContentAlone);
}

const S_JrwSdQualificationStatus* appJrwSdqStatusShown(void) {
    if (SdCardTryGetJrwQualificationStatus(&mStatusRead)) {
        mStatus = mStatusRead;
    }
    return &mStatus;
}

void refreshJrwSdqDashboard(void) {
    if (appJrwSdqAbandonRefusalShown()) {
        return; // the message screen shows the refusal now
    }
    uint32_t count = 0;
    const S_JrwSdQualificationLeafContract* catalog = SdCardGetJrwQualificationCatalog(&count);
    (void)appJrwSdqStatusShown();
    if (SdCardTryGetJrwPowerCutDiagnosticStatus(&mPowerCutRead)) {
        mPowerCut = mPowerCutRead;
    }
    // The status is read before this test, so the pending stop clears on the first refresh that
    // sees the abandoned run has ended.
    if (!appJrwSdqWorkflowIsActive(mStatus.WorkflowState) &&
        mStatus.TerminalReason == JRW_SDQ_REASON_OPERATOR_ABANDONED) {
        mJrwSdqAbortPending = false;
    }
    if (SdCardTryGetJrwMediaStatus(&mMediaRead)) {
        mMedia = mMediaRead;
    }
    // True when the card holds the qualification layout but its state is not raw JRW. This selects
    // the logging-stopped completion banner.
    const bool logging_stopped =
        mMedia.Content == JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT && gSdCardState != SD_CARD_STATE_RAW_JRW;
    const S_JrwSdqDashboardInputs in = {
        &mStatus,       catalog, count, mJrwSdqAbortPending, mPowerCut.State, gIsUsbStickMounted != 0u,
        logging_stopped};
    jrwSdqDashboardCompose(&in, &mJrwSdqView);
    // The summary is written before the widget check, so the message screen's text cache is
    // current even when the widgets do not exist.
    jrwSdqSummaryLine(&in, S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512));
    if (!mJrwSdqDashboardWidgetsCreated) {
        return; // the texts wait for the widgets; the summary is the screen's text meanwhile
    }
    S_JrwSdqDashboardWidgets& w = mJrwSdqWidgets;
    powerAlertShown(mJrwSdqView.PowerAlert);
    // Task button 9 and its label are shown or hidden together, following ActionOffered.
    showOrHide(gx_widget_of(&MsgNavScreen.MsgNavScreen_TaskBtn9), mJrwSdqView.ActionOffered);
    showOrHide(gx_widget_of(&w.ActionLabel), mJrwSdqView.ActionOffered);
    appJrwSdqSetBannerColors(mJrwSdqView.BannerFill, mJrwSdqView.BannerText);
    gx_prompt_text_set(&w.BannerPrompt, mJrwSdqView.Banner);
    gx_prompt_text_set(&w.PhasePrompt, mJrwSdqView.Phase);
    gx_multi_line_text_view_text_set(&w.ActionText, mJrwSdqView.Action);
    gx_prompt_text_set(&w.ExitLabel, mJrwSdqView.ExitLabel);
    gx_prompt_text_set(&w.ActionLabel, mJrwSdqView.ActionLabel);
    // The compose step caps Progress at JRW_SDQ_PROGRESS_FULL, which is also the bar's maximum.
    gx_progress_bar_value_set(&w.ProgressBar, static_cast<INT>(mJrwSdqView.Progress));
    // The summary goes in last, into the message text area that show moved below the dashboard.
    gx_multi_line_text_view_text_set(&MsgNavScreen.MsgNavScreen_ContentText, S_MsgNav.Cache.char512);
}

// Stores only the three function pointers; it must run before the message screen calls its
// dashboard hooks.
void appJrwSdqRegisterDashboard(void) {
    gMsgNavDashboard.show = appJrwSdqShowDashboardWidgets;
    gMsgNavDashboard.hide = appJrwSdqHideDashboardWidgets;
    gMsgNavDashboard.refresh = refreshJrwSdqDashboard;
}
