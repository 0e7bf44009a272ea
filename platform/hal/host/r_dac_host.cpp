// The D/A converters on the simulated board: channel 0 takes the sound output's samples (paced
// by timer 0; heard only while it converts with its output amplifier on), channel 1 sets the
// sound output's volume.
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
    p_ctrl->amplifier = p_cfg->output_amplifier_enabled;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t dac_close(dac_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_ctrl->channel == 0) {
        sim::board().audio().set_dac(false, false);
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

// Conversion on and off; channel 0 drives the sound output through its amplifier.
ssp_err_t dac_convert(dac_ctrl_t* p_ctrl, bool on) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_ctrl->channel == 0) {
        sim::board().audio().set_dac(on, p_ctrl->amplifier);
    }
    return SSP_SUCCESS;
}
ssp_err_t dac_start(dac_ctrl_t* p_ctrl) {
    return dac_convert(p_ctrl, true);
}
ssp_err_t dac_stop(dac_ctrl_t* p_ctrl) {
    return dac_convert(p_ctrl, false);
}

} // namespace

const dac_api_t g_dac_on_dac = {dac_open, dac_close, dac_write, dac_start, dac_stop};
