// The D/A converters on the simulated board: channel 1 sets the sound output's volume.
#include "r_dac_api.h"
#include "sim/board/board.h"
#include "platform/hal/host/driver_state.h"

namespace {

constexpr uint32_t kOpened = 0x44414343u; // "DACC"

ssp_err_t dac_open(dac_ctrl_t* p_ctrl, dac_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr || p_cfg->channel > 1) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened == kOpened) {
        return SSP_ERR_ALREADY_OPEN;
    }
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t dac_close(dac_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t dac_write(dac_ctrl_t* p_ctrl, uint16_t value) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (value > 4095u) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    if (p_ctrl->channel == 1) {
        sim::board().audio().set_volume(value);
    }
    return SSP_SUCCESS;
}

ssp_err_t dac_start(dac_ctrl_t* p_ctrl) {
    return p_ctrl != nullptr && p_ctrl->opened == kOpened ? SSP_SUCCESS : SSP_ERR_NOT_OPEN;
}
ssp_err_t dac_stop(dac_ctrl_t* p_ctrl) {
    return dac_start(p_ctrl);
}

} // namespace

const dac_api_t g_dac_on_dac = {dac_open, dac_close, dac_write, dac_start, dac_stop};
