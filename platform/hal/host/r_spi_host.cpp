// The simple SPI master on the simulated board: serial channel 7 is the NV RAM's bus. Transfers
// run on the channel model and end with the driver's callback in interrupt context.
#include "platform/hal/host/driver_state.h"
#include "r_spi_api.h"
#include "sim/board/board.h"

namespace {

// Value kept in opened. check_can_open and check_open compare against it, and close resets it to
// 0.
constexpr uint32_t kOpened = 0x53504921u; // "SPI!"
constexpr uint8_t kNvRamChannel = 7;

// The channel model calls this at the end of a transfer with an event code. The control block
// registered at open supplies the channel and the user context.
void transfer_end(void* context, std::uint32_t event) {
    auto* ctrl = static_cast<spi_ctrl_t*>(context);
    spi_callback_args_t args = {ctrl->channel, static_cast<spi_event_t>(event), ctrl->p_context};
    ctrl->p_callback(&args);
}

ssp_err_t spi_open(spi_ctrl_t* p_ctrl, spi_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The chip is wired for mode 0, most significant bit first.
    if (p_cfg->channel != kNvRamChannel || p_cfg->bitrate == 0 || p_cfg->p_callback == nullptr ||
        p_cfg->clk_phase != SPI_CLK_PHASE_EDGE_ODD || p_cfg->clk_polarity != SPI_CLK_POLARITY_LOW ||
        p_cfg->bit_order != SPI_BIT_ORDER_MSB_FIRST) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // transfer_end reads these fields, so they are set before the channel model is opened with
    // p_ctrl.
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->p_callback = p_cfg->p_callback;
    p_ctrl->p_context = p_cfg->p_context;
    p_ctrl->opened = kOpened;
    sim::board().nv_ram_spi().open(p_cfg->bitrate, p_cfg->irq_ipl, &transfer_end, p_ctrl);
    return SSP_SUCCESS;
}

// Shared by write and write_read. It accepts only 8-bit transfers of nonzero length, and a null
// destination means write only. SSP_SUCCESS means the transfer started; completion arrives later
// through the callback.
ssp_err_t start(spi_ctrl_t* p_ctrl, void const* p_src, void* p_dest, uint32_t length,
                spi_bit_width_t bit_width) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_src == nullptr || length == 0 || bit_width != SPI_BIT_WIDTH_8_BITS) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    const bool started = sim::board().nv_ram_spi().start(static_cast<const std::uint8_t*>(p_src),
                                                         static_cast<std::uint8_t*>(p_dest), length);
    // A start refused by the channel model is reported as SSP_ERR_IN_USE.
    return started ? SSP_SUCCESS : SSP_ERR_IN_USE;
}

ssp_err_t spi_write(spi_ctrl_t* p_ctrl, void const* p_src, uint32_t const length,
                    spi_bit_width_t const bit_width) {
    return start(p_ctrl, p_src, nullptr, length, bit_width);
}

ssp_err_t spi_write_read(spi_ctrl_t* p_ctrl, void const* p_src, void* p_dest, uint32_t const length,
                         spi_bit_width_t const bit_width) {
    // Requiring a destination is the only difference from spi_write.
    if (p_dest == nullptr) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    return start(p_ctrl, p_src, p_dest, length, bit_width);
}

ssp_err_t spi_close(spi_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The channel model is closed before the mark is cleared.
    sim::board().nv_ram_spi().close();
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

} // namespace

// Exported table of the four entry points.
const spi_api_t g_spi_on_sci_spi = {spi_open, spi_write, spi_write_read, spi_close};
