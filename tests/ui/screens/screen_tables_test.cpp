// The screens as the firmware builds them from its tables, against the independent listing of the
// layout: the screen table, and every widget of every screen with its name, kind, id, rectangle,
// initial content, font, colours, style and handler, in creation order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "screen_listing.h"
#include "tests/ui/resource_listing.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "screen_build.h"

namespace {

using screen_listing::Rect;
using screen_listing::Widget;
using screen_listing::words_of;

// The listing is read once and shared by every test in this file.
const screen_listing::Listing& listing() {
    static const screen_listing::Listing l = screen_listing::read();
    return l;
}

// ----- the layout's words, as the toolkit spells them -----

ULONG style_bits(const std::string& text, ULONG* status = nullptr) {
    // Maps each style word of the listing to the toolkit's style bit; "none" contributes nothing.
    static const std::map<std::string, ULONG> bits = {
        {"enabled", GX_STYLE_ENABLED},
        {"transparent", GX_STYLE_TRANSPARENT},
        {"left", GX_STYLE_TEXT_LEFT},
        {"centre", GX_STYLE_TEXT_CENTER},
        {"right", GX_STYLE_TEXT_RIGHT},
        {"repeat", GX_STYLE_BUTTON_REPEAT},
        {"h-centre", GX_STYLE_HALIGN_CENTER},
        {"v-centre", GX_STYLE_VALIGN_CENTER},
        {"h-left", GX_STYLE_HALIGN_LEFT},
        {"percent", GX_STYLE_PROGRESS_PERCENT},
        {"text", GX_STYLE_PROGRESS_TEXT_DRAW},
        {"vertical", GX_STYLE_PROGRESS_VERTICAL},
        {"thin border", GX_STYLE_BORDER_THIN},
        {"thick border", GX_STYLE_BORDER_THICK},
        {"draw selected", GX_STYLE_DRAW_SELECTED},
        {"none", 0},
    };
    ULONG style = 0;
    for (const std::string& w : words_of(text)) {
        // "accepts focus" is a status flag, not a style bit; it is recorded only when a status
        // pointer is passed, and screens pass one, so for widgets the word is skipped.
        if (w == "accepts focus") {
            if (status != nullptr) {
                *status |= GX_STATUS_ACCEPTS_FOCUS;
            }
            continue;
        }
        const auto it = bits.find(w);
        EXPECT_NE(it, bits.end()) << "style word " << w;
        // An unknown word fails the test but adds no bit, so the rest of the style still compares.
        style |= it != bits.end() ? it->second : 0;
    }
    return style;
}

USHORT type_of(const std::string& kind) {
    static const std::map<std::string, USHORT> types = {
        {"prompt", GX_TYPE_PROMPT},
        {"pixelmap prompt", GX_TYPE_PIXELMAP_PROMPT},
        {"text button", GX_TYPE_TEXT_BUTTON},
        {"multi-line text button", GX_TYPE_MULTI_LINE_TEXT_BUTTON},
        {"multi-line text view", GX_TYPE_MULTI_LINE_TEXT_VIEW},
        {"single-line text input", GX_TYPE_SINGLE_LINE_TEXT_INPUT},
        {"pixelmap button", GX_TYPE_PIXELMAP_BUTTON},
        {"button", GX_TYPE_BUTTON},
        {"progress bar", GX_TYPE_PROGRESS_BAR},
        {"window", GX_TYPE_WINDOW},
        {"template", GX_TYPE_WINDOW},
    };
    const auto it = types.find(kind);
    EXPECT_NE(it, types.end()) << "kind " << kind;
    return it != types.end() ? it->second : 0;
}

GX_RESOURCE_ID pixelmap_id(const std::string& name) {
    // "-" stands for no pixelmap, which is id 0.
    if (name == "-") {
        return 0;
    }
    static std::map<std::string, GX_RESOURCE_ID> ids;
    // The map from pixelmap macro to id is filled on the first call that needs it and kept for
    // every later call.
    if (ids.empty()) {
        for (const auto& e : resource_listing::of_kind("pixelmap")) {
            ids[e.macro] = static_cast<GX_RESOURCE_ID>(e.id);
        }
    }
    const auto it = ids.find("GX_PIXELMAP_ID_" + name);
    EXPECT_NE(it, ids.end()) << "pixelmap " << name;
    // An unknown name falls back to 0xFFFF rather than 0, so it is not confused with "-".
    return it != ids.end() ? it->second : 0xFFFF;
}

std::vector<GX_RESOURCE_ID> pixelmaps_after(const std::string& content, const std::string& tag) {
    std::vector<GX_RESOURCE_ID> out;
    const auto at = content.find(tag);
    if (at == std::string::npos) {
        return out;
    }
    std::string list = content.substr(at + tag.size());
    // The list ends at the first comma or space after the tag; its names are split at '/', so
    // "maps A/B/C, ..." gives three ids in that order.
    list = list.substr(0, list.find_first_of(", "));
    std::stringstream s(list);
    std::string name;
    while (std::getline(s, name, '/')) {
        out.push_back(pixelmap_id(name));
    }
    return out;
}

// The number after `tag` in `text`, or `missing`.
long number_after(const std::string& text, const std::string& tag, long missing = 0) {
    const auto at = text.find(tag);
    // strtol reads the decimal digits straight after the tag; a text without the tag yields
    // `missing`.
    return at == std::string::npos ? missing : std::strtol(text.c_str() + at + tag.size(), nullptr, 10);
}

long id_of(const std::string& id) {
    // The id text holds its number after "(", so text such as "IDB_SETPOINT_BUTTON (11)" yields
    // 11; "-" means no id.
    return id == "-" ? 0 : number_after(id, "(");
}

// Handler names of the listing mapped to the functions; the callers use at(), so a name not listed
// here throws and fails the test.
std::map<std::string, GX_EVENT_FUNCTION> handlers() {
    return {
        {"LoadGrphDataMsgEventHandler", LoadGrphDataMsgEventHandler},
        {"MainScreenEventHandler", MainScreenEventHandler},
        {"MainTmpScreenEventHandler", MainTmpScreenEventHandler},
        {"SelectWarningMsgScreenEventHandler", SelectWarningMsgScreenEventHandler},
        {"Menu4ScreenEventHandler", Menu4ScreenEventHandler},
        {"Menu6ScreenEventHandler", Menu6ScreenEventHandler},
        {"Menu8ScreenEventHandler", Menu8ScreenEventHandler},
        {"AlarmSettingScreenEventHandler", AlarmSettingScreenEventHandler},
        {"AboutScreenEventHandler", AboutScreenEventHandler},
        {"MenuTempCtrlScreenEventHandler", MenuTempCtrlScreenEventHandler},
        {"ProgressScreenEventHandler", ProgressScreenEventHandler},
        {"MsgNavScreenEventHandler", MsgNavScreenEventHandler},
        {"SelectFromListScreenEventHandler", SelectFromListScreenEventHandler},
        {"GraphTempLegendScreenEventHandler", GraphTempLegendScreenEventHandler},
        {"GraphTempScreenEventHandler", GraphTempScreenEventHandler},
        {"MenuSettingsScreenEventHandler", MenuSettingsScreenEventHandler},
        {"TenKeyScreenEventHandler", TenKeyScreenEventHandler},
        {"KeyboardScreenEventHandler", KeyboardScreenEventHandler},
        {"DateTimePickerScreenHandler", DateTimePickerScreenHandler},
        {"SelectFileScreenEventHandler", SelectFileScreenEventHandler},
        {"DataEntryScreenEventHandler", DataEntryScreenEventHandler},
        {"SplashScreenEventHandler", SplashScreenEventHandler},
        {"ResetAccelCountersButtonEventHandler", ResetAccelCountersButtonEventHandler},
    };
}

Rect rect_of(const GX_WIDGET* w) {
    const GX_RECTANGLE& r = w->gx_widget_size;
    return {r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_right, r.gx_rectangle_bottom};
}

struct Colours {
    GX_RESOURCE_ID normal, selected, disabled;
};

// The text, font and colours a text-showing widget holds.
struct TextFields {
    GX_RESOURCE_ID string_id;
    GX_RESOURCE_ID font;
    Colours colours;
};

// The text fields are read through the struct of the widget's type tag; the pixelmap prompt and
// the text input are read through the prompt's fields.
TextFields text_fields(GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
    case GX_TYPE_SINGLE_LINE_TEXT_INPUT: {
        const auto* p = reinterpret_cast<GX_PROMPT*>(w);
        return {p->gx_prompt_text_id,
                p->gx_prompt_font_id,
                {p->gx_prompt_normal_text_color, p->gx_prompt_selected_text_color,
                 p->gx_prompt_disabled_text_color}};
    }
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON: {
        const auto* b = reinterpret_cast<GX_TEXT_BUTTON*>(w);
        return {b->gx_text_button_text_id,
                b->gx_text_button_font_id,
                {b->gx_text_button_normal_text_color, b->gx_text_button_selected_text_color,
                 b->gx_text_button_disabled_text_color}};
    }
    case GX_TYPE_MULTI_LINE_TEXT_VIEW: {
        const auto* v = reinterpret_cast<GX_MULTI_LINE_TEXT_VIEW*>(w);
        return {v->gx_multi_line_text_view_text_id,
                v->gx_multi_line_text_view_font_id,
                {v->gx_multi_line_text_view_normal_text_color, v->gx_multi_line_text_view_selected_text_color,
                 v->gx_multi_line_text_view_disabled_text_color}};
    }
    default:
        ADD_FAILURE() << "not a text widget";
        // After the failure, zeros are returned so the caller's comparisons still run.
        return {};
    }
}

void expect_text(GX_WIDGET* w, const Widget& row) {
    const TextFields t = text_fields(w);
    EXPECT_EQ(t.string_id, number_after(row.content, "string ")) << "text";
    // The default is -1, not 0, so a row missing its colour is not matched by a widget whose
    // colours are zero.
    const GX_RESOURCE_ID colour = static_cast<GX_RESOURCE_ID>(number_after(row.content, "text colour ", -1));
    // The listing gives one text colour, which the normal, selected and disabled colours must all
    // hold.
    EXPECT_EQ(t.colours.normal, colour) << "text colour";
    EXPECT_EQ(t.colours.selected, colour) << "selected text colour";
    EXPECT_EQ(t.colours.disabled, colour) << "disabled text colour";
    EXPECT_EQ(t.font, std::strtol(row.font.c_str(), nullptr, 10)) << "font";
}

// What a widget holds beyond its common fields, against its row's content and font.
void expect_content(GX_WIDGET* w, const Widget& row) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        expect_text(w, row);
        return;
    case GX_TYPE_SINGLE_LINE_TEXT_INPUT: {
        expect_text(w, row);
        const auto* in = reinterpret_cast<GX_SINGLE_LINE_TEXT_INPUT*>(w);
        // The buffer size is the number after " of " in the row's content.
        EXPECT_EQ(in->gx_single_line_text_input_buffer_size, number_after(row.content, " of "));
        EXPECT_NE(in->gx_single_line_text_input_buffer, nullptr);
        return;
    }
    case GX_TYPE_PIXELMAP_PROMPT: {
        expect_text(w, row);
        const auto* p = reinterpret_cast<GX_PIXELMAP_PROMPT*>(w);
        const std::vector<GX_RESOURCE_ID> held = {
            p->gx_normal_left_pixelmap_id,   p->gx_normal_fill_pixelmap_id,
            p->gx_normal_right_pixelmap_id,  p->gx_selected_left_pixelmap_id,
            p->gx_selected_fill_pixelmap_id, p->gx_selected_right_pixelmap_id};
        std::vector<GX_RESOURCE_ID> maps = pixelmaps_after(row.content, "maps ");
        // One map is the fill; three are left, fill and right; six add the selected three.
        if (maps.size() == 1) {
            // With one map it is the fill, so "maps X" becomes {0, X, 0}; resizing pads the
            // selected three with zeros, giving {0, X, 0, 0, 0, 0}.
            maps = {0, maps[0], 0};
        }
        maps.resize(6, 0);
        EXPECT_EQ(held, maps) << "pixelmaps";
        return;
    }
    case GX_TYPE_PIXELMAP_BUTTON: {
        const auto* b = reinterpret_cast<GX_PIXELMAP_BUTTON*>(w);
        std::vector<GX_RESOURCE_ID> maps = pixelmaps_after(row.content, "pixelmaps ");
        // "no pixelmap" has no "pixelmaps " tag, so the parse above yields nothing; it is replaced
        // by three zeros.
        if (row.content == "no pixelmap") {
            maps = {0, 0, 0};
        }
        EXPECT_EQ(maps.size(), 3u) << row.content;
        maps.resize(3, 0);
        EXPECT_EQ(b->gx_pixelmap_button_normal_id, maps[0]) << "normal pixelmap";
        EXPECT_EQ(b->gx_pixelmap_button_selected_id, maps[1]) << "selected pixelmap";
        EXPECT_EQ(b->gx_pixelmap_button_disabled_id, maps[2]) << "disabled pixelmap";
        // Pixelmap buttons show no text, so their row must list no font.
        EXPECT_EQ(row.font, "-");
        return;
    }
    case GX_TYPE_PROGRESS_BAR: {
        const GX_PROGRESS_BAR_INFO& i = reinterpret_cast<GX_PROGRESS_BAR*>(w)->gx_progress_bar_info;
        // The content holds "range min..max", "value", "font" and one "text colours" value for all
        // three text colours.
        EXPECT_EQ(i.gx_progress_bar_info_min_val, number_after(row.content, "range "));
        EXPECT_EQ(i.gx_progress_bar_info_max_val, number_after(row.content, ".."));
        EXPECT_EQ(i.gx_progress_bar_info_current_val, number_after(row.content, "value "));
        EXPECT_EQ(i.gx_progress_bar_font_id, number_after(row.content, "font "));
        const long colour = number_after(row.content, "text colours ");
        EXPECT_EQ(i.gx_progress_bar_normal_text_color, colour);
        EXPECT_EQ(i.gx_progress_bar_selected_text_color, colour);
        EXPECT_EQ(i.gx_progress_bar_disabled_text_color, colour);
        return;
    }
    case GX_TYPE_WINDOW:
        if (row.kind == "template") {
            // The content reads "template Name"; the name after the prefix selects the template
            // whose fill colour the window must hold.
            const auto& t = listing().templates.at(row.content.substr(std::string("template ").size()));
            EXPECT_EQ(w->gx_widget_normal_fill_color, t.fill) << "template fill";
        } else {
            EXPECT_EQ(row.content, "no wallpaper");
            EXPECT_EQ(reinterpret_cast<GX_WINDOW*>(w)->gx_window_wallpaper, 0);
        }
        return;
    case GX_TYPE_BUTTON:
        EXPECT_EQ(row.content, "");
        return;
    default:
        ADD_FAILURE() << "unexpected kind " << w->gx_widget_type;
    }
}

// The widgets under `screen` in creation order, each with its depth below the screen.
void walk(GX_WIDGET* parent, int depth, std::vector<std::pair<GX_WIDGET*, int>>* out) {
    // Depth-first and parent before children, which is the creation order the listing uses; the
    // screen's direct children are depth 0.
    for (GX_WIDGET* c = parent->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        out->push_back({c, depth});
        walk(c, depth + 1, out);
    }
}

class ScreenTables : public ::testing::Test {
  protected:
    // Every test starts from all screens freshly built; the ASSERT in SetUp stops the test if
    // fewer are built.
    void SetUp() override { ASSERT_EQ(tlq::test::build_all_screens(), TLQ_GUI_SCREEN_COUNT); }
};

TEST_F(ScreenTables, TheScreenTableHasTheTwentyFiveScreensInOrder) {
    const auto& screens = listing().screens;
    ASSERT_EQ(screens.size(), 25u);
    const auto by_name = handlers();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& s = screens[i];
        SCOPED_TRACE(s.name);
        const GX_STUDIO_WIDGET_ENTRY& e = TLQ_Gui_widget_table[i];
        // ASSERT because the information record is dereferenced just below.
        ASSERT_NE(e.widget_information, nullptr);
        EXPECT_EQ(s.index, static_cast<int>(i));
        EXPECT_STREQ(e.widget_information->widget_name, s.name.c_str());
        GX_WIDGET* w = e.widget;
        EXPECT_STREQ(w->gx_widget_name, s.name.c_str());
        EXPECT_EQ(w->gx_widget_type, GX_TYPE_WINDOW);
        EXPECT_EQ(w->gx_widget_id, 0);
        ULONG status = 0;
        // The screen's style bits and its focus status are both derived from the one style text.
        EXPECT_EQ(w->gx_widget_style, style_bits(s.style, &status));
        EXPECT_EQ(w->gx_widget_status & GX_STATUS_ACCEPTS_FOCUS, status);
        // The home screen alone sits two rows lower, from 2 to 481; every other screen covers 0 to
        // 479.
        const Rect expected = s.name == "MainScreen" ? Rect{0, 2, 799, 481} : Rect{0, 0, 799, 479};
        EXPECT_EQ(rect_of(w), expected);
        EXPECT_EQ(reinterpret_cast<GX_WINDOW*>(w)->gx_window_wallpaper, pixelmap_id(s.wallpaper));
        EXPECT_EQ(w->gx_widget_normal_fill_color, s.fill);
        EXPECT_EQ(w->gx_widget_selected_fill_color, s.fill);
        EXPECT_EQ(w->gx_widget_disabled_fill_color, s.fill);
        EXPECT_EQ(w->gx_widget_event_process_function, by_name.at(s.handler));
        // Building a screen does not attach it to the root, so its parent is still null.
        EXPECT_EQ(w->gx_widget_parent, nullptr) << "built, not attached";
    }
    // Entry 25 is the null terminator that the loops over the table stop at.
    EXPECT_EQ(TLQ_Gui_widget_table[25].widget_information, nullptr);
    EXPECT_EQ(TLQ_Gui_widget_table[25].widget, nullptr);
}

TEST_F(ScreenTables, EveryWidgetIsBuiltAsListed) {
    const auto by_name = handlers();
    std::size_t listed_rows = 0;
    for (const auto& [screen, rows] : listing().rows) {
        listed_rows += rows.size();
    }
    for (const auto& t : listing().templates) {
        listed_rows += t.second.rows.size();
    }
    // 382 is the count of listed rows, the screens' own rows plus those of each template counted
    // once.
    EXPECT_EQ(listed_rows, 382u) << "rows of the layout";

    std::size_t checked = 0;
    for (const auto& s : listing().screens) {
        SCOPED_TRACE(s.name);
        GX_WIDGET* screen = nullptr;
        // There is no break, so if two entries shared a name the last would be used.
        for (const GX_STUDIO_WIDGET_ENTRY* e = TLQ_Gui_widget_table; e->widget != nullptr; ++e) {
            if (s.name == e->widget->gx_widget_name) {
                screen = e->widget;
            }
        }
        ASSERT_NE(screen, nullptr);
        std::vector<std::pair<GX_WIDGET*, int>> built;
        walk(screen, 0, &built);
        const std::vector<Widget> rows = listing().widgets_of(s.name);
        // ASSERT so the index loop below cannot read past the built widgets.
        ASSERT_EQ(built.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Widget& row = rows[i];
            GX_WIDGET* w = built[i].first;
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(w->gx_widget_name, row.name.c_str());
            EXPECT_EQ(built[i].second, row.depth) << "place in the tree";
            EXPECT_EQ(w->gx_widget_type, type_of(row.kind));
            EXPECT_EQ(w->gx_widget_id, id_of(row.id));
            EXPECT_EQ(rect_of(w), row.rect);
            EXPECT_EQ(w->gx_widget_style, style_bits(row.style));
            // No widget, unlike some screens, is built with the focus status.
            EXPECT_EQ(w->gx_widget_status & GX_STATUS_ACCEPTS_FOCUS, 0u);
            const auto handler_at = row.id.find("handler `");
            if (handler_at != std::string::npos) {
                // The handler's name sits between "handler `" (nine characters) and the next
                // backtick in the id text.
                const std::string name =
                    row.id.substr(handler_at + 9, row.id.find('`', handler_at + 9) - handler_at - 9);
                EXPECT_EQ(w->gx_widget_event_process_function, by_name.at(name));
            }
            expect_content(w, row);
            // Every widget lies in its screen's control block.
            const auto* block = reinterpret_cast<const unsigned char*>(screen);
            const auto* at = reinterpret_cast<const unsigned char*>(w);
            EXPECT_GE(at, block);
            ++checked;
        }
    }
    // Each use of a template is checked again, so the count of checked widgets exceeds the 382
    // listed rows.
    EXPECT_GT(checked, 382u) << "the templates are used many times";
}

// The control blocks' members are the widgets of their names, the templates' members inside.
TEST_F(ScreenTables, ControlBlockMembersAreTheWidgetsOfTheirNames) {
    // Each member is reached through its screen's control block, template members through the
    // nested template block, and must carry the listed name and rectangle.
    const struct {
        GX_WIDGET* member;
        const char* name;
        Rect rect;
    } cases[] = {
        {gx_widget_of(&MainScreen.MainScreen_TempAlarmIcon), "TempAlarmIcon", {651, 131, 720, 200}},
        {gx_widget_of(&MainScreen.MainScreen_Header.tplHd_Model), "Model", {180, 2, 715, 36}},
        {gx_widget_of(&MainScreen.MainScreen_HeatActivatedProgress_1),
         "HeatActivatedProgress_1",
         {477, 328, 532, 335}},
        {gx_widget_of(&MsgNavScreen.MsgNavScreen_Header.tplHd_Crumbs), "Crumbs", {320, 0, 794, 34}},
        {gx_widget_of(&TenKeyScreen.TenKeyScreen_TenKeyInputBox), "TenKeyInputBox", {258, 79, 543, 112}},
        {gx_widget_of(&MainTmpScreen.MainTmpScreen_Taskbar.tplTask_TaskBtn9),
         "TaskBtn9",
         {725, 405, 794, 474}},
        {gx_widget_of(&MainTmpCO2RhScreen.MainTmpCO2RhScreen_TempAlarmIcon),
         "TempAlarmIcon",
         {651, 129, 720, 198}},
        {gx_widget_of(&AlarmSettingScreen.AlarmSettingScreen_MaxBtnRgt), "MaxBtnRgt", {520, 251, 589, 320}},
        {gx_widget_of(&GraphTempScreen.GraphTempScreen_ZoomArea_5_Button),
         "ZoomArea_5_Button",
         {680, 50, 798, 298}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.member->gx_widget_name, c.name);
        EXPECT_EQ(rect_of(c.member), c.rect);
        // Unlike the screens, members are linked under a parent when they are built.
        EXPECT_NE(c.member->gx_widget_parent, nullptr);
    }
    // The input boxes use the named buffer arrays, whose sizes are 50 and 100 bytes.
    EXPECT_EQ(TenKeyScreen.TenKeyScreen_TenKeyInputBox.gx_single_line_text_input_buffer,
              TenKeyScreen_TenKeyInputBox_buffer);
    EXPECT_EQ(KeyboardScreen.KeyboardScreen_KeyboardInputBox.gx_single_line_text_input_buffer,
              KeyboardScreen_KeyboardInputBox_buffer);
    EXPECT_EQ(sizeof(TenKeyScreen_TenKeyInputBox_buffer), 50u);
    EXPECT_EQ(sizeof(KeyboardScreen_KeyboardInputBox_buffer), 100u);
}

// Widget ids are unique across the project, except that the three home layouts share theirs.
TEST_F(ScreenTables, WidgetIdsRunFromOneTo174) {
    // Each id remembers the macro first seen with it; a later row with the same id must use the
    // same macro, which the shared home layouts do.
    std::map<long, std::string> seen;
    for (const auto& s : listing().screens) {
        for (const Widget& row : listing().widgets_of(s.name)) {
            const long id = id_of(row.id);
            // Id 0 means the widget has no id and takes no part in the count.
            if (id == 0) {
                continue;
            }
            const std::string macro = row.id.substr(0, row.id.find(' '));
            const auto it = seen.find(id);
            if (it != seen.end()) {
                EXPECT_EQ(it->second, macro) << "id " << id << " in " << s.name;
            }
            seen[id] = macro;
        }
    }
    // 174 distinct ids with the smallest 1 and the largest 174 means every id from 1 to 174 is
    // used, with none left out.
    ASSERT_EQ(seen.size(), 174u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 174);
    EXPECT_EQ(IDB_TASK_BTN_9, 1);
    EXPECT_EQ(IDB_SETPOINT_BUTTON, 11);
    EXPECT_EQ(IDB_GMNS_TASK_BTN_9, 62);
    EXPECT_EQ(IDC_TEN_KEY_INPUT_BOX, 82);
    EXPECT_EQ(IDB_DATAENTRY_TASK_BTN_0, 174);
}

} // namespace
