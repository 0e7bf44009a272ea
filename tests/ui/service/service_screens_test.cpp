// The service-code screen and the screens its codes open, in the test's process: every code of
// the table typed on the ten-key and sent with the forward button, the code prompt it meets on a
// unit with codes, and the screen it opens once the code is given; the checks of the entries it
// leads to, the calibrations, the SD card screens' ways in and out, and what each action leaves
// in the configuration and the request words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chamber/CurrentLoopCalibration.h"
#include "chamber/PidTuneRecording.h"
#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "door/DoorSensing.h"
#include "platform/kernel/host/tx_sim.h"
#include "sdcard/SdCardPublication.h"
#include "sdcard/SdCardStatus.h"
#include "misc/MiscAudioPlayer.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/entry/screens_in_process.h"
#include "tests/ui/screens/text_layout.h"
#include "tests/ui/service/service_code_entry.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFileScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/screens/messages/SelectWarningMsgScreen.h"
#include "ui/service/CalibrationFlows.h"
#include "ui/service/SdCardScreens.h"
#include "ui/service/ServiceActions.h"
#include "ui/service/ServiceCodeTable.h"
#include "ui/service/ServiceCodes.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "usb/UsbService.h"

namespace {

using in_process::click;
using in_process::shown;
using in_process::shown_name;
using in_process::text_of;
using in_process::timer;

using service_entry::keyOf;
using service_entry::kFactoryCode;
using service_entry::kOperatorCode;
using service_entry::kServiceCode;
using service_entry::typeOnTenKey;

// The crumb the shown screen's header shows.
GX_RESOURCE_ID crumbShown() {
    const std::string name = shown_name();
    TPLHD_CONTROL_BLOCK* header = nullptr;
    if (name == "MsgNavScreen") {
        header = &MsgNavScreen.MsgNavScreen_Header;
    } else if (name == "TenKeyScreen") {
        header = &TenKeyScreen.TenKeyScreen_Header;
    } else if (name == "DataEntryScreen") {
        header = &DataEntryScreen.DataEntryScreen_Header;
    } else if (name == "SelectFromListScreen") {
        header = &SelectFromListScreen.SelectFromListScreen_Header;
    } else if (name == "KeyboardScreen") {
        header = &KeyboardScreen.KeyboardScreen_Header;
    } else if (name == "SelectFileScreen") {
        header = &SelectFileScreen.SelectFileScreen_Header;
    } else if (name == "ProgressScreen") {
        header = &ProgressScreen.ProgressScreen_Header;
    } else if (name == "SelectWarningMsgScreen") {
        header = &SelectWarningMsgScreen.SelectWarningMsgScreen_Header;
    }
    return header != nullptr ? header->tplHd_Crumbs.gx_prompt_text_id : 0;
}

// The code prompt shown (its crumb: 390 operator, 392 service, 394 factory), or 0.
GX_RESOURCE_ID promptShown() {
    return shown_name() == "TenKeyScreen" && S_Tenkey.Cache.AccessCodeMsg != 0 ? crumbShown() : 0;
}

std::string messageText() {
    return text_of(&MsgNavScreen.MsgNavScreen_ContentText);
}

GX_RESOURCE_ID messageId() {
    return MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
}

bool settingsMenuShown() {
    return shown_name() == "MenuSettingsScreen" || shown_name() == "Menu6Screen";
}

class ServiceScreens : public in_process::Screens {
  protected:
    void SetUp() override {
        in_process::Screens::SetUp();
        // The clock the code prompts read the date from (for the daily code).
        sim::board().config().data_dir = dir.path();
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        AppConfigBuildFactoryDefaults(&gRamConfig, 4711);
        gRamConfig.Ui_AccessCodes = {kOperatorCode, kServiceCode, kFactoryCode};
        gIsUsbStickMounted = 1;
        gNumberOfUpdateFileNames = 2;
        std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[0]), "FIRST.IMX");
        std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[1]), "SECOND.IMX");
        appMain();
    }

    // Types `code` on the service-code screen and sends it.
    static void enterCode(const std::string& code) { service_entry::enterServiceCode(code); }

    // Answers the code prompt shown with the code of its level.
    static void answerPrompt() {
        const GX_RESOURCE_ID prompt = promptShown();
        ASSERT_NE(prompt, 0) << "no prompt shown";
        const uint32_t code = prompt == GX_STRING_ID_T_OPER_ACCESS_CODE   ? kOperatorCode
                              : prompt == GX_STRING_ID_T_SERV_ACCESS_CODE ? kServiceCode
                                                                          : kFactoryCode;
        typeOnTenKey(std::to_string(code));
        click(IDC_TKS_TASK_BTN_9);
    }

    tlq::test::TempDir dir;
};

// Every code: the prompt a unit with codes shows first, then, with the code given, the screen,
// its crumb and its title or message.
TEST_F(ServiceScreens, EveryCodeOpensItsScreenBehindItsLevel) {
    constexpr GX_RESOURCE_ID O = GX_STRING_ID_T_OPER_ACCESS_CODE;
    constexpr GX_RESOURCE_ID S = GX_STRING_ID_T_SERV_ACCESS_CODE;
    constexpr GX_RESOURCE_ID F = GX_STRING_ID_T_FAC_ACCESS_CODE;
    const struct {
        const char* code;
        GX_RESOURCE_ID prompt;
        const char* screen;
        GX_RESOURCE_ID crumb;
        GX_RESOURCE_ID content; // the title of an entry, the message by id, or 0
        const char* text;       // the start of a composed message, or ""
    } cases[] = {
        {"10", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_NONE, ""},
        {"11", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_MMDDHHMMAM, ""},
        {"12", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_MMDDHHMMSS, ""},
        {"13", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_DDMMMHHMMAM, ""},
        {"14", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_HHMM_AM, ""},
        {"15", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_MMM_DD_HHMM_24, ""},
        {"16", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_MMM_DD_HHMMSS_24, ""},
        {"17", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_DDMMM_HHMM_24, ""},
        {"18", O, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_S_HOME_TIME_HHMM_24, ""},
        {"40", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_MAIN_CHBR_P_VAL, ""},
        {"41", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_MAIN_CHBR_I_VAL, ""},
        {"42", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_MAIN_CHBR_D_VAL, ""},
        {"47", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_SECDLYDRCLSED, ""},
        {"48", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_30C, ""},
        {"49", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_40C, ""},
        {"50", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_50C, ""},
        {"51", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_60C, ""},
        {"52", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_70C, ""},
        {"53", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_LIMIT_FACTOR, ""},
        {"123", S, "SelectFileScreen", GX_STRING_ID_T_UPDATEFIRMWARE, GX_STRING_ID_T_SELECTUPDATEFIL, ""},
        {"140", F, "MsgNavScreen", GX_STRING_ID_T_LOAD_WAVE_FILES, GX_STRING_ID_S_WAV_CONFIRM, ""},
        {"147", F, "MsgNavScreen", GX_STRING_ID_T_RECORD_TUNING, GX_STRING_ID_S_REC_TUNE_CNFRM, ""},
        {"148", F, "MsgNavScreen", GX_STRING_ID_T_RECORD_TUNING, GX_STRING_ID_S_RC_TE_CNL_CNFRM, ""},
        {"150", S, "MsgNavScreen", GX_STRING_ID_T_BACKUP_FIRMWARE, 0,
         "\rBackup firmware to USB\r\rVersion 00-05-00\r\r4068219_TLQ_00_05_00.imx"},
        {"410", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "\r\rActivate MainScreen\rPID Monitor."},
        {"411", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "\r\rActivate MainScreen\rUSB Diagnostic"},
        {"467", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "SD card status and identity (CID)"},
        {"468", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "JRW media commissioning 468\rState: "},
        {"469", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0,
         "This service was retired in firmware 00.05"},
        {"470", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0,
         "This service was retired in firmware 00.05"},
        {"471", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0,
         "This service was retired in firmware 00.05"},
        {"472", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0,
         "This service was retired in firmware 00.05"},
        {"473", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "Configuration semantic status"},
        {"474", O, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0,
         "This service was retired in firmware 00.05"},
        {"475", O, "MsgNavScreen", GX_STRING_ID_T_SETCLOCKCALIBRA, 0,
         "\rRTC Calibration Settings\r\rDisabled"},
        {"476", O, "SelectFromListScreen", GX_STRING_ID_U_RTC, GX_STRING_ID_T_SET_OFFSET_DAY, ""},
        {"477", F, "MsgNavScreen", GX_STRING_ID_T_CALIBRATE_CLOCK, GX_STRING_ID_S_TIME_CAL_CNFRM, ""},
        {"478", F, "MsgNavScreen", GX_STRING_ID_T_TIME_ACCURACY, GX_STRING_ID_S_RTC_ACCTSTCNFRM, ""},
        {"480", 0, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "No active run  |  Enter service 489"},
        {"481", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "SD qualification service 481"},
        {"485", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "Firmware SD qualification"},
        {"488", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "Manually continue the saved SD"},
        {"489", F, "MsgNavScreen", GX_STRING_ID_T_DIAGNOSTICS, 0, "Service 489 endurance plan"},
        {"501", O, "MsgNavScreen", GX_STRING_ID_T_CALIBRATE_DOOR, 0,
         "\rDoor 1 Switch Calibration\r\rDoor Closed = "},
        {"502", O, "MsgNavScreen", GX_STRING_ID_T_DOOR_CNT, GX_STRING_ID_S_DOOR_CNT_QSTN, ""},
        {"503", O, "MsgNavScreen", GX_STRING_ID_T_CALIBRATE_DOOR, 0,
         "\r\rDoor 2 Switch Calibration\r\rDoor Closed "},
        {"504", O, "MsgNavScreen", GX_STRING_ID_T_RSET_TO_FCTRY, GX_STRING_ID_S_FCTRY_CNFRM, ""},
        {"505", O, "DataEntryScreen", GX_STRING_ID_T_CAL_4MA_CRUMB, GX_STRING_ID_S_SET_4MA_OUTPUT, ""},
        {"506", O, "DataEntryScreen", GX_STRING_ID_T_CRUMB_CAL_20MA, GX_STRING_ID_S_SET_20_MA_OUTPUT, ""},
        {"507", O, "SelectFromListScreen", GX_STRING_ID_T_SELECT_DOOR_SENSOR,
         GX_STRING_ID_T_SELECT_DOOR_SENSOR, ""},
        {"510", O, "SelectFromListScreen", GX_STRING_ID_T_CHNG_MDL, GX_STRING_ID_T_SLCT_MDL_NMBR, ""},
        {"511", O, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_ENTER_SN, ""},
        {"512", O, "KeyboardScreen", GX_STRING_ID_T_PART_ID, GX_STRING_ID_T_ENTER_PARTID, ""},
        {"513", O, "MsgNavScreen", GX_STRING_ID_T_DISABLE_DR_ALRM, GX_STRING_ID_S_DR_DSBLE_CNFRM, ""},
        {"514", O, "MsgNavScreen", GX_STRING_ID_T_CALIBRATE_TEMP, GX_STRING_ID_S_TEMP_OFFSET_ADJ,
         "\r\r\r\rCurrent offset  0.0"},
        {"524", O, "MsgNavScreen", GX_STRING_ID_T_RSET_TO_FCTRY, GX_STRING_ID_S_SOFT_FAC_CNFRM, ""},
        {"750", O, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_NEW_PASSCODE, ""},
        {"999", 0, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_INVALID_CODE, ""},
        {"99999", 0, "MsgNavScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_INVALID_CODE, ""},
        {"0047", F, "TenKeyScreen", GX_STRING_ID_T_SVC_FUNCTION, GX_STRING_ID_T_I_SECDLYDRCLSED, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("code ") + c.code);
        appAccessControl_EndSession();
        enterCode(c.code);
        EXPECT_EQ(promptShown(), c.prompt);
        if (c.prompt != 0) {
            answerPrompt();
        }
        ASSERT_EQ(shown_name(), c.screen);
        EXPECT_EQ(crumbShown(), c.crumb);
        const std::string screen = c.screen;
        if (screen == "MsgNavScreen") {
            EXPECT_EQ(messageId(), c.content);
            EXPECT_EQ(messageText().substr(0, std::strlen(c.text)), c.text);
        } else if (screen == "TenKeyScreen") {
            EXPECT_EQ(S_Tenkey.gxStrIdTitle, c.content);
        } else if (screen == "DataEntryScreen") {
            EXPECT_EQ(S_DataEntry.gxStrIdTitle, c.content);
        } else if (screen == "SelectFromListScreen") {
            EXPECT_EQ(S_SelectFromList.gxStrIdTitle, c.content);
        } else if (screen == "KeyboardScreen") {
            EXPECT_EQ(S_KeyboardEntry.gxStrIdTitle, c.content);
        } else if (screen == "SelectFileScreen") {
            EXPECT_EQ(S_SelectFile.gxStrIdTitle, c.content);
        }
    }
}

TEST_F(ServiceScreens, CodesZeroAndOnePlayASoundAndAnEmptyEntryIsCodeZero) {
    const struct {
        const char* code;
        uint8_t sound;
    } cases[] = {{"", SOUND_0}, {"0", SOUND_0}, {"1", SOUND_1}, {"00001", SOUND_1}};
    for (const auto& c : cases) {
        gAudioControlState = AUDIO_IDLE;
        gCurrentSound = 3;
        enterCode(c.code);
        EXPECT_EQ(gAudioControlState, AUDIO_START_PLAYING) << '"' << c.code << '"';
        EXPECT_EQ(gCurrentSound, c.sound) << '"' << c.code << '"';
        EXPECT_TRUE(settingsMenuShown()) << shown_name();
    }
}

TEST_F(ServiceScreens, WithoutADriveTheUsbServicesSaySoAtTheirLevel) {
    gIsUsbStickMounted = 0;
    const struct {
        const char* code;
        GX_RESOURCE_ID prompt;
        GX_RESOURCE_ID crumb;
    } cases[] = {
        {"140", GX_STRING_ID_T_FAC_ACCESS_CODE, GX_STRING_ID_T_SVC_FUNCTION},
        {"147", GX_STRING_ID_T_FAC_ACCESS_CODE, GX_STRING_ID_T_SVC_FUNCTION},
        {"150", GX_STRING_ID_T_SERV_ACCESS_CODE, GX_STRING_ID_T_BACKUP_FIRMWARE},
        {"123", GX_STRING_ID_T_SERV_ACCESS_CODE, GX_STRING_ID_T_UPDATEFIRMWARE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        appAccessControl_EndSession();
        enterCode(c.code);
        EXPECT_EQ(promptShown(), c.prompt);
        answerPrompt();
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        EXPECT_EQ(crumbShown(), c.crumb);
        EXPECT_EQ(messageId(), GX_STRING_ID_T_NO_USB_FOUND);
    }
    // A drive without an update image: the same message for the update.
    gIsUsbStickMounted = 1;
    gNumberOfUpdateFileNames = 0;
    enterCode("123");
    EXPECT_EQ(messageId(), GX_STRING_ID_T_NO_USB_FOUND);
}

// The firmware update asks for the service level on every screen, opens the list on the last
// name and raises its request word only after the progress screen is shown.
TEST_F(ServiceScreens, TheFirmwareUpdateNeedsTheServiceLevelAndRequestsTheChosenImage) {
    gRamConfig.Ui_AccessCodes.Operator = 0; // operator screens open unasked
    appMenuSettings_UpdateFirmware_SelectFile();
    EXPECT_EQ(promptShown(), GX_STRING_ID_T_SERV_ACCESS_CODE);
    answerPrompt();
    ASSERT_EQ(shown_name(), "SelectFileScreen");
    EXPECT_EQ(S_SelectFile.uintCurrentIndex, 1u) << "opens on the last name";
    click(IDB_SELECT_FILE_TASK_BTN_9);
    EXPECT_EQ(gUpdateFileNameIndex, 1u);
    EXPECT_EQ(messageId(), GX_STRING_ID_S_FW_UPDATE_MSG);
    EXPECT_EQ(messageText(), "\r\r\r\rSECOND.IMX");
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(messageId(), GX_STRING_ID_S_DO_FACT_RESET);
    gGenericProgressPercent = 55;
    click(IDB_GMNS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "ProgressScreen");
    EXPECT_EQ(gGenericProgressPercent, 0u);
    EXPECT_EQ(gIsUpdateCode, 1u);
    EXPECT_NE(std::string(S_Progress.Cache.char512).find("SECOND.IMX"), std::string::npos);

    // An operator session alone never reaches the list.
    appAccessControl_EndSession();
    gIsUpdateCode = 0;
    appMenuSettings_UpdateFirmware_SelectFile();
    EXPECT_EQ(promptShown(), GX_STRING_ID_T_SERV_ACCESS_CODE);
    click(IDC_TKS_TASK_BTN_0);
    EXPECT_EQ(shown_name(), "MainScreen");
    EXPECT_EQ(gIsUpdateCode, 0u);
}

// The 4-20 mA output follows the entry only once the entry is shown: not while its code is asked
// for, not after the code is refused or the prompt left, and never after the entry is left.
TEST_F(ServiceScreens, TheLoopCalibrationStartsOnlyWhenItsEntryIsShownAndEndsWhenItIsLeft) {
    gCurrentEditValueInteger = 3000; // left by an earlier entry
    enterCode("505");
    EXPECT_EQ(promptShown(), GX_STRING_ID_T_OPER_ACCESS_CODE);
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u) << "armed before the code";
    click(IDC_TKS_TASK_BTN_0); // the prompt cancelled
    EXPECT_EQ(shown_name(), "MainScreen");
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u);
    // Another data entry opened later does not start the calibration either.
    newDataEntryScreen_Int(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen), appMain, 0,
                           appMain, 0, 0, "", 0, "", 0, "", 0, "", 5, 0, 10, 5, nullptr);
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u) << "a dropped calibration started later";
    appMain();

    enterCode("506");
    typeOnTenKey("1111"); // a wrong code
    click(IDC_TKS_TASK_BTN_9);
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u) << "armed after a refused code";

    appAccessControl_EndSession();
    gRamConfig.Counts_20_ma_Out = 3300;
    enterCode("506");
    answerPrompt();
    ASSERT_EQ(shown_name(), "DataEntryScreen");
    EXPECT_EQ(gCalibratingCurrentLoopKey, CURRENT_LOOP_CAL_20MA_REQUEST);
    EXPECT_EQ(gCurrentEditValueInteger, 3300u) << "the output follows the value shown";
    click(IDB_DATAENTRY_INCVAL_BTN);
    EXPECT_EQ(gCurrentEditValueInteger, 3301u);
    timer(); // the idle time-out
    EXPECT_EQ(shown_name(), "MainScreen");
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u);
}

TEST_F(ServiceScreens, TheLoopEndPointsAreSavedWithTheirMarks) {
    gRamConfig.Ui_AccessCodes.Operator = 0;
    gRamConfig.Is_4_20_Calibrated = 1;
    enterCode("506");
    click(IDB_DATAENTRY_INCVAL_BTN, 2);
    gIsSaveConfigToEeprom = 0;
    click(IDB_DATAENTRY_TASK_BTN_9);
    EXPECT_EQ(gRamConfig.Counts_20_ma_Out, 3278u) << "the default 3276 and two steps";
    EXPECT_EQ(gRamConfig.Is_4_20_Calibrated, 3u);
    EXPECT_EQ(gIsSaveConfigToEeprom, 1u);
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u);
    EXPECT_TRUE(settingsMenuShown()) << shown_name();
}

// Entries the configuration's validation would reject (the heating would stop) are refused before
// they are stored; the rest are stored with a save request.
TEST_F(ServiceScreens, TenKeyEntriesAreRefusedWhenTheConfigurationWouldRejectThem) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    const float i40 = gRamConfig.MainTemp_Ilim_40C;
    const struct {
        const char* code;
        const char* entry;
        bool stored;
        const char* what;
    } cases[] = {
        {"47", "0", false, "loop seconds 0"},
        {"47", "601", false, "loop seconds above the range"},
        {"47", "600", true, "loop seconds at the maximum"},
        {"53", "0", false, "an exact 0"},
        {"53", "1000", true, "the factor at its maximum"},
        {"53", "0.1", true, "a small factor"},
        {"48", "999", false, "the 30 C limit above the 40 C one"},
        {"52", "1000", true, "the 70 C limit at the maximum"},
        {"511", "4294967296", false, "a serial number beyond 32 bits"},
        {"511", "99999999", true, "the largest serial number"},
        {"750", "9999", true, "an operator code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " <- " + c.entry + ": " + c.what);
        const S_Config before = gRamConfig;
        gIsSaveConfigToEeprom = 0;
        enterCode(c.code);
        ASSERT_EQ(shown_name(), "TenKeyScreen");
        for (int i = 0; i < 12; ++i) {
            click(IDC_BTN_TEN_KEY_BACKSPACE);
        }
        for (const char* k = c.entry; *k != '\0'; ++k) {
            click(*k == '.' ? IDC_BTN_TEN_KEY_DECIMAL_POINT : keyOf(*k));
        }
        click(IDC_TKS_TASK_BTN_9);
        if (c.stored) {
            EXPECT_TRUE(settingsMenuShown()) << shown_name();
            EXPECT_EQ(gIsSaveConfigToEeprom, 1u);
            EXPECT_NE(std::memcmp(&before, &gRamConfig, sizeof(S_Config)), 0);
            S_Config check = gRamConfig;
            EXPECT_EQ(AppConfigCheckSemantics(&check).Findings, 0u) << "the stored record stays valid";
        } else {
            EXPECT_EQ(shown_name(), "MsgNavScreen");
            EXPECT_EQ(messageId(), GX_STRING_ID_T_INPUT_ERROR);
            EXPECT_EQ(gIsSaveConfigToEeprom, 0u);
            EXPECT_EQ(std::memcmp(&before, &gRamConfig, sizeof(S_Config)), 0) << "nothing stored";
        }
    }
    EXPECT_EQ(gRamConfig.MainTemp_LoopSeconds, 600u);
    EXPECT_EQ(gRamConfig.MainTemp_Ilim_Factor, 0.10005f);
    EXPECT_EQ(gRamConfig.MainTemp_Ilim_70C, 1000.0f);
    EXPECT_EQ(gRamConfig.MainTemp_Ilim_40C, i40);
    EXPECT_EQ(gRamConfig.Sys_SerialNumber, 99999999u);
    EXPECT_EQ(gRamConfig.Ui_AccessCodes.Operator, 9999u);
}

TEST_F(ServiceScreens, AnEmptyPartIdIsRefusedAndAnyOtherStored) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    std::strcpy(gRamConfig.PartId, "WQT833");
    enterCode("512");
    ASSERT_EQ(shown_name(), "KeyboardScreen");
    click(IDC_BTN_KEY_CLEAR_INPUT); // empties the entry
    gIsSaveConfigToEeprom = 0;
    click(IDC_KBS_TASK_BTN_9);
    EXPECT_EQ(messageId(), GX_STRING_ID_T_INPUT_ERROR);
    EXPECT_STREQ(gRamConfig.PartId, "WQT833");
    EXPECT_EQ(gIsSaveConfigToEeprom, 0u);

    enterCode("512");
    click(IDC_BTN_KEY_BACKSPACE);
    click(IDC_BTN_KEY_7);
    click(IDC_KBS_TASK_BTN_9);
    EXPECT_STREQ(gRamConfig.PartId, "WQT837");
    EXPECT_EQ(gIsSaveConfigToEeprom, 1u);
    EXPECT_EQ(messageText(), "\r\rNew Part ID Entered\r\rWQT837");
}

TEST_F(ServiceScreens, AModelChangeIsSavedAndItsPartIdOnlyWhenConfirmed) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    std::strcpy(gRamConfig.PartId, "CUSTOM-1");
    gRamConfig.Sys_ModelNumber = 7; // TLQ14
    enterCode("510");
    click(IDB_SELECT_FROM_LIST_INCVAL_BTN); // TLQ14-2
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    EXPECT_EQ(gRamConfig.Sys_ModelNumber, 8u);
    EXPECT_STREQ(S_CurrentHeader.charModel, "TLQ14-2");
    EXPECT_EQ(messageId(), GX_STRING_ID_U_UPD_PRTID_TOO);
    EXPECT_EQ(messageText(), "\r\r\r\rContinue = WQT1447-E\rCancel = CUSTOM-1");
    click(IDB_GMNS_TASK_BTN_0); // cancel: the part ID stays
    EXPECT_STREQ(gRamConfig.PartId, "CUSTOM-1");

    enterCode("510");
    click(IDB_SELECT_FROM_LIST_DECVAL_BTN); // TLQ14
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(gRamConfig.Sys_ModelNumber, 7u);
    EXPECT_STREQ(gRamConfig.PartId, "WQT1447");
}

// A stop never touches the hand-over words: a buffer still waiting for the USB thread keeps its
// count, and the control thread hands over what the stopped recording left on its next pass.
TEST_F(ServiceScreens, CancellingATuningRecordingNeverOverwritesAPendingHandOver) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    gIsRecordingPidTuneValues = 1;
    gIsActiveTuneBuffer = 2;
    gTuneRecordIndex = 17;
    gBufferToSave = 1;
    gRecordsToSave = 60;
    gTuneBufferSaving = 1;
    gIsWritePidTuningFile = 1;
    enterCode("148");
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(gBufferToSave, 1u);
    EXPECT_EQ(gRecordsToSave, 60u);
    EXPECT_EQ(gIsWritePidTuningFile, 1u);
    EXPECT_EQ(gPidTuneRequest, PID_TUNE_REQUEST_STOP);
    EXPECT_TRUE(settingsMenuShown());

    enterCode("147");
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(gPidTuneRequest, PID_TUNE_REQUEST_START);
}

TEST_F(ServiceScreens, TheDoorCalibrationStoresTheHalfwayThresholdOfAGoodRangeOnly) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    const struct {
        const char* code;
        uint32_t closed;
        uint32_t open;
        bool stored;
        uint32_t threshold;
        const char* report;
    } cases[] = {
        {"501", 1000, 1029, false, 0,
         "Calibration Values Door 1\r\r--- RANGE ERROR ---\r\rClosed = 1000,\rOpen = 1029"},
        {"501", 1000, 1030, true, 1015,
         "Calibration Values Door 1\r--- SAVED ---\r\rClosed = 1000,\rOpened = 1030,\rMid-Point = 1015"},
        {"503", 2000, 1000, true, 1500,
         "Calibration Values Door 2\r\r--- SAVED ---\r\rC = 2000, O = 1000, Tr = 1500"},
        {"503", 2000, 1990, false, 0,
         "Calibration Values Door 2\r\r--- RANGE ERROR ---\r\rClosed = 2000, Open = 1990"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        gRamConfig.Door_1_ClosedCounts = gRamConfig.Door_1_AjarCounts = 7;
        gRamConfig.Door_2_ClosedCounts = gRamConfig.Door_2_AjarCounts = 7;
        enterCode(c.code);
        click(IDB_GMNS_TASK_BTN_9); // start: close the door
        EXPECT_EQ(messageId(), GX_STRING_ID_S_CLOSE_DOOR);
        (std::strcmp(c.code, "501") == 0 ? gDoorSwitchAdCts_1 : gDoorSwitchAdCts_2) = c.closed;
        click(IDB_GMNS_TASK_BTN_9);
        EXPECT_EQ(messageId(), GX_STRING_ID_T_DOOR1_5_INCHES);
        (std::strcmp(c.code, "501") == 0 ? gDoorSwitchAdCts_1 : gDoorSwitchAdCts_2) = c.open;
        click(IDB_GMNS_TASK_BTN_9);
        EXPECT_EQ(messageText(), c.report);
        const bool door_1 = std::strcmp(c.code, "501") == 0;
        const uint32_t closed = door_1 ? gRamConfig.Door_1_ClosedCounts : gRamConfig.Door_2_ClosedCounts;
        const uint32_t ajar = door_1 ? gRamConfig.Door_1_AjarCounts : gRamConfig.Door_2_AjarCounts;
        EXPECT_EQ(closed, c.stored ? c.closed : 7u);
        EXPECT_EQ(ajar, c.stored ? c.threshold : 7u);
        click(IDB_GMNS_TASK_BTN_9);
        EXPECT_TRUE(settingsMenuShown());
    }
}

TEST_F(ServiceScreens, TheTemperatureOffsetIsSteppedOrTypedWithinTenDegrees) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    // Stepwise, from the temperature control menu.
    gRamConfig.MainTemp_Offset = 9.95f;
    gCalibratingCurrentLoopKey = CURRENT_LOOP_CAL_4MA_REQUEST;
    appMenuTempCtrl_Calibrate();
    EXPECT_EQ(gCalibratingCurrentLoopKey, 0u);
    ASSERT_EQ(shown_name(), "SelectWarningMsgScreen");
    click(IDB_SWM_SLCT_BTN_INC);
    EXPECT_FLOAT_EQ(gRamConfigCache.MainTemp_Offset, 10.0f);
    EXPECT_FLOAT_EQ(gRamConfig.MainTemp_Offset, 9.95f) << "the live record waits for the save";
    click(IDB_SWM_TASK_BTN_9);
    EXPECT_FLOAT_EQ(gRamConfig.MainTemp_Offset, 10.0f);
    // A stored offset that is no number: the stepwise save refuses it, the typed entry starts at 0.
    gRamConfig.MainTemp_Offset = NAN;
    appMenuTempCtrl_Calibrate();
    click(IDB_SWM_TASK_BTN_9);
    EXPECT_EQ(messageId(), GX_STRING_ID_T_ERR_OOR_NOREC);
    EXPECT_TRUE(std::isnan(gRamConfig.MainTemp_Offset));
    enterCode("514");
    click(IDB_GMNS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "DataEntryScreen");
    EXPECT_FLOAT_EQ(S_DataEntry.floatCurrentEditValue, 0.0f);
    // Typed: a value within a tenth of zero is stored as 0.0.
    gRamConfig.MainTemp_Offset = 0.3f;
    enterCode("514");
    click(IDB_GMNS_TASK_BTN_9);
    S_DataEntry.floatCurrentEditValue = -0.05f;
    click(IDB_DATAENTRY_TASK_BTN_9);
    EXPECT_EQ(gRamConfig.MainTemp_Offset, 0.0f);
    EXPECT_FALSE(std::signbit(gRamConfig.MainTemp_Offset));
    EXPECT_EQ(messageText(), "\rTemperature offset changed\r\rOld Offset  0.3\r\rNew Offset  0.0");
}

TEST_F(ServiceScreens, TheClockStepIsStoredWithItsDirectionOrClearedWithStepZero) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    gRamConfig.R_RTC__RADJ_b_ADJ = 3;
    gRamConfig.R_RTC__RADJ_b_PMADJ = 1;
    enterCode("476");
    click(IDB_SELECT_FROM_LIST_INCVAL_BTN, 2);
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    EXPECT_EQ(gRamConfig.R_RTC__RADJ_b_ADJ, 5u);
    EXPECT_EQ(messageId(), GX_STRING_ID_S_TM_OFFSET_CHICE);
    click(IDB_GMNS_TASK_BTN_0); // minus: subtract
    EXPECT_EQ(gRamConfig.R_RTC__RADJ_b_PMADJ, 2u);
    EXPECT_EQ(gRamConfig.R_RTC__RCR2_b_AADJE, 1u);
    EXPECT_EQ(gRamConfig.R_RTC__RCR2_b_AADJP, 1u);
    enterCode("475");
    EXPECT_EQ(messageText(), "\rRTC Calibration Settings\r\rSubtract 1.3 seconds per day.");

    enterCode("476");
    click(IDB_SELECT_FROM_LIST_DECVAL_BTN, 10);
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    EXPECT_TRUE(settingsMenuShown()) << "no direction asked";
    EXPECT_EQ(gRamConfig.R_RTC__RADJ_b_ADJ, 0u);
    EXPECT_EQ(gRamConfig.R_RTC__RADJ_b_PMADJ, 0u);
    EXPECT_EQ(gRamConfig.R_RTC__RCR2_b_AADJE, 0u);
    EXPECT_EQ(gRamConfig.R_RTC__RCR2_b_AADJP, 0u);
}

// The whole-card erase needs the factory level from the home notice as from the dashboard; a
// refused request shows whatever level the session has, and each way in leads back its way.
TEST_F(ServiceScreens, TheCardInitializationNeedsTheFactoryLevelOnEveryWayIn) {
    appJrwMediaHomeFirstWarning();
    EXPECT_EQ(promptShown(), GX_STRING_ID_T_FAC_ACCESS_CODE) << "the home notice's way in";
    click(IDC_TKS_TASK_BTN_0);
    EXPECT_EQ(shown_name(), "MainScreen");

    appJrwMediaHomeFirstWarning();
    answerPrompt();
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(messageText().substr(0, 28), "JRW whole-card commissioning");
    click(IDB_GMNS_TASK_BTN_0); // cancel: back home
    EXPECT_EQ(shown_name(), "MainScreen");

    // The card in the slot is not eligible (nothing detected): the request is refused, and the
    // refusal shows without a code even when the session has ended meanwhile.
    appJrwMediaHomeFirstWarning();
    answerPrompt();
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(messageText().substr(0, 13), "FINAL WARNING");
    appAccessControl_EndSession();
    click(IDB_GMNS_TASK_BTN_9);
    ASSERT_EQ(shown_name(), "MsgNavScreen");
    EXPECT_EQ(promptShown(), 0);
    EXPECT_EQ(messageText(),
              "\r\rJRW initialization was not started.\rRequest status: 0x1D\r\rReturn to service "
              "468 and review the current media state.");
    click(IDB_GMNS_TASK_BTN_9);
    EXPECT_EQ(shown_name(), "MainScreen") << "back to where it was entered";

    // From the dashboard's way in, cancel leads back to the dashboard.
    enterCode("468");
    answerPrompt();
    appJrwMediaServiceFirstWarning();
    click(IDB_GMNS_TASK_BTN_0);
    EXPECT_EQ(messageText().substr(0, 27), "JRW media commissioning 468");
}

// A code prompt shows one star a digit; the service-code entry and the value entries show digits.
TEST_F(ServiceScreens, ACodePromptMasksTheCodeTyped) {
    enterCode("504");
    ASSERT_EQ(promptShown(), GX_STRING_ID_T_OPER_ACCESS_CODE);
    const ULONG style = gx_widget_of(&TenKeyScreen.TenKeyScreen_TenKeyInputBox)->gx_widget_style;
    EXPECT_NE(style & GX_STYLE_TEXT_INPUT_PASSWORD, 0u);
    click(IDC_TKS_TASK_BTN_0);
    appMenuSettings_SpecialFunction_EnterCode();
    EXPECT_EQ(gx_widget_of(&TenKeyScreen.TenKeyScreen_TenKeyInputBox)->gx_widget_style &
                  GX_STYLE_TEXT_INPUT_PASSWORD,
              0u);
}

// The status reports in the small font are the longest texts of the message screen: every line
// of each, as the text box wraps it at its width, fits the box at the font's line pitch and the
// view's line space.
TEST_F(ServiceScreens, TheStatusReportsFitTheMessageBoxWhole) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    const char* codes[] = {"467", "468", "473"};
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        enterCode(code);
        ASSERT_EQ(shown_name(), "MsgNavScreen");
        const std::string text = messageText();
        GX_MULTI_LINE_TEXT_VIEW& view = MsgNavScreen.MsgNavScreen_ContentText;
        const tlq::test::text_layout::Fit fit = tlq::test::text_layout::measure(gx_widget_of(&view), text);
        EXPECT_GE(fit.lines, 7);
        EXPECT_TRUE(fit.ok) << fit.why;
    }
}

// Every screen a service code opens (with the code its level asks for), and each page of the SD
// card's erase dialogue: every text on it is drawn whole inside its widget (wrapped as the widget
// wraps it) and clear of the keys, buttons and texts drawn over it.
TEST_F(ServiceScreens, EveryScreenOfTheServiceCodesShowsItsTextsWhole) {
    using tlq::test::text_layout::screen_problems;
    for (const S_ServiceCode& row : gServiceCodeTable) {
        const std::string code = std::to_string(row.First);
        SCOPED_TRACE("code " + code);
        appAccessControl_EndSession();
        enterCode(code);
        if (promptShown() != 0) {
            EXPECT_EQ(screen_problems(shown()), "") << "its code prompt";
            answerPrompt();
        }
        EXPECT_EQ(screen_problems(shown()), "") << shown_name();
    }

    appAccessControl_EndSession();
    appJrwMediaHomeFirstWarning();
    answerPrompt();
    ASSERT_EQ(messageText().substr(0, 28), "JRW whole-card commissioning");
    EXPECT_EQ(screen_problems(shown()), "") << "the first warning";
    click(IDB_GMNS_TASK_BTN_9);
    ASSERT_EQ(messageText().substr(0, 13), "FINAL WARNING");
    EXPECT_EQ(screen_problems(shown()), "") << "the final warning";
    click(IDB_GMNS_TASK_BTN_9);
    ASSERT_EQ(messageText().substr(0, 37), "\r\rJRW initialization was not started.");
    EXPECT_EQ(screen_problems(shown()), "") << "the refused request";
}

// The SD Card Thread in the middle of a change of the card's status (its counter odd, a field
// changed) for as long as it likes: services 467 and 468 do not wait and take no half-changed
// copy; they show the last whole copy, and the new one once the change has ended.
TEST_F(ServiceScreens, TheCardScreensShowTheLastWholeStatusWhileItChanges) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    sdCardStatusWriteBegin();
    gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
    gJrwMediaStatus.SectorCount = 4096;
    gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
    sdCardStatusWriteEnd();
    enterCode("468");
    const std::string ready = messageText();
    ASSERT_NE(std::string::npos, ready.find("State: JRW triple media 2.0 ready\r")) << ready;
    enterCode("467");
    const std::string identity = messageText();
    ASSERT_NE(std::string::npos, identity.find("Status: Installed - JRW 2.0 ready\r")) << identity;

    sdCardStatusWriteBegin();
    gJrwMediaStatus.State = JRW_MEDIA_STATE_IO_ERROR;
    gSdCardDetectionStatus.State = SD_CARD_DETECTION_READ_ERROR;
    enterCode("468");
    EXPECT_EQ(ready, messageText());
    enterCode("467");
    EXPECT_EQ(identity, messageText());
    gJrwMediaStatus.SectorCount = 0;
    sdCardStatusWriteEnd();

    enterCode("468");
    EXPECT_NE(std::string::npos, messageText().find("State: Media I/O error\r")) << messageText();
    enterCode("467");
    EXPECT_NE(std::string::npos, messageText().find("Status: Installed - read error\r")) << messageText();
}

// The first line of service 473's text: its findings.
std::string findingsLine(const std::string& text) {
    const std::size_t at = text.find("Findings: ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\r', at) - at);
}

// Service 473 opened while the Misc thread is in the middle of publishing a new semantic status
// (a save that found the record without a model: findings written, the rest not yet): the screen
// shows the status before the change, whole, never one half changed, and the new one once it is
// published.
TEST_F(ServiceScreens, TheConfigurationStatusIsNeverShownHalfChanged) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    S_Config good;
    AppConfigBuildFactoryDefaults(&good, 4711);
    AppConfigValidateSemantics(&good, nullptr); // the status before: no findings
    enterCode("473");
    const std::string before = messageText();
    ASSERT_EQ("Findings: 0x00000000", findingsLine(before));

    sdCardPublicationBegin(&gConfigSemanticStatusSequence); // the Misc thread begins its change
    gConfigSemanticStatus.Findings = CONFIG_FINDING_MODEL_IDENTITY;
    enterCode("473");
    EXPECT_EQ(before, messageText());
    gConfigSemanticStatus.CommissioningRequired = 1;
    gConfigSemanticStatus.ControlsInhibited = 5;
    sdCardPublicationEnd(&gConfigSemanticStatusSequence);

    enterCode("473");
    EXPECT_EQ("Findings: 0x00000001", findingsLine(messageText()));
    EXPECT_NE(std::string::npos, messageText().find("Controls inhibited: 5\r"));
}

// ----- stores in order, seen at the store itself (exploration build) -----
//
// The exploration build's memory hooks let a test stand between two stores of the firmware, as an
// interrupt and the thread it readies can on the board (tx_sim_explore_watch_writes). Other builds
// skip these tests; scripts/explore.sh runs them.
class ServiceStoreOrder : public ServiceScreens {
  protected:
    void SetUp() override {
        if (!tx_sim_explore_built()) {
            GTEST_SKIP() << "needs the exploration build's memory hooks (scripts/explore.sh)";
        }
        ServiceScreens::SetUp();
    }
    void TearDown() override { tx_sim_explore_watch_off(); }
};

// The clock fields of service 476 as the Misc thread would save them.
struct ClockFields {
    std::uint32_t adj, pmadj, aadje, aadjp;
    bool operator==(const ClockFields&) const = default;
};
[[maybe_unused]] void PrintTo(const ClockFields& f, std::ostream* os) {
    *os << "ADJ " << f.adj << " PMADJ " << f.pmadj << " AADJE " << f.aadje << " AADJP " << f.aadjp;
}
ClockFields clockFields() {
    return {gRamConfig.R_RTC__RADJ_b_ADJ, gRamConfig.R_RTC__RADJ_b_PMADJ, gRamConfig.R_RTC__RCR2_b_AADJE,
            gRamConfig.R_RTC__RCR2_b_AADJP};
}
std::vector<ClockFields> g_at_request;

// Service 476 and its direction question raise the save request after the clock's fields: a save
// the Misc thread serves at the moment the request word is written already takes the fields the
// screen leaves.
TEST_F(ServiceStoreOrder, TheClockStepsSaveRequestComesAfterItsFields) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    gRamConfig.R_RTC__RADJ_b_ADJ = 3;
    gRamConfig.R_RTC__RADJ_b_PMADJ = 1;
    g_at_request.clear();
    tx_sim_explore_watch_writes(
        &gIsSaveConfigToEeprom, sizeof(gIsSaveConfigToEeprom),
        [](void*) {
            // The request is being raised: what a save served right now would take.
            g_at_request.push_back(clockFields());
        },
        nullptr);
    enterCode("476");
    click(IDB_SELECT_FROM_LIST_INCVAL_BTN, 2);
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    ASSERT_EQ(g_at_request.size(), 1u);
    EXPECT_EQ(g_at_request.back(), clockFields());
    EXPECT_EQ(g_at_request.back(), (ClockFields{5, 1, 1, 1}));
    click(IDB_GMNS_TASK_BTN_0); // minus: subtract
    ASSERT_EQ(g_at_request.size(), 2u);
    EXPECT_EQ(g_at_request.back(), (ClockFields{5, 2, 1, 1}));

    enterCode("476");
    click(IDB_SELECT_FROM_LIST_DECVAL_BTN, 10);
    click(IDB_SELECT_FROM_LIST_TASK_BTN_9);
    ASSERT_EQ(g_at_request.size(), 3u);
    EXPECT_EQ(g_at_request.back(), (ClockFields{0, 0, 0, 0}));
}

// Service 473 opened while the Misc thread stores the semantic status it publishes (a validation
// that found a record without a valid model). On the board the store of the block takes several
// instructions and the GUI thread may preempt it between two: at the store the block is marked as
// changing, so that no reader copies it then, and the screen shows the status before the change,
// whole, and the new one after it.
struct MidChange {
    int stores = 0;
    bool copied = true;
    std::string shown;
};
MidChange g_mid_change;

TEST_F(ServiceStoreOrder, TheConfigurationStatusOpenedMidChangeIsTheOneBefore) {
    gRamConfig.Ui_AccessCodes = {0, 0, 0};
    S_Config good;
    AppConfigBuildFactoryDefaults(&good, 4711);
    AppConfigValidateSemantics(&good, nullptr);
    enterCode("473");
    const std::string before = messageText();
    ASSERT_EQ("Findings: 0x00000000", findingsLine(before));

    g_mid_change = {};
    tx_sim_explore_watch_writes(
        &gConfigSemanticStatus, sizeof(gConfigSemanticStatus),
        [](void*) {
            if (++g_mid_change.stores == 1) {
                S_ConfigSemanticStatus copy;
                g_mid_change.copied = AppConfigCopySemanticStatus(&copy);
                appConfigSemanticStatus();
                g_mid_change.shown = messageText();
            }
        },
        nullptr);
    S_Config unmodelled = good;
    unmodelled.Sys_ModelNumber = TLQ_MODEL_COUNT;
    AppConfigValidateSemantics(&unmodelled, nullptr);
    tx_sim_explore_watch_off();
    ASSERT_GE(g_mid_change.stores, 1);
    EXPECT_FALSE(g_mid_change.copied) << "the block was not marked as changing at its store";
    EXPECT_EQ(before, g_mid_change.shown);

    enterCode("473");
    EXPECT_EQ("Findings: 0x00000001", findingsLine(messageText()));
    EXPECT_NE(std::string::npos, messageText().find("Commissioning required: Yes\r")) << messageText();
}

} // namespace
