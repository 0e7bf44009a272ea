// The firmware's screens built from its tables with the display's resources, outside the kernel
// (as the HMI thread does before the GUI system thread starts), drawn into a frame of the test's.
#pragma once

#include <cstdint>
#include <vector>

#include "gx_api.h"
#include "gx_studio.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace tlq::test {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

inline std::vector<std::uint16_t>& screen_frame() {
    static std::vector<std::uint16_t> frame(kScreenWidth * kScreenHeight);
    return frame;
}

inline GX_WINDOW_ROOT*& screen_root() {
    static GX_WINDOW_ROOT* root = nullptr;
    return root;
}

namespace detail {
inline VOID present_nothing(GX_CANVAS*, const GX_RECTANGLE*) {}
inline UINT driver_setup(GX_DISPLAY* display) {
    display->gx_display_driver.gx_display_driver_buffer_toggle = present_nothing;
    return GX_SUCCESS;
}
} // namespace detail

// Sets the display up and builds every screen of the screen table; returns how many were built.
inline int build_all_screens() {
    if (gx_system_initialize() != GX_SUCCESS) {
        return -1;
    }
    GX_WINDOW_ROOT* root = nullptr;
    if (gx_studio_display_configure(DISP_1, detail::driver_setup, LANGUAGE_ENGLISH, DISP_1_THEME_1, &root) !=
        GX_SUCCESS) {
        return -1;
    }
    screen_root() = root;
    gx_canvas_memory_define(root->gx_window_root_canvas, screen_frame().data(),
                            static_cast<ULONG>(screen_frame().size() * sizeof(std::uint16_t)));
    int built = 0;
    for (const GX_STUDIO_WIDGET_ENTRY* e = TLQ_Gui_widget_table; e->widget_information != nullptr; ++e) {
        built +=
            gx_studio_named_widget_create(e->widget_information->widget_name, nullptr, nullptr) == GX_SUCCESS;
    }
    return built;
}

// Shows `screen` alone on the display and draws it into screen_frame().
inline void draw_screen(GX_WIDGET* screen) {
    GX_WIDGET* root = gx_widget_of(screen_root());
    GX_WIDGET* child = nullptr;
    while (gx_widget_first_child_get(root, &child) == GX_SUCCESS && child != nullptr) {
        gx_widget_detach(child);
    }
    gx_widget_attach(root, screen);
    gx_widget_show(root);
    gx_system_canvas_refresh();
}

} // namespace tlq::test
