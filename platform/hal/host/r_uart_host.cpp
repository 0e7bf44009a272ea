// The UART on the simulated board: serial channel 9 is the door line. Opening connects the
// driver's callback to the line's receiver at the configured rate and interrupt levels.
#include "platform/hal/host/driver_state.h"
#include "r_uart_api.h"
#include "sim/board/board.h"

namespace {

// Value kept in opened. check_can_open and check_open compare against it, and close resets it to
// 0.
constexpr uint32_t kOpened = 0x55415254u; // "UART"
constexpr uint8_t kDoorLineChannel = 9;

// The door line model calls this for each receive event with its data byte. The arguments are
// built from the control block registered at open.
void receive(void* context, std::uint32_t event, std::uint8_t data) {
    auto* ctrl = static_cast<uart_ctrl_t*>(context);
    uart_callback_args_t args = {ctrl->channel, static_cast<uart_event_t>(event), data, ctrl->p_context};
    ctrl->p_callback(&args);
}

ssp_err_t uart_open(uart_ctrl_t* p_ctrl, uart_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // Only channel 9 with a callback, 8 data bits, no parity and one stop bit is accepted.
    if (p_cfg->channel != kDoorLineChannel || p_cfg->baud_rate == 0 || p_cfg->p_callback == nullptr ||
        p_cfg->data_bits != UART_DATA_BITS_8 || p_cfg->parity != UART_PARITY_OFF ||
        p_cfg->stop_bits != UART_STOP_BITS_1) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // receive reads these fields, so they are set before the line is opened with p_ctrl.
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->p_callback = p_cfg->p_callback;
    p_ctrl->p_context = p_cfg->p_context;
    p_ctrl->opened = kOpened;
    sim::board().door_line().open(p_cfg->baud_rate, p_cfg->rxi_ipl, p_cfg->eri_ipl, &receive, p_ctrl);
    return SSP_SUCCESS;
}

ssp_err_t uart_close(uart_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The line's receiver is disconnected before the mark is cleared.
    sim::board().door_line().close();
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

} // namespace

// Only open and close are provided; no transmit entry exists here.
const uart_api_t g_uart_on_sci = {uart_open, uart_close};
