// The CRC calculator on the simulated board's CRC unit.
#include "r_crc_api.h"
#include "sim/board/board.h"
#include "platform/hal/host/driver_state.h"

namespace {

constexpr uint32_t kOpened = 0x43524355u; // "CRCU"

ssp_err_t crc_open(crc_ctrl_t* p_ctrl, crc_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The unit on this board computes CRC-32, most significant bit first.
    if (p_cfg->polynomial != CRC_POLYNOMIAL_CRC_32 || p_cfg->bit_order != CRC_BIT_ORDER_LMS_MSB) {
        return SSP_ERR_UNSUPPORTED;
    }
    if (sim::board().crc().open() != 0) {
        return SSP_ERR_ASSERTION;
    }
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t crc_close(crc_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    p_ctrl->opened = 0;
    sim::board().crc().close();
    return SSP_SUCCESS;
}

ssp_err_t crc_calculate(crc_ctrl_t* p_ctrl, void const* p_input, uint32_t num_words, uint32_t seed,
                        uint32_t* p_result) {
    if (p_ctrl == nullptr || p_input == nullptr || p_result == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (reinterpret_cast<uintptr_t>(p_input) % 4u != 0) {
        return SSP_ERR_INVALID_POINTER; // the unit is fed whole 32-bit words
    }
    if (p_ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    const int status =
        sim::board().crc().calculate(static_cast<const uint32_t*>(p_input), num_words, seed, p_result);
    return status == 0 ? SSP_SUCCESS : SSP_ERR_ASSERTION;
}

} // namespace

const crc_api_t g_crc_on_crc = {crc_open, crc_close, crc_calculate};
