// Message framework: routes messages of an event class to the queues of the threads that
// subscribe to it, from a pool of fixed-size buffers. For now its open and close; posting and
// pending come with the operator interface and the sound player.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"
#include "tx_api.h"

// Event classes.
#define SF_MESSAGE_EVENT_CLASS_TOUCH 1u
#define SF_MESSAGE_EVENT_CLASS_AUDIO_PLAYBACK 2u

// Event codes of the audio playback class.
#define SF_MESSAGE_EVENT_AUDIO_START 2u

// The head of every message buffer: what the message is. The rest of the buffer is the message.
typedef struct st_sf_message_header {
    uint16_t event_class;
    uint8_t event_class_instance;
    uint8_t event_code;
    uint32_t reserved;
} sf_message_header_t;

typedef struct st_sf_message_acquire_cfg {
    bool buffer_keep; // the buffer stays acquired after it was posted
} sf_message_acquire_cfg_t;

typedef struct st_sf_message_subscriber {
    TX_QUEUE* p_queue;
} sf_message_subscriber_t;

// The subscribers of one event class.
typedef struct st_sf_message_subscriber_list {
    uint16_t event_class;
    uint16_t number_of_nodes;
    sf_message_subscriber_t const* const* pp_subscriber_group;
} sf_message_subscriber_list_t;

typedef struct st_sf_message_cfg {
    uint8_t* p_work_memory_start;
    uint32_t work_memory_size_bytes;
    uint32_t buffer_size;                                           // bytes per message buffer
    sf_message_subscriber_list_t const* const* pp_subscriber_lists; // ends with a null entry
} sf_message_cfg_t;

typedef struct st_sf_message_ctrl {
    uint32_t opened;
    uint32_t buffer_count;
    sf_message_cfg_t const* p_cfg;
} sf_message_ctrl_t;

typedef struct st_sf_message_api {
    ssp_err_t (*open)(sf_message_ctrl_t* p_ctrl, sf_message_cfg_t const* p_cfg);
    ssp_err_t (*close)(sf_message_ctrl_t* p_ctrl);
    // Takes a free message buffer of the pool, waiting up to `wait_option` ticks.
    ssp_err_t (*bufferAcquire)(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                               sf_message_acquire_cfg_t const* p_cfg, UINT wait_option);
    // Gives a buffer back to the pool.
    ssp_err_t (*bufferRelease)(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer);
} sf_message_api_t;

typedef struct st_sf_message_instance {
    sf_message_ctrl_t* p_ctrl;
    sf_message_cfg_t const* p_cfg;
    sf_message_api_t const* p_api;
} sf_message_instance_t;

extern const sf_message_api_t g_sf_message_on_sf_message;
