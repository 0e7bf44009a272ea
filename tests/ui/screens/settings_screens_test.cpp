// The settings screens in-process, on the screens the firmware builds from its tables (outside the
// kernel, as the HMI thread builds them before the GUI runs): the alarm settings' steps, save and
// cancel, the home screen's alarm button, the About screen's values and log storage line, the
// unit's identity tables and the menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "misc/MiscAudioPlayer.h"
#include "screen_build.h"
#include "sdcard/SdCardStatus.h"
#include "supervision/AppAlarms.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/home/HomeAlarms.h"
#include "chamber/HeaterControl.h"
#include "clock/RtcClock.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/menus/DateTimeSetting.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/menus/SetPointSetting.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/settings/AboutScreen.h"
#include "ui/screens/settings/AlarmSettings.h"
#include "ui/screens/settings/UnitIdentity.h"

namespace {

// The screens built and the root shown, as after the HMI thread's start.
class SettingsScreens : public ::testing::Test {
  protected:
    // Each test starts from all 25 screens built and the home screen attached. A count other than
    // 25 stops the test before any screen is used.
    void SetUp() override {
        // The count is the number of screens the build helper created. A screen added to or
        // removed from the firmware's tables changes it and fails every test of this fixture.
        ASSERT_EQ(25, tlq::test::build_all_screens());
        p_window_root = tlq::test::screen_root();
        gx_widget_show(gx_widget_of(p_window_root));
        // Attaching MainScreen through the screen manager, not only showing it, sets
        // p2AttachedWidget, which shown() reads. The menus' return buttons then find home as the
        // screen before them.
        newScreenWithTimeout(gx_widget_of(&MainScreen), MAIN_SCREEN_UPDATE_TICKS, MAIN_SCREEN_UPDATE_TICKS);
        // Known alarm settings, so the settings screen opens at "1.0", "1.5", "5" and Enabled, and
        // each step below gives a predictable text.
        gRamConfig.MainTemp_IsAlarmEnabled = 1;
        gRamConfig.MainTemp_AlarmSetPointBelow = 1.0f;
        gRamConfig.MainTemp_AlarmSetPointAbove = 1.5f;
        gRamConfig.MainTemp_AlarmDelayMin = 5;
    }

    // Calls the screen's own event function directly, with the screen as target, so the handler
    // runs at once on this thread without the GUIX event queue. Its return value is the handler's
    // status.
    static UINT send(GX_WIDGET* screen, ULONG type) {
        GX_EVENT e = {};
        e.gx_event_type = type;
        e.gx_event_target = screen;
        return screen->gx_widget_event_process_function(screen, &e);
    }
    // GX_SIGNAL packs the button id and the clicked event into one event type, as a child button
    // would send to its parent screen.
    static void click(GX_WIDGET* screen, USHORT id) { send(screen, GX_SIGNAL(id, GX_EVENT_CLICKED)); }
    // p2AttachedWidget is the screen the screen manager last attached, so it names the screen the
    // user would see.
    static GX_WIDGET* shown() { return p2AttachedWidget; }
    // A prompt with no text gives an empty string rather than a null, so the comparisons below
    // never take a null pointer.
    static std::string text(GX_PROMPT* p) {
        GX_CONST GX_CHAR* t = nullptr;
        gx_prompt_text_get(p, &t);
        return t != nullptr ? t : "";
    }
};

TEST(AlarmSettingSteps, ThresholdsStepByATenthWithinTheirLimitsAndTheDelayByAMinute) {
    const struct {
        float value;
        bool up;
        float result;
    } thresholds[] = {
        {0.2f, false, 0.2f}, {0.3f, false, 0.2f}, {1.0f, true, 1.1f}, {2.95f, true, 3.0f},
        {3.0f, true, 3.0f},  {5.0f, false, 4.9f}, {5.0f, true, 3.0f}, {0.1f, true, 0.2f},
    };
    for (const auto& c : thresholds) {
        // Tolerance 1e-5 because a tenth has no exact float value. 1.0 stepped up gives a float
        // only near 1.1.
        EXPECT_NEAR(c.result, appAlarmThresholdStep(c.value, c.up), 1e-5f)
            << c.value << (c.up ? " up" : " down");
    }
    // The delay cases show a range of 0 to 20 minutes in steps of 1. 19 up reaches 20 and stops, 0
    // down stays 0, and an out-of-range 25 steps down to 24 but up clamps to 20.
    const struct {
        uint32_t value;
        bool up;
        uint32_t result;
    } delays[] = {{20, true, 20}, {19, true, 20},  {0, false, 0},
                  {1, false, 0},  {25, false, 24}, {25, true, 20}};
    for (const auto& c : delays) {
        EXPECT_EQ(c.result, appAlarmDelayStep(c.value, c.up)) << c.value << (c.up ? " up" : " down");
    }
}

// The buttons edit the screen's copy (the left lower-threshold button, id 53, raises the "below"
// value); the save stores all four and asks for a configuration save, then returns to the menu.
TEST_F(SettingsScreens, AlarmSettingsSaveStoresTheFourValuesAndAsksForASave) {
    // Opens the settings from the temperature control menu. On save the screen should return
    // there, with Menu4 crumbed as temperature control.
    appMenuTempCtrl_AlarmSettings_Temp_Change();
    GX_WIDGET* screen = gx_widget_of(&AlarmSettingScreen);
    ASSERT_EQ(screen, shown());
    EXPECT_EQ("1.0", text(&AlarmSettingScreen.AlarmSettingScreen_MinValue));
    EXPECT_EQ("1.5", text(&AlarmSettingScreen.AlarmSettingScreen_MaxValue));
    EXPECT_EQ("5", text(&AlarmSettingScreen.AlarmSettingScreen_DelayValue));
    EXPECT_EQ(GX_STRING_ID_T_ENABLED, AlarmSettingScreen.AlarmSettingScreen_StatusValue.gx_prompt_text_id);
    // The status button toggles, so one click turns Enabled into Disabled. Each value button moves
    // by one step: min 1.0 gives 1.1, then 1.2. Max 1.5 gives 1.4. Delay 5 gives 6.
    click(screen, IDB_ALARM_STATUS_BTN);
    click(screen, IDB_ALARM_MIN_BTN_RGT);
    click(screen, IDB_ALARM_MIN_BTN_RGT);
    click(screen, IDB_ALARM_MAX_BTN_LFT);
    click(screen, IDB_ALARM_DELAY_BTN_RGT);
    EXPECT_EQ(GX_STRING_ID_T_DISABLED, AlarmSettingScreen.AlarmSettingScreen_StatusValue.gx_prompt_text_id);
    EXPECT_EQ("1.2", text(&AlarmSettingScreen.AlarmSettingScreen_MinValue));
    EXPECT_EQ("1.4", text(&AlarmSettingScreen.AlarmSettingScreen_MaxValue));
    EXPECT_EQ("6", text(&AlarmSettingScreen.AlarmSettingScreen_DelayValue));
    // The screen edits its own copy. Until the save, gRamConfig keeps the SetUp values and no save
    // is requested.
    EXPECT_EQ(1, gRamConfig.MainTemp_IsAlarmEnabled) << "nothing stored before the save";
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    // Task button 9 is the save. It writes the four values, sets gIsSaveConfigToEeprom to 1 and
    // goes back to Menu4.
    click(screen, IDB_ALARM_TASK_BTN_9);
    EXPECT_EQ(0, gRamConfig.MainTemp_IsAlarmEnabled);
    EXPECT_NEAR(1.2f, gRamConfig.MainTemp_AlarmSetPointBelow, 1e-5f);
    EXPECT_NEAR(1.4f, gRamConfig.MainTemp_AlarmSetPointAbove, 1e-5f);
    EXPECT_EQ(6u, gRamConfig.MainTemp_AlarmDelayMin);
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
    EXPECT_EQ(gx_widget_of(&Menu4Screen), shown());
    EXPECT_EQ(GX_STRING_ID_T_TEMP_CONTROL, S_Menu4.gxStrIdCrumb);
}

TEST_F(SettingsScreens, AlarmSettingsCancelLeavesTheConfigurationAlone) {
    // A full copy of the configuration, compared byte for byte after the cancel, so a change to
    // any field fails the test, not only to the four alarm fields.
    const S_Config before = gRamConfig;
    appMenuTempCtrl_AlarmSettings_Temp_Change();
    GX_WIDGET* screen = gx_widget_of(&AlarmSettingScreen);
    // Every value is changed on screen before the cancel, so the check shows that task button 0
    // throws the edits away.
    click(screen, IDB_ALARM_STATUS_BTN);
    click(screen, IDB_ALARM_MIN_BTN_LFT);
    click(screen, IDB_ALARM_MAX_BTN_RGT);
    click(screen, IDB_ALARM_DELAY_BTN_LFT);
    click(screen, IDB_ALARM_TASK_BTN_0);
    EXPECT_EQ(0, std::memcmp(&before, &gRamConfig, sizeof(S_Config)));
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    EXPECT_EQ(gx_widget_of(&Menu4Screen), shown());
}

// The home screen's temperature alarm button opens the settings only while a temperature alarm
// is shown and alarms are enabled; its save returns home.
TEST_F(SettingsScreens, TheHomeAlarmButtonOpensTheSettingsOnlyForAnEnabledTemperatureAlarm) {
    const struct {
        const char* what;
        uint8_t shown_type;
        const char* message;
        int32_t enabled;
        bool opens;
    } cases[] = {
        {"over temperature", ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_OVER_TEMPERATURE, 1, true},
        {"under temperature", ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_UNDER_TEMPERATURE, 1, true},
        {"door alarm shown", ALARM_TYPE_DOOR_OPEN, ALARM_MSG_DOOR_OPEN, 1, false},
        {"temperature alarm, alarms disabled", ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_OVER_TEMPERATURE, 0,
         false},
        {"no temperature alarm", ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_TEMPERATURE, 1, false},
    };
    // appMain() returns to the home screen at the start of each case, so one case's settings
    // screen never carries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        appMain();
        // The door slot always holds the door message. A case shows the door alarm only by setting
        // mCurrentAlarmType to the door type.
        std::strncpy(gAlarms[ALARM_TYPE_DOOR_OPEN].DisplayMsg, ALARM_MSG_DOOR_OPEN,
                     ALARM_DISPLAY_MSG_BYTES - 1);
        // The temperature slot's text decides the case. Over and under temperature messages open
        // the settings; the plain temperature message counts as no alarm.
        std::strncpy(gAlarms[ALARM_TYPE_MAIN_TEMPERATURE].DisplayMsg, c.message, ALARM_DISPLAY_MSG_BYTES - 1);
        mCurrentAlarmType = c.shown_type;
        gRamConfig.MainTemp_IsAlarmEnabled = c.enabled;
        click(gx_widget_of(&MainScreen), IDB_TEMP_ALARM_ICON);
        EXPECT_EQ(c.opens ? gx_widget_of(&AlarmSettingScreen) : gx_widget_of(&MainScreen), shown());
        if (c.opens) {
            // Opened from home, the settings' save returns to MainScreen, not to Menu4.
            click(gx_widget_of(&AlarmSettingScreen), IDB_ALARM_TASK_BTN_9);
            EXPECT_EQ(gx_widget_of(&MainScreen), shown());
        }
    }
}

// ----- identity and About -----

TEST(UnitIdentity, ModelPartIdAssemblyAndClockStepTexts) {
    const struct {
        uint32_t model;
        const char* text;
    } models[] = {{0, "Not Configured"},
                  {1, "TLQ3"},
                  {8, "TLQ14-2"},
                  {9, "RV3"},
                  {16, "RV14-2"},
                  {17, "Not Configured"},
                  {0xFFFFFFFFu, "Not Configured"}};
    // Model numbers 1 to 16 have names. 0, 17 and 0xFFFFFFFF all fall back to "Not Configured", so
    // the buffer must hold at least that text.
    for (const auto& c : models) {
        gRamConfig.Sys_ModelNumber = c.model;
        // MODEL_STRING_MIN_CHARS is the size PutModelIntoString needs. The function takes no
        // length.
        char text[MODEL_STRING_MIN_CHARS];
        PutModelIntoString(text);
        EXPECT_STREQ(c.text, text) << c.model;
    }
    // Models 1 and 9 share a part id, and so do 8 and 16, so the part table repeats across the two
    // model families.
    EXPECT_STREQ("WQT333", p2PartIdStrings[1]);
    EXPECT_STREQ("WQT1447-E", p2PartIdStrings[8]);
    EXPECT_STREQ("WQT333", p2PartIdStrings[9]);
    EXPECT_STREQ("WQT1447-E", p2PartIdStrings[16]);
    // Only hardware versions 0 and 1 have assembly numbers; 2 and 7 both give "Unknown".
    EXPECT_STREQ("3920447", GetAssyNumberString(0));
    EXPECT_STREQ("3920518", GetAssyNumberString(1));
    EXPECT_STREQ("Unknown", GetAssyNumberString(2));
    EXPECT_STREQ("Unknown", GetAssyNumberString(7));
    const struct {
        unsigned step;
        const char* text;
    } steps[] = {{0, "Disabled"},
                 {1, "0.3 seconds per day"},
                 {2, "0.5 seconds per day"},
                 {4, "1.0 seconds per day"},
                 {31, "8.0 seconds per day"},
                 {63, "16.3 seconds per day"}};
    // The clock calibration table is read directly by step number. Step 0 disables the correction
    // and step 63 is the largest entry shown.
    for (const auto& c : steps) {
        EXPECT_STREQ(c.text, p2TimeCalibrationStrings[c.step]) << c.step;
    }
}

TEST(AboutScreenText, TheValueColumn) {
    char text[ABOUT_TEXT_CHARS];
    // The value column joins six fields with carriage returns, one per line. The serial 1234 is
    // zero-padded to eight digits, and the "Version " prefix is dropped from the firmware text.
    appAboutValueText(text, sizeof(text), "TLQ5", "WQT533", 1234, "Version 00-05-00", "Unknown",
                      "Format 2.0 OK");
    EXPECT_STREQ("TLQ5\rWQT533\r00001234\r00-05-00\rUnknown\rFormat 2.0 OK", text);
    // 99999999 already fills eight digits and shows unchanged.
    appAboutValueText(text, sizeof(text), "TLQ5", "WQT533", 99999999, "Version 00-05-00", "3920447", "x");
    EXPECT_STREQ("TLQ5\rWQT533\r99999999\r00-05-00\r3920447\rx", text);
    // A 12-byte buffer holds "TLQ5\rWQT533" (11 characters and the terminator). The next field
    // would not fit, so the text stops at the last whole field rather than cutting one.
    char small[12];
    appAboutValueText(small, sizeof(small), "TLQ5", "WQT533", 1, "Version 00-05-00", "3920447", "x");
    EXPECT_STREQ("TLQ5\rWQT533", small);
}

TEST(AboutScreenText, TheLogStorageLineByCardDetectionAndMedia) {
    const struct {
        uint32_t card;
        E_SdCardDetectionState detection;
        E_JrwMediaState media;
        const char* text;
    } cases[] = {
        {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY, "Format 2.0 OK"},
        {SD_CARD_STATE_IO_ERROR, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY, "SD I/O error 17"},
        {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_UNCHECKED, "SD I/O error 17"},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_IO_ERROR, "SD I/O error 17"},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_PROBING, "Checking Format 2.0"},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_NEEDS_INITIALIZATION, JRW_MEDIA_STATE_INITIALIZING,
         "Checking Format 2.0"},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_CHECKING, JRW_MEDIA_STATE_UNCHECKED, "Checking Format 2.0"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION, JRW_MEDIA_STATE_UNCHECKED,
         "Format 2.0 required"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION,
         "Format 2.0 required"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_UNSUPPORTED,
         "Format 2.0 unsupported"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN,
         "Format 2.0 invalid"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_UNCHECKED,
         "No SD card (17)"},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_UNCHECKED, "No SD card (17)"},
        {SD_CARD_STATE_READY, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_UNCHECKED, "Log storage unavailable"},
    };
    // Each case sets all four inputs, so no state carries over. The status number 17 is only a
    // marker, so the tests can see which texts quote gSdCardLastStatus.
    for (const auto& c : cases) {
        gSdCardState = c.card;
        gSdCardLastStatus = 17;
        gSdCardDetectionStatus.State = c.detection;
        gJrwMediaStatus.State = c.media;
        char text[ABOUT_TEXT_CHARS];
        // In the table, an I/O error from the card, from detection or from the media gives "SD I/O
        // error N". Probing, initializing or checking gives "Checking". A format needing
        // initialization gives "required". A ready card whose media is still unchecked gives "Log
        // storage unavailable".
        appAboutLogStorageStatus(text, sizeof(text));
        EXPECT_STREQ(c.text, text) << c.card << " " << static_cast<int>(c.detection) << " "
                                   << static_cast<int>(c.media);
    }
}

TEST_F(SettingsScreens, TheAboutScreenShowsTheUnitAndFollowsTheCard) {
    // Model 3 is shown as "TLQ5". gHardwareVersion 2 has no assembly number, so the fifth line
    // reads "Unknown".
    gRamConfig.Sys_ModelNumber = 3;
    std::strcpy(gRamConfig.PartId, "WQT533");
    gRamConfig.Sys_SerialNumber = 1234;
    gHardwareVersion = 2;
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
    send(gx_widget_of(&MainScreen), GX_EVENT_TIMER); // the home screen puts the model into the header
    // The About screen is reached as a user would, through the settings menu's c02 button.
    appMenuSettings();
    click(gx_widget_of(&Menu6Screen), IDB_MENU6_C02_BTNFUNC);
    GX_WIDGET* about = gx_widget_of(&AboutScreen);
    ASSERT_EQ(about, shown());
    EXPECT_STREQ("TLQ5\rWQT533\r00001234\r00-05-00\rUnknown\rFormat 2.0 OK",
                 AboutScreen.AboutScreen_AboutModPartData.gx_multi_line_text_view_text);
    // The change to the media state shows only after the screen handles an event. The pen-down
    // event rebuilds the column, and the last line then quotes the new status 5.
    gJrwMediaStatus.State = JRW_MEDIA_STATE_IO_ERROR;
    gSdCardLastStatus = 5;
    send(about, GX_EVENT_PEN_DOWN);
    EXPECT_STREQ("TLQ5\rWQT533\r00001234\r00-05-00\rUnknown\rSD I/O error 5",
                 AboutScreen.AboutScreen_AboutModPartData.gx_multi_line_text_view_text);
    // Only task button 0 leaves the About screen; task button 9 has no action and the screen stays
    // attached.
    click(about, IDB_ABOUT_TASK_BTN_9);
    EXPECT_EQ(about, shown()) << "the right button is inert";
    click(about, IDB_ABOUT_TASK_BTN_0);
    EXPECT_EQ(gx_widget_of(&Menu6Screen), shown());
}

// ----- menus -----

TEST_F(SettingsScreens, TheMenusShowTheirEntriesAndTheEmptyButtonIsInert) {
    // The settings menu is built afresh on each opening, so its labels, pictures and crumb are
    // checked against the table below.
    appMenuSettings();
    ASSERT_EQ(gx_widget_of(&Menu6Screen), shown());
    const struct {
        GX_MULTI_LINE_TEXT_BUTTON* label;
        GX_PIXELMAP_BUTTON* button;
        GX_RESOURCE_ID text;
        GX_RESOURCE_ID picture;
    } settings[] = {
        {&Menu6Screen.Menu6Screen_a01Lbl, &Menu6Screen.Menu6Screen_a01Btn, GX_STRING_ID_T_TEMP_R_CTRL,
         GX_PIXELMAP_ID_S_NV_H_CTRL},
        {&Menu6Screen.Menu6Screen_a02Lbl, &Menu6Screen.Menu6Screen_a02Btn, GX_STRING_ID_T_DATEANDTIME,
         GX_PIXELMAP_ID_S_NV_DT},
        {&Menu6Screen.Menu6Screen_b01Lbl, &Menu6Screen.Menu6Screen_b01Btn, GX_STRING_ID_T_EXPORT_LOG,
         GX_PIXELMAP_ID_S_NV_XLOG},
        {&Menu6Screen.Menu6Screen_b02Lbl, &Menu6Screen.Menu6Screen_b02Btn, GX_STRING_ID_T_UPDATEFIRMWARE,
         GX_PIXELMAP_ID_S_NV_UPG},
        {&Menu6Screen.Menu6Screen_c01Lbl, &Menu6Screen.Menu6Screen_c01Btn, GX_STRING_ID_T_SVCFUNCTIONS,
         GX_PIXELMAP_ID_S_NV_SRV},
        {&Menu6Screen.Menu6Screen_c02Lbl, &Menu6Screen.Menu6Screen_c02Btn, GX_STRING_ID_T_ABOUT,
         GX_PIXELMAP_ID_S_NV_ABT},
    };
    for (const auto& e : settings) {
        EXPECT_EQ(e.text, e.label->base.gx_text_button_text_id);
        EXPECT_EQ(e.picture, e.button->gx_pixelmap_button_normal_id);
    }
    EXPECT_EQ(GX_STRING_ID_T_SETTINGSFUNCT, Menu6Screen.Menu6Screen_Header.tplHd_Crumbs.gx_prompt_text_id);
    EXPECT_EQ(GX_PIXELMAP_ID_T_BT_ARRREV, Menu6Screen.Menu6Screen_TaskBtn0.gx_pixelmap_button_normal_id);
    // A picture id of 0 marks task button 9 as empty on the settings menu.
    EXPECT_EQ(0u, Menu6Screen.Menu6Screen_TaskBtn9.gx_pixelmap_button_normal_id);

    click(gx_widget_of(&Menu6Screen), IDB_MENU6_A01_BTNFUNC);
    ASSERT_EQ(gx_widget_of(&Menu4Screen), shown());
    EXPECT_EQ(GX_STRING_ID_T_SETPOINT, Menu4Screen.Menu4Screen_a01Lbl.base.gx_text_button_text_id);
    EXPECT_EQ(GX_STRING_ID_T_ALARM, Menu4Screen.Menu4Screen_a02Lbl.base.gx_text_button_text_id);
    EXPECT_EQ(GX_STRING_ID_T_CALIBRATE, Menu4Screen.Menu4Screen_b01Lbl.base.gx_text_button_text_id);
    // The fourth entry of the temperature control menu has neither text nor picture. Its button
    // and task button 9 are checked to leave Menu4 attached.
    EXPECT_EQ(0u, Menu4Screen.Menu4Screen_b02Lbl.base.gx_text_button_text_id);
    EXPECT_EQ(0u, Menu4Screen.Menu4Screen_b02Btn.gx_pixelmap_button_normal_id);
    click(gx_widget_of(&Menu4Screen), IDB_MENU4_B02_BTNFUNC);
    EXPECT_EQ(gx_widget_of(&Menu4Screen), shown()) << "the empty button does nothing";
    click(gx_widget_of(&Menu4Screen), IDB_MENU4_TASK_BTN_9);
    EXPECT_EQ(gx_widget_of(&Menu4Screen), shown());
    // Task button 0 goes back one level each time: Menu4 to Menu6, then Menu6 to MainScreen.
    click(gx_widget_of(&Menu4Screen), IDB_MENU4_TASK_BTN_0);
    EXPECT_EQ(gx_widget_of(&Menu6Screen), shown());
    click(gx_widget_of(&Menu6Screen), IDB_MENU6_TASK_BTN_0);
    EXPECT_EQ(gx_widget_of(&MainScreen), shown());
}

// Every entry of the two menus opens its screen: the export dialogue, the firmware update, the
// service code entry, the set point and the temperature calibration (no drive and no chart yet, so
// the export and the update say why on a message; every code configured 0, so no prompt comes).
TEST_F(SettingsScreens, EveryMenuEntryOpensItsScreen) {
    // All three access codes set to 0, so the service entry opens the ten-key screen directly and
    // the set point opens without a code prompt.
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    const struct {
        const char* what;
        void (*menu)();
        USHORT button;
        GX_WIDGET* screen;
        GX_PROMPT* crumb;
        GX_RESOURCE_ID crumb_text;
    } cases[] = {
        {"Export Log Data", appMenuSettings, IDB_MENU6_B01_BTNFUNC, gx_widget_of(&MsgNavScreen),
         &MsgNavScreen.MsgNavScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_EXPORT_LOG},
        {"Update Firmware", appMenuSettings, IDB_MENU6_B02_BTNFUNC, gx_widget_of(&MsgNavScreen),
         &MsgNavScreen.MsgNavScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_UPDATEFIRMWARE},
        {"Service Functions", appMenuSettings, IDB_MENU6_C01_BTNFUNC, gx_widget_of(&TenKeyScreen),
         &TenKeyScreen.TenKeyScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_SVC_FUNCTION},
        {"About", appMenuSettings, IDB_MENU6_C02_BTNFUNC, gx_widget_of(&AboutScreen),
         &AboutScreen.AboutScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_ABOUT},
        {"Setpoint", appMenuTempCtrl, IDB_MENU4_A01_BTNFUNC, gx_widget_of(&DataEntryScreen),
         &DataEntryScreen.DataEntryScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_CHANGE_SETPOINT},
        {"Calibrate", appMenuTempCtrl, IDB_MENU4_B01_BTNFUNC, gx_widget_of(&SelectWarningMsgScreen),
         &SelectWarningMsgScreen.SelectWarningMsgScreen_Header.tplHd_Crumbs, GX_STRING_ID_T_CALIBRATE_TEMP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its menu first and takes the attached menu from shown(), so the click
        // goes to the screen that is really shown.
        c.menu();
        GX_WIDGET* menu = shown();
        click(menu, c.button);
        // The streamed name of the screen actually attached makes a wrong screen easy to read in
        // the failure.
        EXPECT_EQ(c.screen, shown()) << (shown() != nullptr ? shown()->gx_widget_name : "none");
        EXPECT_EQ(c.crumb_text, c.crumb->gx_prompt_text_id);
    }
}

// A sub-screen's return screen rebuilds its menu: attaching it shows the menu, filled afresh.
TEST_F(SettingsScreens, AttachingAReturnScreenRebuildsItsMenu) {
    const struct {
        GX_WIDGET* return_screen;
        GX_WIDGET* menu;
        GX_RESOURCE_ID crumb;
    } cases[] = {
        {gx_widget_of(&MenuSettingsScreen), gx_widget_of(&Menu6Screen), GX_STRING_ID_T_SETTINGSFUNCT},
        {gx_widget_of(&MenuTempCtrlScreen), gx_widget_of(&Menu4Screen), GX_STRING_ID_T_TEMP_CONTROL},
    };
    for (const auto& c : cases) {
        // Both menu records are cleared first, so a correct crumb can only come from the menu
        // being rebuilt when its return screen is attached.
        S_Menu4 = {};
        S_Menu6 = {};
        // Attaching a return screen attaches its menu in its place. The return screen itself gets
        // no parent.
        newScreenWithTimeout(c.return_screen, IDLE_TIME_OUT_TICKS, 0);
        EXPECT_EQ(c.menu, shown());
        EXPECT_EQ(nullptr, c.return_screen->gx_widget_parent) << "the return screen itself is not shown";
        GX_PROMPT& crumb = c.menu == gx_widget_of(&Menu6Screen) ? Menu6Screen.Menu6Screen_Header.tplHd_Crumbs
                                                                : Menu4Screen.Menu4Screen_Header.tplHd_Crumbs;
        EXPECT_EQ(c.crumb, crumb.gx_prompt_text_id);
    }
}

// ----- set point -----

// The set point editor from the menu and from home: plus stops at 70.0; the save stores the value,
// asks for a save and recomputes the integral limit (the alarm's hold-off is seen on a boot:
// OperatorFlows.SetPointWithTheOperatorCodeAndTheChamberFollows); cancel changes nothing. A stored
// set point outside the limits opens at the default 37.4.
TEST_F(SettingsScreens, TheSetPointEditorSavesWithItsConsequencesAndCancelChangesNothing) {
    const struct {
        const char* what;
        void (*open)();
        float stored;
        const char* opened_at;
        int pluses;
        bool save;
        const char* after;
        float result;
    } cases[] = {
        {"from the menu, saved", appMenuTempCtrl_Setpoint_Change, 69.5f, "69.5", 10, true, "Menu4Screen",
         70.0f},
        {"from home, saved", appMain_TemperatureSetpoint_Change, 37.0f, "37.0", 3, true, "MainScreen", 37.3f},
        {"from home, cancelled", appMain_TemperatureSetpoint_Change, 37.0f, "37.0", 3, false, "MainScreen",
         37.0f},
        {"from the menu, cancelled", appMenuTempCtrl_Setpoint_Change, 37.0f, "37.0", 1, false, "Menu4Screen",
         37.0f},
        {"stored beyond the limits", appMain_TemperatureSetpoint_Change, 80.0f, "37.4", 0, true, "MainScreen",
         37.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts at home with no save requested and main_Ilim at -1, so a save is the
        // only way to change either.
        appMain();
        gRamConfig.MainTemp_SetPoint = c.stored;
        gIsSaveConfigToEeprom = 0;
        main_Ilim = -1.0f; // recomputed only by a save
        c.open();
        ASSERT_EQ(gx_widget_of(&DataEntryScreen), shown());
        // The focus event fills the value prompt from the stored set point. The expected opened
        // text is read only after it.
        send(gx_widget_of(&DataEntryScreen), GX_EVENT_FOCUS_GAINED);
        EXPECT_EQ(c.opened_at, text(&DataEntryScreen.DataEntryScreen_ValuePrompt));
        EXPECT_TRUE(S_DataEntry.Cache.isSetpoint);
        // Plus stops at 70.0. From 69.5, five steps reach 70.0 and the other five leave it there.
        // From 37.0, three steps give 37.3.
        for (int i = 0; i < c.pluses; ++i) {
            click(gx_widget_of(&DataEntryScreen), IDB_DATAENTRY_INCVAL_BTN);
        }
        // Task button 9 saves and task button 0 cancels. Either way the editor returns to the
        // screen it came from, Menu4Screen or MainScreen.
        click(gx_widget_of(&DataEntryScreen), c.save ? IDB_DATAENTRY_TASK_BTN_9 : IDB_DATAENTRY_TASK_BTN_0);
        EXPECT_EQ(c.after, std::string(shown()->gx_widget_name));
        EXPECT_NEAR(c.result, gRamConfig.MainTemp_SetPoint, 1e-4f);
        EXPECT_EQ(c.save ? 1u : 0u, gIsSaveConfigToEeprom);
        // main_Ilim differs from the -1 marker only if the save recomputed the integral limit.
        EXPECT_EQ(c.save, main_Ilim != -1.0f);
        // The set point flag in the entry cache is cleared on leaving, so the shared data entry
        // screen does not treat a later entry as a set point.
        EXPECT_FALSE(S_DataEntry.Cache.isSetpoint);
    }
}

// ----- date and time -----

TEST_F(SettingsScreens, TheDateAndTimeSaveAsksForTheMinuteWithSecondsAtZeroAndARefusedTimeIsShown) {
    // A fresh directory gives the simulated board its own data files, and a power-on reset starts
    // it from them.
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    // The added 3723 seconds are 1 h 2 min 3 s, which the picker shows as 01:02:03.
    sim::board().rtc().preset_running(299635200u + 3723u, 0x81, 0); // 2026-07-01 01:02:03
    appMenuSettings();
    appMenuSettings_DateTime_Change();
    ASSERT_EQ(gx_widget_of(&DateTimePickerScreen), shown());
    EXPECT_EQ(1, mTimeSet.tm_hour);
    EXPECT_EQ(2, mTimeSet.tm_min);
    EXPECT_EQ(3, mTimeSet.tm_sec);
    // The save asks the clock for the picked minute with seconds set to 0. 3723 seconds becomes
    // 3720 in the request.
    click(gx_widget_of(&DateTimePickerScreen), IDC_DTPS_TASK_BTN_9);
    EXPECT_EQ(1u, gIsRtcSetRequested);
    EXPECT_EQ(299635200u + 3720u, gRtcSetRequestSeconds) << "seconds start at 0";
    EXPECT_EQ(gx_widget_of(&Menu6Screen), shown());

    gIsRtcSetRequested = 0;
    // The picker's fields are cleared so only the year and day count. tm_mday is set to 1 because
    // 0 is not a day of the month. tm_year counts from 1900, so 116 is 2016.
    mTimeSet = {};
    mTimeSet.tm_year = 116; // 2016: before the clock's origin
    mTimeSet.tm_mday = 1;
    // A date before the clock's origin sets no request and opens the message screen with the input
    // error text.
    appMenuSettings_DateTime_Save();
    EXPECT_EQ(0u, gIsRtcSetRequested) << "nothing asked of the clock";
    ASSERT_EQ(gx_widget_of(&MsgNavScreen), shown());
    EXPECT_EQ(GX_STRING_ID_T_INPUT_ERROR, S_MsgNav.gxStrIdContentByGXID);
    // Task button 0 on the message returns to the settings menu, the same screen a successful save
    // returns to.
    click(gx_widget_of(&MsgNavScreen), IDB_GMNS_TASK_BTN_0);
    EXPECT_EQ(gx_widget_of(&Menu6Screen), shown());
}

} // namespace
