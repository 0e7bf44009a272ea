// The CRC calculator driver on the simulated board's CRC unit, through the unit's registers as
// the vendor's driver does it: mode, seed into the output register, one register write per word,
// the result read back. Every register access costs bus time and is an interrupt point, so a
// calculation can be interrupted between any two words, as on the board.
#include "platform/hal/host/driver_state.h"
#include "platform/hal/host/register_bus.h"
#include "r_crc_api.h"
#include "r_crc_registers.h"
#include "sim/board/board.h"

R_CRC_Type g_R_CRC_host;

namespace {

constexpr uint32_t kOpened = 0x43524355u; // "CRCU"

class CrcRegisters : public tlq::hal::RegisterHandler {
  public:
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().crc().read(offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().crc().write(offset, bytes, value);
    }
};

CrcRegisters g_handler;

struct Attach {
    Attach() { tlq::hal::attach_registers(g_R_CRC_host, &g_handler); }
} g_attach;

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
    R_CRC->CRCCR0 = static_cast<uint8_t>(R_CRC_CRCCR0_GPS_CRC32 | R_CRC_CRCCR0_LMS_MSB | R_CRC_CRCCR0_DORCLR);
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
    if (sim::board().crc().faults().calculate_fails) {
        return SSP_ERR_ASSERTION;
    }
    const auto* words = static_cast<const uint32_t*>(p_input);
    R_CRC->CRCDOR = seed;
    for (uint32_t i = 0; i < num_words; ++i) {
        R_CRC->CRCDIR = words[i];
    }
    *p_result = R_CRC->CRCDOR;
    return SSP_SUCCESS;
}

} // namespace

const crc_api_t g_crc_on_crc = {crc_open, crc_close, crc_calculate};
