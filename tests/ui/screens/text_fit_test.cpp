// Every text fits its widget, measured with the toolkit's own glyph advances and line breaking on
// the screens the firmware builds: each string a widget of the tables starts with, and each text
// the screens set at run time, at its longest (the longest model name, the widest date, the
// largest counts). A single-line text must be no wider than the widget's client area and its font
// no taller; a multi-line view's lines (wrapped at spaces to the width) must all lie inside it,
// without a word cut between characters; a multi-line button's lines (broken at carriage returns
// only) must each fit its width and together its height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gx_internal.h"
#include "screen_build.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/messages/TemplateRunTimeTexts.h"
#include "ui/screens/settings/UnitIdentity.h"

namespace {

struct Fit {
    bool ok = true;
    std::string why;
};

std::string string_of(GX_RESOURCE_ID id) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_system_string_get(id, &text);
    return text != nullptr ? text : "";
}

GX_RESOURCE_ID font_of(const GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
        return reinterpret_cast<const GX_PROMPT*>(w)->gx_prompt_font_id;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        return reinterpret_cast<const GX_TEXT_BUTTON*>(w)->gx_text_button_font_id;
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        return reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_font_id;
    default:
        return 0;
    }
}

GX_RESOURCE_ID text_id_of(const GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
        return reinterpret_cast<const GX_PROMPT*>(w)->gx_prompt_text_id;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        return reinterpret_cast<const GX_TEXT_BUTTON*>(w)->gx_text_button_text_id;
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        return reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_text_id;
    default:
        return 0;
    }
}

// Where the toolkit draws the glyphs of one line `text[0, n)` aligned by `style` in `row` (as
// text_draw_aligned does): the box of their ink, or an empty box for a line without ink.
struct Ink {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

Ink line_ink(GX_CONST GX_FONT* f, const char* text, unsigned n, const GX_RECTANGLE& row, ULONG style) {
    Ink ink;
    const int width = gx::text_width(f, text, n);
    int x = row.gx_rectangle_left;
    switch (style & GX_STYLE_TEXT_ALIGNMENT_MASK) {
    case GX_STYLE_TEXT_RIGHT:
        x = row.gx_rectangle_right + 1 - width;
        break;
    case GX_STYLE_TEXT_CENTER:
        x = row.gx_rectangle_left + (gx::rect_width(row) - width) / 2;
        break;
    default:
        break;
    }
    const int baseline =
        row.gx_rectangle_top + (gx::rect_height(row) - f->gx_font_line_height) / 2 + f->gx_font_baseline;
    unsigned pos = 0;
    int pen = x;
    while (pos < n) {
        GX_CONST GX_GLYPH* g = gx::glyph_find(f, gx::utf8_next(text, n, &pos));
        if (g == nullptr) {
            continue;
        }
        pen += f->gx_font_prespace;
        if (g->gx_glyph_map != nullptr && g->gx_glyph_width > 0 && g->gx_glyph_height > 0) {
            const int l = pen + g->gx_glyph_leading;
            const int t = baseline - g->gx_glyph_ascent;
            const int r = l + g->gx_glyph_width - 1;
            const int b = t + g->gx_glyph_height - 1;
            if (!ink.any) {
                ink = {true, l, t, r, b};
            } else {
                ink.left = std::min(ink.left, l);
                ink.top = std::min(ink.top, t);
                ink.right = std::max(ink.right, r);
                ink.bottom = std::max(ink.bottom, b);
            }
        }
        pen += g->gx_glyph_advance + f->gx_font_postspace;
    }
    return ink;
}

// Adds to `fit` when the line's ink leaves `area`.
void check_line(Fit& fit, GX_CONST GX_FONT* f, const std::string& text, unsigned start, unsigned n,
                const GX_RECTANGLE& row, const GX_RECTANGLE& area, ULONG style) {
    const Ink ink = line_ink(f, text.c_str() + start, n, row, style);
    if (!ink.any) {
        return;
    }
    char buffer[200];
    if (ink.left < area.gx_rectangle_left || ink.right > area.gx_rectangle_right) {
        fit.ok = false;
        std::snprintf(buffer, sizeof(buffer), "\"%s\" spans x %d..%d in %d..%d; ",
                      text.substr(start, n).c_str(), ink.left, ink.right, area.gx_rectangle_left,
                      area.gx_rectangle_right);
        fit.why += buffer;
    }
    if (ink.top < area.gx_rectangle_top || ink.bottom > area.gx_rectangle_bottom) {
        fit.ok = false;
        std::snprintf(buffer, sizeof(buffer), "\"%s\" spans y %d..%d in %d..%d; ",
                      text.substr(start, n).c_str(), ink.top, ink.bottom, area.gx_rectangle_top,
                      area.gx_rectangle_bottom);
        fit.why += buffer;
    }
}

// Measures `text` in widget `w` drawn with font `font_id` (0: the widget's own): every glyph's ink
// where the toolkit puts it must lie inside the widget's client area.
Fit measure(const GX_WIDGET* w, const std::string& text, GX_RESOURCE_ID font_id = 0) {
    Fit fit;
    GX_CONST GX_FONT* f = gx::font(font_id != 0 ? font_id : font_of(w));
    if (f == nullptr) {
        fit.ok = false;
        fit.why = "no font";
        return fit;
    }
    const ULONG style = w->gx_widget_style;
    GX_RECTANGLE area = gx::client_area(w);
    const unsigned length = static_cast<unsigned>(text.size());
    const int lh = f->gx_font_line_height;
    if (w->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_VIEW) {
        const auto* view = reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w);
        const int ws = view->gx_multi_line_text_view_whitespace;
        area.gx_rectangle_left = (GX_VALUE)(area.gx_rectangle_left + ws);
        area.gx_rectangle_top = (GX_VALUE)(area.gx_rectangle_top + ws);
        area.gx_rectangle_right = (GX_VALUE)(area.gx_rectangle_right - ws);
        area.gx_rectangle_bottom = (GX_VALUE)(area.gx_rectangle_bottom - ws);
        const int pitch = lh + view->gx_multi_line_text_view_line_space;
        gx::LineBreaker lines(f, text.c_str(), length, gx::rect_width(area));
        unsigned start = 0;
        unsigned n = 0;
        int top = area.gx_rectangle_top;
        while (lines.next(&start, &n)) {
            const unsigned end = start + n;
            if (end < length && n > 0 && text[end] != ' ' && text[end] != '\r' && text[end] != '\n' &&
                text[end - 1] != ' ') {
                fit.ok = false;
                fit.why += "a word is cut after \"" + text.substr(start, n) + "\"; ";
            }
            const GX_RECTANGLE row = {area.gx_rectangle_left, (GX_VALUE)top, area.gx_rectangle_right,
                                      (GX_VALUE)(top + lh - 1)};
            check_line(fit, f, text, start, n, row, area, style);
            top += pitch;
        }
        return fit;
    }
    if (w->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_BUTTON) {
        int count = 0;
        {
            gx::LineBreaker counter(f, text.c_str(), length, 0);
            unsigned s = 0;
            unsigned n = 0;
            while (counter.next(&s, &n)) {
                ++count;
            }
        }
        int top = area.gx_rectangle_top + (gx::rect_height(area) - count * lh) / 2;
        gx::LineBreaker lines(f, text.c_str(), length, 0);
        unsigned start = 0;
        unsigned n = 0;
        while (lines.next(&start, &n)) {
            const GX_RECTANGLE row = {area.gx_rectangle_left, (GX_VALUE)top, area.gx_rectangle_right,
                                      (GX_VALUE)(top + lh - 1)};
            check_line(fit, f, text, start, n, row, area, style);
            top += lh;
        }
        return fit;
    }
    check_line(fit, f, text, 0, length, area, area, style);
    return fit;
}

class TextFit : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(25, tlq::test::build_all_screens()); }
};

void walk(const GX_WIDGET* w, const std::string& screen, int* measured) {
    for (const GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        const GX_RESOURCE_ID id = text_id_of(c);
        if (id != 0) {
            ++*measured;
            const Fit fit = measure(c, string_of(id));
            EXPECT_TRUE(fit.ok) << screen << "." << c->gx_widget_name << ": string " << id << " \""
                                << string_of(id) << "\": " << fit.why;
        }
        walk(c, screen, measured);
    }
}

// Every widget of every screen with the string its table gives it.
TEST_F(TextFit, EveryStringTheTablesPutInAWidgetFitsIt) {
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

TEST_F(TextFit, EveryTextTheScreensSetFitsItsWidget) {
    for (const RuntimeText& r : runtime_texts()) {
        const Fit fit = measure(r.widget, r.text, r.font);
        EXPECT_TRUE(fit.ok) << r.what << " in " << r.widget->gx_widget_name << ": \"" << r.text
                            << "\": " << fit.why;
    }
}

} // namespace
