// Every text fits its widget and is drawn clear of what the screen draws over it, measured with
// the toolkit's own glyph advances and line breaking (text_layout.h) on the screens the firmware
// builds: each string a widget of the tables starts with, and each text the screens set at run
// time, at its longest (the longest model name, the widest date, the largest counts). A
// single-line text must be no wider than the widget's client area and its font no taller; a
// multi-line view's lines (wrapped at spaces to the width, as it draws them) must all lie inside
// it and take no more than its height, without a word cut between characters; a multi-line
// button's lines (broken at carriage returns only) must each fit its width and together its
// height. No button, key, image, input box or other text that the screen draws later may cover
// any of the text's ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen_build.h"
#include "text_layout.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/messages/TemplateRunTimeTexts.h"
#include "ui/screens/settings/UnitIdentity.h"

namespace {

using tlq::test::text_layout::problems;
using tlq::test::text_layout::string_of;
using tlq::test::text_layout::text_id_of;

class TextFit : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(25, tlq::test::build_all_screens()); }
};

void walk(GX_WIDGET* w, const std::string& screen, int* measured) {
    for (GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        const GX_RESOURCE_ID id = text_id_of(c);
        if (id != 0) {
            ++*measured;
            const std::string why = problems(c, string_of(id));
            EXPECT_EQ(why, "") << screen << "." << c->gx_widget_name << ": string " << id << " \""
                               << string_of(id) << "\"";
        }
        walk(c, screen, measured);
    }
}

// Every widget of every screen with the string its table gives it, against what its screen draws
// over it as the tables build it.
TEST_F(TextFit, EveryStringTheTablesPutInAWidgetFitsItAndIsClear) {
    int measured = 0;
    for (const GX_STUDIO_WIDGET_ENTRY* e = TLQ_Gui_widget_table; e->widget != nullptr; ++e) {
        walk(e->widget, e->widget_information->widget_name, &measured);
    }
    EXPECT_GT(measured, 150);
}

// A text a screen sets at run time, in the widget it goes to, in the font it is shown in.
struct RuntimeText {
    const char* what;
    GX_WIDGET* widget;
    std::string text;
    GX_RESOURCE_ID font; // 0: the widget's own
};

RuntimeText id_text(const char* what, GX_WIDGET* widget, GX_RESOURCE_ID id, GX_RESOURCE_ID font = 0) {
    return {what, widget, string_of(id), font};
}

template <typename T> GX_WIDGET* w(T& widget) {
    return gx_widget_of(&widget);
}

std::vector<RuntimeText> runtime_texts() {
    std::vector<RuntimeText> t;
    // The header: every model name, every crumb the screens of this tree set.
    for (const char* model : p2ModelStrings) {
        t.push_back({"header model", w(MainScreen.MainScreen_Header.tplHd_Model), model, 0});
        t.push_back({"header model", w(Menu6Screen.Menu6Screen_Header.tplHd_Model), model, 0});
    }
    for (GX_RESOURCE_ID crumb :
         {GX_STRING_ID_T_SETTINGSFUNCT, GX_STRING_ID_T_TEMP_CONTROL, GX_STRING_ID_T_ABOUT,
          GX_STRING_ID_T_TEMP_ALARM, GX_STRING_ID_T_CHANGE_SETPOINT, GX_STRING_ID_T_SYS_DATE_TIME,
          GX_STRING_ID_T_WARNING, GX_STRING_ID_T_DATA_LOGC}) {
        t.push_back(id_text("crumb", w(Menu6Screen.Menu6Screen_Header.tplHd_Crumbs), crumb));
    }
    // The menus' entries.
    const struct {
        GX_MULTI_LINE_TEXT_BUTTON* label;
        GX_RESOURCE_ID id;
    } labels[] = {
        {&Menu6Screen.Menu6Screen_a01Lbl, GX_STRING_ID_T_TEMP_R_CTRL},
        {&Menu6Screen.Menu6Screen_a02Lbl, GX_STRING_ID_T_DATEANDTIME},
        {&Menu6Screen.Menu6Screen_b01Lbl, GX_STRING_ID_T_EXPORT_LOG},
        {&Menu6Screen.Menu6Screen_b02Lbl, GX_STRING_ID_T_UPDATEFIRMWARE},
        {&Menu6Screen.Menu6Screen_c01Lbl, GX_STRING_ID_T_SVCFUNCTIONS},
        {&Menu6Screen.Menu6Screen_c02Lbl, GX_STRING_ID_T_ABOUT},
        {&Menu4Screen.Menu4Screen_a01Lbl, GX_STRING_ID_T_SETPOINT},
        {&Menu4Screen.Menu4Screen_a02Lbl, GX_STRING_ID_T_ALARM},
        {&Menu4Screen.Menu4Screen_b01Lbl, GX_STRING_ID_T_CALIBRATE},
    };
    for (const auto& l : labels) {
        t.push_back(id_text("menu entry", w(*l.label), l.id));
    }
    // The list screen's title of the model selection; the message and warning screens' longest
    // contents by id (the message screen's default font).
    t.push_back(id_text("list title",
                        w(SelectFromListScreen.SelectFromListScreen_SelectFromList_Title_GXPrompt),
                        GX_STRING_ID_T_SLCT_MDL_NMBR));
    t.push_back(id_text("message content", w(MsgNavScreen.MsgNavScreen_ContentByGXID),
                        GX_STRING_ID_T_ERR_OOR_NOREC, GX_FONT_ID_NS_BOLD_36));
    t.push_back(id_text("warning message", w(SelectWarningMsgScreen.SelectWarningMsgScreen_MsgGxID),
                        GX_STRING_ID_S_CAL_IMPORTANT));
    // The home screen.
    for (const char* temperature : {"--.-", "-9.9", "99.9", "100", "120"}) {
        t.push_back({"temperature", w(MainScreen.MainScreen_TempDisplayValPrompt), temperature, 0});
    }
    t.push_back({"set point", w(MainScreen.MainScreen_TempSetPointPrompt), "70.1", 0});
    for (const char* month :
         {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}) {
        t.push_back({"date and time", w(MainScreen.MainScreen_DateTimeDisplayValPrompt),
                     std::string(month) + " 28 12:58:58 PM", 0});
        t.push_back({"date and time", w(MainScreen.MainScreen_DateTimeDisplayValPrompt),
                     std::string("28 ") + month + " 12:58 PM", 0});
    }
    t.push_back({"calibration line", w(MainScreen.MainScreen_GenericLine2),
                 "Set time after calibrating to activate new settings.", 0});
    t.push_back({"calibration line", w(MainScreen.MainScreen_GenericLine3),
                 "Calibrating time.  4294967295 elapsed seconds", 0});
    for (const char* s : {"Dr ", "P-99999", "USB 1"}) {
        t.push_back({"side prompt", w(MainScreen.MainScreen_Main_DoorTempPrompt), s, 0});
    }
    for (const char* s : {"Rl ", "I-99999", "P 999"}) {
        t.push_back({"side prompt", w(MainScreen.MainScreen_Main_RailTempPrompt), s, 0});
    }
    for (const char* s : {"Rh ", "D-99999", "U 9999"}) {
        t.push_back({"side prompt", w(MainScreen.MainScreen_Main_RhSensorTempPrompt), s, 0});
    }
    t.push_back({"total ticks", w(MainScreen.MainScreen_Main_TotalTicksPrompt), "T-99999", 0});
    t.push_back({"converter counts", w(MainScreen.MainScreen_Main_DecMainTempPrompt), "AD 9999999 9999999",
                 HOME_COUNTS_FONT});
    t.push_back({"recording marker", w(MainScreen.MainScreen_Main_RecordingPrompt), "-R-", 0});
    for (const char* s : {HOME_ALARM_TEXT_DOOR_SENSOR, HOME_ALARM_TEXT_TEMPERATURE_SENSOR}) {
        t.push_back({"failed sensor", w(MainScreen.MainScreen_MainErrorPrompt), s, 0});
    }
    // Alarm settings.
    for (GX_RESOURCE_ID id : {GX_STRING_ID_T_ENABLED, GX_STRING_ID_T_DISABLED}) {
        t.push_back(id_text("alarm status", w(AlarmSettingScreen.AlarmSettingScreen_StatusValue), id));
    }
    for (const char* v : {"0.2", "3.0", "9.9"}) {
        t.push_back({"lower threshold", w(AlarmSettingScreen.AlarmSettingScreen_MinValue), v, 0});
        t.push_back({"upper threshold", w(AlarmSettingScreen.AlarmSettingScreen_MaxValue), v, 0});
    }
    t.push_back({"delay", w(AlarmSettingScreen.AlarmSettingScreen_DelayValue), "20", 0});
    // About: the value column with the longest of each line.
    for (const char* storage :
         {"Format 2.0 unsupported", "Log storage unavailable", "No SD card (4294967295)",
          "SD I/O error 4294967295", "Checking Format 2.0"}) {
        t.push_back({"about values", w(AboutScreen.AboutScreen_AboutModPartData),
                     std::string("Not Configured\rNot Configured\r4294967295\r00-05-00\rUnknown\r") + storage,
                     0});
    }
    // The home notices, in the font they are shown in; the date/time setting's refusal.
    for (uint32_t reason = SD_HOME_WARNING_NEEDS_INITIALIZATION; reason <= SD_HOME_WARNING_LAST; ++reason) {
        t.push_back({"SD notice", w(MsgNavScreen.MsgNavScreen_ContentText),
                     sdHomeNoticeText(static_cast<E_SdHomeWarningReason>(reason)), HOME_NOTICE_FONT});
    }
    for (uint32_t state : {CONFIG_PERSISTENCE_FAILED_INVALID, CONFIG_PERSISTENCE_FAILED_STORAGE}) {
        t.push_back({"configuration notice", w(MsgNavScreen.MsgNavScreen_ContentText),
                     configHomeNoticeText(state), HOME_NOTICE_FONT});
    }
    // The banner of each code prompt, between the keys of the ten-key screen.
    for (GX_RESOURCE_ID banner :
         {GX_STRING_ID_U_ACCESS_OPERATOR, GX_STRING_ID_U_ACCESS_SERVICE, GX_STRING_ID_U_ACCESS_FACTORY}) {
        t.push_back(id_text("code prompt banner", w(TenKeyScreen.TenKeyScreen_AccessCodeMsg), banner));
    }
    t.push_back(id_text("date refused", w(MsgNavScreen.MsgNavScreen_ContentByGXID),
                        GX_STRING_ID_T_INPUT_ERROR, GX_FONT_ID_NS_BOLD_36));
    // The set point editor.
    for (const char* v : {"0.0", "37.4", "70.0", "70.1"}) {
        t.push_back({"set point", w(DataEntryScreen.DataEntryScreen_ValuePrompt), v, 0});
    }
    // The template screens' own run-time texts.
    size_t count = 0;
    const S_UiRunTimeText* templates = uiTemplateRunTimeTexts(&count);
    for (size_t i = 0; i < count; ++i) {
        t.push_back({templates[i].where, templates[i].widget, templates[i].text, templates[i].font});
    }
    return t;
}

// A line aligned to an edge keeps its edge glyph whole: a left-aligned one starting with a glyph
// whose ink reaches left of its pen ("J"), a right-aligned one ending with a glyph whose ink reaches
// past its advance ("k", "Y"), in the header's prompts.
TEST_F(TextFit, AGlyphReachingPastItsAdvanceAtTheAlignedEdgeIsNotClipped) {
    GX_WIDGET* model = gx_widget_of(&Menu6Screen.Menu6Screen_Header.tplHd_Model);   // left
    GX_WIDGET* crumbs = gx_widget_of(&Menu6Screen.Menu6Screen_Header.tplHd_Crumbs); // right
    const RuntimeText cases[] = {
        {"left, J", model, "JRW", 0},
        {"left, j", model, "jam", 0},
        {"right, k", crumbs, "Calibrate Clock", 0},
        {"right, Y", crumbs, "KEY", 0},
        {"left, J, smaller", model, "JRW", GX_FONT_ID_NS_BOLD_24},
    };
    for (const RuntimeText& c : cases) {
        EXPECT_EQ(problems(c.widget, c.text, c.font), "") << c.what << ": \"" << c.text << "\"";
    }
}

TEST_F(TextFit, EveryTextTheScreensSetFitsItsWidgetAndIsClear) {
    for (const RuntimeText& r : runtime_texts()) {
        EXPECT_EQ(problems(r.widget, r.text, r.font), "")
            << r.what << " in " << r.widget->gx_widget_name << ": \"" << r.text << "\"";
    }
}

} // namespace
