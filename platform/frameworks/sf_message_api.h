// Message framework: routes messages of an event class to the queues of the threads that
// subscribe to it, from a pool of fixed-size buffers. For now its open and close; posting and
// pending come with the operator interface and the sound player.
#pragma once

#include <stdint.h>

#include "ssp_err.h"
#include "tx_api.h"

// Event classes.
#define SF_MESSAGE_EVENT_CLASS_TOUCH 1u
#define SF_MESSAGE_EVENT_CLASS_AUDIO_PLAYBACK 2u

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
} sf_message_api_t;

typedef struct st_sf_message_instance {
    sf_message_ctrl_t* p_ctrl;
    sf_message_cfg_t const* p_cfg;
    sf_message_api_t const* p_api;
} sf_message_instance_t;

extern const sf_message_api_t g_sf_message_on_sf_message;
