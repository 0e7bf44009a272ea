// Property setters, the text input's editing, hiding and showing, run-time creation, and screens
// built from widget tables with a template.
#include "tests/platform/gui/gui_fixture.h"

#include <cstring>

namespace guitest {
namespace {

using sim::kMillisecond;
using Strings = std::vector<std::string>;

// GuiTest with one full-screen window that most tests below build their widgets on and attach to
// root to make them shown and drawn.
class Widgets : public GuiTest {
  protected:
    // Builds an 800 by 480 window (0..799, 0..479) with no parent, so nothing is shown or heard
    // until a test attaches it to root. The logging handler puts its SHOW into events(), which is
    // why the expected lists start with "screen:SHOW".
    void make_screen() {
        GX_RECTANGLE r = rect(0, 0, 799, 479);
        gx_window_create(&screen, "screen", nullptr, GX_STYLE_ENABLED, 0, &r);
        gx_widget_event_process_set(W(&screen), &GuiTest::logging_handler);
    }
    // Rebuilt by each make_screen call, so a test that loops over cases gets a fresh window on
    // every pass.
    GX_WINDOW screen;
};

// Texts are copied when set: a later change of the caller's buffer shows nothing; a text longer
// than the widget holds is cut at a character boundary; a text id replaces a text and back.
TEST_F(Widgets, TextSettersCopyTheTextAndCutItAtACharacterBoundary) {
    // Both widgets are made without a parent and with text id 0, so they are never shown and the
    // checks read their fields directly.
    static GX_PROMPT p;
    static GX_MULTI_LINE_TEXT_VIEW v;
    run(
        [&] {
            // One 100 by 20 rectangle serves both widgets; only the text limits matter here, not
            // the size.
            GX_RECTANGLE r = rect(0, 0, 99, 19);
            gx_prompt_create(&p, "p", nullptr, 0, 0, 0, &r);
            gx_multi_line_text_view_create(&v, "v", nullptr, 0, 0, 0, &r);
            // The caller's own storage. It is overwritten right after the set so the check can
            // tell a copy from a kept pointer.
            char buffer[32] = "Value 1";
            gx_prompt_text_set(&p, buffer);
            std::strcpy(buffer, "Value 2");
            EXPECT_STREQ("Value 1", p.gx_prompt_text);
            // 98 ASCII bytes, then a two-byte degree sign: the prompt holds 99 bytes, so the
            // degree sign does not fit and is left out whole.
            std::string long_text(98, 'x');
            // 98 bytes of 'x' plus the first byte of the sign would fill all 99 bytes yet split
            // the sign, so the cut falls back to 98 and " and more" is dropped too.
            long_text += "\xC2\xB0 and more";
            gx_prompt_text_set(&p, long_text.c_str());
            EXPECT_EQ(98u, std::strlen(p.gx_prompt_text));
            // 600 single-byte characters, more than the view holds. The cut can fall on any byte
            // and leaves exactly GX_MULTI_LINE_TEXT_SIZE - 1 bytes and the NUL.
            std::string view_text(600, 'y');
            gx_multi_line_text_view_text_set(&v, view_text.c_str());
            EXPECT_EQ(GX_MULTI_LINE_TEXT_SIZE - 1, std::strlen(v.gx_multi_line_text_view_text));
            // Switching to a text id makes text_get resolve the id through the string table, so
            // "Hello" comes back instead of the copied text.
            gx_prompt_text_id_set(&p, kStrHello);
            const GX_CHAR* shown = nullptr;
            gx_prompt_text_get(&p, &shown);
            EXPECT_STREQ("Hello", shown);
            // Setting a text again clears the id to 0, so the id no longer wins over the text.
            gx_prompt_text_set(&p, "AB");
            EXPECT_EQ(0u, p.gx_prompt_text_id);
            gx_prompt_text_get(&p, &shown);
            EXPECT_STREQ("AB", shown);
        },
        nullptr, 10 * kMillisecond);
}

// Every setter redraws when the value changes and not when it sets the value the widget has.
TEST_F(Widgets, SettersRedrawOnlyWhenTheValueChanges) {
    // Static because the setter lambdas below capture nothing, and a captureless lambda can only
    // name objects with static storage.
    static GX_PROMPT p;
    static GX_PIXELMAP_BUTTON b;
    static GX_PROGRESS_BAR bar;
    static GX_MULTI_LINE_TEXT_VIEW v;
    // A pair per setter. `same` must set exactly what the build step leaves in the widget, and
    // `changed` must set a different value, so a new case needs a matching initial value in the
    // build lambda.
    struct Setter {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    // Initial values come from the build lambda: prompt text id kStrAB, font 0, text colours 36,
    // fill 37, style enabled, three kMapIcon pixelmaps, bar value 40 and view text "AB\rCD". "fill
    // colours" changes only the first of the three colours, and "progress value clamped" compares
    // against the clamped 100.
    const std::vector<Setter> setters = {
        {"prompt text", [] { gx_prompt_text_set(&p, "AB"); }, [] { gx_prompt_text_set(&p, "CD"); }},
        {"prompt text id", [] { gx_prompt_text_id_set(&p, kStrAB); },
         [] { gx_prompt_text_id_set(&p, kStrHello); }},
        {"prompt font", [] { gx_prompt_font_set(&p, 0); }, [] { gx_prompt_font_set(&p, 1); }},
        {"prompt colours", [] { gx_prompt_text_color_set(&p, 36, 36, 36); },
         [] { gx_prompt_text_color_set(&p, 38, 38, 38); }},
        {"fill colours", [] { gx_widget_fill_color_set(W(&p), 37, 37, 37); },
         [] { gx_widget_fill_color_set(W(&p), 31, 37, 37); }},
        {"style", [] { gx_widget_style_add(W(&p), GX_STYLE_ENABLED); },
         [] { gx_widget_style_remove(W(&p), GX_STYLE_ENABLED); }},
        {"button pixelmaps", [] { gx_pixelmap_button_pixelmap_set(&b, kMapIcon, kMapIcon, kMapIcon); },
         [] { gx_pixelmap_button_pixelmap_set(&b, kMapIconPushed, kMapIcon, kMapIcon); }},
        {"progress value", [] { gx_progress_bar_value_set(&bar, 40); },
         [] { gx_progress_bar_value_set(&bar, 41); }},
        {"progress value clamped", [] { gx_progress_bar_value_set(&bar, 100); },
         [] { gx_progress_bar_value_set(&bar, 99); }},
        {"view text", [] { gx_multi_line_text_view_text_set(&v, "AB\rCD"); },
         [] { gx_multi_line_text_view_text_set(&v, "AB\rCE"); }},
    };
    // Each case runs on a freshly reset simulated kernel with the LCD powered again, so refresh
    // counts and widget state from the last case do not carry over.
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        tx_sim_reset();
        sim::board().lcd().power_on(0);
        // Three snapshots of the refresh pass count: before the same-value call, after it, and
        // after the changing call.
        static ULONG passes[3];
        run(
            [&] {
                make_screen();
                GX_RECTANGLE r = rect(10, 10, 109, 29);
                gx_prompt_create(&p, "p", W(&screen), kStrAB, GX_STYLE_ENABLED, 0, &r);
                gx_prompt_font_set(&p, 0);
                gx_prompt_text_color_set(&p, 36, 36, 36);
                gx_widget_fill_color_set(W(&p), 37, 37, 37);
                // Only this case replaces the text id with the literal "AB", so that setting "AB"
                // as a text really is the value the prompt already has.
                if (std::string(s.name) == "prompt text") {
                    gx_prompt_text_set(&p, "AB");
                }
                r = rect(10, 50, 79, 119);
                gx_pixelmap_button_create(&b, "b", W(&screen), kMapIcon, kMapIcon, kMapIcon, GX_STYLE_ENABLED,
                                          1, &r);
                const GX_PROGRESS_BAR_INFO info = {0, 100, 40, 0, 36, 36, 36, 0};
                r = rect(10, 150, 109, 159);
                gx_progress_bar_create(&bar, "bar", W(&screen), &info, GX_STYLE_ENABLED, 0, &r);
                // 250 is above the bar's maximum of 100 (from info), so the bar holds 100 and the
                // "same" call with 100 must not redraw.
                if (std::string(s.name) == "progress value clamped") {
                    gx_progress_bar_value_set(&bar, 250);
                }
                r = rect(10, 200, 109, 259);
                gx_multi_line_text_view_create(&v, "v", W(&screen), 0, GX_STYLE_ENABLED, 0, &r);
                gx_multi_line_text_view_text_set(&v, "AB\rCD");
                gx_widget_attach(root, W(&screen));
            },
            [&] {
                // 50 ms lets the first frame after the attach finish, so that pass is in the
                // baseline and not counted against the setter.
                wait_ms(50);
                on_gui([&] { passes[0] = statistics().refresh_passes; });
                // The read, the setter and the next read run as separate GUI-thread calls with a
                // 50 ms wait between, so any redraw the setter asks for has happened before the
                // count is read.
                on_gui([&] { s.same(); });
                wait_ms(50);
                on_gui([&] { passes[1] = statistics().refresh_passes; });
                on_gui([&] { s.changed(); });
                wait_ms(50);
                on_gui([&] { passes[2] = statistics().refresh_passes; });
            },
            200 * kMillisecond);
        // An unchanged value adds no pass; a changed value adds exactly one, so a setter that
        // redraws twice fails too.
        EXPECT_EQ(passes[0], passes[1]);
        EXPECT_EQ(passes[1] + 1, passes[2]);
    }
}

// The text input edits its owner's buffer at the cursor, by whole UTF-8 characters; backspace
// tells whether it removed one; a full buffer refuses an insertion whole.
TEST_F(Widgets, TheTextInputEditsItsBufferAtTheCursor) {
    static GX_SINGLE_LINE_TEXT_INPUT input;
    // Eight bytes: at most seven bytes of text plus the terminating NUL.
    static GX_CHAR buffer[8];
    run(
        [&] {
            // The buffer is static, so it is zeroed on every run before the input takes it over.
            std::memset(buffer, 0, sizeof(buffer));
            GX_RECTANGLE r = rect(0, 0, 99, 19);
            // The input edits this caller-owned buffer in place, which is why the checks read
            // `buffer` rather than the widget.
            ASSERT_EQ(GX_SUCCESS, gx_single_line_text_input_create(&input, "input", nullptr, buffer,
                                                                   sizeof(buffer), GX_STYLE_ENABLED, 82, &r));
            // Passes the byte length, so a two-byte UTF-8 character is one insert of 2 bytes.
            auto insert = [](const char* s) {
                return gx_single_line_text_input_character_insert(
                    &input, reinterpret_cast<const GX_UBYTE*>(s), static_cast<UINT>(std::strlen(s)));
            };
            UINT size = 0;
            // Fresh input: empty buffer, cursor at 0.
            EXPECT_EQ(GX_FAILURE, gx_single_line_text_input_backspace(&input)); // nothing to remove
            EXPECT_EQ(GX_SUCCESS, insert("12"));
            // The cursor moves back over the "2", so the "3" goes between "1" and "2".
            gx_single_line_text_input_left_arrow(&input);
            EXPECT_EQ(GX_SUCCESS, insert("3"));
            EXPECT_STREQ("132", buffer);
            gx_single_line_text_input_home(&input);
            // At home nothing lies before the cursor, so backspace fails and the buffer stays
            // "132".
            EXPECT_EQ(GX_FAILURE, gx_single_line_text_input_backspace(&input));
            EXPECT_STREQ("132", buffer);
            gx_single_line_text_input_end(&input);
            gx_single_line_text_input_right_arrow(&input); // stays at the end
            // Inserted at the end (position 3), the sign brings the byte size to 3 + 2 = 5.
            EXPECT_EQ(GX_SUCCESS, insert("\xC2\xB0"));     // two bytes
            gx_single_line_text_input_buffer_get(&input, nullptr, &size, nullptr);
            EXPECT_EQ(5u, size);
            // Nothing of "abc" goes in, since the next insert of "ab" leaves exactly "132°ab".
            EXPECT_EQ(GX_FAILURE, insert("abc")); // 5 + 3 would leave no room for the NUL
            // 5 + 2 = 7 bytes plus the NUL fill the 8-byte buffer exactly.
            EXPECT_EQ(GX_SUCCESS, insert("ab"));
            EXPECT_STREQ("132\xC2\xB0"
                         "ab",
                         buffer);
            // From the end (byte 7) three steps cross 'b', 'a' and then both bytes of the sign at
            // once, landing at byte 3 and not 4.
            gx_single_line_text_input_left_arrow(&input);
            gx_single_line_text_input_left_arrow(&input);
            gx_single_line_text_input_left_arrow(&input); // before the degree sign
            EXPECT_EQ(3u, input.gx_single_line_text_input_insert_pos);
            // One step right jumps over both bytes of the sign to byte 5, so the backspace that
            // follows has the whole sign before the cursor.
            gx_single_line_text_input_right_arrow(&input);
            EXPECT_EQ(GX_SUCCESS, gx_single_line_text_input_backspace(&input)); // the whole sign
            EXPECT_STREQ("132ab", buffer);
            gx_single_line_text_input_buffer_get(&input, nullptr, &size, nullptr);
            // 7 - 2 = 5 bytes left.
            EXPECT_EQ(5u, size);
            // Clearing empties the buffer and returns the cursor to 0.
            gx_single_line_text_input_buffer_clear(&input);
            EXPECT_STREQ("", buffer);
            EXPECT_EQ(0u, input.gx_single_line_text_input_insert_pos);
        },
        nullptr, 10 * kMillisecond);
}

// A hidden widget stays hidden while its screen is detached and attached again, and hears
// nothing of it; shown again it is drawn.
TEST_F(Widgets, AHiddenWidgetStaysHiddenUntilShown) {
    static GX_PROMPT banner;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(100, 100, 199, 119);
            gx_prompt_create(&banner, "banner", W(&screen), kStrAB, GX_STYLE_ENABLED, 0, &r);
            gx_widget_event_process_set(W(&banner), &GuiTest::logging_handler);
            // A solid fill of colour 36 lets one pixel at the banner's middle (150, 110) tell
            // whether it was drawn.
            gx_widget_fill_color_set(W(&banner), 36, 36, 36);
            // Hidden before the screen is attached, so the banner hears no SHOW on this attach or
            // on the later re-attach.
            gx_widget_hide(W(&banner));
            gx_widget_attach(root, W(&screen));
        },
        [&] {
            wait_ms(50);
            on_gui([&] {
                note(px(150, 110) == product_color(36) ? "drawn" : "not drawn");
                // Detach and re-attach in one GUI-thread call, so the screen hears its second SHOW
                // while the banner stays hidden and silent.
                gx_widget_detach(W(&screen));
                gx_widget_attach(root, W(&screen));
            });
            wait_ms(50);
            on_gui([&] {
                note(px(150, 110) == product_color(36) ? "drawn" : "not drawn");
                // Showing it under an attached screen delivers the banner's own SHOW and draws it
                // on the next frame.
                gx_widget_show(W(&banner));
            });
            wait_ms(50);
            on_gui([&] { note(px(150, 110) == product_color(36) ? "drawn" : "not drawn"); });
        },
        200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "not drawn", "screen:SHOW", "not drawn", "banner:SHOW", "drawn"}),
              events());
}

// Widgets created at run time under a shown parent appear at once: they hear SHOW (with their
// own handler already in place when built from a record) and are drawn.
TEST_F(Widgets, WidgetsCreatedAtRunTimeUnderAShownParentAppearAtOnce) {
    static GX_PROMPT newest;
    // Text kStrAB, font 0 and colour 36 in every state, so the drawn glyphs can be checked against
    // product_color(36).
    static const GX_PROMPT_PROPERTIES props = {kStrAB, 0, 36, 36, 36};
    // Record fields in order: name, type, id 0, right-aligned transparent style, status 0, block
    // size, fill colours 1, 7 and 26, create function, no draw function, the logging handler as
    // event handler, rectangle (724,310)-(793,339), no sibling, no child, block offset 0 and
    // properties.
    static const GX_STUDIO_WIDGET spec = {"X_Tick_Newest",
                                          GX_TYPE_PROMPT,
                                          0,
                                          GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                                          0,
                                          sizeof(GX_PROMPT),
                                          1,
                                          7,
                                          26,
                                          gx_studio_prompt_create,
                                          nullptr,
                                          &GuiTest::logging_handler,
                                          {724, 310, 793, 339},
                                          nullptr,
                                          nullptr,
                                          0,
                                          &props};
    run(
        [&] {
            make_screen();
            gx_widget_attach(root, W(&screen));
        },
        [&] {
            wait_ms(50);
            on_gui([&] {
                // Builds the prompt into `newest` under the shown screen and returns its widget,
                // or something else on failure.
                GX_WIDGET* w =
                    gx_studio_widget_create(reinterpret_cast<GX_BYTE*>(&newest), &spec, W(&screen));
                note(w == W(&newest) ? "created" : "failed");
            });
            wait_ms(50);
        },
        200 * kMillisecond);
    // The new prompt's SHOW is logged inside the create call, before "created", and comes through
    // the record's handler, so the handler is set before the widget is linked to its shown parent.
    EXPECT_EQ((Strings{"screen:SHOW", "X_Tick_Newest:SHOW", "created"}), events());
    // "AB" right-aligned: "B" ends at x 793, rows 320..327.
    EXPECT_EQ(product_color(36), px(793 - 1, 320));
    EXPECT_EQ(product_color(36), px(782, 327));
}

// ----- a screen declared as tables, with a header template -----

struct HEADER_CONTROL_BLOCK {
    // The base window comes first, so the block's address is the window's; the template's child
    // records place the other members by offsetof.
    GX_WINDOW base;
    GX_PROMPT tplHd_Model;
    GX_PIXELMAP_PROMPT tplHd_Logo;
};

// Holds the header's whole control block, so the template instance's members live inside
// TestScreen itself.
struct TESTSCREEN_CONTROL_BLOCK {
    GX_WINDOW base;
    HEADER_CONTROL_BLOCK TestScreen_Header;
    GX_PIXELMAP_BUTTON TestScreen_TaskBtn9;
    GX_TEXT_BUTTON TestScreen_Key;
    GX_SINGLE_LINE_TEXT_INPUT TestScreen_Input;
};

// A global because kWidgetTable takes its address in a constant initializer.
TESTSCREEN_CONTROL_BLOCK TestScreen;
// The text input's storage, passed by kInputProps together with its size of 50.
GX_CHAR TestScreen_Input_buffer[50];

const GX_PROMPT_PROPERTIES kModelProps = {kStrHello, 0, 33, 33, 33};
const GX_PIXELMAP_PROMPT_PROPERTIES kLogoProps = {0, 0, 5, 5, 5, 0, kMapIcon, 0, 0, kMapIcon, 0};
const GX_WINDOW_PROPERTIES kHeaderProps = {0};
const GX_WINDOW_PROPERTIES kScreenProps = {kMapWallpaper};
const GX_PIXELMAP_BUTTON_PROPERTIES kTaskProps = {kMapIcon, kMapIconPushed, 0};
const GX_TEXT_BUTTON_PROPERTIES kKeyProps = {kStrAB, 0, 33, 33, 33};
const GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES kInputProps = {0, 0, 33, 33, 33, 28, 27, TestScreen_Input_buffer,
                                                          50};

// The template: a window at (0,0)-(799,34) with its members at template coordinates.
const GX_STUDIO_WIDGET kHeaderLogo = {"Logo",
                                      GX_TYPE_PIXELMAP_PROMPT,
                                      0,
                                      GX_STYLE_TRANSPARENT,
                                      0,
                                      sizeof(GX_PIXELMAP_PROMPT),
                                      1,
                                      7,
                                      26,
                                      gx_studio_pixelmap_prompt_create,
                                      nullptr,
                                      nullptr,
                                      {5, 5, 174, 39},
                                      nullptr,
                                      nullptr,
                                      offsetof(HEADER_CONTROL_BLOCK, tplHd_Logo),
                                      &kLogoProps};
// Template coordinates (180,0)-(715,34). Its `next` points to the logo, so the template's child
// list is Model then Logo.
const GX_STUDIO_WIDGET kHeaderModel = {"Model",
                                       GX_TYPE_PROMPT,
                                       0,
                                       GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
                                       0,
                                       sizeof(GX_PROMPT),
                                       1,
                                       7,
                                       26,
                                       gx_studio_prompt_create,
                                       nullptr,
                                       nullptr,
                                       {180, 0, 715, 34},
                                       &kHeaderLogo,
                                       nullptr,
                                       offsetof(HEADER_CONTROL_BLOCK, tplHd_Model),
                                       &kModelProps};
// The template's own window record, with child kHeaderModel and the header block's size. It is
// reached only through kHeaderInstanceProps, not through kWidgetTable.
const GX_STUDIO_WIDGET kHeaderTemplate = {"tplHd",
                                          GX_TYPE_WINDOW,
                                          0,
                                          GX_STYLE_ENABLED,
                                          0,
                                          sizeof(HEADER_CONTROL_BLOCK),
                                          2,
                                          2,
                                          2,
                                          gx_studio_window_create,
                                          nullptr,
                                          nullptr,
                                          {0, 0, 799, 34},
                                          nullptr,
                                          &kHeaderModel,
                                          0,
                                          &kHeaderProps};
// The template record, the function that creates its base window, and the template's rectangle
// (0,0)-(799,34).
const GX_TEMPLATE_PROPERTIES kHeaderInstanceProps = {
    &kHeaderTemplate, gx_studio_window_create, {0, 0, 799, 34}};

// Id 82, fill colour 17 (checked after the build) and the 50-byte buffer from kInputProps.
const GX_STUDIO_WIDGET kInput = {"Input",
                                 GX_TYPE_SINGLE_LINE_TEXT_INPUT,
                                 82,
                                 GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT,
                                 0,
                                 sizeof(GX_SINGLE_LINE_TEXT_INPUT),
                                 17,
                                 17,
                                 26,
                                 gx_studio_text_input_create,
                                 nullptr,
                                 nullptr,
                                 {258, 79, 543, 112},
                                 nullptr,
                                 nullptr,
                                 offsetof(TESTSCREEN_CONTROL_BLOCK, TestScreen_Input),
                                 &kInputProps};
// Id 83 at (286,259)-(355,308); the tap at (320,280) falls inside and gives CLICK:83.
const GX_STUDIO_WIDGET kKey = {"Key",
                               GX_TYPE_TEXT_BUTTON,
                               83,
                               GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER,
                               0,
                               sizeof(GX_TEXT_BUTTON),
                               1,
                               7,
                               26,
                               gx_studio_text_button_create,
                               nullptr,
                               nullptr,
                               {286, 259, 355, 308},
                               &kInput,
                               nullptr,
                               offsetof(TESTSCREEN_CONTROL_BLOCK, TestScreen_Key),
                               &kKeyProps};
// Id 62 at (725,405)-(794,474); the tap at (760,440) falls inside and gives CLICK:62.
const GX_STUDIO_WIDGET kTaskBtn9 = {"TaskBtn9",
                                    GX_TYPE_PIXELMAP_BUTTON,
                                    62,
                                    GX_STYLE_ENABLED,
                                    0,
                                    sizeof(GX_PIXELMAP_BUTTON),
                                    1,
                                    7,
                                    26,
                                    gx_studio_pixelmap_button_create,
                                    nullptr,
                                    nullptr,
                                    {725, 405, 794, 474},
                                    &kKey,
                                    nullptr,
                                    offsetof(TESTSCREEN_CONTROL_BLOCK, TestScreen_TaskBtn9),
                                    &kTaskProps};
// The template instance, made by gx_studio_template_create. Its rectangle (0,2)-(799,36) is 2
// pixels below the template's (0,0)-(799,34), and each template member is moved by that offset.
// The screen's children chain Header, TaskBtn9, Key, Input.
const GX_STUDIO_WIDGET kHeader = {"Header",
                                  GX_TYPE_WINDOW,
                                  0,
                                  GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
                                  0,
                                  sizeof(HEADER_CONTROL_BLOCK),
                                  2,
                                  2,
                                  2,
                                  gx_studio_template_create,
                                  nullptr,
                                  nullptr,
                                  {0, 2, 799, 36},
                                  &kTaskBtn9,
                                  nullptr,
                                  offsetof(TESTSCREEN_CONTROL_BLOCK, TestScreen_Header),
                                  &kHeaderInstanceProps};
// Root record of the screen: fill colour 37, wallpaper from kScreenProps, accepts-focus status
// (hence FOCUS after SHOW), the logging handler, and child kHeader.
const GX_STUDIO_WIDGET kTestScreen = {"TestScreen",
                                      GX_TYPE_WINDOW,
                                      0,
                                      GX_STYLE_ENABLED,
                                      GX_STATUS_ACCEPTS_FOCUS,
                                      sizeof(TESTSCREEN_CONTROL_BLOCK),
                                      37,
                                      37,
                                      37,
                                      gx_studio_window_create,
                                      nullptr,
                                      &GuiTest::logging_handler,
                                      {0, 2, 799, 481},
                                      nullptr,
                                      &kHeader,
                                      0,
                                      &kScreenProps};
// Lookup by name walks the entries up to the null pair; each entry pairs a top-level record with
// the control block to build it into.
const GX_STUDIO_WIDGET_ENTRY kWidgetTable[] = {{&kTestScreen, &TestScreen.base.base}, {nullptr, nullptr}};

// A screen built by name from its tables: every member in its place of the control block with
// the record's id, rectangle, colours and contents; the template's members moved to the
// instance's rectangle; the focus status and the screen's own handler from the record; nothing
// heard while it is built; an unknown name is not found.
TEST_F(Widgets, AScreenIsBuiltByNameFromItsTables) {
    static UINT unknown = GX_SUCCESS;
    static GX_WIDGET* built = nullptr;
    run(
        [&] {
            // No parent, so the screen is only built; it hears SHOW first when attached to root in
            // the second lambda.
            ASSERT_EQ(GX_SUCCESS,
                      gx_studio_named_widget_create_from(kWidgetTable, "TestScreen", nullptr, &built));
            // A name absent from the table yields GX_NOT_FOUND; a null out-pointer is accepted.
            unknown = gx_studio_named_widget_create_from(kWidgetTable, "NoSuchScreen", nullptr, nullptr);
            note("built");
        },
        [&] {
            on_gui([&] { gx_widget_attach(root, W(&TestScreen)); });
            // The button does not log for itself, so its click reaches the screen's handler, which
            // logs it as CLICK with the button's id.
            tap(760, 440);
            tap(320, 280);
        },
        200 * kMillisecond);
    EXPECT_EQ(GX_NOT_FOUND, unknown);
    EXPECT_EQ(W(&TestScreen), built);
    HEADER_CONTROL_BLOCK& h = TestScreen.TestScreen_Header;
    EXPECT_EQ(W(&TestScreen), W(&h)->gx_widget_parent);
    EXPECT_STREQ("Header", W(&h)->gx_widget_name);
    // The instance keeps the rectangle of its own record, not the template's.
    EXPECT_EQ(2, W(&h)->gx_widget_size.gx_rectangle_top);
    EXPECT_EQ(W(&h), W(&h.tplHd_Model)->gx_widget_parent);
    EXPECT_EQ(2, W(&h.tplHd_Model)->gx_widget_size.gx_rectangle_top); // moved down with the instance
    EXPECT_EQ(36, W(&h.tplHd_Model)->gx_widget_size.gx_rectangle_bottom);
    // The logo's template top of 5 plus the instance's offset of 2.
    EXPECT_EQ(7, W(&h.tplHd_Logo)->gx_widget_size.gx_rectangle_top);
    EXPECT_EQ(kMapIcon, h.tplHd_Logo.gx_normal_fill_pixelmap_id);
    EXPECT_EQ(kStrHello, h.tplHd_Model.gx_prompt_text_id);
    EXPECT_EQ(62, W(&TestScreen.TestScreen_TaskBtn9)->gx_widget_id);
    // The selected pixelmap comes from the second field of kTaskProps.
    EXPECT_EQ(kMapIconPushed, TestScreen.TestScreen_TaskBtn9.gx_pixelmap_button_selected_id);
    EXPECT_EQ(W(&TestScreen), W(&TestScreen.TestScreen_Key)->gx_widget_parent);
    EXPECT_EQ(TestScreen_Input_buffer, TestScreen.TestScreen_Input.gx_single_line_text_input_buffer);
    // The input's normal fill colour is the first colour field of its record.
    EXPECT_EQ(17u, W(&TestScreen.TestScreen_Input)->gx_widget_normal_fill_color);
    EXPECT_EQ(kMapWallpaper, TestScreen.base.gx_window_wallpaper);
    EXPECT_EQ(37u, W(&TestScreen)->gx_widget_normal_fill_color);
    // The build itself logs nothing before "built"; SHOW and FOCUS arrive only with the attach,
    // then one click per tap in tap order.
    EXPECT_EQ((Strings{"built", "TestScreen:SHOW", "TestScreen:FOCUS", "TestScreen:CLICK:62",
                       "TestScreen:CLICK:83"}),
              events());
}

} // namespace
} // namespace guitest
