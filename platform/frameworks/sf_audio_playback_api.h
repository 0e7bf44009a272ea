// Audio playback framework: plays buffers of samples through a D/A converter fed by a timer and
// reports each played buffer. Its lower level is a D/A converter and a timer whose period is the
// sample rate: open opens and starts both, close stops and closes them. A buffer is handed over as an audio
// data message taken from the message framework's pool; the framework plays it in place (the caller must not
// change it until the callback has reported it played) and gives the message buffer back.
#pragma once

#include <stdint.h>

#include "r_dac_api.h"
#include "r_timer_api.h"
#include "sf_message_api.h"
#include "ssp_err.h"
#include "tx_api.h"

typedef struct st_sf_audio_playback_callback_args {
    void const* p_context;
} sf_audio_playback_callback_args_t;

typedef struct st_sf_audio_playback_data_type {
    uint8_t scale_bits_max; // bits of a sample: 16
    uint8_t is_signed;
} sf_audio_playback_data_type_t;

// An audio data message: header event code SF_MESSAGE_EVENT_AUDIO_START, then the samples.
typedef struct st_sf_audio_playback_data {
    sf_message_header_t header;
    sf_audio_playback_data_type_t type;
    uint32_t size_bytes;
    void const* p_data;
} sf_audio_playback_data_t;

typedef struct st_sf_audio_playback_cfg {
    uint8_t priority;                          // of the framework's thread
    uint32_t sampling_rate_hz;                 // the timer's frequency
    timer_instance_t const* p_lower_lvl_timer; // paces the samples
    dac_instance_t const* p_lower_lvl_dac;     // takes them (16-bit samples, data flush left)
    TX_QUEUE* p_queue;                         // where the framework reports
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
    // Queues one buffer for playback; its message buffer is released by the framework.
    ssp_err_t (*start)(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_data_t* p_data, UINT timeout);
} sf_audio_playback_api_t;

typedef struct st_sf_audio_playback_instance {
    sf_audio_playback_ctrl_t* p_ctrl;
    sf_audio_playback_cfg_t const* p_cfg;
    sf_audio_playback_api_t const* p_api;
} sf_audio_playback_instance_t;

extern const sf_audio_playback_api_t g_sf_audio_playback_on_sf_audio_playback;
