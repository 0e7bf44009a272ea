// The qualification services 480 to 489 on the screens, in the test's process: the codes typed on
// the service-code screen, the factory gate, the chain of confirmations and the request it leaves
// pending, the refusals, the dashboard drawn from fixtures of the status block (its banner, its
// widgets, its buttons) and the home screen's return to the dashboard after a reboot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVeeprom.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqJournal.h"
#include "sdcard/SdCardStatus.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/entry/screens_in_process.h"
#include "tests/ui/service/service_code_entry.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/QualificationService.h"
#include "ui/service/ServiceCodes.h"
#include "ui/service/qualification/JrwSdqDashboard.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "usb/UsbService.h"

namespace {

using in_process::click;
using in_process::shown_name;
using in_process::text_of;
using in_process::timer;

using service_entry::kFactoryCode;
using service_entry::kOperatorCode;
using service_entry::kServiceCode;
using service_entry::typeOnTenKey;

GX_RESOURCE_ID promptShown() {
    return shown_name() == "TenKeyScreen" && S_Tenkey.Cache.AccessCodeMsg != 0
               ? TenKeyScreen.TenKeyScreen_Header.tplHd_Crumbs.gx_prompt_text_id
               : 0;
}

std::string messageText() {
    return text_of(&MsgNavScreen.MsgNavScreen_ContentText);
}

// Shown on its screen (not hidden on request).
bool visible(void* widget) {
    return (gx_widget_of(static_cast<GX_WIDGET*>(widget))->gx_widget_status & GX_STATUS_HIDDEN) == 0;
}

// One timer event of the home screen's own refresh timer.
void homeTimer() {
    GX_WIDGET* s = in_process::shown();
    ASSERT_NE(s, nullptr);
    GX_EVENT e = {};
    e.gx_event_type = GX_EVENT_TIMER;
    e.gx_event_payload.gx_event_timer_id = MAIN_SCREEN_REFRESH_TIMER;
    s->gx_widget_event_process_function(s, &e);
}

void leftButton() {
    click(IDB_GMNS_TASK_BTN_0);
}
void rightButton() {
    click(IDB_GMNS_TASK_BTN_9);
}

// The status block as the SD Card Thread would have published it.
void publish(uint32_t state, uint32_t reason = 0, uint32_t leaf = 0, uint32_t mode = JRW_SDQ_MODE_FULL_RUN) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    s.WorkflowState = state;
    s.TerminalReason = reason;
    s.CurrentLeaf = leaf;
    s.Mode = state == JRW_SDQ_WORKFLOW_NOT_STARTED ? JRW_SDQ_MODE_NONE : mode;
    s.RunId = state == JRW_SDQ_WORKFLOW_NOT_STARTED ? 0 : 311;
}

class QualificationFlow : public in_process::Screens {
  protected:
    void SetUp() override {
        in_process::Screens::SetUp();
        sim::board().config().data_dir = dir.path();
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        AppConfigBuildFactoryDefaults(&gRamConfig, 4711);
        gRamConfig.Ui_AccessCodes = {kOperatorCode, kServiceCode, kFactoryCode};
        gIsUsbStickMounted = 0;
        SdCardInitializeJrwQualification();
        gJrwSdqPendingServiceCode = 0;
        gJrwSdqPendingConfirmation = 0;
        gJrwSdqPendingSessionFlags = 0;
        gJrwPowerCutDiagnosticStatus.State = JRW_POWER_CUT_DIAGNOSTIC_IDLE;
        mJrwSdqAbortPending = false;
        mJrwSdqBootDashboardHandled = false;
        mJrwSdqBootDashboardSeconds = 0;
        mJrwSdqDashboardActive = false;
        appAccessControl_EndSession();
        appMain();
    }

    static void enterCode(const std::string& code) { service_entry::enterServiceCode(code); }

    // Gives the factory code at the prompt shown.
    static void answerFactory() {
        ASSERT_EQ(promptShown(), GX_STRING_ID_T_FAC_ACCESS_CODE) << shown_name();
        typeOnTenKey(std::to_string(kFactoryCode));
        click(IDC_TKS_TASK_BTN_9);
    }

    static bool dashboardShown() {
        return shown_name() == "MsgNavScreen" && mJrwSdqDashboardActive &&
               visible(&mJrwSdqWidgets.BannerPrompt);
    }

    static std::string banner() { return text_of(&mJrwSdqWidgets.BannerPrompt); }

    tlq::test::TempDir dir;
};

// Service 489 from its code to the request: every way through the two choices, the flags they
// leave and the destructive confirmation; the dashboard opens on the accepted request.
TEST_F(QualificationFlow, TheFullRunChainLeavesItsChoicesInTheRequest) {
    const struct {
        bool include487;
        bool evidence;
        uint32_t flags;
    } cases[] = {
        {false, false, 0},
        {true, false, JRW_SDQ_SESSION_INCLUDE_487},
        {false, true, JRW_SDQ_SESSION_USB_EVIDENCE},
        {true, true, JRW_SDQ_SESSION_ALL},
    };
    gIsUsbStickMounted = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        gJrwSdqPendingServiceCode = 0;
        appAccessControl_EndSession();
        enterCode("489");
        answerFactory();
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(messageText().rfind("Service 489 endurance plan\r\r", 0), 0u) << messageText();
        c.include487 ? rightButton() : leftButton();
        EXPECT_EQ(messageText().rfind("Service 489 evidence plan\r\r", 0), 0u) << messageText();
        c.evidence ? rightButton() : leftButton();
        EXPECT_EQ(messageText().rfind("Firmware SD qualification\r\r", 0), 0u) << messageText();
        EXPECT_EQ(S_MsgNav.gxPixIdTaskBtn9Bg, GX_PIXELMAP_ID_T_BT_ARRFWD);
        rightButton();
        EXPECT_EQ(messageText().rfind("FINAL WARNING\r\r", 0), 0u) << messageText();
        EXPECT_EQ(gJrwSdqPendingServiceCode, 0u) << "nothing asked before the last check";
        rightButton();
        EXPECT_EQ(gJrwSdqPendingServiceCode, JRW_SDQ_SERVICE_FULL_RUN);
        EXPECT_EQ(gJrwSdqPendingConfirmation, JRW_SDQ_DESTRUCTIVE_CONFIRMATION);
        EXPECT_EQ(gJrwSdqPendingSessionFlags, c.flags);
        EXPECT_TRUE(dashboardShown());
    }
}

// Every screen of the chain asks for the factory level, and cancel on the warnings leads back.
TEST_F(QualificationFlow, EveryConfirmationNeedsTheFactoryLevel) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"483", "Firmware SD qualification\r\r"},
        {"484", "Firmware SD qualification\r\r"},
        {"487", "Firmware SD qualification\r\r"},
        {"488", "Manually continue the saved SD qualification run?"},
        {"489", "Service 489 endurance plan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        appAccessControl_EndSession();
        enterCode(c.code);
        EXPECT_EQ(promptShown(), GX_STRING_ID_T_FAC_ACCESS_CODE);
        answerFactory();
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(S_MsgNav.enumAccess, FACTORY_ACCESS);
        EXPECT_EQ(messageText().rfind(c.text, 0), 0u) << messageText();
        EXPECT_EQ(S_MsgNav.gxStrIdCrumb, GX_STRING_ID_T_DIAGNOSTICS);
    }
    // The warnings' cancel goes to the settings menu with nothing asked.
    enterCode("485");
    leftButton();
    EXPECT_TRUE(shown_name() == "MenuSettingsScreen" || shown_name() == "Menu6Screen") << shown_name();
    EXPECT_EQ(gJrwSdqPendingServiceCode, 0u);
    // A single destructive leaf: the request carries the confirmation and no flags.
    enterCode("485");
    rightButton();
    rightButton();
    EXPECT_EQ(gJrwSdqPendingServiceCode, JRW_SDQ_SERVICE_WRAP_RECLAIM);
    EXPECT_EQ(gJrwSdqPendingConfirmation, JRW_SDQ_DESTRUCTIVE_CONFIRMATION);
    EXPECT_EQ(gJrwSdqPendingSessionFlags, 0u);
}

// The two leaves that only read the card pass the factory gate too: without the level a code
// prompt and a start screen, with it the request at once; never a confirmation word.
TEST_F(QualificationFlow, TheReadOnlyLeavesPassTheFactoryGate) {
    for (const char* code : {"481", "482"}) {
        SCOPED_TRACE(code);
        gJrwSdqPendingServiceCode = 0;
        appAccessControl_EndSession();
        enterCode(code);
        EXPECT_EQ(promptShown(), GX_STRING_ID_T_FAC_ACCESS_CODE);
        EXPECT_EQ(gJrwSdqPendingServiceCode, 0u) << "asked for before the factory code";
        click(IDC_TKS_TASK_BTN_0); // the prompt left: nothing asked
        EXPECT_EQ(gJrwSdqPendingServiceCode, 0u);
        enterCode(code);
        answerFactory();
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(messageText().rfind(std::string("SD qualification service ") + code, 0), 0u)
            << messageText();
        EXPECT_EQ(gJrwSdqPendingServiceCode, 0u);
        rightButton();
        EXPECT_EQ(gJrwSdqPendingServiceCode, static_cast<uint32_t>(std::stoul(code)));
        EXPECT_EQ(gJrwSdqPendingConfirmation, 0u);
        EXPECT_TRUE(dashboardShown());
        // In a session that has the level: no screen between the code and the request.
        gJrwSdqPendingServiceCode = 0;
        enterCode(code);
        EXPECT_EQ(gJrwSdqPendingServiceCode, static_cast<uint32_t>(std::stoul(code)));
        EXPECT_TRUE(dashboardShown());
    }
}

// Evidence asked without a drive: the drive-missing screen; Check retries, Cancel goes on
// without evidence; a drive pulled before the final check leads back to it, not to a refusal.
TEST_F(QualificationFlow, EvidenceWithoutADriveLeadsToTheDriveMissingScreen) {
    gRamConfig.Ui_AccessCodes.Factory = 0; // the factory level unasked
    enterCode("489");
    rightButton(); // include 487
    rightButton(); // with evidence, no drive
    EXPECT_EQ(messageText().rfind("USB DRIVE NOT DETECTED\r\r", 0), 0u) << messageText();
    rightButton(); // retry, still none
    EXPECT_EQ(messageText().rfind("USB DRIVE NOT DETECTED\r\r", 0), 0u) << messageText();
    gIsUsbStickMounted = 1;
    rightButton(); // retry with a drive
    EXPECT_EQ(mJrwSdqSessionFlags, JRW_SDQ_SESSION_ALL);
    rightButton(); // forward to the final warning
    gIsUsbStickMounted = 0;
    rightButton(); // the drive is gone at the request
    EXPECT_EQ(messageText().rfind("USB DRIVE NOT DETECTED\r\r", 0), 0u) << messageText();
    EXPECT_EQ(gJrwSdqPendingServiceCode, 0u);
    leftButton(); // on without evidence
    EXPECT_EQ(mJrwSdqSessionFlags, JRW_SDQ_SESSION_INCLUDE_487);
    rightButton();
    rightButton();
    EXPECT_EQ(gJrwSdqPendingSessionFlags, JRW_SDQ_SESSION_INCLUDE_487);
    EXPECT_TRUE(dashboardShown());
}

// Refused requests show their answer in two hexadecimal digits and change nothing.
TEST_F(QualificationFlow, RefusalsShowTheAnswer) {
    gRamConfig.Ui_AccessCodes.Factory = 0;
    gRamConfig.Log_Spares[0] = JRW_SDQ_JOURNAL_MAGIC; // a saved run
    enterCode("484");
    rightButton();
    rightButton();
    EXPECT_EQ(messageText(),
              "SD qualification request 484 was not accepted: 0x1D.\r\rUse service 480 for the "
              "current state and blocker.");
    EXPECT_EQ(gJrwSdqPendingServiceCode, 0u);
    rightButton();
    EXPECT_TRUE(shown_name() == "MenuSettingsScreen" || shown_name() == "Menu6Screen") << shown_name();
    // A continuation with nothing paused.
    enterCode("488");
    rightButton();
    EXPECT_EQ(messageText().rfind("Qualification continuation was not accepted: 0x1D.\r\r", 0), 0u);
    // A continuation of a paused run is asked for and the dashboard opens, with no stop of an
    // earlier run on show.
    publish(JRW_SDQ_WORKFLOW_PAUSED, JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED,
            JRW_SDQ_LEAF_CONTROLLED_RECOVERY);
    mJrwSdqAbortPending = true;
    enterCode("488");
    rightButton();
    EXPECT_EQ(gJrwSdqPendingServiceCode, JRW_SDQ_SERVICE_CONTINUE);
    EXPECT_TRUE(dashboardShown());
    EXPECT_EQ(banner(), "CHECKPOINT READY");
}

// Service 480 with no run: the dashboard for everyone, with no action offered.
TEST_F(QualificationFlow, TheDashboardWithoutARun) {
    enterCode("480");
    EXPECT_EQ(promptShown(), 0u);
    ASSERT_TRUE(dashboardShown());
    EXPECT_EQ(banner(), "NO ACTIVE QUALIFICATION");
    EXPECT_EQ(gx_widget_of(&mJrwSdqWidgets.BannerPrompt)->gx_widget_normal_fill_color,
              GX_COLOR_ID_A_KRV_DARK_BLUE);
    EXPECT_EQ(text_of(&mJrwSdqWidgets.PhasePrompt), "Ready for service 489");
    EXPECT_EQ(messageText(), "No active run  |  Enter service 489 to configure qualification");
    EXPECT_EQ(text_of(&mJrwSdqWidgets.ExitLabel), "EXIT");
    EXPECT_FALSE(visible(&mJrwSdqWidgets.ActionLabel));
    EXPECT_FALSE(visible(&MsgNavScreen.MsgNavScreen_TaskBtn9));
    EXPECT_FALSE(visible(&mJrwSdqWidgets.PowerAlertPrompt));
    const GX_RECTANGLE& box = gx_widget_of(&MsgNavScreen.MsgNavScreen_ContentText)->gx_widget_size;
    EXPECT_EQ(box.gx_rectangle_top, 318);
    EXPECT_EQ(box.gx_rectangle_bottom, 368);
    // Button 9 with nothing to act on only shows the dashboard again.
    rightButton();
    EXPECT_TRUE(dashboardShown());
    // The exit: the widgets hidden, the text area and button 9 given back.
    leftButton();
    EXPECT_TRUE(shown_name() == "MenuSettingsScreen" || shown_name() == "Menu6Screen") << shown_name();
    EXPECT_FALSE(mJrwSdqDashboardActive);
    EXPECT_FALSE(visible(&mJrwSdqWidgets.BannerPrompt));
    EXPECT_TRUE(visible(&MsgNavScreen.MsgNavScreen_TaskBtn9));
    EXPECT_EQ(box.gx_rectangle_top, 64);
    EXPECT_EQ(box.gx_rectangle_bottom, 363);
}

// The dashboard follows the status block on each timer event: the power checkpoint's alert
// replaces phase, progress and instruction and goes again; another message screen hides it all.
TEST_F(QualificationFlow, TheDashboardFollowsTheRunOnEachTimerEvent) {
    publish(JRW_SDQ_WORKFLOW_RUNNING, 0, 1);
    gJrwSdQualificationStatus.CurrentStep = 1;
    gJrwSdQualificationStatus.ProgressPermille = 1500;
    appJrwSdqService(JRW_SDQ_SERVICE_STATUS);
    ASSERT_TRUE(dashboardShown());
    EXPECT_EQ(banner(), "QUALIFICATION RUNNING");
    EXPECT_EQ(mJrwSdqWidgets.ProgressBar.gx_progress_bar_info.gx_progress_bar_info_current_val, 1000);
    EXPECT_EQ(messageText(), "Step 2 of 10  |  bounded full-address read-only scrub  |  Run 311  |  USB off");
    EXPECT_EQ(text_of(&mJrwSdqWidgets.ActionLabel), "ABORT");
    EXPECT_TRUE(visible(&MsgNavScreen.MsgNavScreen_TaskBtn9));

    publish(JRW_SDQ_WORKFLOW_RUNNING, 0, JRW_SDQ_LEAF_CONTROLLED_RECOVERY);
    gJrwPowerCutDiagnosticStatus.State = JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER;
    timer();
    EXPECT_EQ(banner(), "OPERATOR ACTION REQUIRED");
    EXPECT_EQ(gx_widget_of(&mJrwSdqWidgets.BannerPrompt)->gx_widget_normal_fill_color, GX_COLOR_ID_A_KRV_RED);
    EXPECT_TRUE(visible(&mJrwSdqWidgets.PowerAlertPrompt));
    EXPECT_TRUE(visible(&mJrwSdqWidgets.PowerInstructions));
    EXPECT_EQ(text_of(&mJrwSdqWidgets.PowerAlertPrompt), "POWER CYCLE CONTROL");
    EXPECT_FALSE(visible(&mJrwSdqWidgets.PhasePrompt));
    EXPECT_FALSE(visible(&mJrwSdqWidgets.ProgressBar));
    EXPECT_FALSE(visible(&mJrwSdqWidgets.ActionText));

    gJrwPowerCutDiagnosticStatus.State = JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED;
    timer();
    EXPECT_EQ(banner(), "POWER RESTORED");
    EXPECT_FALSE(visible(&mJrwSdqWidgets.PowerAlertPrompt));
    EXPECT_TRUE(visible(&mJrwSdqWidgets.PhasePrompt));

    // Any other use of the message screen takes the dashboard away.
    newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, nullptr, doNothingFunction, 0, doNothingFunction,
                    0, 0, "other");
    EXPECT_FALSE(mJrwSdqDashboardActive);
    EXPECT_FALSE(visible(&mJrwSdqWidgets.BannerPrompt));
    EXPECT_FALSE(visible(&mJrwSdqWidgets.PowerAlertPrompt));
    EXPECT_EQ(messageText(), "other");
}

// Button 9 of an active run asks to stop it; the accepted stop shows "STOPPING SAFELY" until the
// run has ended, then "RUN STOPPED SAFELY"; a blocked run is offered its abandonment.
TEST_F(QualificationFlow, StopAndAbandonFromTheDashboard) {
    gRamConfig.Ui_AccessCodes.Factory = 0;
    publish(JRW_SDQ_WORKFLOW_RUNNING, 0, 4);
    appJrwSdqService(JRW_SDQ_SERVICE_FULL_RUN); // a full run is active: its dashboard, no new plan
    ASSERT_TRUE(dashboardShown());
    rightButton();
    EXPECT_EQ(messageText().rfind("STOP THIS QUALIFICATION?\r\r", 0), 0u) << messageText();
    leftButton(); // cancel: back to the dashboard
    ASSERT_TRUE(dashboardShown());
    rightButton();
    rightButton();
    ASSERT_TRUE(dashboardShown());
    EXPECT_TRUE(mJrwSdqAbortPending);
    EXPECT_EQ(banner(), "STOPPING SAFELY");
    // A second stop is refused; both buttons lead back to the dashboard.
    rightButton();
    rightButton();
    EXPECT_EQ(messageText(),
              "Qualification stop was not accepted: 0x1D.\r\rThe run and its evidence were not "
              "changed.");
    leftButton();
    ASSERT_TRUE(dashboardShown());
    // The run has reached its safe boundary.
    publish(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_OPERATOR_ABANDONED, 4);
    timer();
    EXPECT_EQ(banner(), "RUN STOPPED SAFELY");
    EXPECT_FALSE(mJrwSdqAbortPending);
    EXPECT_EQ(text_of(&mJrwSdqWidgets.ActionLabel), "CLEAR SAVED RUN");
    // Clear the saved run: refused without a journal, accepted with one.
    rightButton();
    EXPECT_EQ(messageText().rfind("Abandon the saved qualification run?\r\r", 0), 0u) << messageText();
    rightButton();
    EXPECT_EQ(messageText(),
              "Saved qualification abandonment was not accepted: 0x1D.\r\rNo journal state was "
              "changed.");
    appJrwSdqDashboard();
    gRamConfig.Log_Spares[0] = JRW_SDQ_JOURNAL_MAGIC;
    rightButton();
    rightButton();
    EXPECT_TRUE(dashboardShown());
    EXPECT_NE(gRamConfig.Log_Spares[0], JRW_SDQ_JOURNAL_MAGIC) << "the journal was not erased";
}

// The dashboard of a step that waits for a drive to be removed names the drive, not the card, and
// asks for its removal; a completed run that left the card in the qualification layout says that
// logging has stopped until the card is commissioned again.
TEST_F(QualificationFlow, TheDashboardNamesTheDriveAndTheStoppedLogging) {
    gIsUsbStickMounted = 1;
    publish(JRW_SDQ_WORKFLOW_WAITING, JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED,
            JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB);
    gJrwSdQualificationStatus.CurrentStep = 8;
    enterCode("480");
    ASSERT_TRUE(dashboardShown());
    EXPECT_EQ(banner(), "REMOVE USB DRIVE");
    EXPECT_EQ(gx_widget_of(&mJrwSdqWidgets.BannerPrompt)->gx_widget_normal_fill_color, GX_COLOR_ID_A_KRV_RED);
    EXPECT_EQ(text_of(&mJrwSdqWidgets.PhasePrompt), "Checking every card address");
    EXPECT_NE(text_of(&mJrwSdqWidgets.ActionText).find("is not this run's evidence drive. Remove it;"),
              std::string::npos)
        << text_of(&mJrwSdqWidgets.ActionText);

    const std::string done =
        "Firmware work finished. Preserve and review the evidence before granting qualification credit.";
    gIsUsbStickMounted = 0;
    publish(JRW_SDQ_WORKFLOW_COMPLETE, 0, JRW_SDQ_LEAF_IDENTITY);
    gJrwSdQualificationStatus.CurrentStep = 10;
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    timer();
    EXPECT_EQ(banner(), "QUALIFICATION COMPLETE");
    EXPECT_EQ(text_of(&mJrwSdqWidgets.ActionText),
              done + "\rLogging stopped: commission this card again (service 468).");
    // Commissioned again, the card logs: the completion's own words only.
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_STORE;
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    timer();
    EXPECT_EQ(text_of(&mJrwSdqWidgets.ActionText), done);
}

// After a reboot during a full run the home screen's second refresh opens the dashboard; without
// one it never does, and the window closes after ninety refreshes.
TEST_F(QualificationFlow, TheHomeScreenReturnsToTheDashboardOfAFullRun) {
    const struct {
        uint32_t state;
        uint32_t mode;
        int refreshes_to_dashboard; // 0: never
    } cases[] = {
        {JRW_SDQ_WORKFLOW_RUNNING, JRW_SDQ_MODE_FULL_RUN, 2},
        {JRW_SDQ_WORKFLOW_WAITING, JRW_SDQ_MODE_FULL_RUN, 2},
        {JRW_SDQ_WORKFLOW_PAUSED, JRW_SDQ_MODE_FULL_RUN, 2},
        {JRW_SDQ_WORKFLOW_RUNNING, JRW_SDQ_MODE_INDIVIDUAL, 0},
        {JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_MODE_FULL_RUN, 0},
        {JRW_SDQ_WORKFLOW_NOT_STARTED, JRW_SDQ_MODE_NONE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state * 10 + c.mode);
        mJrwSdqBootDashboardHandled = false;
        mJrwSdqBootDashboardSeconds = 0;
        mJrwSdqDashboardActive = false;
        publish(c.state, 0, 5, c.mode);
        appMain();
        int opened_at = 0;
        for (int second = 1; second <= 100 && opened_at == 0; ++second) {
            for (unsigned i = 0; i < MAIN_SCREEN_REFRESH_EVENTS && shown_name() == "MainScreen"; ++i) {
                homeTimer();
            }
            if (shown_name() == "MsgNavScreen") {
                opened_at = second;
            }
        }
        EXPECT_EQ(opened_at, c.refreshes_to_dashboard);
        if (opened_at != 0) {
            EXPECT_TRUE(dashboardShown());
        } else {
            EXPECT_TRUE(mJrwSdqBootDashboardHandled);
        }
    }
    // A full run that becomes active after the window: the home screen stays.
    mJrwSdqBootDashboardHandled = false;
    mJrwSdqBootDashboardSeconds = 0;
    publish(JRW_SDQ_WORKFLOW_NOT_STARTED);
    for (int second = 0; second < 90; ++second) {
        EXPECT_FALSE(serviceJrwSdqBootDashboardReturn());
    }
    publish(JRW_SDQ_WORKFLOW_RUNNING, 0, 5);
    EXPECT_FALSE(serviceJrwSdqBootDashboardReturn());
    // Once the dashboard was opened in any way, the return is over.
    mJrwSdqBootDashboardHandled = false;
    mJrwSdqBootDashboardSeconds = 0;
    appJrwSdqDashboard();
    appMain();
    EXPECT_FALSE(serviceJrwSdqBootDashboardReturn());
    EXPECT_FALSE(serviceJrwSdqBootDashboardReturn());
}

// The SD Card Thread in the middle of a change of the status block (its counter odd, the fields
// half written) for as long as it likes: the dashboard's refresh and the stop button take no
// half-changed copy and do not wait; they show and act on the last whole copy, and take the new
// one once it is published.
TEST_F(QualificationFlow, TheDashboardShowsTheLastWholeStatusWhileItChanges) {
    gRamConfig.Ui_AccessCodes.Factory = 0;
    publish(JRW_SDQ_WORKFLOW_RUNNING, 0, 1);
    gJrwSdQualificationStatus.CurrentStep = 1;
    appJrwSdqService(JRW_SDQ_SERVICE_STATUS);
    ASSERT_TRUE(dashboardShown());
    const std::string running =
        "Step 2 of 10  |  bounded full-address read-only scrub  |  Run 311  |  USB off";
    EXPECT_EQ(messageText(), running);

    volatile uint32_t& sequence = gJrwSdQualificationStatus.PublishSequence;
    sequence = sequence + 1u;                                                // the writer begins a change ...
    publish(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_OPERATOR_ABANDONED, 1); // ... half done
    timer();
    EXPECT_EQ(banner(), "QUALIFICATION RUNNING");
    EXPECT_EQ(messageText(), running);
    rightButton(); // the stop button acts on the copy shown: a running run is asked to stop
    EXPECT_EQ(0u, messageText().find("STOP THIS QUALIFICATION?")) << messageText();

    sequence = sequence + 1u; // the change ends
    appJrwSdqService(JRW_SDQ_SERVICE_STATUS);
    ASSERT_TRUE(dashboardShown());
    EXPECT_NE(banner(), "QUALIFICATION RUNNING");
}

} // namespace
