// External interrupt driver: an edge on a pin whose interrupt function is on (see the I/O port's
// IOPORT_CFG_IRQ_ENABLE) raises the channel's interrupt, which calls the configured callback in
// interrupt context. The interrupt flag is one bit: edges that come while it is still set are
// one interrupt.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_common_api.h"
#include "ssp_err.h"

typedef enum e_external_irq_trigger {
    EXTERNAL_IRQ_TRIG_FALLING = 0,
    EXTERNAL_IRQ_TRIG_RISING = 1,
    EXTERNAL_IRQ_TRIG_BOTH_EDGE = 2,
} external_irq_trigger_t;

typedef struct st_external_irq_callback_args {
    void const* p_context;
    uint32_t channel;
} external_irq_callback_args_t;

typedef struct st_external_irq_cfg {
    uint8_t channel; // IRQ0..IRQ15
    uint8_t irq_ipl; // interrupt priority level
    external_irq_trigger_t trigger;
    bool autostart; // enabled at open
    void (*p_callback)(external_irq_callback_args_t* p_args);
    void const* p_context;
} external_irq_cfg_t;

typedef struct st_external_irq_ctrl {
    uint32_t opened;
    uint8_t channel;
    void (*p_callback)(external_irq_callback_args_t* p_args);
    void const* p_context;
} external_irq_ctrl_t;

typedef struct st_external_irq_api {
    // SSP_ERR_IN_USE when the channel is open already.
    ssp_err_t (*open)(external_irq_ctrl_t* p_ctrl, external_irq_cfg_t const* p_cfg);
    ssp_err_t (*enable)(external_irq_ctrl_t* p_ctrl);
    ssp_err_t (*disable)(external_irq_ctrl_t* p_ctrl);
    ssp_err_t (*close)(external_irq_ctrl_t* p_ctrl);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} external_irq_api_t;

typedef struct st_external_irq_instance {
    external_irq_ctrl_t* p_ctrl;
    external_irq_cfg_t const* p_cfg;
    external_irq_api_t const* p_api;
} external_irq_instance_t;

// The interrupt controller's external interrupt channels.
extern const external_irq_api_t g_external_irq_on_icu;
