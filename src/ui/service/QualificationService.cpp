/*
 * Turns the SD qualification service codes into requests to the SD Card Thread, through screens
 * built on the MsgNav screen. `appJrwSdqService` stores the code, then opens the dashboard, the
 * continuation confirmation, the chain of confirmations, or a direct start. The chain's buttons
 * build up `mJrwSdqSessionFlags`, and it ends at `appJrwSdqStart`, which reads the stored code and
 * flags. An accepted request opens the timer-refreshed dashboard. There the right button picks a
 * stop or an abandon from the workflow state shown. A refused request puts its status in the
 * message cache and shows it. An abandon's answer arrives later and is checked by
 * `appJrwSdqAbandonRefusalShown`.
 */
#include "ui/service/QualificationService.h"

#include <stdio.h>

#include "qualification/JrwSdQualification.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/ServiceScreenSupport.h"
#include "ui/service/qualification/JrwSdqDashboard.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/UsbService.h"

// Set before any screen opens; the start screen and `appJrwSdqStart` read it later.
uint32_t mJrwSdqRequestedService;
// Cleared only when the full-run chain begins, and used only for service 489's request.
uint32_t mJrwSdqSessionFlags;
// Set when the dashboard opens or exits, or when the window after boot runs out.
bool mJrwSdqBootDashboardHandled;
// Counts the calls of `serviceJrwSdqBootDashboardReturn` until the flag above is set.
uint32_t mJrwSdqBootDashboardSeconds;

namespace {

// The dashboard's timer: first after one second, then every second.
constexpr UINT kDashboardTimerTicks = 50;

// An abandon handed to the SD Card Thread, whose answer the dashboard's refreshes look for: the
// SD Card Thread checks again when it carries it out, and may refuse it.
bool mAbandonAwaited;
// The dashboard is being opened: its refreshes open no other screen meanwhile.
bool mOpeningDashboard;

bool fullRunActive() {
    // Uses the status as the dashboard shows it: a full-run mode with an active workflow.
    const S_JrwSdQualificationStatus* s = appJrwSdqStatusShown();
    return s->Mode == JRW_SDQ_MODE_FULL_RUN && appJrwSdqWorkflowIsActive(s->WorkflowState);
}

bool usbDriveMounted() {
    return gIsUsbStickMounted != 0u;
}

// A confirmation of the chain: factory level, cancel on the left, `right` with its picture.
void confirmation(T_ScreenFunc left, T_ScreenFunc right, GX_RESOURCE_ID right_pixelmap, const char* text) {
    // Factory access, cancel on the left, the content in bold 24-point.
    newMsgNavScreenWithFont(FACTORY_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), left,
                            GX_PIXELMAP_ID_T_BT_CANCEL, right, right_pixelmap, 0, text,
                            GX_FONT_ID_NS_BOLD_24);
}

// A refusal: the answer in the message cache, back arrow and check mark, both to `back`.
void refusal(T_ScreenFunc back) {
    // All access, so that a refusal can be read at any level; both buttons lead to `back`.
    newMsgNavScreenWithFont(ALL_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), back,
                            GX_PIXELMAP_ID_T_BT_ARRREV, back, GX_PIXELMAP_ID_T_BT_CHECKMARK, 0,
                            S_MsgNav.Cache.char512, GX_FONT_ID_NS_BOLD_24);
}

// The abandon's refusal, whether the request or the SD Card Thread refused it.
void abandonRefused(uint32_t status) {
    // The status prints as two hex digits, for example 0x05.
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
             "Saved qualification abandonment was not accepted: 0x%02X.\r\rNo journal state was changed.",
             static_cast<unsigned>(status));
    refusal(appMenuSettings);
}

bool nonDestructive(uint32_t code) {
    // Only these two codes skip the destructive confirmation word in `appJrwSdqStart`.
    return code == JRW_SDQ_SERVICE_IDENTITY || code == JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB;
}

// The two non-destructive leaves pass the factory gate too: straight to the request in a session
// that has the level, else behind a start screen of that level.
void startNonDestructive() {
    // Requests the factory level, then `accessLevelGrants` decides from the session's current
    // level.
    currentAuthorizedAccess(FACTORY_ACCESS);
    if (accessLevelGrants(enumAuthorizedLevel, FACTORY_ACCESS)) {
        appJrwSdqStart();
    } else {
        appJrwSdqStartScreen();
    }
}

} // namespace

void appJrwSdqService(uint32_t code) {
    // Stored first, so that every path below, and each screen it opens, reads this code.
    mJrwSdqRequestedService = code;
    if (code == JRW_SDQ_SERVICE_STATUS) {
        appJrwSdqDashboard();
    } else if (code == JRW_SDQ_SERVICE_CONTINUE) {
        confirmation(
            appMenuSettings, appJrwSdqContinue, GX_PIXELMAP_ID_T_BT_CHECKMARK,
            "Manually continue the saved SD qualification run?\r\rFirmware validates the run/profile, "
            "checkpoint, CID, representative-sector readability, and media state before consuming "
            "the checkpoint. It never replays interrupted destructive work.");
    } else if (code == JRW_SDQ_SERVICE_FULL_RUN) {
        // A full run that is already active opens the dashboard instead of a second chain.
        if (fullRunActive()) {
            appJrwSdqDashboard();
        } else {
            appJrwSdqChoose487();
        }
    } else if (nonDestructive(code)) {
        startNonDestructive();
    } else {
        // Every other code goes through both warnings.
        appJrwSdqFirstWarning();
    }
}

// ----- the chain -----

void appJrwSdqChoose487(void) {
    // Clears the previous session's choices each time the chain begins.
    mJrwSdqSessionFlags = 0;
    confirmation(
        appJrwSdqBypass487, appJrwSdqInclude487, GX_PIXELMAP_ID_T_BT_CHECKMARK,
        "Service 489 endurance plan\r\rCancel selects BYPASS 487 for a focused run. Check selects "
        "INCLUDE 487.\r\r486 controlled recovery always remains before 487. Bypass earns no endurance "
        "or release credit.");
}

void appJrwSdqInclude487(void) {
    // Check includes 487; Cancel, handled in `appJrwSdqBypass487`, clears the bit.
    mJrwSdqSessionFlags |= JRW_SDQ_SESSION_INCLUDE_487;
    appJrwSdqChooseUsbEvidence();
}

void appJrwSdqBypass487(void) {
    mJrwSdqSessionFlags &= ~JRW_SDQ_SESSION_INCLUDE_487;
    appJrwSdqChooseUsbEvidence();
}

void appJrwSdqChooseUsbEvidence(void) {
    confirmation(appJrwSdqWithoutUsbEvidence, appJrwSdqWithUsbEvidence, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                 "Service 489 evidence plan\r\rCancel selects NO USB EVIDENCE. Check selects USB "
                 "EVIDENCE.\r\rA selected USB must remain mounted and writable for the session; loss latches "
                 "evidence incomplete and never changes SD resume authority.");
}

void appJrwSdqWithUsbEvidence(void) {
    // The drive is checked here, again before the request, and again after a refusal, since it can
    // unmount in between.
    if (!usbDriveMounted()) {
        appJrwSdqUsbEvidenceUnavailable();
        return;
    }
    mJrwSdqSessionFlags |= JRW_SDQ_SESSION_USB_EVIDENCE;
    appJrwSdqFirstWarning();
}

void appJrwSdqWithoutUsbEvidence(void) {
    mJrwSdqSessionFlags &= ~JRW_SDQ_SESSION_USB_EVIDENCE;
    appJrwSdqFirstWarning();
}

void appJrwSdqUsbEvidenceUnavailable(void) {
    // Clears the bit, so a missing drive never leaves USB evidence selected; both buttons offer
    // the choice again.
    mJrwSdqSessionFlags &= ~JRW_SDQ_SESSION_USB_EVIDENCE;
    confirmation(appJrwSdqWithoutUsbEvidence, appJrwSdqWithUsbEvidence, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                 "USB DRIVE NOT DETECTED\r\rUSB evidence cannot be selected until a USB drive is mounted. "
                 "Insert a writable USB drive and wait for it to mount, then press Check to retry.\r\rPress "
                 "Cancel to continue with NO USB EVIDENCE. No qualification run has been created.");
}

void appJrwSdqFirstWarning(void) {
    confirmation(
        appMenuSettings, appJrwSdqFinalWarning, GX_PIXELMAP_ID_T_BT_ARRFWD,
        "Firmware SD qualification\r\rSD removal, insertion, or replacement requires controller "
        "power OFF. Powered SD swapping is prohibited and is never a test.\r\rPress Forward to review "
        "the final destructive warning.");
}

void appJrwSdqFinalWarning(void) {
    confirmation(
        appMenuSettings, appJrwSdqStart, GX_PIXELMAP_ID_T_BT_CHECKMARK,
        "FINAL WARNING\r\rThis qualification request can initialize, write, fault-inject, reclaim, or "
        "endurance-test the installed SD card.\r\rUse only an authorized expendable card. Press Check "
        "to request it.");
}

void appJrwSdqStartScreen(void) {
    const uint32_t code = mJrwSdqRequestedService;
    uint32_t count = 0;
    const S_JrwSdQualificationLeafContract* catalog = SdCardGetJrwQualificationCatalog(&count);
    const char* name = "";
    // A null catalog skips the loop. A later match overwrites an earlier one, and no match leaves
    // the name blank.
    for (uint32_t i = 0; catalog != nullptr && i < count; ++i) {
        if (catalog[i].ServiceCode == code) {
            name = catalog[i].Name;
        }
    }
    // Uses `char512_1`, a different buffer from the one that refusals write.
    snprintf(
        S_MsgNav.Cache.char512_1, sizeof(S_MsgNav.Cache.char512_1),
        "SD qualification service %lu\r\r%s\r\rThis check only reads the installed SD card. Press Check to "
        "request it.",
        static_cast<unsigned long>(code), name);
    confirmation(appMenuSettings, appJrwSdqStart, GX_PIXELMAP_ID_T_BT_CHECKMARK, S_MsgNav.Cache.char512_1);
}

// ----- requests -----

void appJrwSdqStart(void) {
    const uint32_t code = mJrwSdqRequestedService;
    // Flags travel only with service 489; any other code sends 0 even if the chain left bits set.
    const uint32_t flags = code == JRW_SDQ_SERVICE_FULL_RUN ? mJrwSdqSessionFlags : 0u;
    const bool evidence = (flags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0;
    if (evidence && !usbDriveMounted()) {
        appJrwSdqUsbEvidenceUnavailable();
        return;
    }
    // Destructive codes carry the confirmation word; the two non-destructive ones send 0.
    const uint32_t confirmationWord = nonDestructive(code) ? 0u : JRW_SDQ_DESTRUCTIVE_CONFIRMATION;
    const uint32_t status = SdCardRequestJrwQualificationSession(code, confirmationWord, flags);
    if (status == JRW_SDQ_REQUEST_ACCEPTED) {
        // An accepted start clears the abort flag left from an earlier run.
        mJrwSdqAbortPending = false;
        appJrwSdqDashboard();
        return;
    }
    // If the refusal came with the drive gone, the drive screen is shown instead of the raw
    // status.
    if (evidence && !usbDriveMounted()) {
        appJrwSdqUsbEvidenceUnavailable();
        return;
    }
    snprintf(
        S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
        "SD qualification request %lu was not accepted: 0x%02X.\r\rUse service 480 for the current state "
        "and blocker.",
        static_cast<unsigned long>(code), static_cast<unsigned>(status));
    refusal(appMenuSettings);
}

void appJrwSdqContinue(void) {
    const uint32_t status = SdCardContinueJrwQualification();
    if (status == JRW_SDQ_REQUEST_ACCEPTED) {
        mJrwSdqAbortPending = false; // a stop asked of an earlier run is not this one's
        appJrwSdqDashboard();
        return;
    }
    snprintf(
        S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
        "Qualification continuation was not accepted: 0x%02X.\r\rUse service 480. Continuation requires "
        "matching firmware/catalog, CID, readable representative sector, valid media state, and an exact "
        "safe checkpoint.",
        static_cast<unsigned>(status));
    refusal(appMenuSettings);
}

void appJrwSdqAbortWarning(void) {
    confirmation(
        appJrwSdqDashboard, appJrwSdqAbort, GX_PIXELMAP_ID_T_BT_CHECKMARK,
        "STOP THIS QUALIFICATION?\r\rThe current operation will stop only at its defined safe "
        "boundary. Completed evidence is retained, but this run receives no completion credit.\r\rPress "
        "Check to request the safe stop.");
}

void appJrwSdqAbort(void) {
    const uint32_t status = SdCardRequestJrwQualificationAbort(JRW_SDQ_ABORT_CONFIRMATION);
    if (status == JRW_SDQ_REQUEST_ACCEPTED) {
        // Records the accepted stop request before the dashboard reopens.
        mJrwSdqAbortPending = true;
        appJrwSdqDashboard();
        return;
    }
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
             "Qualification stop was not accepted: 0x%02X.\r\rThe run and its evidence were not changed.",
             static_cast<unsigned>(status));
    // A refused stop returns to the dashboard, since the run goes on.
    refusal(appJrwSdqDashboard);
}

void appJrwSdqAbandonWarning(void) {
    confirmation(appJrwSdqDashboard, appJrwSdqAbandon, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                 "Abandon the saved qualification run?\r\rThis clears only a paused, waiting, or blocked "
                 "qualification journal. It does not change SD media content and does not grant completion "
                 "credit. Preserve the prior run evidence before pressing Check.");
}

void appJrwSdqAbandon(void) {
    const uint32_t status = SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION);
    if (status == JRW_SDQ_REQUEST_ACCEPTED) {
        mAbandonAwaited = true; // handed over: the SD Card Thread may still refuse it
        appJrwSdqDashboard();
        return;
    }
    abandonRefused(status);
}

bool appJrwSdqAbandonRefusalShown(void) {
    uint32_t answer = 0;
    // Returns false while the dashboard is being opened, when no abandon is awaited, or when the
    // SD Card Thread has not answered yet.
    if (mOpeningDashboard || !mAbandonAwaited || !SdCardGetJrwQualificationAbandonAnswer(&answer)) {
        return false;
    }
    // Each answer is consumed once; an accepted one lets the dashboard keep refreshing.
    mAbandonAwaited = false;
    if (answer == JRW_SDQ_REQUEST_ACCEPTED) {
        return false;
    }
    abandonRefused(answer);
    return true;
}

// ----- the dashboard -----

void appJrwSdqDashboard(void) {
    appJrwSdqRegisterDashboard();
    // Fills the MsgNav fields directly: the back arrow exits, and the right button runs the
    // state-dependent action.
    S_MsgNav.enumAccess = ALL_ACCESS;
    S_MsgNav.gxStrIdCrumb = GX_STRING_ID_T_DIAGNOSTICS;
    S_MsgNav.p2gxWidReturnScreen = serviceSettingsReturn();
    S_MsgNav.p2TaskBtn0Func = appJrwSdqExit;
    S_MsgNav.gxPixIdTaskBtn0Bg = GX_PIXELMAP_ID_T_BT_ARRREV;
    S_MsgNav.p2TaskBtn9Func = appJrwSdqDashboardAction;
    S_MsgNav.gxPixIdTaskBtn9Bg = GX_PIXELMAP_ID_T_BT_CANCEL;
    S_MsgNav.gxStrIdContentByGXID = 0;
    S_MsgNav.p2ContentText = S_MsgNav.Cache.char512;
    S_MsgNav.gxFontIdContent = GX_FONT_ID_NS_BOLD_24;
    // Clears the other two dashboards' flags and sets this one's.
    mSdContinuousDashboardActive = false;
    mSdExportFixtureDashboardActive = false;
    mJrwSdqDashboardActive = true;
    // Opening the dashboard in any way ends the return after boot.
    mJrwSdqBootDashboardHandled = true;
    // While set, refreshes cannot replace the screen being opened with a refusal.
    mOpeningDashboard = true;
    refreshJrwSdqDashboard();
    // The timer first fires after `kDashboardTimerTicks` and then repeats at the same interval.
    appAccessControl_ScreenWithTimeout(ALL_ACCESS, gx_widget_of(&MsgNavScreen), kDashboardTimerTicks,
                                       kDashboardTimerTicks);
    mOpeningDashboard = false;
}

void appJrwSdqExit(void) {
    mJrwSdqDashboardActive = false;
    mJrwSdqBootDashboardHandled = true;
    // Hides the dashboard's widgets before the settings menu takes over.
    appJrwSdqHideDashboardWidgets();
    appMenuSettings();
}

void appJrwSdqDashboardAction(void) {
    const S_JrwSdQualificationStatus* s = appJrwSdqStatusShown();
    // An active run offers the stop, a blocked one the abandon, and any other state just reopens
    // the dashboard.
    if (appJrwSdqWorkflowIsActive(s->WorkflowState)) {
        appJrwSdqAbortWarning();
    } else if (s->WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED) {
        appJrwSdqAbandonWarning();
    } else {
        appJrwSdqDashboard();
    }
}

bool serviceJrwSdqBootDashboardReturn(void) {
    if (mJrwSdqBootDashboardHandled) {
        return false;
    }
    mJrwSdqBootDashboardSeconds += 1u;
    // The first refresh after boot is skipped, so the dashboard can first return on the second
    // one.
    if (mJrwSdqBootDashboardSeconds == 1u) {
        return false;
    }
    // Opening the dashboard also sets the handled flag, so this happens once.
    if (fullRunActive()) {
        appJrwSdqDashboard();
        return true;
    }
    // With the limit at 89, the 90th refresh without a full run closes the window.
    if (mJrwSdqBootDashboardSeconds > JRW_SDQ_BOOT_DASHBOARD_LAST_SECOND) {
        mJrwSdqBootDashboardHandled = true;
    }
    return false;
}
