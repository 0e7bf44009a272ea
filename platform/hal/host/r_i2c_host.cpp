// The I2C masters on the simulated board: serial channel 4 as simple I2C master is the sensor
// bus, I2C controller 0 (RIIC0) the touch panel's bus. A transaction runs on the bus model and
// blocks the calling thread for its bus time (the data move by DMA, so lower-priority threads run
// meanwhile).
#include "r_i2c_api.h"
#include "sim/board/board.h"
#include "sim/core/cpu_time.h"

namespace {

// Besides marking an open block, the mark selects the bus in bus_of, so the SCI and RIIC tables
// share the read, write, reset and close code.
constexpr uint32_t kOpenSci = 0x49324321u;  // "I2C!"
constexpr uint32_t kOpenRiic = 0x52494943u; // "RIIC"
constexpr uint8_t kSensorChannel = 4;
constexpr uint8_t kTouchChannel = 0;

// A block counts as open under either mark.
bool is_open(const i2c_ctrl_t* p_ctrl) {
    return p_ctrl->open == kOpenSci || p_ctrl->open == kOpenRiic;
}

// Chooses the touch panel's bus for the RIIC mark and the sensor bus for any other value; callers
// check is_open first.
sim::I2cBus& bus_of(const i2c_ctrl_t* p_ctrl) {
    return p_ctrl->open == kOpenRiic ? sim::board().touch().bus() : sim::board().sensors().i2c();
}

// Common open path: each entry point fixes the one channel it accepts and the mark to record.
ssp_err_t open_on(i2c_ctrl_t* p_ctrl, i2c_cfg_t const* p_cfg, uint8_t channel, uint32_t mark) {
    if (p_ctrl == nullptr || p_cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (is_open(p_ctrl)) {
        return SSP_ERR_IN_USE;
    }
    // Only 7-bit addressing and a nonzero rate are accepted. For example, i2c_open with channel 0
    // fails here, because it requires channel 4.
    if (p_cfg->channel != channel || p_cfg->addr_mode != I2C_ADDR_MODE_7BIT || p_cfg->rate == 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // The mark is stored before bus_of is called, so the clock rate goes to the bus that matches
    // this block.
    p_ctrl->open = mark;
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->slave = p_cfg->slave;
    p_ctrl->addr_mode = p_cfg->addr_mode;
    p_ctrl->rate = static_cast<uint32_t>(p_cfg->rate);
    bus_of(p_ctrl).set_clock_hz(p_ctrl->rate);
    return SSP_SUCCESS;
}

ssp_err_t i2c_open(i2c_ctrl_t* p_ctrl, i2c_cfg_t const* p_cfg) {
    return open_on(p_ctrl, p_cfg, kSensorChannel, kOpenSci);
}

ssp_err_t riic_open(i2c_ctrl_t* p_ctrl, i2c_cfg_t const* p_cfg) {
    return open_on(p_ctrl, p_cfg, kTouchChannel, kOpenRiic);
}

// Shared check for read and write: a null control block, an unopened block, and a null buffer or
// zero length each give a different error.
ssp_err_t check(i2c_ctrl_t* p_ctrl, const void* p_data, uint32_t bytes) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (!is_open(p_ctrl)) {
        return SSP_ERR_NOT_OPEN;
    }
    if (p_data == nullptr || bytes == 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    return SSP_SUCCESS;
}

// Blocks the caller for the bus time the model reported, even when the transfer failed. Any result
// other than Ok becomes SSP_ERR_ABORTED.
ssp_err_t finish(sim::I2cResult result, sim::Nanos duration) {
    sim::io_wait(duration);
    return result == sim::I2cResult::Ok ? SSP_SUCCESS : SSP_ERR_ABORTED;
}

// restart is ignored: each call runs as one complete transaction on the bus model.
ssp_err_t i2c_read(i2c_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t bytes, bool restart) {
    (void)restart;
    const ssp_err_t err = check(p_ctrl, p_dest, bytes);
    if (err != SSP_SUCCESS) {
        return err;
    }
    sim::Nanos duration = 0;
    // The bus model fills in duration, and finish then waits for exactly that time.
    const auto result = bus_of(p_ctrl).read(static_cast<uint8_t>(p_ctrl->slave), p_dest, bytes, duration);
    return finish(result, duration);
}

ssp_err_t i2c_write(i2c_ctrl_t* p_ctrl, uint8_t* p_src, uint32_t bytes, bool restart) {
    (void)restart;
    const ssp_err_t err = check(p_ctrl, p_src, bytes);
    if (err != SSP_SUCCESS) {
        return err;
    }
    sim::Nanos duration = 0;
    const auto result = bus_of(p_ctrl).write(static_cast<uint8_t>(p_ctrl->slave), p_src, bytes, duration);
    return finish(result, duration);
}

// Reset does no bus work; it only reports whether the block is open.
ssp_err_t i2c_reset(i2c_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return is_open(p_ctrl) ? SSP_SUCCESS : SSP_ERR_NOT_OPEN;
}

ssp_err_t i2c_slave_address_set(i2c_ctrl_t* p_ctrl, uint16_t slave, i2c_addr_mode_t addr_mode) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (!is_open(p_ctrl)) {
        return SSP_ERR_NOT_OPEN;
    }
    // Only addresses 0x00 to 0x7F are taken. For example, 0x80 is refused and the previous address
    // stays in place.
    if (addr_mode != I2C_ADDR_MODE_7BIT || slave > 0x7F) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    p_ctrl->slave = slave;
    p_ctrl->addr_mode = addr_mode;
    return SSP_SUCCESS;
}

ssp_err_t i2c_close(i2c_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (!is_open(p_ctrl)) {
        return SSP_ERR_NOT_OPEN;
    }
    // Clearing the mark is all close does; the clock rate set at open stays on the bus model.
    p_ctrl->open = 0;
    return SSP_SUCCESS;
}

} // namespace

// The two tables differ only in their open function, so the mark recorded at open decides which
// bus later calls use.
const i2c_api_master_t g_i2c_master_on_sci = {i2c_open, i2c_read, i2c_write, i2c_reset, i2c_slave_address_set,
                                              i2c_close};
const i2c_api_master_t g_i2c_master_on_riic = {
    riic_open, i2c_read, i2c_write, i2c_reset, i2c_slave_address_set, i2c_close};
