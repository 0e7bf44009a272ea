// D/A converters: D/A converter 0 feeds the sound output (used by the audio playback framework),
// D/A converter 1 sets the sound volume.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

typedef enum e_dac_data_format {
    DAC_DATA_FORMAT_FLUSH_RIGHT = 0,
    DAC_DATA_FORMAT_FLUSH_LEFT = 1,
} dac_data_format_t;

typedef struct st_dac_cfg {
    uint8_t channel;
    dac_data_format_t data_format;
    bool output_amplifier_enabled;
} dac_cfg_t;

typedef struct st_dac_ctrl {
    uint32_t opened;
    uint8_t channel;
    bool amplifier; // the output amplifier is on
} dac_ctrl_t;

typedef struct st_dac_api {
    ssp_err_t (*open)(dac_ctrl_t* p_ctrl, dac_cfg_t const* p_cfg);
    ssp_err_t (*close)(dac_ctrl_t* p_ctrl);
    // Sets the output to `value` (12 bits).
    ssp_err_t (*write)(dac_ctrl_t* p_ctrl, uint16_t value);
    ssp_err_t (*start)(dac_ctrl_t* p_ctrl);
    ssp_err_t (*stop)(dac_ctrl_t* p_ctrl);
} dac_api_t;

typedef struct st_dac_instance {
    dac_ctrl_t* p_ctrl;
    dac_cfg_t const* p_cfg;
    dac_api_t const* p_api;
} dac_instance_t;

extern const dac_api_t g_dac_on_dac;
