// The firmware's screens built and shown in the test's own process, without the kernel running
// (as the HMI thread has them before the GUI system thread starts): the template constructors open
// their screens through the gate and the screen manager, and a test hands the shown screen the
// events a touch or its timer would (clicks of widget ids, timer events) and reads its widgets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/screens/screen_build.h"
#include "ui/access/AccessLockoutKeeper.h"
#include "ui/frame/HMI_MainEventHandler.h"

namespace in_process {

class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(tlq::test::build_all_screens(), TLQ_GUI_SCREEN_COUNT);
        p_window_root = tlq::test::screen_root();
        gx_widget_show(gx_widget_of(p_window_root));
        // What the System Monitor does at power-on before any code prompt: the NV RAM kept no
        // lockout (without it the gate keeps every prompt locked).
        AccessLockoutRestore(nullptr, 0);
    }
};

// The one screen attached to the root window, or null.
inline GX_WIDGET* shown() {
    GX_WIDGET* first = gx_widget_of(p_window_root)->gx_widget_first_child;
    return first != nullptr && first->gx_widget_next == nullptr ? first : nullptr;
}

inline std::string shown_name() {
    GX_WIDGET* s = shown();
    return s != nullptr ? s->gx_widget_name : "(none or several)";
}

// Hands the shown screen an event of `type`.
inline UINT send(ULONG type) {
    GX_WIDGET* s = shown();
    if (s == nullptr) {
        ADD_FAILURE() << "no screen shown";
        return GX_FAILURE;
    }
    GX_EVENT e = {};
    e.gx_event_type = type;
    e.gx_event_payload.gx_event_timer_id = TIME_EVENT_TIMER;
    return s->gx_widget_event_process_function(s, &e);
}

// A click of widget `id` on the shown screen.
inline void click(USHORT id, int times = 1) {
    for (int i = 0; i < times; ++i) {
        send(GX_SIGNAL(id, GX_EVENT_CLICKED));
    }
}

// The shown screen's timer event (its idle time-out for the template screens).
inline void timer() {
    send(GX_EVENT_TIMER);
}

inline std::string text_of(GX_PROMPT* prompt) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(prompt, &text);
    return text != nullptr ? text : "";
}

inline std::string text_of(GX_MULTI_LINE_TEXT_VIEW* view) {
    if (view->gx_multi_line_text_view_text_id != 0) {
        GX_CONST GX_CHAR* text = nullptr;
        gx_system_string_get(view->gx_multi_line_text_view_text_id, &text);
        return text != nullptr ? text : "";
    }
    return view->gx_multi_line_text_view_text;
}

inline std::string text_of(GX_TEXT_BUTTON* button) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_text_button_text_get(button, &text);
    return text != nullptr ? text : "";
}

// Callbacks a test passes to a constructor, counting their calls.
inline int g_left_calls = 0;
inline int g_right_calls = 0;
inline void left_button() {
    ++g_left_calls;
}
inline void right_button() {
    ++g_right_calls;
}

} // namespace in_process
