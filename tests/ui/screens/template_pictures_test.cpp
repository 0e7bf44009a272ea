// Pictures of the template screens as their constructors fill them, on a booted unit: the message,
// warning and progress screens with the progress results, the ten-key (an entry and a code
// prompt), the keyboard, the data-entry screen, the two list screens and the date/time picker; and
// the message screen with the retired services' dashboards (their flags set by the test).
// With TLQ_SCREENS_UPDATE=1 they are written to docs/images/templates/, otherwise to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "legacy/SdRetiredServices.h"
#include "picture_files.h"
#include "sim/board/board.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFileScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/screens/messages/SelectWarningMsgScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "usb/UsbService.h"

namespace {

using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;

// Each entry names the report key and the picture file, gives the screen that must end up shown,
// and holds the call that opens it; every call runs on the GUI thread through on_gui.
struct Picture {
    const char* name;
    const char* screen; // the screen that must be shown
    // May only change variables instead of building a screen, as the progress-success entry does,
    // so the entries depend on their order.
    std::function<void()> open;
};

// The picker is handed this address, so the value lives outside the lambda that fills it.
tm g_picker_time;

TEST(TemplatePictures, EachTemplateScreenAsItsConstructorFillsIt) {
    const std::vector<Picture> pictures = {
        {"message", "MsgNavScreen",
         [] {
             newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen), appMain,
                             GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                             GX_STRING_ID_S_FW_BACKUP_CNFRM, "");
         }},
        {"warning", "SelectWarningMsgScreen",
         [] {
             newSelectWarningMsgScreen(ALL_ACCESS, GX_STRING_ID_T_CALIBRATE_TEMP, gx_widget_of(&MainScreen),
                                       appMain, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                       GX_PIXELMAP_ID_T_BT_ARRFWD, appMain, GX_PIXELMAP_ID_T_BT_MINUS,
                                       appMain, GX_PIXELMAP_ID_T_BT_PLUS, GX_STRING_ID_S_CAL_IMPORTANT, "",
                                       GX_STRING_ID_T_REF_R_VALUE, "37.0", GX_STRING_ID_U_DEGC);
         }},
        {"progress", "ProgressScreen",
         [] {
             newProgressScreen(GX_STRING_ID_T_UPD_FIRMWARE, gx_widget_of(&MainScreen), appMain, appMain,
                               GX_STRING_ID_S_UPD_DONT_POW_OFF, "", GX_STRING_ID_T_UPD_FIRMWARE,
                               GX_STRING_ID_T_FE_901, GX_STRING_ID_T_OE_902, GX_STRING_ID_S_FACRST_AFTER_UPD);
             // The progress screen reads these values on its once-a-second look, so they are set
             // after it is built and before the 1100 ms wait.
             gGenericProgressStep = 5;
             gGenericProgressPercent = 42;
         }},
        {"progress-success", "MsgNavScreen", [] { gGenericProgressPercent = 1000; }},
        {"progress-failure", "MsgNavScreen",
         [] {
             // A fresh progress screen is built because the previous one has already turned into
             // the message screen.
             newProgressScreen(GX_STRING_ID_T_UPD_FIRMWARE, gx_widget_of(&MainScreen), appMain, appMain,
                               GX_STRING_ID_S_UPD_DONT_POW_OFF, "", GX_STRING_ID_T_UPD_FIRMWARE,
                               GX_STRING_ID_T_FE_901, GX_STRING_ID_T_OE_902, GX_STRING_ID_S_FACRST_AFTER_UPD);
             gGenericProgressPercent = 901;
         }},
        {"ten-key-entry", "TenKeyScreen",
         [] {
             // A float entry titled "Proportional gain"; the three numbers after 12 are passed in
             // the order the constructor takes its range and start, and are not checked here.
             newTenKeyScreen_Float(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen),
                                   appMain, GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                   0, "Proportional gain", 12, 0.00001f, 5000.0f, 0.00001f, nullptr);
         }},
        {"keyboard", "KeyboardScreen",
         [] {
             newKeyboardScreen(ALL_ACCESS, GX_STRING_ID_T_PART_ID, gx_widget_of(&MainScreen), appMain,
                               GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                               GX_STRING_ID_T_ENTER_PARTID, "", "3920447-A", 32);
         }},
        {"data-entry", "DataEntryScreen",
         [] {
             // The trailing four numbers are 655, 400, 900 and 655, passed as the constructor's
             // integer arguments for the shown value and its range.
             newDataEntryScreen_Int(ALL_ACCESS, GX_STRING_ID_T_CAL_4MA_CRUMB, gx_widget_of(&MainScreen),
                                    appMain, GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                    GX_STRING_ID_S_SET_4MA_OUTPUT, "", 0, "Trim the output against a meter.",
                                    0, "", 0, "cts", 655, 400, 900, 655, nullptr);
         }},
        {"select-from-list", "SelectFromListScreen",
         [] {
             // Static, so the address given to the list screen stays valid after this lambda
             // returns.
             static uint32_t chosen = 0;
             newSelectFromListScreen(ALL_ACCESS, GX_STRING_ID_T_CHNG_MDL, gx_widget_of(&MainScreen), appMain,
                                     GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                     GX_STRING_ID_T_SLCT_MDL_NMBR, "", 0, "", 0, "", 8, NUM_MODEL_STRINGS - 1,
                                     p2ModelStrings, &chosen);
         }},
        {"select-file", "SelectFileScreen",
         [] {
             // Puts one name into the first slot of the update file list before the screen is
             // built, so the list has an entry to draw.
             std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[0]), "TLQ_00-05-00.IMX");
             newSelectFileScreen(ALL_ACCESS, GX_STRING_ID_T_UPD_FIRMWARE, gx_widget_of(&MainScreen), appMain,
                                 GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                 GX_STRING_ID_T_SELECTUPDATEFIL, "", 0, "", 0, "", 0, 0,
                                 FILE_NAME_TYPE_IMAGE);
         }},
        {"date-time-picker", "DateTimePickerScreen",
         [] {
             // Cleared first so no field from an earlier run is left in the struct.
             g_picker_time = {};
             // tm_year counts from 1900 and tm_mon from zero, so 6 makes the seventh month.
             g_picker_time.tm_year = 126;
             g_picker_time.tm_mon = 6;
             g_picker_time.tm_mday = 1;
             g_picker_time.tm_hour = 9;
             g_picker_time.tm_min = 5;
             newDateTimePickerScreen(ALL_ACCESS, GX_STRING_ID_T_SYS_DATE_TIME, gx_widget_of(&MainScreen),
                                     appMain, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                     GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SETDATE_TIME, "",
                                     &g_picker_time);
         }},
        {"code-prompt", "TenKeyScreen",
         [] {
             // Both codes are set so the access check has values to compare against.
             gRamConfig.Ui_AccessCodes.Factory = 8047;
             gRamConfig.Ui_AccessCodes.Service = 7263;
             // Asks for FACTORY_ACCESS, so the entry expects the ten-key code prompt
             // (TenKeyScreen) rather than the message screen.
             newMsgNavScreen(FACTORY_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen), appMain,
                             0, appMain, 0, 0, "");
         }},
    };
    // The lambda runs as the scenario on the booted unit; r holds every note_text as report text
    // for the checks below.
    const std::string r = hmi_test::boot(40 * kSecond, [&pictures] {
        hmi_test::wait_for_home();
        for (const Picture& p : pictures) {
            on_gui(p.open);
            // Every entry waits the same time, so a screen that changes on its own (the progress
            // results) has had one look before the picture is taken.
            wait_ms(1100); // the progress screen looks at its words once a second
            note_text(p.name, shown_name());
            std::string error;
            // Pictures go to the folder chosen by picture_path; any failure is noted under the one
            // shared save_error key.
            if (!sim::board().lcd().save_png(
                    hmi_test::picture_path("templates", std::string("template-") + p.name), &error)) {
                note_text("save_error", error);
            }
        }
    });
    // The expected value "(missing)" means no save_error was ever noted, so every picture was
    // saved.
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    for (const Picture& p : pictures) {
        // Each screen name recorded in the loop must match the expected name; the picture name is
        // printed when it does not.
        EXPECT_EQ(reported_text(r, p.name), p.screen) << p.name;
    }
}

// The two dashboards of the retired test services as the message screen's once-a-second timer
// shows them in the small font, from status blocks the test fills (nothing runs the services).
TEST(TemplatePictures, TheRetiredServicesDashboardsOnTheMessageScreen) {
    // Each dashboard has the global flag that switches the message screen to it, a filler of the
    // status blocks, and the whole line that proves the status reached the text.
    struct Dashboard {
        const char* name;
        bool* flag;
        std::function<void()> status;
        const char* status_line; // the line the status filled in shows
    };
    const std::vector<Dashboard> dashboards = {
        {"continuous", &mSdContinuousDashboardActive,
         [] {
             S_SdContinuousStatus& c = gSdContinuousStatus;
             c.State = SD_CONTINUOUS_RUNNING;
             c.RunId = 12345;
             // Set 123 h 45 m before the current seconds: 123 × 3600 + 45 × 60 = 445500 s, which
             // the dashboard shows as "123h 45m" in status_line.
             c.StartTimestamp = gSeconds2017 - (123u * 3600u + 45u * 60u);
             // Byte counts are written as whole MiB (n × 1048576).
             c.CurrentFreeBytes = 29876ull * 1048576ull;
             c.SpaceBudgetBytes = 512ull * 1048576ull;
             c.SlotCount = 8192;
             c.TestBytesWritten = 4321ull * 1048576ull;
             c.TestBytesRead = 4320ull * 1048576ull;
             c.FilePairsVerified = 4444444;
             c.RecordsVerified = 533333280;
             c.LastStatus = 0xE200;
             c.ResetCount = 17;
             S_SdSoakStatus& k = gSdSoakStatus;
             k.State = SD_SOAK_RUNNING;
             k.RunId = 54321;
             k.MinutesElapsed = 7425;
             k.RecordsDropped = 1;
             k.MirrorAFailures = 22;
             k.MirrorBFailures = 333;
             k.IoFailures = 4444;
         },
         "\rRunning  Run 12345  123h 45m\r"},
        {"fixture", &mSdExportFixtureDashboardActive,
         [] {
             S_SdExportFixtureStatus& f = gSdExportFixtureStatus;
             f.State = SD_EXPORT_FIXTURE_DELETING;
             f.Action = SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS;
             f.CurrentHour = 8123;
             f.HoursWritten = 8700;
             f.HoursSkipped = 60;
             f.RecordsWritten = 1044000;
             f.FilesDeleted = 12345;
             f.LastStatus = 0x0B;
             f.MaxHourTicks = 987;
         },
         "\rDeleting fixtures  Action: Trim to 89 days\r"},
    };
    // Half the first test's time budget, since only two screens are built.
    const std::string r = hmi_test::boot(20 * kSecond, [&dashboards] {
        hmi_test::wait_for_home();
        for (const Dashboard& d : dashboards) {
            // All steps run in one GUI call, so the first timer tick sees the filled status, the
            // built screen and the set flag together.
            on_gui([&d] {
                d.status();
                newMsgNavScreenWithFont(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen),
                                        appMain, GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0, 0, "",
                                        GX_FONT_ID_NS_BOLD_24);
                *d.flag = true;
                // The same tick count is used for the first expiry and the repeat, which gives the
                // message screen its periodic update.
                newScreenWithTimeout(gx_widget_of(&MsgNavScreen), PROGRESS_REAL_TIME_UPDATE_TICKS,
                                     PROGRESS_REAL_TIME_UPDATE_TICKS);
            });
            // Longer than one update period, so at least one tick has rewritten the content text.
            wait_ms(1100);
            note_text(d.name, shown_name());
            bool status_shown = false;
            on_gui([&d, &status_shown] {
                // Read on the GUI thread, where the timer writes the text.
                const std::string text = MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text;
                // The carriage returns around status_line make this match a whole line, not a
                // fragment of a longer one.
                status_shown = text.find(d.status_line) != std::string::npos;
            });
            // Noted as text because the checks only see the report, not variables of the scenario.
            note_text(std::string(d.name) + "_status", status_shown ? "shown" : "not shown");
            std::string error;
            if (!sim::board().lcd().save_png(
                    hmi_test::picture_path("templates", std::string("retired-dashboard-") + d.name),
                    &error)) {
                note_text("save_error", error);
            }
        }
    });
    // As in the first test, any failed picture save fails here with the full report.
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    for (const Dashboard& d : dashboards) {
        EXPECT_EQ(reported_text(r, d.name), "MsgNavScreen") << d.name;
        // Both the screen name and the status line must be reported, so a dashboard that showed
        // the message screen without its status still fails.
        EXPECT_EQ(reported_text(r, std::string(d.name) + "_status"), "shown") << d.name;
    }
}

} // namespace
