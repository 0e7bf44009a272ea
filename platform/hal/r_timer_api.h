// General-purpose timer driver: periodic interrupts with a callback at a chosen priority level.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

// The only event a timer reports; its callback receives it in timer_callback_args_t together with
// the configured context.
typedef enum e_timer_event {
    TIMER_EVENT_EXPIRED = 0,
} timer_event_t;

typedef struct st_timer_callback_args {
    void const* p_context;
    timer_event_t event;
} timer_callback_args_t;

typedef enum e_timer_mode {
    TIMER_MODE_PERIODIC = 0,
    TIMER_MODE_ONE_SHOT = 1,
} timer_mode_t;

typedef enum e_timer_unit {
    TIMER_UNIT_PERIOD_NSEC = 0,
    TIMER_UNIT_PERIOD_USEC = 1,
    TIMER_UNIT_PERIOD_MSEC = 2,
    TIMER_UNIT_PERIOD_SEC = 3,
    TIMER_UNIT_FREQUENCY_HZ = 4,
    TIMER_UNIT_PERIOD_RAW_COUNTS = 5, // counts of the timer's source
} timer_unit_t;

typedef struct st_timer_cfg {
    timer_mode_t mode;
    // Read in the unit chosen by `unit`, so the same number is a period or, with
    // TIMER_UNIT_FREQUENCY_HZ, a rate.
    uint32_t period;
    timer_unit_t unit;
    uint8_t channel;
    bool autostart;
    uint8_t irq_ipl; // interrupt priority level, 0 highest
    // Called at interrupt priority level irq_ipl.
    void (*p_callback)(timer_callback_args_t* p_args);
    void const* p_context;
    void const* p_extend; // driver-specific settings
} timer_cfg_t;

// Per-channel driver state that every api function takes as its first argument; it has its own
// callback and context fields beside those of the configuration.
typedef struct st_timer_ctrl {
    uint32_t opened;
    uint8_t channel;
    void (*p_callback)(timer_callback_args_t* p_args);
    void const* p_context;
} timer_ctrl_t;

typedef struct st_timer_api {
    ssp_err_t (*open)(timer_ctrl_t* p_ctrl, timer_cfg_t const* p_cfg);
    ssp_err_t (*start)(timer_ctrl_t* p_ctrl);
    ssp_err_t (*stop)(timer_ctrl_t* p_ctrl);
    ssp_err_t (*close)(timer_ctrl_t* p_ctrl);
} timer_api_t;

// Binds one channel's state, configuration and function table, so a caller invokes
// p_api->open(p_ctrl, p_cfg) and then start, stop or close with p_ctrl.
typedef struct st_timer_instance {
    timer_ctrl_t* p_ctrl;
    timer_cfg_t const* p_cfg;
    timer_api_t const* p_api;
} timer_instance_t;

// The general-purpose timers (GPT channels).
extern const timer_api_t g_timer_on_gpt;
