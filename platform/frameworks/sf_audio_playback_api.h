// Audio playback framework: plays buffers of samples through a D/A converter fed by a timer and
// reports each played buffer. For now its open and close; playback comes with the sound player.
#pragma once

#include <stdint.h>

#include "ssp_err.h"
#include "tx_api.h"

typedef struct st_sf_audio_playback_callback_args {
    void const* p_context;
} sf_audio_playback_callback_args_t;

typedef struct st_sf_audio_playback_cfg {
    uint8_t priority; // of the framework's thread
    uint32_t sampling_rate_hz;
    TX_QUEUE* p_queue; // where the framework reports
    void (*p_callback)(sf_audio_playback_callback_args_t* p_args);
    void const* p_context;
} sf_audio_playback_cfg_t;

typedef struct st_sf_audio_playback_ctrl {
    uint32_t opened;
    sf_audio_playback_cfg_t const* p_cfg;
} sf_audio_playback_ctrl_t;

typedef struct st_sf_audio_playback_api {
    ssp_err_t (*open)(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_cfg_t const* p_cfg);
    ssp_err_t (*close)(sf_audio_playback_ctrl_t* p_ctrl);
} sf_audio_playback_api_t;

typedef struct st_sf_audio_playback_instance {
    sf_audio_playback_ctrl_t* p_ctrl;
    sf_audio_playback_cfg_t const* p_cfg;
    sf_audio_playback_api_t const* p_api;
} sf_audio_playback_instance_t;

extern const sf_audio_playback_api_t g_sf_audio_playback_on_sf_audio_playback;
