// The external interrupt channels on the simulated board's interrupt controller model.
#include "platform/hal/host/driver_state.h"
#include "r_external_irq_api.h"
#include "sim/board/board.h"

namespace {

constexpr uint32_t kOpened = 0x49525121u; // "IRQ!"

// The board model calls this with the control block registered at open. It does nothing when no
// callback is set.
void interrupt(void* context) {
    auto* ctrl = static_cast<external_irq_ctrl_t*>(context);
    if (ctrl->p_callback != nullptr) {
        external_irq_callback_args_t args = {ctrl->p_context, ctrl->channel};
        ctrl->p_callback(&args);
    }
}

// Falling is also the answer for any trigger value not listed.
sim::ExternalIrqs::Trigger trigger_of(external_irq_trigger_t trigger) {
    switch (trigger) {
    case EXTERNAL_IRQ_TRIG_RISING:
        return sim::ExternalIrqs::Trigger::Rising;
    case EXTERNAL_IRQ_TRIG_BOTH_EDGE:
        return sim::ExternalIrqs::Trigger::Both;
    case EXTERNAL_IRQ_TRIG_FALLING:
        break;
    }
    return sim::ExternalIrqs::Trigger::Falling;
}

ssp_err_t irq_open(external_irq_ctrl_t* p_ctrl, external_irq_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The channel limit comes from the model; interrupt priority levels run from 0 to 15.
    if (p_cfg->channel >= sim::ExternalIrqs::kChannels || p_cfg->irq_ipl > 15) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    sim::ExternalIrqs& irqs = sim::board().external_irqs();
    // The model refuses a channel that is already open, and the driver reports that as in use. The
    // model keeps p_ctrl, so the control block must live until the channel is closed.
    if (!irqs.open(p_cfg->channel, trigger_of(p_cfg->trigger), p_cfg->irq_ipl, &interrupt, p_ctrl)) {
        return SSP_ERR_IN_USE;
    }
    // The callback and context are stored before the channel is enabled, so an interrupt taken
    // right after enabling finds them.
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->p_callback = p_cfg->p_callback;
    p_ctrl->p_context = p_cfg->p_context;
    p_ctrl->opened = kOpened;
    // Without autostart the channel stays open but disabled until irq_enable is called.
    irqs.set_enabled(p_cfg->channel, p_cfg->autostart);
    return SSP_SUCCESS;
}

ssp_err_t irq_set_enabled(external_irq_ctrl_t* p_ctrl, bool enabled) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    sim::board().external_irqs().set_enabled(p_ctrl->channel, enabled);
    return SSP_SUCCESS;
}

ssp_err_t irq_enable(external_irq_ctrl_t* p_ctrl) {
    return irq_set_enabled(p_ctrl, true);
}

ssp_err_t irq_disable(external_irq_ctrl_t* p_ctrl) {
    return irq_set_enabled(p_ctrl, false);
}

ssp_err_t irq_close(external_irq_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // This frees the channel in the model so another control block can open it.
    sim::board().external_irqs().close(p_ctrl->channel);
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t irq_version(ssp_version_t* p_version) {
    if (p_version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

} // namespace

const external_irq_api_t g_external_irq_on_icu = {irq_open, irq_enable, irq_disable, irq_close, irq_version};
