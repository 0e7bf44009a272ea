// Pen routing on small widget trees: hit testing, pass-through, capture, clicks, repeat buttons,
// pixelmap-prompt clicks, signal bubbling and inert widgets without an id.
#include "tests/platform/gui/gui_fixture.h"

namespace guitest {
namespace {

using sim::kMillisecond;
using Strings = std::vector<std::string>;

constexpr ULONG kEnabled = GX_STYLE_ENABLED;

class Routing : public GuiTest {
  protected:
    template <typename T> T* logged(T* w) {
        gx_widget_event_process_set(W(w), &GuiTest::logging_handler);
        return w;
    }
    // A screen (not enabled, so it takes no pen itself) attached to the root.
    void make_screen(ULONG style = 0) {
        GX_RECTANGLE r = rect(0, 0, 799, 479);
        gx_window_create(&screen, "screen", nullptr, style, 0, &r);
        logged(&screen);
    }
    void show_screen() { gx_widget_attach(root, W(&screen)); }

    GX_WINDOW screen;
};

// The topmost shown, enabled widget under the pen gets it; widgets that are not enabled let the
// pen through to what lies below, hidden ones are not there, and a child outside its parent's
// rectangle cannot be touched there.
TEST_F(Routing, PenGoesToTheTopmostEnabledWidgetUnderIt) {
    static GX_BUTTON below, hidden, inside;
    static GX_PROMPT cover;
    static GX_WINDOW group;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(100, 100, 199, 199);
            gx_button_create(&below, "below", W(&screen), kEnabled, 10, &r);
            logged(&below);
            r = rect(150, 150, 250, 250); // not enabled, on top of `below`
            gx_prompt_create(&cover, "cover", W(&screen), 0, 0, 0, &r);
            logged(&cover);
            r = rect(300, 100, 399, 199);
            gx_button_create(&hidden, "hidden", W(&screen), kEnabled, 11, &r);
            logged(&hidden);
            gx_widget_hide(W(&hidden));
            r = rect(500, 100, 549, 199);
            gx_window_create(&group, "group", W(&screen), GX_STYLE_TRANSPARENT, 0, &r);
            r = rect(500, 100, 599, 199); // reaches past its parent's right edge
            gx_button_create(&inside, "inside", W(&group), kEnabled, 12, &r);
            logged(&inside);
            show_screen();
        },
        [&] {
            tap(160, 160); // through the cover to `below`
            tap(350, 150); // the hidden button is not there
            tap(520, 150); // inside the group
            tap(580, 150); // the part of `inside` outside its parent
        },
        200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "screen:CLICK:10", "screen:CLICK:12"}), [&] {
        Strings clicks;
        for (const std::string& e : events()) {
            if (e.find("CLICK") != std::string::npos || e == "screen:SHOW") {
                clicks.push_back(e);
            }
        }
        return clicks;
    }());
    for (const std::string& e : events()) {
        EXPECT_EQ(std::string::npos, e.find("hidden:")) << e;
        EXPECT_NE("cover:DOWN", e);
    }
}

// An enabled widget without an id that does not use the pen (a prompt, a label button) hands
// pen events to its parent: a tap on the label of a button clicks the button; the label itself
// sends nothing.
TEST_F(Routing, WidgetsWithoutAnIdPassThePenToTheirParent) {
    static GX_PIXELMAP_BUTTON menu_button;
    static GX_MULTI_LINE_TEXT_BUTTON label;
    static GX_PROMPT value;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(40, 100, 399, 169);
            gx_pixelmap_button_create(&menu_button, "menu", W(&screen), 0, 0, 0,
                                      kEnabled | GX_STYLE_TRANSPARENT, 25, &r);
            logged(&menu_button);
            r = rect(130, 100, 399, 169);
            gx_multi_line_text_button_create(&label, "label", W(&menu_button), kStrTwoLines,
                                             kEnabled | GX_STYLE_TRANSPARENT, 0, &r);
            logged(&label);
            r = rect(300, 110, 350, 150);
            gx_prompt_create(&value, "value", W(&label), 0, kEnabled | GX_STYLE_TRANSPARENT, 0, &r);
            logged(&value);
            show_screen();
        },
        [&] { tap(320, 130); }, 200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "menu:SHOW", "label:SHOW", "value:SHOW", "value:DOWN", "label:DOWN",
                       "menu:DOWN", "menu:UP", "screen:CLICK:25"}),
              events());
}

// A pressed button holds the pen: drags and the release come to it wherever they happen. Dragged
// off it is let out (no click on release), dragged back it is pushed again (click on release).
TEST_F(Routing, APressedButtonHoldsThePenAndClicksOnlyWhenReleasedOnIt) {
    static GX_TEXT_BUTTON button, other;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(100, 100, 199, 149);
            gx_text_button_create(&button, "button", W(&screen), kStrAB, kEnabled, 30, &r);
            logged(&button);
            r = rect(300, 100, 399, 149);
            gx_text_button_create(&other, "other", W(&screen), kStrAB, kEnabled, 31, &r);
            logged(&other);
            show_screen();
        },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 150, 120);
            on_gui([&] { note(pushed_text(button)); });
            pen(GX_EVENT_PEN_DRAG, 350, 120); // over the other button
            on_gui([&] { note(pushed_text(button)); });
            pen(GX_EVENT_PEN_UP, 350, 120);
            pen(GX_EVENT_PEN_DOWN, 150, 120);
            pen(GX_EVENT_PEN_DRAG, 350, 120);
            pen(GX_EVENT_PEN_DRAG, 160, 125); // back on it
            pen(GX_EVENT_PEN_UP, 160, 125);
        },
        200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "button:SHOW", "other:SHOW", "button:DOWN", "pushed", "button:DRAG",
                       "released", "button:UP", "button:DOWN", "button:DRAG", "button:DRAG", "button:UP",
                       "screen:CLICK:30"}),
              events());
}

// A repeat button clicks when pushed, then every GX_BUTTON_REPEAT_TICKS after an initial
// GX_BUTTON_REPEAT_INITIAL_TICKS while held, and not on release; its timer never reaches the
// screen. A handler chained in front of it sees the release.
TEST_F(Routing, ARepeatButtonClicksWhileHeldAndItsTimerStaysWithIt) {
    static GX_PIXELMAP_BUTTON plus;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(500, 250, 569, 319);
            gx_pixelmap_button_create(&plus, "plus", W(&screen), kMapClear, kMapClear, 0,
                                      kEnabled | GX_STYLE_BUTTON_REPEAT, 171, &r);
            logged(&plus);
            show_screen();
        },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 530, 280);
            wait_ms(990);
            pen(GX_EVENT_PEN_UP, 530, 280);
            wait_ms(300);
        },
        1500 * kMillisecond);
    // A click when pushed, then repeats: the first after 35 timer ticks of 20 ms (the tick grid
    // makes that 680 to 700 ms), then every 100 ms until the release at 990 ms.
    std::vector<unsigned> clicks;
    unsigned down_at = 0;
    unsigned up_at = 0;
    for (const std::string& line : log) {
        const unsigned at = static_cast<unsigned>(std::stoul(line.substr(line.rfind('@') + 1)));
        if (line.rfind("plus:DOWN", 0) == 0) {
            down_at = at;
        }
        if (line.rfind("plus:UP", 0) == 0) {
            up_at = at;
        }
        if (line.rfind("screen:CLICK:171", 0) == 0) {
            clicks.push_back(at - down_at);
        }
        EXPECT_EQ(std::string::npos, line.find("screen:TIMER")) << line;
    }
    ASSERT_EQ(4u, clicks.size());
    EXPECT_EQ(0u, clicks[0]);
    EXPECT_GE(clicks[1], 680u);
    EXPECT_LE(clicks[1], 700u);
    EXPECT_EQ(100u, clicks[2] - clicks[1]);
    EXPECT_EQ(100u, clicks[3] - clicks[2]);
    EXPECT_GT(up_at, down_at + clicks[3]);
}

// A pixelmap prompt with an id clicks when pressed (not on release); with id 0 it sends nothing.
TEST_F(Routing, PixelmapPromptsWithAnIdClickOnPenDown) {
    static GX_PIXELMAP_PROMPT enter, logo;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(725, 405, 794, 474);
            gx_pixelmap_prompt_create(&enter, "enter", W(&screen), 0, kMapIcon,
                                      kEnabled | GX_STYLE_TRANSPARENT, 99, &r);
            logged(&enter);
            r = rect(5, 5, 174, 39);
            gx_pixelmap_prompt_create(&logo, "logo", W(&screen), 0, kMapIcon, kEnabled | GX_STYLE_TRANSPARENT,
                                      0, &r);
            logged(&logo);
            show_screen();
        },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 760, 440);
            on_gui([&] { note("before release"); });
            pen(GX_EVENT_PEN_UP, 760, 440);
            tap(50, 20);
        },
        200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "enter:SHOW", "logo:SHOW", "enter:DOWN", "screen:CLICK:99",
                       "before release", "enter:UP", "logo:DOWN", "screen:DOWN", "logo:UP", "screen:UP"}),
              events());
}

// Click signals travel up the parent chain until a handler takes them: from an icon inside an
// indicator button and from buttons inside group windows to the screen. A button without an id
// is inert: it passes the pen on and sends no signal of its own.
TEST_F(Routing, SignalsBubbleUpAndWidgetsWithoutAnIdStayInert) {
    static GX_PIXELMAP_BUTTON indicator, icon, inert;
    static GX_WINDOW group;
    static GX_PIXELMAP_BUTTON in_group;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(651, 131, 720, 200);
            gx_pixelmap_button_create(&indicator, "indicator", W(&screen), 0, 0, 0,
                                      kEnabled | GX_STYLE_TRANSPARENT, 0, &r);
            logged(&indicator);
            gx_pixelmap_button_create(&icon, "icon", W(&indicator), 0, 0, 0, kEnabled | GX_STYLE_TRANSPARENT,
                                      15, &r);
            logged(&icon);
            r = rect(21, 110, 202, 319);
            gx_window_create(&group, "group", W(&screen), kEnabled | GX_STYLE_TRANSPARENT, 0, &r);
            logged(&group);
            r = rect(77, 250, 146, 319);
            gx_pixelmap_button_create(&in_group, "in_group", W(&group), 0, 0, 0,
                                      kEnabled | GX_STYLE_TRANSPARENT, 50, &r);
            r = rect(300, 300, 369, 369);
            gx_pixelmap_button_create(&inert, "inert", W(&screen), 0, 0, 0, kEnabled | GX_STYLE_TRANSPARENT,
                                      0, &r);
            logged(&inert);
            show_screen();
        },
        [&] {
            tap(680, 160);
            tap(100, 280);
            tap(330, 330);
        },
        200 * kMillisecond);
    Strings seen;
    for (const std::string& e : events()) {
        if (e.find("SHOW") == std::string::npos) {
            seen.push_back(e);
        }
    }
    EXPECT_EQ((Strings{"icon:DOWN", "icon:UP", "indicator:CLICK:15", "screen:CLICK:15", "group:CLICK:50",
                       "screen:CLICK:50", "inert:DOWN", "screen:DOWN", "inert:UP", "screen:UP"}),
              seen);
}

// A touch whose release was lost: the next touch elsewhere lets the held button go without a
// click.
TEST_F(Routing, ANewTouchAfterALostReleaseDoesNotClickTheHeldButton) {
    static GX_TEXT_BUTTON first, second;
    run(
        [&] {
            make_screen();
            GX_RECTANGLE r = rect(100, 100, 199, 149);
            gx_text_button_create(&first, "first", W(&screen), kStrAB, kEnabled, 40, &r);
            r = rect(300, 100, 399, 149);
            gx_text_button_create(&second, "second", W(&screen), kStrAB, kEnabled, 41, &r);
            show_screen();
        },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 150, 120); // its release never arrives
            tap(350, 120);
            on_gui([&] { note(pushed_text(first)); });
        },
        200 * kMillisecond);
    EXPECT_EQ((Strings{"screen:SHOW", "screen:CLICK:41", "released"}), events());
}

} // namespace
} // namespace guitest
