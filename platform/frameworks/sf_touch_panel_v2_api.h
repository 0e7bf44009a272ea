// Touch panel framework: a thread that reads the touch chip at a fixed rate and hands every report
// to a callback, and the interface of the chip drivers it reads through.
//
// The framework's thread runs at its configured priority: it asks the chip driver for one report
// (the driver waits for the chip's interrupt), calls the callback with it when the driver
// succeeded, whatever its event type, and then sleeps for the rest of the update period, so it
// delivers at most `update_hz` reports per second.
#pragma once

#include <stdint.h>

#include "ssp_common_api.h"
#include "ssp_err.h"
#include "tx_api.h"

typedef enum e_sf_touch_panel_v2_event {
    SF_TOUCH_PANEL_V2_EVENT_INVALID = 0,
    SF_TOUCH_PANEL_V2_EVENT_HOLD = 1,
    SF_TOUCH_PANEL_V2_EVENT_MOVE = 2,
    SF_TOUCH_PANEL_V2_EVENT_DOWN = 3,
    SF_TOUCH_PANEL_V2_EVENT_UP = 4,
    SF_TOUCH_PANEL_V2_EVENT_NONE = 5,
} sf_touch_panel_v2_event_t;

// One report: a position in panel pixels and what happened there.
typedef struct st_sf_touch_panel_v2_payload {
    int16_t x;
    int16_t y;
    sf_touch_panel_v2_event_t event_type;
} sf_touch_panel_v2_payload_t;

// ----- the chip drivers -----

// The control block and configuration belong to the driver behind the operation table.
typedef void sf_touch_panel_chip_ctrl_t;
typedef void sf_touch_panel_chip_cfg_t;

// Every operation returns the platform status, 0 for success.
typedef struct st_sf_touch_panel_chip_api {
    ssp_err_t (*open)(sf_touch_panel_chip_ctrl_t* p_ctrl, sf_touch_panel_chip_cfg_t const* p_cfg);
    // Waits for the chip's next report and reads it.
    ssp_err_t (*payloadGet)(sf_touch_panel_chip_ctrl_t* p_ctrl, sf_touch_panel_v2_payload_t* p_payload);
    ssp_err_t (*reset)(sf_touch_panel_chip_ctrl_t* p_ctrl);
    ssp_err_t (*close)(sf_touch_panel_chip_ctrl_t* p_ctrl);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} sf_touch_panel_chip_api_t;

typedef struct st_sf_touch_panel_chip_instance {
    sf_touch_panel_chip_ctrl_t* p_ctrl;
    sf_touch_panel_chip_cfg_t const* p_cfg;
    sf_touch_panel_chip_api_t const* p_api;
} sf_touch_panel_chip_instance_t;

// ----- the framework -----

typedef struct st_sf_touch_panel_v2_callback_args {
    sf_touch_panel_v2_payload_t payload;
    void const* p_context;
} sf_touch_panel_v2_callback_args_t;

typedef struct st_sf_touch_panel_v2_cfg {
    uint16_t hsize_pixels;
    uint16_t vsize_pixels;
    uint8_t priority;  // of the framework's thread
    uint8_t update_hz; // reports per second at most
    void (*p_callback)(sf_touch_panel_v2_callback_args_t* p_args);
    void const* p_context;
    sf_touch_panel_chip_instance_t const* p_chip;
} sf_touch_panel_v2_cfg_t;

typedef struct st_sf_touch_panel_v2_ctrl {
    uint32_t opened;
    uint32_t running;
    sf_touch_panel_v2_cfg_t const* p_cfg;
} sf_touch_panel_v2_ctrl_t;

typedef struct st_sf_touch_panel_v2_api {
    // Opens the chip driver (its status is returned when it fails).
    ssp_err_t (*open)(sf_touch_panel_v2_ctrl_t* p_ctrl, sf_touch_panel_v2_cfg_t const* p_cfg);
    // Starts the framework's thread.
    ssp_err_t (*start)(sf_touch_panel_v2_ctrl_t* p_ctrl);
    // Stops reporting (the thread ends after the report it waits for) and closes the chip driver.
    ssp_err_t (*close)(sf_touch_panel_v2_ctrl_t* p_ctrl);
} sf_touch_panel_v2_api_t;

typedef struct st_sf_touch_panel_v2_instance {
    sf_touch_panel_v2_ctrl_t* p_ctrl;
    sf_touch_panel_v2_cfg_t const* p_cfg;
    sf_touch_panel_v2_api_t const* p_api;
} sf_touch_panel_v2_instance_t;

extern const sf_touch_panel_v2_api_t g_sf_touch_panel_v2_on_sf_touch_panel_v2;
