// External interrupt framework: a thread waits for an external interrupt. The interrupt puts a
// semaphore with a ceiling of 1, as the interrupt flag is one bit: edges that come while nobody
// has taken the last one yet are one event, and a waiter never works off a backlog of old edges.
#pragma once

#include "r_external_irq_api.h"
#include "ssp_common_api.h"
#include "ssp_err.h"
#include "tx_api.h"

typedef struct st_sf_external_irq_cfg {
    external_irq_instance_t const* p_lower_lvl_irq;
} sf_external_irq_cfg_t;

typedef struct st_sf_external_irq_ctrl {
    uint32_t opened;
    external_irq_instance_t const* p_lower_lvl_irq;
    TX_SEMAPHORE semaphore;
} sf_external_irq_ctrl_t;

typedef struct st_sf_external_irq_api {
    // Opens and enables the interrupt; an edge before the open is not an event.
    ssp_err_t (*open)(sf_external_irq_ctrl_t* p_ctrl, sf_external_irq_cfg_t const* p_cfg);
    // Waits up to `timeout` ticks for the next interrupt: SSP_SUCCESS, SSP_ERR_TIMEOUT, or
    // SSP_ERR_NOT_OPEN.
    ssp_err_t (*wait)(sf_external_irq_ctrl_t* p_ctrl, ULONG timeout);
    ssp_err_t (*close)(sf_external_irq_ctrl_t* p_ctrl);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} sf_external_irq_api_t;

typedef struct st_sf_external_irq_instance {
    sf_external_irq_ctrl_t* p_ctrl;
    sf_external_irq_cfg_t const* p_cfg;
    sf_external_irq_api_t const* p_api;
} sf_external_irq_instance_t;

extern const sf_external_irq_api_t g_sf_external_irq_on_sf_external_irq;
