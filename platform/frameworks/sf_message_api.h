// Message framework: routes messages of an event class to the queues of the threads that
// subscribe to it, from a pool of fixed-size buffers.
//
// A message is a buffer of the pool: a header that says what it is, then the message. The poster
// acquires a buffer, fills it and posts it; the framework sends a one-word reference to the buffer
// to the queue of every subscriber of the header's event class. The receiver pends on its queue,
// reads the message and releases the buffer. A buffer returns to the pool when every holder has
// released it: each subscriber it was sent to, and the poster when it acquired the buffer with
// `buffer_keep` or when its post failed (a failed post leaves the buffer with the poster, which
// releases it, so failed posts never use up the pool).
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"
#include "tx_api.h"

// Event classes.
#define SF_MESSAGE_EVENT_CLASS_TOUCH 1u
#define SF_MESSAGE_EVENT_CLASS_AUDIO_PLAYBACK 2u

// Event codes.
#define SF_MESSAGE_EVENT_NEW_DATA 1u    // touch: a new report
#define SF_MESSAGE_EVENT_AUDIO_START 2u // audio playback: play these samples

// The head of every message buffer: what the message is. The rest of the buffer is the message.
typedef struct st_sf_message_header {
    uint8_t event_class;
    uint8_t event_class_instance;
    uint16_t event_code;
} sf_message_header_t;

typedef struct st_sf_message_acquire_cfg {
    bool buffer_keep; // the buffer stays the poster's after a successful post
} sf_message_acquire_cfg_t;

typedef enum e_sf_message_priority {
    SF_MESSAGE_PRIORITY_NORMAL = 0, // at the end of each subscriber's queue
} sf_message_priority_t;

typedef struct st_sf_message_callback_args {
    sf_message_header_t* p_message;
    void const* p_context;
} sf_message_callback_args_t;

typedef struct st_sf_message_post_cfg {
    sf_message_priority_t priority;
    // Called after the message was sent to every subscriber; NULL for none.
    void (*p_callback)(sf_message_callback_args_t* p_args);
    void const* p_context;
} sf_message_post_cfg_t;

// Where a post failed.
typedef struct st_sf_message_post_err {
    TX_QUEUE* p_queue;
} sf_message_post_err_t;

typedef enum e_sf_message_release_option {
    SF_MESSAGE_RELEASE_OPTION_NONE = 0,
} sf_message_release_option_t;

typedef struct st_sf_message_release_cfg {
    sf_message_release_option_t option;
} sf_message_release_cfg_t;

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
    // Takes a free message buffer of the pool, waiting up to `wait_option` ticks: SSP_SUCCESS,
    // or SSP_ERR_TIMEOUT when none became free. Its header is cleared.
    ssp_err_t (*bufferAcquire)(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                               sf_message_acquire_cfg_t const* p_cfg, UINT wait_option);
    // Gives the caller's hold on a buffer back (see above).
    ssp_err_t (*bufferRelease)(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                               sf_message_release_option_t option);
    // Sends the buffer to every subscriber of its event class, waiting up to `wait_option` ticks
    // for room in each queue. SSP_SUCCESS; SSP_ERR_INVALID_ARGUMENT when the class has no
    // subscriber; SSP_ERR_TIMEOUT when a queue stayed full (its queue in `p_post_err`; subscribers
    // before it have the message).
    ssp_err_t (*post)(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                      sf_message_post_cfg_t const* p_cfg, sf_message_post_err_t* p_post_err,
                      UINT wait_option);
    // Waits up to `wait_option` ticks for the next message on a subscriber's queue: SSP_SUCCESS
    // with the buffer in `pp_buffer`, or SSP_ERR_TIMEOUT.
    ssp_err_t (*pend)(sf_message_ctrl_t* p_ctrl, TX_QUEUE* p_queue, sf_message_header_t** pp_buffer,
                      UINT wait_option);
} sf_message_api_t;

typedef struct st_sf_message_instance {
    sf_message_ctrl_t* p_ctrl;
    sf_message_cfg_t const* p_cfg;
    sf_message_api_t const* p_api;
} sf_message_instance_t;

extern const sf_message_api_t g_sf_message_on_sf_message;
