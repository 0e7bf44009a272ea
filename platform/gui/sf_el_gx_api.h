// Adaptation of the GUI layer to the board's LCD controller: the display driver of the GUI layer
// (`setup`, handed to gx_studio_display_configure), the binding of the root window's canvas to
// the frame buffers (`canvasInit`), and double buffering: the GUI layer draws into one frame
// buffer while the controller shows the other; a presentation switches them at the controller's
// next frame and then brings the new drawing buffer up to date.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ssp_err.h"

typedef struct st_sf_el_gx_cfg {
    uint16_t hsize_pixels; // 800
    uint16_t vsize_pixels; // 480
    uint32_t color_format; // GX_COLOR_FORMAT_565RGB
    // The two frame buffers, each hsize x vsize RGB565 pixels; the controller shows the first
    // one when it starts.
    uint16_t* p_framebuffer_0;
    uint16_t* p_framebuffer_1;
    uint32_t framebuffer_bytes; // size of each
} sf_el_gx_cfg_t;

typedef struct st_sf_el_gx_ctrl {
    uint32_t opened;
    sf_el_gx_cfg_t const* p_cfg;
    GX_DISPLAY* p_display;
    GX_CANVAS* p_canvas;
    uint32_t drawing_index;  // frame buffer the GUI layer draws into
    uint32_t frames_shown;   // presentations completed
    uint32_t vsync_timeouts; // presentations whose frame start was not seen in time
} sf_el_gx_ctrl_t;

typedef struct st_sf_el_gx_api {
    // Starts the LCD controller on the first frame buffer.
    ssp_err_t (*open)(sf_el_gx_ctrl_t* p_ctrl, sf_el_gx_cfg_t const* p_cfg);
    ssp_err_t (*close)(sf_el_gx_ctrl_t* p_ctrl);
    // The display driver set-up for the GUI layer (of the instance opened last).
    UINT (*setup)(GX_DISPLAY* p_display);
    // Binds the root window's canvas to the drawing frame buffer.
    ssp_err_t (*canvasInit)(sf_el_gx_ctrl_t* p_ctrl, GX_WINDOW_ROOT* p_window_root);
} sf_el_gx_api_t;

typedef struct st_sf_el_gx_instance {
    sf_el_gx_ctrl_t* p_ctrl;
    sf_el_gx_cfg_t const* p_cfg;
    sf_el_gx_api_t const* p_api;
} sf_el_gx_instance_t;

extern const sf_el_gx_api_t g_sf_el_gx_on_sf_el_gx;
