// The message, warning and progress screens in the test's process: what they show, which callback
// each button calls, the progress word's values and their results, a followed export confirmed from
// its status block (never from a copy taken while it is written), and the way out of a job that
// never ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardStatus.h"
#include "tests/ui/entry/screens_in_process.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/screens/messages/SelectWarningMsgScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

using in_process::click;
using in_process::g_left_calls;
using in_process::g_right_calls;
using in_process::left_button;
using in_process::right_button;
using in_process::shown_name;
using in_process::text_of;
using in_process::timer;

using MessageScreens = in_process::Screens;

// File-scope counters for the three hooks of gMsgNavDashboard; they outlive a single test, so each
// test that reads them first sets them back to zero.
int g_dashboard_shows = 0;
int g_dashboard_hides = 0;
int g_dashboard_refreshes = 0;

TEST_F(MessageScreens, TheMessageScreenShowsItsContentAndCallsItsButtons) {
    // The shared click counters are reset so the exact counts checked below cover only this test's
    // clicks.
    g_left_calls = g_right_calls = 0;
    newMsgNavScreenWithFont(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&Menu6Screen), left_button,
                            GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD, 0,
                            "\rA notice\rof two lines", GX_FONT_ID_NS_BOLD_24);
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    MSGNAVSCREEN_CONTROL_BLOCK& s = MsgNavScreen;
    EXPECT_EQ(text_of(&s.MsgNavScreen_ContentText), "\rA notice\rof two lines");
    EXPECT_EQ(text_of(&s.MsgNavScreen_ContentByGXID), "") << "the other content view stays empty";
    EXPECT_EQ(s.MsgNavScreen_ContentText.gx_multi_line_text_view_font_id, GX_FONT_ID_NS_BOLD_24);
    EXPECT_EQ(text_of(&s.MsgNavScreen_Header.tplHd_Crumbs), "Service Function");
    EXPECT_EQ(s.MsgNavScreen_TaskBtn0.gx_pixelmap_button_normal_id, GX_PIXELMAP_ID_T_BT_CANCEL);
    // One call per click: button 0 runs the left callback once, and button 9, clicked twice, runs
    // the right callback twice.
    click(IDB_GMNS_TASK_BTN_0);
    click(IDB_GMNS_TASK_BTN_9, 2);
    EXPECT_EQ(g_left_calls, 1);
    EXPECT_EQ(g_right_calls, 2);

    // By string id, in the default font, with the default button: back to the return screen.
    newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&Menu6Screen),
                    appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                    GX_STRING_ID_T_INVALID_CODE, "");
    // Given a string id and empty text, the id's string fills the other view in the bold 36 font.
    // The free-text view is emptied, so the last message's text does not remain.
    EXPECT_EQ(text_of(&s.MsgNavScreen_ContentByGXID), "\r\r\rInvalid Code");
    EXPECT_EQ(text_of(&s.MsgNavScreen_ContentText), "") << "no stale text from the last message";
    EXPECT_EQ(s.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_font_id, GX_FONT_ID_NS_BOLD_36);
    // The right button was given doNothingFunction and pixelmap 0, so it shows no image, and
    // clicking it leaves the screen up.
    EXPECT_EQ(s.MsgNavScreen_TaskBtn9.gx_pixelmap_button_normal_id, 0u);
    click(IDB_GMNS_TASK_BTN_9); // does nothing
    EXPECT_EQ(shown_name(), "MsgNavScreen");
    click(IDB_GMNS_TASK_BTN_0);
    EXPECT_EQ(shown_name(), "Menu6Screen");
}

TEST_F(MessageScreens, TheMessageScreenRefreshesADashboardInsteadOfGoingHomeUntilAnotherMessageEndsIt) {
    g_dashboard_shows = g_dashboard_hides = g_dashboard_refreshes = 0;
    // The hooks are counted by position: the first when the screen is shown with the qualification
    // flag set, the second when a message opens, and the third on each refresh.
    gMsgNavDashboard = {[] { ++g_dashboard_shows; }, [] { ++g_dashboard_hides; },
                        [] { ++g_dashboard_refreshes; }};
    newMsgNavScreen(ALL_ACCESS, 0, gx_widget_of(&MainScreen), doNothingFunction, 0, doNothingFunction, 0, 0,
                    "");
    // Opening a message calls the second hook even though no dashboard was active before.
    EXPECT_EQ(g_dashboard_hides, 1) << "a message ends the dashboard";
    mJrwSdqDashboardActive = true; // as the dashboard's opener does
    // Showing the message screen again with the flag set calls the first hook and refreshes once
    // straight away. Both tick arguments are the real-time update period, so each timer() below is
    // one refresh tick.
    newScreenWithTimeout(gx_widget_of(&MsgNavScreen), PROGRESS_REAL_TIME_UPDATE_TICKS,
                         PROGRESS_REAL_TIME_UPDATE_TICKS);
    EXPECT_EQ(g_dashboard_shows, 1);
    EXPECT_EQ(g_dashboard_refreshes, 1);
    timer();
    timer();
    // Two ticks add two refreshes (1 + 2 = 3), and the screen stays up instead of timing out to
    // MainScreen.
    EXPECT_EQ(g_dashboard_refreshes, 3);
    EXPECT_EQ(shown_name(), "MsgNavScreen");
    newMsgNavScreen(ALL_ACCESS, 0, gx_widget_of(&MainScreen), doNothingFunction, 0, doNothingFunction, 0, 0,
                    "");
    // The second message clears the flag and calls the second hook again. The next tick therefore
    // does not refresh (the count stays at 3), and it acts as the ordinary time-out.
    EXPECT_FALSE(mJrwSdqDashboardActive);
    EXPECT_EQ(g_dashboard_hides, 2);
    timer();
    EXPECT_EQ(g_dashboard_refreshes, 3);
    EXPECT_EQ(shown_name(), "MainScreen") << "an ordinary message goes home on its time-out";
}

// ----- the retired services' dashboards -----

// A message screen that a retired service's dashboard takes over (nothing in the firmware sets
// the flags: the test does, after the screen opened, since opening ends every dashboard).
void openRetiredDashboard(bool* flag) {
    // The text "Before the first tick" stays on the view until a dashboard writes over it, and the
    // ordering test relies on that. An ASSERT in a void helper only leaves the helper, so on
    // failure the flag is not set.
    newMsgNavScreenWithFont(ALL_ACCESS, 0, gx_widget_of(&Menu6Screen), doNothingFunction, 0,
                            doNothingFunction, 0, 0, "Before the first tick", GX_FONT_ID_NS_BOLD_24);
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    *flag = true;
}

// Both retired dashboards write into the message screen's free-text view, so their output is read
// from there.
std::string dashboardText() {
    return text_of(&MsgNavScreen.MsgNavScreen_ContentText);
}

// Builds the continuous dashboard's text for a status that is zero apart from its state. Every
// count reads 0, the run shows as "00000", and the monitor section reads Idle because the soak
// status is zeroed too.
std::string continuousText(const std::string& state, const std::string& hint) {
    return "SD background endurance 470\r" + state +
           "  Run 00000  0h 00m\rSpace: 0 / 0 MiB  Slots: 0\rWritten/read: 0 / 0 MiB\r"
           "Pairs: 0  Records verified: 0\rStatus: 0x0000  Resumes: 0\r\r"
           "Normal monitor 474: Idle  Run 00000\rMinutes: 0  Drops: 0  A/B: 0/0  IO: 0\r\r"
           "Back leaves both running. " +
           hint + ".\rPower-cycle any time; recovery is automatic.";
}

// Builds the fixture dashboard's text with every counter at zero. The total of hours scanned stays
// at the fixed 8760 in each expected text.
std::string fixtureText(const std::string& state, const std::string& action, const std::string& hint) {
    return "Export history fixture 469\r" + state + "  Action: " + action +
           "\rHours scanned: 0 / 8760\rHours written/skipped: 0 / 0\rRecords written: 0  Files deleted: 0\r"
           "Status: 0x0000  Max hour ticks: 0\r\rOnly signature-bearing synthetic files are deleted.\r" +
           hint + ".";
}

// Each tick of the screen's timer shows the run's status in the screen's text buffer, with the
// hint of the run's state, and the screen stays up instead of going home.
TEST_F(MessageScreens, TheContinuousRunDashboardShowsTheRunOnEveryTickWithItsStatesHint) {
    // Both statuses are globals that another test may have left set, so they are cleared before
    // the screen reads them.
    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
    openRetiredDashboard(&mSdContinuousDashboardActive);
    // The start lies 3 h 5 m 59 s (11159 s) before this clock value. The expected "3h 05m" shows
    // that the leftover seconds are dropped, not rounded up.
    gSeconds2017 = 300000000u;
    S_SdContinuousStatus& c = gSdContinuousStatus;
    c.State = SD_CONTINUOUS_RUNNING;
    c.RunId = 7;
    c.StartTimestamp = gSeconds2017 - (3u * 3600u + 5u * 60u + 59u);
    // 1000 MiB plus 5 bytes shows as 1000, and 3 MiB plus 1 byte written shows as 3, so sizes
    // appear in whole MiB with the remainder dropped. Free space is shown even when it exceeds the
    // budget ("1000 / 512").
    c.CurrentFreeBytes = 1000ull * 1048576ull + 5u;
    c.SpaceBudgetBytes = 512ull * 1048576ull;
    c.SlotCount = 8192;
    c.TestBytesWritten = 3ull * 1048576ull + 1u;
    c.TestBytesRead = 2ull * 1048576ull;
    c.FilePairsVerified = 25;
    c.RecordsVerified = 3000;
    // LastStatus is shown as four hex digits ("0x001D"), and ResetCount appears under the label
    // "Resumes".
    c.LastStatus = 0x1D;
    c.ResetCount = 2;
    S_SdSoakStatus& k = gSdSoakStatus;
    k.State = SD_SOAK_RUNNING;
    k.RunId = 9;
    // The soak counters fill the monitor line: 185 minutes, A/B 1/2 and IO 3. Drops is never set
    // here and so reads 0.
    k.MinutesElapsed = 185;
    k.MirrorAFailures = 1;
    k.MirrorBFailures = 2;
    k.IoFailures = 3;
    timer();
    const std::string running =
        "SD background endurance 470\rRunning  Run 00007  3h 05m\rSpace: 1000 / 512 MiB  Slots: 8192\r"
        "Written/read: 3 / 2 MiB\rPairs: 25  Records verified: 3000\rStatus: 0x001D  Resumes: 2\r\r"
        "Normal monitor 474: Running  Run 00009\rMinutes: 185  Drops: 0  A/B: 1/2  IO: 3\r\r"
        "Back leaves both running. Check: request controlled stop.\r"
        "Power-cycle any time; recovery is automatic.";
    EXPECT_EQ(dashboardText(), running);
    // The view's text must equal the screen's 512-char cache, which shows the line was composed in
    // that buffer and then set on the view.
    EXPECT_EQ(std::string(S_MsgNav.Cache.char512), running) << "composed in the screen's buffer";
    EXPECT_EQ(shown_name(), "MsgNavScreen");

    struct Case {
        E_SdContinuousState state;
        const char* name;
        const char* hint;
    };
    // Each state has its own name, but hints are shared. All three in-progress states ask for a
    // controlled stop, both cleanup states say cleanup is running, and the retained and failed
    // states both point to guarded cleanup.
    const Case cases[] = {
        {SD_CONTINUOUS_IDLE, "Idle", "Check: start a new run"},
        {SD_CONTINUOUS_START_PENDING, "Starting", "Check: request controlled stop"},
        {SD_CONTINUOUS_RECOVERING, "Recovering", "Check: request controlled stop"},
        {SD_CONTINUOUS_STOP_PENDING, "Stopping", "Check: request controlled stop"},
        {SD_CONTINUOUS_STOPPED_RETAINED, "Stopped - data retained", "Check: review guarded cleanup"},
        {SD_CONTINUOUS_CLEANUP_PENDING, "Cleanup pending", "Cleanup is running"},
        {SD_CONTINUOUS_CLEANING, "Cleaning", "Cleanup is running"},
        {SD_CONTINUOUS_COMPLETE, "Complete - cleaned", "Check: start a new run"},
        {SD_CONTINUOUS_FAILED, "Failed - evidence retained", "Check: review guarded cleanup"},
    };
    // The soak status is zeroed once, so the monitor section of continuousText (Idle, run 00000)
    // matches every case.
    std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
    for (const Case& x : cases) {
        SCOPED_TRACE(x.name);
        // Clearing the whole status on each pass leaves only the state set, so every number in the
        // expected text is zero.
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        gSdContinuousStatus.State = static_cast<uint8_t>(x.state);
        timer();
        EXPECT_EQ(dashboardText(), continuousText(x.name, x.hint));
        EXPECT_EQ(shown_name(), "MsgNavScreen");
    }
    // The flag is global; clearing it keeps this dashboard from taking over the next test's
    // message screen.
    mSdContinuousDashboardActive = false;
}

TEST_F(MessageScreens, TheExportFixtureDashboardShowsTheOperationOnEveryTickWithItsNextStep) {
    std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
    openRetiredDashboard(&mSdExportFixtureDashboardActive);
    S_SdExportFixtureStatus& f = gSdExportFixtureStatus;
    // Generating is a running state. Its hint, that normal logging has priority, is the same one
    // the deleting case shows below.
    f.State = SD_EXPORT_FIXTURE_GENERATING;
    f.Action = SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR;
    f.CurrentHour = 100;
    f.HoursWritten = 90;
    f.HoursSkipped = 10;
    // The counters appear as set: 100 of 8760 hours scanned, 90/10 written/skipped, and 10800
    // records.
    f.RecordsWritten = 10800;
    f.MaxHourTicks = 3;
    timer();
    EXPECT_EQ(dashboardText(),
              "Export history fixture 469\rGenerating year  Action: Generate 365 days\r"
              "Hours scanned: 100 / 8760\rHours written/skipped: 90 / 10\r"
              "Records written: 10800  Files deleted: 0\rStatus: 0x0000  Max hour ticks: 3\r\r"
              "Only signature-bearing synthetic files are deleted.\r"
              "Operation running; normal logging has priority.");
    EXPECT_EQ(shown_name(), "MsgNavScreen");

    struct Case {
        E_SdExportFixtureState state;
        E_SdExportFixtureAction action;
        const char* state_name;
        const char* action_name;
        const char* hint;
    };
    // In the complete state the hint depends on the action just finished. It leads through
    // generate, trim to 90 days, trim to 89 days, delete all, and back to generate.
    const Case cases[] = {
        {SD_EXPORT_FIXTURE_IDLE, SD_EXPORT_FIXTURE_ACTION_NONE, "Idle", "None",
         "Check: generate/scan a 365-day fixture"},
        {SD_EXPORT_FIXTURE_DELETING, SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS, "Deleting fixtures",
         "Trim to 90 days", "Operation running; normal logging has priority"},
        {SD_EXPORT_FIXTURE_COMPLETE, SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR, "Complete", "Generate 365 days",
         "Check: trim fixture records to exactly 90 days"},
        {SD_EXPORT_FIXTURE_COMPLETE, SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS, "Complete", "Trim to 90 days",
         "Check: trim fixture records to 89 days"},
        {SD_EXPORT_FIXTURE_COMPLETE, SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS, "Complete", "Trim to 89 days",
         "Check: delete all remaining fixture records"},
        {SD_EXPORT_FIXTURE_COMPLETE, SD_EXPORT_FIXTURE_ACTION_DELETE_ALL, "Complete", "Delete all fixtures",
         "Check: generate/scan a 365-day fixture"},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.hint);
        // Each case starts from a zeroed status, so only the state and action differ from
        // fixtureText's zero counters.
        std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
        gSdExportFixtureStatus.State = static_cast<uint8_t>(x.state);
        gSdExportFixtureStatus.Action = static_cast<uint8_t>(x.action);
        timer();
        EXPECT_EQ(dashboardText(), fixtureText(x.state_name, x.action_name, x.hint));
        EXPECT_EQ(shown_name(), "MsgNavScreen");
    }
    mSdExportFixtureDashboardActive = false;
}

// The qualification dashboard comes first, then the continuous run's, then the fixture's; with no
// dashboard the message goes home on its time-out.
TEST_F(MessageScreens, TheDashboardsTakeTheTickInTheirOrderAndWithoutOneTheMessageGoesHome) {
    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
    std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
    g_dashboard_refreshes = 0;
    // Only the refresh hook is given here, and it is counted to see which dashboard takes each
    // tick.
    gMsgNavDashboard = {nullptr, nullptr, [] { ++g_dashboard_refreshes; }};
    openRetiredDashboard(&mSdExportFixtureDashboardActive);
    // All three flags are set after the screen opened, because opening clears them.
    mSdContinuousDashboardActive = true;
    mJrwSdqDashboardActive = true;
    // With every flag set, the qualification dashboard takes the tick: one refresh, and the text
    // from the opening is left untouched.
    timer();
    EXPECT_EQ(g_dashboard_refreshes, 1);
    EXPECT_EQ(dashboardText(), "Before the first tick") << "the qualification dashboard has the screen";
    mJrwSdqDashboardActive = false;
    // With the qualification flag off, the continuous dashboard writes its text for the zeroed
    // status.
    timer();
    EXPECT_EQ(dashboardText(), continuousText("Idle", "Check: start a new run"));
    mSdContinuousDashboardActive = false;
    // Next the fixture dashboard writes its text. The refresh count stays at 1 because the
    // qualification hook runs only while its own flag is set.
    timer();
    EXPECT_EQ(dashboardText(), fixtureText("Idle", "None", "Check: generate/scan a 365-day fixture"));
    EXPECT_EQ(g_dashboard_refreshes, 1);
    EXPECT_EQ(shown_name(), "MsgNavScreen");

    newMsgNavScreen(ALL_ACCESS, 0, gx_widget_of(&Menu6Screen), doNothingFunction, 0, doNothingFunction, 0, 0,
                    "A message");
    EXPECT_FALSE(mSdContinuousDashboardActive || mSdExportFixtureDashboardActive) << "opening ends them";
    // With no dashboard flag, the tick acts as the time-out and goes to MainScreen, not to the
    // Menu6Screen that was given as the return screen.
    timer();
    EXPECT_EQ(shown_name(), "MainScreen");
    // The hooks are emptied so later tests get no refresh hook from this one.
    gMsgNavDashboard = {};
}

TEST_F(MessageScreens, TheWarningScreenFillsOncePerConstructorAndCallsItsFourButtons) {
    // The counters are static because the callback lambdas capture nothing. A captureless lambda
    // can still name a static local, which is why they can be passed as plain function pointers.
    static int dec = 0, inc = 0;
    dec = inc = 0;
    g_left_calls = g_right_calls = 0;
    // Each call builds the screen again with the given value text, and only this path puts a new
    // value on the view.
    auto open = [](const char* value) {
        newSelectWarningMsgScreen(
            ALL_ACCESS, GX_STRING_ID_T_CALIBRATE_TEMP, gx_widget_of(&MainScreen), left_button,
            GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD, [] { ++dec; },
            GX_PIXELMAP_ID_T_BT_MINUS, [] { ++inc; }, GX_PIXELMAP_ID_T_BT_PLUS, GX_STRING_ID_S_CAL_IMPORTANT,
            "", GX_STRING_ID_T_REF_R_VALUE, value, GX_STRING_ID_U_DEGC);
    };
    open("37.0");
    ASSERT_EQ(shown_name(), "SelectWarningMsgScreen");
    SELECTWARNINGMSGSCREEN_CONTROL_BLOCK& s = SelectWarningMsgScreen;
    EXPECT_EQ(text_of(&s.SelectWarningMsgScreen_Value), "37.0");
    // The unit string is a UTF-8 degree sign followed by "C". The literal is split because "\xB0C"
    // would read the C as another hex digit.
    EXPECT_EQ(text_of(&s.SelectWarningMsgScreen_Uom), "\xC2\xB0"
                                                      "C");
    EXPECT_EQ(s.SelectWarningMsgScreen_SlctBtnInc.gx_pixelmap_button_selected_id, GX_PIXELMAP_ID_T_BT_PLUS);
    // The decrement and increment buttons are clicked 3 and 2 times, so each callback's count
    // shows one call per click.
    click(IDB_SWM_SLCT_BTN_DEC, 3);
    click(IDB_SWM_SLCT_BTN_INC, 2);
    click(IDB_SWM_TASK_BTN_0);
    click(IDB_SWM_TASK_BTN_9);
    EXPECT_EQ(dec, 3);
    EXPECT_EQ(inc, 2);
    EXPECT_EQ(g_left_calls, 1);
    EXPECT_EQ(g_right_calls, 1);
    // A later change of the value text shows only when the screen is built again.
    gx_prompt_text_set(&s.SelectWarningMsgScreen_Value, "36.9");
    // The decrement callback only counts, so the view keeps the value set directly until open()
    // writes 38.0.
    click(IDB_SWM_SLCT_BTN_DEC);
    EXPECT_EQ(text_of(&s.SelectWarningMsgScreen_Value), "36.9");
    open("38.0");
    EXPECT_EQ(text_of(&s.SelectWarningMsgScreen_Value), "38.0");
    // One tick takes the warning screen to MainScreen.
    timer();
    EXPECT_EQ(shown_name(), "MainScreen");
}

// ----- progress -----

void openProgress() {
    // Success goes on with the right button, failure back with the left one.
    newProgressScreen(GX_STRING_ID_T_UPD_FIRMWARE, gx_widget_of(&Menu6Screen), right_button, left_button, 0,
                      "Updating", GX_STRING_ID_T_UPD_FIRMWARE, GX_STRING_ID_T_FE_901, GX_STRING_ID_T_OE_902,
                      GX_STRING_ID_S_FACRST_AFTER_UPD);
}

// Reads the progress bar's current value, which is what a non-final word sets.
int barValue() {
    return ProgressScreen.ProgressScreen_progress_bar.gx_progress_bar_info.gx_progress_bar_info_current_val;
}

// Results of a job appear on the message screen's free-text view.
std::string resultText() {
    return text_of(&MsgNavScreen.MsgNavScreen_ContentText);
}

// A missing string leaves text null and gives "", so a missing resource compares as empty rather
// than failing.
std::string stringOf(GX_RESOURCE_ID id) {
    const GX_CHAR* text = nullptr;
    gx_system_string_get(id, &text);
    return text != nullptr ? text : "";
}

TEST_F(MessageScreens, TheProgressScreenFollowsTheWordUntilAFinalValue) {
    // The success text is the banner followed by the last string id passed to newProgressScreen.
    const std::string success = "\r\r***  SUCCESS ***\r" + stringOf(GX_STRING_ID_S_FACRST_AFTER_UPD);
    // Only 900, 901, 902 and 1000 end the job. Values from 0 to 100 set the bar, and any other
    // value shows as 100; for example, 899 and 1001 both show a full bar. The error texts come
    // from the three string ids passed in order for 900, 901 and 902.
    const struct {
        uint32_t word;
        const char* shown; // the screen shown after one look
        int bar;
        std::string result;
        bool success_button;
    } cases[] = {
        {0, "ProgressScreen", 0, "", false},
        {45, "ProgressScreen", 45, "", false},
        {100, "ProgressScreen", 100, "", false},
        {899, "ProgressScreen", 100, "", false}, // any other value: clamped to the bar
        {1001, "ProgressScreen", 100, "", false},
        {900, "MsgNavScreen", 0, "\r\r--- ERROR---\r" + stringOf(GX_STRING_ID_T_UPD_FIRMWARE), false},
        {901, "MsgNavScreen", 0, "\r\r--- ERROR---\rFile Error 901", false},
        {902, "MsgNavScreen", 0, "\r\r--- ERROR---\rOther Error 902", false},
        {1000, "MsgNavScreen", 0, success, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // A final value left by an earlier job must be reset to 0 when the screen opens; otherwise
        // the first tick would end the new job at once.
        gGenericProgressPercent = 1000; // what the last job left
        openProgress();
        ASSERT_EQ(shown_name(), "ProgressScreen");
        EXPECT_EQ(gGenericProgressPercent, 0u);
        EXPECT_EQ(barValue(), 0);
        EXPECT_EQ(text_of(&ProgressScreen.ProgressScreen_PSMsgText), "Updating");
        gGenericProgressPercent = c.word;
        timer();
        EXPECT_EQ(shown_name(), c.shown);
        if (std::string(c.shown) == "ProgressScreen") {
            EXPECT_EQ(barValue(), c.bar);
            continue;
        }
        EXPECT_EQ(resultText(), c.result);
        g_left_calls = g_right_calls = 0;
        // Both buttons are clicked, but only one callback runs, chosen by the outcome: right on
        // 1000, left on any failure.
        click(IDB_GMNS_TASK_BTN_0);
        click(IDB_GMNS_TASK_BTN_9);
        EXPECT_EQ(g_right_calls, c.success_button ? 1 : 0) << "success: the right button";
        EXPECT_EQ(g_left_calls, c.success_button ? 0 : 1) << "failure: the left button";
    }
}

TEST_F(MessageScreens, TheStepLineShowsTheStepWordWhenItIsSet) {
    const struct {
        uint32_t step;
        GX_RESOURCE_ID left;
        GX_RESOURCE_ID centre;
        const char* right;
    } cases[] = {{0, GX_STRING_ID_U_BLANK, GX_STRING_ID_U_BLANK, ""},
                 {7, GX_STRING_ID_S_STEP, GX_STRING_ID_C_EQUALS, "7"},
                 {12, GX_STRING_ID_S_STEP, GX_STRING_ID_C_EQUALS, "12"}};
    // Step 0 leaves the three step prompts blank. Any other step shows "Step", "=" and the number
    // as text.
    for (const auto& c : cases) {
        openProgress();
        gGenericProgressStep = c.step;
        // A word of 10 is not final, so the screen stays up and the step line can be read.
        gGenericProgressPercent = 10;
        timer();
        PROGRESSSCREEN_CONTROL_BLOCK& s = ProgressScreen;
        EXPECT_EQ(s.ProgressScreen_PSStepTextLeft.gx_prompt_text_id, c.left);
        EXPECT_EQ(s.ProgressScreen_PSStepTextCenter.gx_prompt_text_id, c.centre);
        EXPECT_EQ(text_of(&s.ProgressScreen_PSStepTextRight), c.right);
    }
}

// The result only reports: it shows also when the session has no operator level (a job that ran
// past the session's idle time).
TEST_F(MessageScreens, TheResultOfAJobShowsWithoutACode) {
    // Access codes are configured while no level has been entered, yet the result screen still
    // opens on the final word.
    gRamConfig.Ui_AccessCodes = {1234, 7263, 8047};
    openProgress();
    gGenericProgressPercent = 1000;
    timer();
    EXPECT_EQ(shown_name(), "MsgNavScreen");
}

// A published state also gets Published = 1 and the complete USB phase. The rules need both before
// a published export counts as a success.
void publishExport(uint32_t id, E_JrwExportState state, E_JrwExportReason reason = JRW_EXPORT_REASON_NONE) {
    gJrwExportStatus = {};
    gJrwExportStatus.RequestId = id;
    gJrwExportStatus.State = state;
    gJrwExportStatus.Reason = reason;
    if (state == JRW_EXPORT_PUBLISHED) {
        gJrwExportStatus.Published = 1;
        gJrwExportStatus.UsbPhase = JRW_EXPORT_USB_PHASE_COMPLETE;
    }
}

// The two flags make the screen read gJrwExportStatus for this request id as well as the progress
// word.
void followExport(uint32_t id) {
    openProgress();
    mProgressUsesJrwExportStatus = true;
    mProgressJrwExportRequestId = id;
}

TEST_F(MessageScreens, AFollowedExportEndsWithItsStatusAndItsReasonsText) {
    followExport(5);
    publishExport(5, JRW_EXPORT_STAGED);
    gGenericProgressPercent = 1000; // the writer is done, the export not yet published
    timer();
    EXPECT_EQ(shown_name(), "ProgressScreen");
    // The writer's 1000 is held at 99 while the export is only staged.
    EXPECT_EQ(barValue(), 99);
    publishExport(5, JRW_EXPORT_PUBLISHED);
    timer();
    EXPECT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(resultText(), "\r\r***  SUCCESS ***\r" + stringOf(GX_STRING_ID_S_FACRST_AFTER_UPD));

    followExport(6);
    publishExport(6, JRW_EXPORT_FAILED, JRW_EXPORT_REASON_USB_IO);
    // A failed status with a reason replaces the generic error with that reason's text.
    gGenericProgressPercent = 900;
    timer();
    EXPECT_EQ(resultText(), "\r\r--- ERROR---\rUSB write error.\rCheck or replace the USB drive.");
}

// While the SD Card Thread is in the middle of changing the export status, the screen takes
// nothing from it and looks again a second later; it never waits for the writer.
TEST_F(MessageScreens, AnExportStatusBeingWrittenIsNeverTaken) {
    followExport(5);
    publishExport(5, JRW_EXPORT_PUBLISHED);
    gGenericProgressPercent = 1000;
    gJrwExportStatusSequence = 7; // odd: a change is under way
    timer();
    // With an odd sequence no copy is taken, so the final word is held at 99 and the screen looks
    // again on the next tick.
    EXPECT_EQ(shown_name(), "ProgressScreen");
    EXPECT_EQ(barValue(), 99);
    // An even sequence lets the screen take the status, which now shows the export as published.
    gJrwExportStatusSequence = 8;
    timer();
    EXPECT_EQ(shown_name(), "MsgNavScreen");

    // A failure waits in the same way for a status it can explain it with.
    openProgress();
    mProgressUsesJrwInitializationStatus = true;
    gJrwMediaStatus = {};
    gJrwMediaStatus.InitializationPhase = JRW_INIT_PHASE_FORMAT;
    // The failure text is composed only with a nonzero JRW status and a phase from 1 to 10.
    gJrwMediaStatus.JrwStatus = 0x07;
    gGenericProgressPercent = 901;
    // An odd status sequence means the media status is being written, so the 901 failure waits a
    // tick.
    gSdCardStatusSequence = 3;
    timer();
    EXPECT_EQ(shown_name(), "ProgressScreen");
    gSdCardStatusSequence = 4;
    timer();
    // Only the first 62 characters are compared: the 15-character error header plus the
    // 47-character sentence naming the phase.
    EXPECT_EQ(resultText().substr(0, 62),
              "\r\r--- ERROR---\rInitialization failed during whole-card format.");
    EXPECT_EQ(MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_font_id, GX_FONT_ID_NS_BOLD_24)
        << "the long text in the smaller font";
}

// A job that never ends: after ten minutes without a change of its words the screen gives up with
// a failure message; a job that moves is never cut short.
TEST_F(MessageScreens, AJobThatStopsMovingEndsInAFailureAfterTenMinutes) {
    openProgress();
    gGenericProgressPercent = 40;
    // For PROGRESS_STALL_SECONDS ticks the unchanged word 40 keeps the screen up; the tick after
    // that ends the job.
    for (uint32_t second = 0; second < PROGRESS_STALL_SECONDS; ++second) {
        timer();
        ASSERT_EQ(shown_name(), "ProgressScreen") << second;
    }
    timer();
    EXPECT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(resultText(), "\r\r--- ERROR---\rNo progress for 10 minutes.\rThe job did not finish.");
    g_left_calls = 0;
    click(IDB_GMNS_TASK_BTN_0);
    EXPECT_EQ(g_left_calls, 1) << "the failure callback";

    openProgress();
    // Alternating the word between 1 and 2 on every tick restarts the watch, so three times the
    // limit passes without a failure.
    for (uint32_t second = 0; second < 3 * PROGRESS_STALL_SECONDS; ++second) {
        gGenericProgressPercent = 1 + second % 2;
        timer();
    }
    EXPECT_EQ(shown_name(), "ProgressScreen");
}

} // namespace
