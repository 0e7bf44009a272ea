// Touch panel framework: a thread that reads the touch chip at a fixed rate and reports each
// touch to a callback. For now its open, start and close; the chip driver and the reading thread
// come with the touch driver.
#pragma once

#include <stdint.h>

#include "ssp_err.h"

typedef enum e_sf_touch_panel_v2_event {
    SF_TOUCH_PANEL_V2_EVENT_INVALID = 0,
    SF_TOUCH_PANEL_V2_EVENT_HOLD = 1,
    SF_TOUCH_PANEL_V2_EVENT_MOVE = 2,
    SF_TOUCH_PANEL_V2_EVENT_DOWN = 3,
    SF_TOUCH_PANEL_V2_EVENT_UP = 4,
    SF_TOUCH_PANEL_V2_EVENT_NONE = 5,
} sf_touch_panel_v2_event_t;

typedef struct st_sf_touch_panel_v2_payload {
    int16_t x;
    int16_t y;
    sf_touch_panel_v2_event_t event_type;
} sf_touch_panel_v2_payload_t;

typedef struct st_sf_touch_panel_v2_callback_args {
    sf_touch_panel_v2_payload_t payload;
    void const* p_context;
} sf_touch_panel_v2_callback_args_t;

typedef struct st_sf_touch_panel_v2_cfg {
    uint16_t hsize_pixels;
    uint16_t vsize_pixels;
    uint8_t priority;  // of the framework's thread
    uint8_t update_hz; // reports per second
    void (*p_callback)(sf_touch_panel_v2_callback_args_t* p_args);
    void const* p_context;
} sf_touch_panel_v2_cfg_t;

typedef struct st_sf_touch_panel_v2_ctrl {
    uint32_t opened;
    uint32_t running;
    sf_touch_panel_v2_cfg_t const* p_cfg;
} sf_touch_panel_v2_ctrl_t;

typedef struct st_sf_touch_panel_v2_api {
    ssp_err_t (*open)(sf_touch_panel_v2_ctrl_t* p_ctrl, sf_touch_panel_v2_cfg_t const* p_cfg);
    ssp_err_t (*start)(sf_touch_panel_v2_ctrl_t* p_ctrl);
    ssp_err_t (*close)(sf_touch_panel_v2_ctrl_t* p_ctrl);
} sf_touch_panel_v2_api_t;

typedef struct st_sf_touch_panel_v2_instance {
    sf_touch_panel_v2_ctrl_t* p_ctrl;
    sf_touch_panel_v2_cfg_t const* p_cfg;
    sf_touch_panel_v2_api_t const* p_api;
} sf_touch_panel_v2_instance_t;

extern const sf_touch_panel_v2_api_t g_sf_touch_panel_v2_on_sf_touch_panel_v2;
