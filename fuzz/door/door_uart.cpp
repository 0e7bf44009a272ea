/*
 * The door line's UART for the fuzz target: open records the channel, callback and context in the
 * one control block and marks it open, unless it is already marked; close clears the mark. g_uart9
 * ties together that block, the fixed 19200-baud, 8-bit, no-parity, one-stop-bit setting and the
 * open/close API. door_uart_reset zeroes the block so each run starts closed, and door_uart_open
 * reports the mark.
 */
#include "fuzz/door/door_uart.h"

#include "synergy_gen/hal_data.h"

namespace tlq::fuzz {
namespace {

constexpr uint32_t kOpened = 0x55415254u; // "UART"

uart_ctrl_t g_ctrl;

ssp_err_t uart_open(uart_ctrl_t* ctrl, uart_cfg_t const* cfg) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // A zeroed block never carries the marker, so after a reset the first open succeeds and a
    // second one fails until close runs.
    if (ctrl->opened == kOpened) {
        return SSP_ERR_ALREADY_OPEN;
    }
    ctrl->opened = kOpened;
    ctrl->channel = cfg->channel;
    ctrl->p_callback = cfg->p_callback;
    ctrl->p_context = cfg->p_context;
    return SSP_SUCCESS;
}

ssp_err_t uart_close(uart_ctrl_t* ctrl) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    ctrl->opened = 0;
    return SSP_SUCCESS;
}

const uart_api_t kUart = {uart_open, uart_close};
const uart_cfg_t kDoorLine = {9,
                              19200,
                              UART_DATA_BITS_8,
                              UART_PARITY_OFF,
                              UART_STOP_BITS_1,
                              false,
                              1,
                              DOOR_UART_RX_INTERRUPT_LEVEL,
                              DOOR_UART_ERROR_INTERRUPT_LEVEL,
                              SciUartCallback_9,
                              nullptr};

} // namespace

bool door_uart_open() {
    return g_ctrl.opened == kOpened;
}

void door_uart_reset() {
    g_ctrl = uart_ctrl_t{};
}

} // namespace tlq::fuzz

const uart_instance_t g_uart9 = {&tlq::fuzz::g_ctrl, &tlq::fuzz::kDoorLine, &tlq::fuzz::kUart};
