// The external interrupt framework: the interrupt puts the semaphore a thread waits on.
#include "platform/hal/host/driver_state.h"
#include "sf_external_irq_api.h"

namespace {

constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN"

// Runs as the lower driver's callback. The ceiling put caps the count at 1, so several interrupts
// before one wait wake that wait only once.
void interrupt(external_irq_callback_args_t* p_args) {
    auto* ctrl = static_cast<sf_external_irq_ctrl_t*>(const_cast<void*>(p_args->p_context));
    tx_semaphore_ceiling_put(&ctrl->semaphore, 1);
}

ssp_err_t sf_irq_open(sf_external_irq_ctrl_t* p_ctrl, sf_external_irq_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    external_irq_instance_t const* lower = p_cfg->p_lower_lvl_irq;
    if (lower == nullptr || lower->p_cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // A semaphore left from an earlier open starts empty again.
    if (tx_semaphore_info_get(&p_ctrl->semaphore, nullptr, nullptr, nullptr, nullptr, nullptr) ==
        TX_SUCCESS) {
        while (tx_semaphore_get(&p_ctrl->semaphore, TX_NO_WAIT) == TX_SUCCESS) {
        }
    } else if (tx_semaphore_create(&p_ctrl->semaphore, "External IRQ", 0) != TX_SUCCESS) {
        return SSP_ERR_ASSERTION;
    }
    // The lower driver gets a copy of its configuration with this file's callback and context.
    // Interrupts therefore reach this control's semaphore, and autostart is set.
    external_irq_cfg_t cfg = *lower->p_cfg;
    cfg.p_callback = &interrupt;
    cfg.p_context = p_ctrl;
    cfg.autostart = true;
    const ssp_err_t err = lower->p_api->open(lower->p_ctrl, &cfg);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The lower driver and the mark are stored only after the lower open succeeds. If it fails,
    // the control stays closed, but the created semaphore remains and is drained at the next open.
    p_ctrl->p_lower_lvl_irq = lower;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t sf_irq_wait(sf_external_irq_ctrl_t* p_ctrl, ULONG timeout) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The timeout goes straight to the semaphore. TX_NO_INSTANCE means no count arrived in time,
    // including with TX_NO_WAIT, and becomes SSP_ERR_TIMEOUT; any other failure becomes
    // SSP_ERR_ASSERTION.
    const UINT status = tx_semaphore_get(&p_ctrl->semaphore, timeout);
    if (status == TX_SUCCESS) {
        return SSP_SUCCESS;
    }
    return status == TX_NO_INSTANCE ? SSP_ERR_TIMEOUT : SSP_ERR_ASSERTION;
}

ssp_err_t sf_irq_close(sf_external_irq_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // Close clears the mark and keeps the semaphore, which is why open first looks for an existing
    // one.
    p_ctrl->opened = 0;
    return p_ctrl->p_lower_lvl_irq->p_api->close(p_ctrl->p_lower_lvl_irq->p_ctrl);
}

ssp_err_t sf_irq_version(ssp_version_t* p_version) {
    if (p_version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

} // namespace

// The order is open, wait, close, version.
const sf_external_irq_api_t g_sf_external_irq_on_sf_external_irq = {sf_irq_open, sf_irq_wait, sf_irq_close,
                                                                    sf_irq_version};
