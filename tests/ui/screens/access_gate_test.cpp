// The access gate on whole-firmware boots, worked by touches on the ten-key as an operator would:
// the code prompts of the three levels, the gated ten-key entry that comes back intact, the daily
// code (never at the factory prompt), the held-back screen that is let go on every way out of its
// prompt, and the session that ends at home and after the idle time-out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "ui/access/AccessRules.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

// ----- in the boot -----

// A tap of a finger, as the touch panel reports it.
void tap(int x, int y) {
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, x, y);
    wait_ms(100);
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, x, y);
    wait_ms(100);
}

// Types digits on the ten-key (the centres of its keys) and presses enter.
void typeCode(const std::string& digits) {
    static const int kCentres[10][2] = {{319, 341}, {320, 283}, {399, 283}, {479, 283}, {320, 224},
                                        {399, 225}, {478, 224}, {319, 166}, {399, 166}, {478, 166}};
    for (char d : digits) {
        tap(kCentres[d - '0'][0], kCentres[d - '0'][1]);
    }
    tap(759, 439);
}

// Configures the codes (operator 1234, service 7263, factory 8047) on the GUI thread.
void configureCodes(uint32_t operator_code = 1234) {
    on_gui([operator_code] {
        gRamConfig.Ui_AccessCodes.Operator = operator_code;
        gRamConfig.Ui_AccessCodes.Service = 7263;
        gRamConfig.Ui_AccessCodes.Factory = 8047;
    });
}

// A screen of each level to ask for: a data-entry screen like the set point's.
void openDataEntry(E_ScreenAccess level) {
    on_gui([level] {
        newDataEntryScreen_Float(level, GX_STRING_ID_T_CHANGE_SETPOINT, gx_widget_of(&MainScreen), appMain,
                                 37.0f, 0.0f, 70.1f, 37.4f, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                 GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_TEMPERATURESETP, "", 0, "", 0, "",
                                 GX_STRING_ID_U_DEGC, "", nullptr);
    });
}

// A gated decimal ten-key entry of its own.
float g_entry_value = 0;
void openFactoryTenKey() {
    on_gui([] {
        newTenKeyScreen_Float(FACTORY_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen), appMain,
                              GX_PIXELMAP_ID_T_BT_CANCEL, appMain, GX_PIXELMAP_ID_T_BT_ARRFWD, 0,
                              "Proportional gain", 12, 0.00001f, 5000.0f, 2.5f, &g_entry_value);
    });
}

void goHome() {
    on_gui([] { appMain(); });
}

uint32_t todaysDailyCode() {
    uint32_t code = 0;
    on_gui([&code] {
        tm now = {};
        GetTimeDateFromRtc(&now);
        code = accessDailyCode(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    });
    return code;
}

std::string padded(uint32_t code) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04u", static_cast<unsigned>(code));
    return text;
}

// What a prompt shows: its title, crumb and banner, as "crumb|title|banner".
std::string promptShown() {
    std::string out;
    on_gui([&out] {
        const GX_CHAR* crumb = nullptr;
        gx_prompt_text_get(&TenKeyScreen.TenKeyScreen_Header.tplHd_Crumbs, &crumb);
        const GX_CHAR* title = nullptr;
        gx_prompt_text_get(&TenKeyScreen.TenKeyScreen_TenKeyTitleGXPrompt, &title);
        out = std::string(crumb) + "|" + title + "|" +
              std::to_string(TenKeyScreen.TenKeyScreen_AccessCodeMsg.gx_multi_line_text_view_text_id);
    });
    return out;
}

std::string messageShown() {
    std::string out;
    on_gui([&out] {
        const GX_RESOURCE_ID id = MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
        out = id != 0 ? std::to_string(id)
                      : std::string(MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text);
    });
    return out;
}

// ----- the tests -----

TEST(AccessGate, EachLevelPromptsForItsCodeAndTheRightCodeOpensTheScreen) {
    const std::string r = hmi_test::boot(60 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        openDataEntry(OPERATOR_ACCESS);
        note_text("operator_prompt", shown_name());
        note_text("operator_texts", promptShown());
        typeCode("1234");
        note_text("operator_opened", shown_name());
        openDataEntry(SERVICE_ACCESS);
        note_text("service_texts", promptShown());
        typeCode("7263");
        note_text("service_opened", shown_name());
        openDataEntry(FACTORY_ACCESS);
        note_text("factory_texts", promptShown());
        typeCode("08047"); // leading zeros do not count
        note_text("factory_opened", shown_name());
        // The factory level holds every lower level until the session ends.
        openDataEntry(OPERATOR_ACCESS);
        note_text("operator_after_factory", shown_name());
        goHome();
        openDataEntry(OPERATOR_ACCESS);
        note_text("operator_after_home", shown_name());
        tap(39, 439); // cancel
        note_text("after_cancel", shown_name());
        note("held_after_cancel", S_Acl.lockedArgs);
        on_gui([] {
            appAccessControl_ScreenWithTimeout(static_cast<E_ScreenAccess>(4), gx_widget_of(&AboutScreen),
                                               IDLE_TIME_OUT_TICKS, 0);
        });
        note_text("undefined_level", shown_name() + std::string("|") + messageShown());
    });
    EXPECT_EQ(reported_text(r, "operator_prompt"), "TenKeyScreen") << r;
    EXPECT_EQ(reported_text(r, "operator_texts"),
              "Operator Access Code|Please enter the OPERATOR access code to "
              "continue.|405");
    EXPECT_EQ(reported_text(r, "operator_opened"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "service_texts"),
              "Service Access Code|Please enter your SERVICE access code to continue.|406");
    EXPECT_EQ(reported_text(r, "service_opened"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "factory_texts"),
              "Factory Access Code|Please enter your FACTORY access code to continue.|404");
    EXPECT_EQ(reported_text(r, "factory_opened"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "operator_after_factory"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "operator_after_home"), "TenKeyScreen") << "the session ends at home";
    EXPECT_EQ(reported_text(r, "after_cancel"), "MainScreen");
    EXPECT_EQ(reported(r, "held_after_cancel"), 0);
    EXPECT_EQ(reported_text(r, "undefined_level"), "MsgNavScreen|371");
}

// Wrong, malformed and out-of-range entries: each refused with its message, nothing opened.
TEST(AccessGate, RefusedEntriesShowTheirMessageAndOpenNothing) {
    const std::string r = hmi_test::boot(60 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        const struct {
            const char* key;
            const char* typed;
        } entries[] = {{"wrong", "1235"}, {"out_of_range", "12345"}, {"empty", ""}};
        for (const auto& e : entries) {
            openDataEntry(OPERATOR_ACCESS);
            typeCode(e.typed);
            note_text(std::string(e.key) + "_shown", shown_name() + std::string("|") + messageShown());
            tap(39, 439); // back
            note_text(std::string(e.key) + "_back", shown_name());
        }
        // A minus sign or a decimal point cannot be typed on the prompt (an unsigned entry).
        openDataEntry(OPERATOR_ACCESS);
        tap(479, 341);
        tap(399, 341);
        on_gui([] { note_text("signs_typed", TenKeyScreen_TenKeyInputBox_buffer); });
        note("entered_operator", S_AccessCodeEntrd.Operator);
    });
    EXPECT_EQ(reported_text(r, "wrong_shown"), "MsgNavScreen|375") << r;
    EXPECT_EQ(reported_text(r, "wrong_back"), "MainScreen");
    EXPECT_EQ(reported_text(r, "out_of_range_shown"), "MsgNavScreen|374");
    EXPECT_EQ(reported_text(r, "empty_shown"), "MsgNavScreen|375");
    EXPECT_EQ(reported_text(r, "signs_typed"), "");
    EXPECT_EQ(reported(r, "entered_operator"), 0);
}

// A gated ten-key entry comes back after its code prompt with its own title, limits, start value
// and callbacks, and without the banner.
TEST(AccessGate, AGatedTenKeyEntryComesBackIntactAfterItsPrompt) {
    const std::string r = hmi_test::boot(30 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        openFactoryTenKey();
        note_text("prompt", promptShown());
        typeCode("8047");
        on_gui([] {
            const GX_CHAR* title = nullptr;
            gx_prompt_text_get(&TenKeyScreen.TenKeyScreen_TenKeyTitlePrompt, &title);
            note_text("title", title);
            note_text("entry", TenKeyScreen_TenKeyInputBox_buffer);
            note("banner", TenKeyScreen.TenKeyScreen_AccessCodeMsg.gx_multi_line_text_view_text_id);
            note("max_chars", S_Tenkey.uintMaxChars);
            note("is_float", S_Tenkey.enumEntryType == TEN_KEY_ENTRY_TYPE_FLOAT);
            note("result_location", S_Tenkey.p2floatFinalVal == &g_entry_value);
        });
    });
    EXPECT_EQ(reported_text(r, "prompt"),
              "Factory Access Code|Please enter your FACTORY access code to continue.|404")
        << r;
    EXPECT_EQ(reported_text(r, "title"), "Proportional gain");
    EXPECT_EQ(reported_text(r, "entry"), "  2.5000");
    EXPECT_EQ(reported(r, "banner"), 0);
    EXPECT_EQ(reported(r, "max_chars"), 12);
    EXPECT_EQ(reported(r, "is_float"), 1);
    EXPECT_EQ(reported(r, "result_location"), 1);
}

// The daily code opens an operator or service screen once, never a factory screen.
TEST(AccessGate, TheDailyCodeOpensServiceLevelAtMostAndOnlyOnce) {
    const std::string r = hmi_test::boot(60 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        const std::string daily = padded(todaysDailyCode());
        openDataEntry(SERVICE_ACCESS);
        typeCode(daily);
        note_text("service_daily", shown_name());
        openDataEntry(SERVICE_ACCESS);
        note_text("service_again", shown_name());
        typeCode(daily);
        openDataEntry(OPERATOR_ACCESS);
        note_text("operator_after", shown_name());
        typeCode(daily);
        note_text("operator_daily", shown_name());
        openDataEntry(FACTORY_ACCESS);
        typeCode(daily);
        note_text("factory_daily", shown_name() + std::string("|") + messageShown());
        note("entered_factory", S_AccessCodeEntrd.Factory);
    });
    EXPECT_EQ(reported_text(r, "service_daily"), "DataEntryScreen") << r;
    EXPECT_EQ(reported_text(r, "service_again"), "TenKeyScreen") << "the daily code raises no session level";
    EXPECT_EQ(reported_text(r, "operator_after"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "operator_daily"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "factory_daily"), "MsgNavScreen|375");
    EXPECT_EQ(reported(r, "entered_factory"), 0);
}

// A prompt left by its idle time-out lets its screen go: a later prompt opens only its own screen.
TEST(AccessGate, APromptLeftByItsTimeOutLetsItsScreenGo) {
    const std::string r = hmi_test::boot(300 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        openFactoryTenKey();
        wait_ms(241000);
        note_text("after_time_out", shown_name());
        note("held_after_time_out", S_Acl.lockedArgs);
        openDataEntry(OPERATOR_ACCESS);
        typeCode("1234");
        note_text("opened", shown_name());
    });
    EXPECT_EQ(reported_text(r, "after_time_out"), "MainScreen") << r;
    EXPECT_EQ(reported(r, "held_after_time_out"), 0);
    EXPECT_EQ(reported_text(r, "opened"), "DataEntryScreen") << "the operator screen, not the factory entry";
}

// A code opens a held screen only when its level reaches the screen's: an operator code typed at a
// prompt that a second request opened while a factory entry was held opens nothing.
TEST(AccessGate, AnOperatorCodeNeverOpensAHeldFactoryScreen) {
    const std::string r = hmi_test::boot(30 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        openFactoryTenKey();
        openDataEntry(OPERATOR_ACCESS); // asked for while the factory prompt is shown
        note_text("second_prompt", promptShown());
        typeCode("1234");
        note_text("opened", shown_name());
        note("entered_operator", S_AccessCodeEntrd.Operator);
    });
    EXPECT_EQ(reported_text(r, "second_prompt"),
              "Operator Access Code|Please enter the OPERATOR access code to continue.|405")
        << r;
    EXPECT_EQ(reported_text(r, "opened"), "MainScreen") << "not the held factory entry";
    EXPECT_EQ(reported(r, "entered_operator"), 0);
}

// A session ends when no screen was opened on its level for the idle time-out, even while a
// screen without a time-out (the progress screen) stays shown.
TEST(AccessGate, ASessionEndsAfterTheIdleTimeOutWithoutTheWayHome) {
    const std::string r = hmi_test::boot(500 * kSecond, [] {
        hmi_test::wait_for_home();
        configureCodes();
        openDataEntry(FACTORY_ACCESS);
        typeCode("8047");
        on_gui([] { newProgressScreen(0, gx_widget_of(&MainScreen), appMain, appMain, 0, "", 0, 0, 0, 0); });
        gGenericProgressPercent = 10;
        wait_ms(200000);
        openDataEntry(FACTORY_ACCESS);
        note_text("within", shown_name());
        on_gui([] { newProgressScreen(0, gx_widget_of(&MainScreen), appMain, appMain, 0, "", 0, 0, 0, 0); });
        for (int i = 0; i < 25; ++i) {
            gGenericProgressPercent = 11 + i % 2; // a job that moves
            wait_ms(10000);
        }
        openDataEntry(FACTORY_ACCESS);
        note_text("after", shown_name());
    });
    EXPECT_EQ(reported_text(r, "within"), "DataEntryScreen") << r;
    EXPECT_EQ(reported_text(r, "after"), "TenKeyScreen");
}

} // namespace
