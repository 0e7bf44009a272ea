// The limits that hold the GUI system thread's stack: how deep widgets nest and how deep events
// handed on synchronously nest; and that the board build's stack check counts the toolkit's
// recursion to these very limits.
#include "tests/platform/gui/gui_fixture.h"

#include <fstream>
#include <map>
#include <sstream>

namespace guitest {
namespace {

using sim::kMillisecond;

class Limits : public GuiTest {};

TEST_F(Limits, WidgetsNestNoDeeperThanTheStackIsSizedFor) {
    static GX_WINDOW chain[GX_MAX_WIDGET_DEPTH + 1];
    static GX_WINDOW subtree[3];
    static GX_PROMPT leaf;
    static UINT results[6];
    run(
        [&] {
            // root (depth 1) > chain[0] (2) > ... > chain[6] (8): the deepest allowed.
            GX_RECTANGLE r = rect(0, 0, 799, 479);
            for (unsigned i = 0; i + 1 < GX_MAX_WIDGET_DEPTH; ++i) {
                gx_window_create(&chain[i], "link", nullptr, GX_STYLE_ENABLED, 0, &r);
                results[0] |= gx_widget_attach(i == 0 ? root : W(&chain[i - 1]), W(&chain[i]));
            }
            GX_WINDOW& deepest = chain[GX_MAX_WIDGET_DEPTH - 2];
            // One level more, by attach or by a create under a parent.
            gx_window_create(&chain[GX_MAX_WIDGET_DEPTH - 1], "too deep", nullptr, GX_STYLE_ENABLED, 0, &r);
            results[1] = gx_widget_attach(W(&deepest), W(&chain[GX_MAX_WIDGET_DEPTH - 1]));
            results[2] = gx_prompt_create(&leaf, "leaf", W(&deepest), kStrAB, GX_STYLE_ENABLED, 0, &r);
            // A subtree of three levels fits under depth 5, not under depth 6.
            gx_window_create(&subtree[0], "top", nullptr, GX_STYLE_ENABLED, 0, &r);
            gx_window_create(&subtree[1], "middle", W(&subtree[0]), GX_STYLE_ENABLED, 0, &r);
            gx_window_create(&subtree[2], "bottom", W(&subtree[1]), GX_STYLE_ENABLED, 0, &r);
            results[3] = gx_widget_attach(W(&chain[GX_MAX_WIDGET_DEPTH - 4]), W(&subtree[0]));
            results[4] = gx_widget_attach(W(&chain[GX_MAX_WIDGET_DEPTH - 5]), W(&subtree[0]));
        },
        nullptr, 50 * kMillisecond);
    EXPECT_EQ(GX_SUCCESS, results[0]);
    EXPECT_EQ(GX_INVALID_WIDGET, results[1]);
    EXPECT_EQ(nullptr, W(&chain[GX_MAX_WIDGET_DEPTH - 1])->gx_widget_parent);
    EXPECT_EQ(GX_INVALID_WIDGET, results[2]);
    EXPECT_EQ(GX_INVALID_WIDGET, results[3]);
    EXPECT_EQ(GX_SUCCESS, results[4]);
    EXPECT_EQ(W(&chain[GX_MAX_WIDGET_DEPTH - 5]), W(&subtree[0])->gx_widget_parent);
}

// Two screens whose handlers switch to the other as soon as they gain the focus: each switch
// happens inside the delivery of the last one, so the deliveries nest until the limit refuses the
// next one, and the system goes on.
TEST_F(Limits, EventsHandedOnNestNoDeeperThanTheLimit) {
    static GX_WINDOW a, b;
    static GX_WIDGET* the_root = nullptr;
    static unsigned focus_events = 0;
    static unsigned later = 0;
    run(
        [&] {
            the_root = root;
            GX_RECTANGLE r = rect(0, 0, 799, 479);
            for (GX_WINDOW* w : {&a, &b}) {
                gx_window_create(w, w == &a ? "a" : "b", nullptr, GX_STYLE_ENABLED, 0, &r);
                W(w)->gx_widget_status |= GX_STATUS_ACCEPTS_FOCUS;
                gx_widget_event_process_set(W(w), &GuiTest::logging_handler);
                GX_WIDGET* other = W(w == &a ? &b : &a);
                on(W(w), [other](GX_WIDGET* self, GX_EVENT* event) {
                    if (event->gx_event_type == GX_EVENT_FOCUS_GAINED && ++focus_events < 40) {
                        gx_widget_detach(self);
                        gx_widget_attach(the_root, other);
                    }
                    if (event->gx_event_type == GX_FIRST_APP_EVENT) {
                        ++later;
                    }
                    return default_process(self, event);
                });
            }
        },
        [&] {
            on_gui([&] { gx_widget_attach(root, W(&a)); });
            wait_ms(20);
            GX_EVENT e = {};
            e.gx_event_type = GX_FIRST_APP_EVENT;
            e.gx_event_target = root->gx_widget_first_child;
            gx_system_event_send(&e);
            wait_ms(20);
        },
        200 * kMillisecond);
    // A show and a focus per screen switched in, each inside the last: the focus events stop where
    // the deliveries would go deeper than the limit.
    EXPECT_GT(focus_events, 2u);
    EXPECT_LE(focus_events, GX_MAX_EVENT_NESTING);
    EXPECT_EQ(1u, later) << "the system goes on after a refused delivery";
}

// The bounds the board build's stack check counts the toolkit's recursion to are the toolkit's.
TEST(LimitsOfTheStackCheck, AreTheToolkits) {
    std::ifstream in(std::string(TLQ_GUI_SOURCE_DIR) + "/tools/target/platform_stack.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, unsigned> bounds;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string keyword, function;
        unsigned n = 0;
        if (words >> keyword >> function >> n && keyword == "recursion") {
            bounds[function] = n;
        }
    }
    const std::map<std::string, unsigned> expected = {
        {"deliver", GX_MAX_EVENT_NESTING},
        {"draw_tree", GX_MAX_WIDGET_DEPTH},
        {"gx_widget_children_draw", GX_MAX_WIDGET_DEPTH},
        {"hit_test", GX_MAX_WIDGET_DEPTH},
        {"mark_visible", GX_MAX_WIDGET_DEPTH},
        {"mark_invisible", GX_MAX_WIDGET_DEPTH},
    };
    EXPECT_EQ(expected, bounds);
}

} // namespace
} // namespace guitest
