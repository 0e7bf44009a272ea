// The export dialogue's screens in the test's process against a fixed clock: start picker, end
// picker and file name on the keyboard up to the export request and the progress screen; the
// start moved to the 90-day or retention bound and back; every refusal with the screen it shows
// and where its button leads. Then the chart's way into the same dialogue, entered by calling its
// button-8 callback (the chart screen has no button 8): the same steps, returning to the chart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clock/RtcCalendar.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/core/firmware_state.h"
#include "sdcard/SdCardPublication.h"
#include "tests/support/exploration.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/entry/screens_in_process.h"
#include "ui/export/ExportFlow.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

namespace {

using in_process::click;
using in_process::shown;
using in_process::shown_name;
using in_process::text_of;

// 2026-03-15 13:23:30 UTC.
constexpr int64_t kNow = 1773581010;
constexpr int64_t kDay = 86400;
constexpr uint32_t kModelTlq14_2 = 8;

uint32_t jrw(int64_t utc) {
    return static_cast<uint32_t>(utc - RTC_UNIX_SECONDS_AT_2017);
}

class ExportFlow : public in_process::Screens {
  protected:
    void SetUp() override {
        in_process::Screens::SetUp();
        sim::board().config().data_dir = dir.path();
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        AppConfigBuildFactoryDefaults(&gRamConfig, 12345);
        gRamConfig.Sys_ModelNumber = kModelTlq14_2;
        setClock(kNow);
        gIsUsbStickMounted = 1;
        gIsInitialChartLoadComplete = 1;
        keepData(120 * kDay);
        gIsNewUsbExportLogProcess = 0;
        std::memset(&gJrwExportStatus, 0, sizeof(gJrwExportStatus));
    }

    // A case of a table starts as a test of its own does: a fresh kernel, board and firmware memory.
    void restart() {
        tx_sim_reset();
        sim::reset_board();
        sim::reset_firmware_state();
        sim::reset_platform_state();
        SetUp();
    }

    static void setClock(int64_t utc) {
        setRtcBinaryCounter(jrw(utc));
        SyncClocks();
    }

    // The chart cache knows the oldest record, `age` seconds before now.
    static void keepData(int64_t age) {
        gJrwChartCacheStatus.State = JRW_CHART_CACHE_COMPLETE;
        gJrwChartCacheStatus.RetainedBoundsValid = 1;
        gJrwChartCacheStatus.RetainedOldestTimestamp = jrw(kNow - age);
    }

    static std::string message() { return text_of(&MsgNavScreen.MsgNavScreen_ContentText); }
    static GX_RESOURCE_ID messageId() {
        return MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
    }
    static std::string keyboardText() {
        GX_CHAR* text = nullptr;
        UINT length = 0;
        gx_single_line_text_input_buffer_get(&KeyboardScreen.KeyboardScreen_KeyboardInputBox, &text, &length,
                                             GX_NULL);
        return text != nullptr ? std::string(text, length) : "";
    }

    // From the settings menu to the start picker, `days` days back with the day key.
    static void pickStart(int days) {
        appMenuSettings_DataLog_StartTime();
        ASSERT_EQ(shown_name(), "DateTimePickerScreen");
        ASSERT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_START_DATE_RNG);
        click(IDC_BTN_SET_DAY_MINUS, days);
        click(IDC_DTPS_TASK_BTN_9);
    }

    tlq::test::TempDir dir;
};

TEST_F(ExportFlow, SevenDaysUpToNowEndInTheExportRequestAndTheProgressScreen) {
    pickStart(7);
    ASSERT_EQ(shown_name(), "DateTimePickerScreen") << message();
    EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_ENDING_DATE_RNG);
    EXPECT_EQ(S_DateTimePicker.gxStrIdCrumb, GX_STRING_ID_T_EXPORT_LOG);
    EXPECT_EQ(S_DateTimePicker.enumAccess, OPERATOR_ACCESS);
    click(IDC_DTPS_TASK_BTN_9); // the end as the clock reads now
    ASSERT_EQ(shown_name(), "KeyboardScreen") << message();
    EXPECT_EQ(S_KeyboardEntry.gxStrIdTitle, GX_STRING_ID_T_XLOG_FILENAME);
    EXPECT_EQ(S_KeyboardEntry.maxChars, DATA_LOG_EXPORT_NAME_CHARS);
    EXPECT_EQ(keyboardText(), "TLQ14-2_00012345_20260308t1323-20260315t1323");
    EXPECT_EQ(gIsNewUsbExportLogProcess, 0u) << "nothing requested before the name is confirmed";

    click(IDC_KBS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "ProgressScreen");
    EXPECT_EQ(std::string(gExportToUsbFileName), "TLQ14-2_00012345_20260308t1323-20260315t1323.csv");
    EXPECT_EQ(gStartTimeJrwSeconds, jrw(kNow - 7 * kDay));
    EXPECT_EQ(gEndTimeJrwSeconds, jrw(kNow));
    EXPECT_EQ(gEnteredStartTimeJrwSeconds, jrw(kNow - 7 * kDay));
    EXPECT_EQ(gStartTimeUtcSeconds, kNow - 7 * kDay);
    EXPECT_EQ(gEndTimeUtcSeconds, kNow);
    EXPECT_EQ(gIsNewUsbExportLogProcess, 1u);
    EXPECT_TRUE(mProgressUsesJrwExportStatus);
    EXPECT_NE(mProgressJrwExportRequestId, 0u);
    EXPECT_EQ(mProgressJrwExportRequestId, gJrwExportStatus.RequestId);
    EXPECT_NE(std::string(S_Progress.p2ContentText).find("TLQ14-2_00012345_20260308t1323-20260315t1323.csv"),
              std::string::npos);
    EXPECT_EQ(S_Progress.gxStrIdErrTxt901, GX_STRING_ID_T_SD_901);
    EXPECT_EQ(S_Progress.gxStrIdErrTxt902, GX_STRING_ID_T_USB_902);
}

TEST_F(ExportFlow, AStartBeforeTheOldestExportableDataMovesAndSaysWhy) {
    const struct {
        const char* what;
        int64_t kept;
        int64_t start;
        const char* reason;
    } cases[] = {
        // 90 days before 13:23:30, rounded up to the whole minute.
        {"kept 120 days", 120 * kDay, kNow - 90 * kDay + 30, "Exports are limited to the latest 90 days."},
        {"kept 10 days", 10 * kDay, kNow - 10 * kDay, "No earlier logged data is available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keepData(c.kept);
        appMenuSettings_DataLog_StartTime();
        click(IDC_BTN_SET_YEAR_MINUS); // a year back
        click(IDC_DTPS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_NE(message().find(c.reason), std::string::npos) << message();
        EXPECT_EQ(gStartTimeUtcSeconds, c.start);
        EXPECT_EQ(gEnteredStartTimeJrwSeconds, jrw(kNow - 365 * kDay)) << "the start as entered is kept";
        EXPECT_EQ(S_MsgNav.gxPixIdTaskBtn0Bg, GX_PIXELMAP_ID_T_BT_ARRREV);
        click(IDB_GMNS_TASK_BTN_9); // Next: the start is at the bound now
        ASSERT_EQ(shown_name(), "DateTimePickerScreen");
        EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_ENDING_DATE_RNG);
        EXPECT_EQ(gEnteredStartTimeJrwSeconds, jrw(kNow - 365 * kDay));
        EXPECT_EQ(gStartTimeJrwSeconds, jrw(c.start));
    }
    // Back on the start-changed message starts over at the start picker.
    appMenuSettings_DataLog_StartTime();
    click(IDC_BTN_SET_YEAR_MINUS);
    click(IDC_DTPS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    click(IDB_GMNS_TASK_BTN_0);
    EXPECT_EQ(shown_name(), "DateTimePickerScreen");
    EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_START_DATE_RNG);
}

TEST_F(ExportFlow, EveryRefusalShowsItsMessageAndLeadsBackOrOut) {
    enum Step { START, START_PICKED, END_PICKED };
    const struct {
        const char* what;
        void (*arrange)();
        Step at;
        int days_back;
        GX_RESOURCE_ID id;   // the message by string id (U_BLANK: by text)
        const char* text;    // the message text, when by text
        const char* back_to; // the screen its back button opens
    } cases[] = {
        {"first chart load not finished", [] { gIsInitialChartLoadComplete = 0; }, START, 0,
         GX_STRING_ID_DATALOG_WAIT_MSG, "", "MenuSettingsScreen"},
        {"no drive at the start", [] { gIsUsbStickMounted = 0; }, START, 0, GX_STRING_ID_T_NO_USB_FOUND, "",
         "MenuSettingsScreen"},
        {"start not in the past", [] {}, START_PICKED, 0, GX_STRING_ID_U_BLANK,
         dataLogExportRangeMessage(DATA_LOG_EXPORT_START_NOT_IN_PAST), "DateTimePickerScreen"},
        {"chart cache still loading", [] { gJrwChartCacheStatus.State = JRW_CHART_CACHE_LOADING; },
         START_PICKED, 7, GX_STRING_ID_U_BLANK, dataLogExportRangeMessage(DATA_LOG_EXPORT_NO_RETAINED_DATA),
         "DateTimePickerScreen"},
        {"no retained bounds", [] { gJrwChartCacheStatus.RetainedBoundsValid = 0; }, START_PICKED, 7,
         GX_STRING_ID_U_BLANK, dataLogExportRangeMessage(DATA_LOG_EXPORT_NO_RETAINED_DATA),
         "DateTimePickerScreen"},
        {"end set back before the start", [] {}, END_PICKED, 1, GX_STRING_ID_U_BLANK,
         dataLogExportRangeMessage(DATA_LOG_EXPORT_END_NOT_AFTER_START), "DateTimePickerScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.arrange();
        appMenuSettings_DataLog_StartTime();
        if (c.at != START) {
            ASSERT_EQ(shown_name(), "DateTimePickerScreen");
            click(IDC_BTN_SET_DAY_MINUS, c.days_back);
            click(IDC_DTPS_TASK_BTN_9);
        }
        if (c.at == END_PICKED) {
            ASSERT_EQ(shown_name(), "DateTimePickerScreen");
            click(IDC_BTN_SET_DAY_MINUS, 2); // end two days back, before the start
            click(IDC_DTPS_TASK_BTN_9);
        }
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(messageId(), c.id);
        if (c.id == GX_STRING_ID_U_BLANK) {
            EXPECT_EQ(message(), c.text);
        }
        EXPECT_EQ(MsgNavScreen.MsgNavScreen_Header.tplHd_Crumbs.gx_prompt_text_id, GX_STRING_ID_T_EXPORT_LOG);
        click(IDB_GMNS_TASK_BTN_0);
        const std::string back = shown_name() == "Menu6Screen" ? "MenuSettingsScreen" : shown_name();
        EXPECT_EQ(back, c.back_to);
        EXPECT_EQ(gIsNewUsbExportLogProcess, 0u);
    }
}

TEST_F(ExportFlow, TheProposedNameCarriesTheModelWhateverItsLength) {
    const struct {
        uint32_t model;
        const char* name;
    } cases[] = {
        {kModelTlq14_2, "TLQ14-2_00012345_20260308t1323-20260315t1323"},
        {1, "TLQ3_00012345_20260308t1323-20260315t1323"},
        // The longest model text, cut with the name at 45 characters.
        {0, "Not Configured_00012345_20260308t1323-2026031"},
        {99, "Not Configured_00012345_20260308t1323-2026031"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        gRamConfig.Sys_ModelNumber = c.model;
        pickStart(7);
        click(IDC_DTPS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "KeyboardScreen");
        EXPECT_EQ(keyboardText(), c.name);
    }
}

TEST_F(ExportFlow, TheNameAndTheRangeAreCheckedAgainWhenTheExportStarts) {
    const struct {
        const char* what;
        void (*arrange)();
        GX_RESOURCE_ID id; // U_BLANK: by text
        const char* text;
        const char* back_to;
    } cases[] = {
        {"name cleared", [] { click(IDC_BTN_KEY_CLEAR_INPUT); }, GX_STRING_ID_T_INVALID_FILE_NAME, "",
         "MenuSettingsScreen"},
        {"drive removed", [] { gIsUsbStickMounted = 0; }, GX_STRING_ID_T_NO_USB_FOUND, "",
         "MenuSettingsScreen"},
        {"clock set back two days", [] { setClock(kNow - 2 * kDay); }, GX_STRING_ID_U_BLANK,
         dataLogExportRangeMessage(DATA_LOG_EXPORT_END_IN_FUTURE), "DateTimePickerScreen"},
        {"clock set back eight days", [] { setClock(kNow - 8 * kDay); }, GX_STRING_ID_U_BLANK,
         dataLogExportRangeMessage(DATA_LOG_EXPORT_START_NOT_IN_PAST), "DateTimePickerScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        pickStart(7);
        click(IDC_DTPS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "KeyboardScreen");
        c.arrange();
        click(IDC_KBS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(messageId(), c.id);
        if (c.id == GX_STRING_ID_U_BLANK) {
            EXPECT_EQ(message(), c.text);
        }
        EXPECT_EQ(gIsNewUsbExportLogProcess, 0u) << "no export requested";
        click(IDB_GMNS_TASK_BTN_0);
        const std::string back = shown_name() == "Menu6Screen" ? "MenuSettingsScreen" : shown_name();
        EXPECT_EQ(back, c.back_to);
    }
}

TEST_F(ExportFlow, ARefusedRequestIsFollowedAsAFailedExport) {
    gIsNewUsbExportLogProcess = 1; // an export is waiting for the SD card thread
    pickStart(7);
    click(IDC_DTPS_TASK_BTN_9);
    click(IDC_KBS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "ProgressScreen");
    EXPECT_TRUE(mProgressUsesJrwExportStatus);
    EXPECT_EQ(mProgressJrwExportRequestId, 0u);
    in_process::timer(); // the screen's second: the request was refused, the export failed
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(message(), "\r\r--- ERROR---\rCopying Log Data") << "the failure text of class 900";
}

// The export status left in the middle of a change (a writer stopped in it): the name's
// confirmation, on the GUI system thread of a kernel of its own, gives the writer a few ticks and
// then has the request refused, instead of waiting for the change's end; the progress screen waits
// while the change stays open and shows the export failed once it has ended.
struct ConfirmOnTheGuiThread {
    bool returned;
    ULONG ticks;
};
ConfirmOnTheGuiThread g_confirm;
tlq::test::ScenarioThread g_gui;

TEST_F(ExportFlow, ARequestDuringAChangeThatStaysOpenIsRefused) {
    gJrwExportStatusSequence = gJrwExportStatusSequence + 1u; // the writer begins a change ...
    pickStart(7);
    click(IDC_DTPS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "KeyboardScreen") << message();
    g_confirm = {};
    tx_sim_reset();
    tx_sim_set_deadline(2 * sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        g_gui.start("GUIX System Thread", GX_SYSTEM_THREAD_PRIORITY, [](ULONG) {
            click(IDC_KBS_TASK_BTN_9);
            g_confirm.ticks = tx_time_get();
            g_confirm.returned = true;
        });
    });
    tx_sim_reset();
    ASSERT_TRUE(g_confirm.returned) << "the request waits for the change's end";
    EXPECT_LT(g_confirm.ticks, static_cast<ULONG>(SD_CARD_PUBLICATION_FEW_TRIES));
    ASSERT_EQ(shown_name(), "ProgressScreen");
    EXPECT_EQ(mProgressJrwExportRequestId, 0u);
    EXPECT_EQ(gIsNewUsbExportLogProcess, 0u) << "nothing handed to the SD card thread";
    in_process::timer(); // ... and stays in it: the screen looks again next second
    ASSERT_EQ(shown_name(), "ProgressScreen");
    gJrwExportStatusSequence = gJrwExportStatusSequence + 1u; // the change ends
    in_process::timer();
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(message(), "\r\r--- ERROR---\rCopying Log Data") << "the failure text of class 900";
}

// ----- the chart's way into the dialogue -----

// The chart shown, as the home screen's chart button opens it once the chart cache has loaded.
class ChartExportFlow : public ExportFlow {
  protected:
    void SetUp() override {
        ExportFlow::SetUp();
        gLoadChartLogsStatus = LOAD_COMPLETE;
        appGraphTemp();
        ASSERT_EQ(shown_name(), "GraphTempScreen");
    }

    static GX_WIDGET* chart() { return gx_widget_of(&GraphTempScreen); }

    // The chart's button-8 callback, then the start `times` steps of `key` back.
    static void enterAndPickStart(int times, USHORT key = IDC_BTN_SET_DAY_MINUS) {
        appGraphTemp_OnBtnExportToUSB();
        ASSERT_EQ(shown_name(), "DateTimePickerScreen");
        click(key, times);
        click(IDC_DTPS_TASK_BTN_9);
    }

    // The export's status as the SD card and USB threads leave it after the file was written.
    static void publishWrittenFile() {
        gJrwExportStatus.RequestId = mProgressJrwExportRequestId;
        gJrwExportStatus.State = JRW_EXPORT_PUBLISHED;
        gJrwExportStatus.Published = 1;
        gJrwExportStatus.UsbStatus = 0;
        gJrwExportStatus.UsbPhase = JRW_EXPORT_USB_PHASE_COMPLETE;
        gGenericProgressPercent = 1000;
    }
};

// The chart keeps the dialogue's way in as its button-8 callback, but no click the chart screen
// takes reaches it: the dialogue stays closed whatever widget id is clicked.
TEST_F(ChartExportFlow, TheChartKeepsTheWayInForItsButton8ButNoClickOnTheChartEntersIt) {
    EXPECT_EQ(S_GraphTemp.fnTaskBtn8, appGraphTemp_OnBtnExportToUSB);
    EXPECT_EQ(S_GraphTemp.gxPixIdTaskBtn8Bg, GX_PIXELMAP_ID_T_NV_XLOG);
    for (USHORT id = 1; id < 256; ++id) {
        if (shown() != chart()) {
            appGraphTemp();
        }
        ASSERT_EQ(shown_name(), "GraphTempScreen");
        click(id);
        EXPECT_NE(shown_name(), "DateTimePickerScreen") << "id " << id;
        EXPECT_NE(shown_name(), "MsgNavScreen") << "id " << id;
    }
}

// Through the steps to the export request; the progress screen's result, written or failed, ends
// back on the chart. Every screen on the way returns to the chart.
TEST_F(ChartExportFlow, TheStepsLeadToTheExportWhoseResultEndsOnTheChart) {
    const struct {
        const char* what;
        void (*before_request)();
        void (*after_request)();
        USHORT result_button;
    } cases[] = {
        {"written", [] {}, publishWrittenFile, IDB_GMNS_TASK_BTN_9},
        // An export waiting for the SD card thread: the request is refused.
        {"refused", [] { gIsNewUsbExportLogProcess = 1; }, [] {}, IDB_GMNS_TASK_BTN_0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        appGraphTemp_OnBtnExportToUSB();
        ASSERT_EQ(shown_name(), "DateTimePickerScreen");
        EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_START_DATE_RNG);
        EXPECT_EQ(S_DateTimePicker.gxStrIdCrumb, GX_STRING_ID_T_EXPORT_LOG);
        EXPECT_EQ(S_DateTimePicker.enumAccess, OPERATOR_ACCESS);
        EXPECT_EQ(S_DateTimePicker.p2gxWidReturnScreen, chart());
        click(IDC_BTN_SET_DAY_MINUS, 7);
        click(IDC_DTPS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "DateTimePickerScreen") << message();
        EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, GX_STRING_ID_S_ENDING_DATE_RNG);
        EXPECT_EQ(S_DateTimePicker.p2gxWidReturnScreen, chart());
        click(IDC_DTPS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "KeyboardScreen") << message();
        EXPECT_EQ(S_KeyboardEntry.p2gxWidReturnScreen, chart());
        EXPECT_EQ(S_KeyboardEntry.gxStrIdCrumb, GX_STRING_ID_T_EXPORT_LOG);
        EXPECT_EQ(keyboardText(), "TLQ14-2_00012345_20260308t1323-20260315t1323");
        c.before_request();
        click(IDC_KBS_TASK_BTN_9);
        ASSERT_EQ(shown_name(), "ProgressScreen");
        EXPECT_EQ(S_Progress.p2gxWidReturnScreen, chart());
        EXPECT_EQ(S_Progress.gxStrIdCrumb, GX_STRING_ID_T_EXPORT_LOG);
        EXPECT_EQ(std::string(gExportToUsbFileName), "TLQ14-2_00012345_20260308t1323-20260315t1323.csv");
        EXPECT_NE(std::string(S_Progress.p2ContentText).find(gExportToUsbFileName), std::string::npos);
        EXPECT_EQ(gStartTimeJrwSeconds, jrw(kNow - 7 * kDay));
        EXPECT_EQ(gEndTimeJrwSeconds, jrw(kNow));
        EXPECT_EQ(gEnteredStartTimeJrwSeconds, jrw(kNow - 7 * kDay));
        EXPECT_TRUE(mProgressUsesJrwExportStatus);
        c.after_request();
        in_process::timer(); // the progress screen's second
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(S_MsgNav.p2gxWidReturnScreen, chart());
        click(c.result_button);
        EXPECT_EQ(shown_name(), "GraphTempScreen");
    }
}

// Every way out of the chart's dialogue goes back to the chart (through the chart's own opening:
// the loading screen while the cache is not ready); every range message goes back to the start
// picker, which still returns to the chart; the start is not held back by the first chart load.
TEST_F(ChartExportFlow, EveryCancelAndRefusalLeadsBackToTheChartOrItsStartPicker) {
    const struct {
        const char* what;
        void (*drive)();      // from the chart to the screen whose button is pressed
        const char* shows;    // that screen
        GX_RESOURCE_ID id;    // a message's string id (U_BLANK: by text)
        const char* text;     // a message's text, or a part of it
        USHORT button;        // the button pressed
        const char* back_to;  // the screen it opens
        GX_RESOURCE_ID title; // a picker's title
    } cases[] = {
        {"no drive",
         [] {
             gIsUsbStickMounted = 0;
             appGraphTemp_OnBtnExportToUSB();
         },
         "MsgNavScreen", GX_STRING_ID_T_NO_USB_FOUND, "", IDB_GMNS_TASK_BTN_0, "GraphTempScreen", 0},
        {"cancel on the start picker", [] { appGraphTemp_OnBtnExportToUSB(); }, "DateTimePickerScreen", 0, "",
         IDC_DTPS_TASK_BTN_0, "GraphTempScreen", 0},
        {"first chart load not ended: the start goes on, cancel meets the loading screen",
         [] {
             gIsInitialChartLoadComplete = 0;
             appGraphTemp_OnBtnExportToUSB();
         },
         "DateTimePickerScreen", 0, "", IDC_DTPS_TASK_BTN_0, "LoadGrphDataMsg", 0},
        {"start not in the past", [] { enterAndPickStart(0); }, "MsgNavScreen", GX_STRING_ID_U_BLANK,
         dataLogExportRangeMessage(DATA_LOG_EXPORT_START_NOT_IN_PAST), IDB_GMNS_TASK_BTN_0,
         "DateTimePickerScreen", GX_STRING_ID_S_START_DATE_RNG},
        {"start moved, Back", [] { enterAndPickStart(1, IDC_BTN_SET_YEAR_MINUS); }, "MsgNavScreen",
         GX_STRING_ID_U_BLANK, "Exports are limited to the latest 90 days.", IDB_GMNS_TASK_BTN_0,
         "DateTimePickerScreen", GX_STRING_ID_S_START_DATE_RNG},
        {"start moved, Next", [] { enterAndPickStart(1, IDC_BTN_SET_YEAR_MINUS); }, "MsgNavScreen",
         GX_STRING_ID_U_BLANK, "Exports are limited to the latest 90 days.", IDB_GMNS_TASK_BTN_9,
         "DateTimePickerScreen", GX_STRING_ID_S_ENDING_DATE_RNG},
        {"cancel on the end picker", [] { enterAndPickStart(7); }, "DateTimePickerScreen", 0, "",
         IDC_DTPS_TASK_BTN_0, "GraphTempScreen", 0},
        {"end set back before the start",
         [] {
             enterAndPickStart(1);
             click(IDC_BTN_SET_DAY_MINUS, 2);
             click(IDC_DTPS_TASK_BTN_9);
         },
         "MsgNavScreen", GX_STRING_ID_U_BLANK, dataLogExportRangeMessage(DATA_LOG_EXPORT_END_NOT_AFTER_START),
         IDB_GMNS_TASK_BTN_0, "DateTimePickerScreen", GX_STRING_ID_S_START_DATE_RNG},
        {"cancel on the keyboard",
         [] {
             enterAndPickStart(7);
             click(IDC_DTPS_TASK_BTN_9);
         },
         "KeyboardScreen", 0, "", IDC_KBS_TASK_BTN_0, "GraphTempScreen", 0},
        {"name cleared",
         [] {
             enterAndPickStart(7);
             click(IDC_DTPS_TASK_BTN_9);
             click(IDC_BTN_KEY_CLEAR_INPUT);
             click(IDC_KBS_TASK_BTN_9);
         },
         "MsgNavScreen", GX_STRING_ID_T_INVALID_FILE_NAME, "", IDB_GMNS_TASK_BTN_0, "GraphTempScreen", 0},
        {"clock set back two days before the export",
         [] {
             enterAndPickStart(7);
             click(IDC_DTPS_TASK_BTN_9);
             setClock(kNow - 2 * kDay);
             click(IDC_KBS_TASK_BTN_9);
         },
         "MsgNavScreen", GX_STRING_ID_U_BLANK, dataLogExportRangeMessage(DATA_LOG_EXPORT_END_IN_FUTURE),
         IDB_GMNS_TASK_BTN_0, "DateTimePickerScreen", GX_STRING_ID_S_START_DATE_RNG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.drive();
        ASSERT_EQ(shown_name(), c.shows) << message();
        if (shown_name() == "MsgNavScreen") {
            EXPECT_EQ(messageId(), c.id);
            EXPECT_NE(message().find(c.text), std::string::npos) << message();
            EXPECT_EQ(S_MsgNav.p2gxWidReturnScreen, chart());
            EXPECT_EQ(S_MsgNav.gxStrIdCrumb, GX_STRING_ID_T_EXPORT_LOG);
        } else if (shown_name() == "DateTimePickerScreen") {
            EXPECT_EQ(S_DateTimePicker.p2gxWidReturnScreen, chart());
        } else {
            EXPECT_EQ(S_KeyboardEntry.p2gxWidReturnScreen, chart());
        }
        click(c.button);
        ASSERT_EQ(shown_name(), c.back_to);
        if (shown_name() == "DateTimePickerScreen") {
            EXPECT_EQ(S_DateTimePicker.gxStrIdTitle, c.title);
            EXPECT_EQ(S_DateTimePicker.p2gxWidReturnScreen, chart());
        }
        EXPECT_EQ(gIsNewUsbExportLogProcess, 0u) << "no export requested";
    }
}

} // namespace
