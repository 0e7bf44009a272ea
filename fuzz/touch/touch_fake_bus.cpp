/*
 * Serves an I2C touch device and its interrupt through the framework's function tables, with all
 * state in one FakeTouchBus. Opening fixes the bus address, which decides whether the GT911 image,
 * the FT5x06 image or neither answers. A write sets the register pointer (and for the GT911 stores
 * the bytes after it), and a read walks forward from that pointer. Each transfer uses up one bit
 * of fail_mask. Call reset_fake_touch first, then either let the driver open the device or use
 * open_fake_touch.
 */
#include "fuzz/touch/touch_fake_bus.h"

#include <cstring>

namespace tlq::test {
namespace {

FakeTouchBus g_bus;

// One bit per transfer, taken whether or not the chip answers: a mask of 0b101 fails the first and
// third transfers, and after 64 transfers the mask is zero.
bool next_transfer_fails() {
    const bool fails = (g_bus.fail_mask & 1u) != 0;
    g_bus.fail_mask >>= 1;
    ++g_bus.transfers;
    return fails;
}

// The GT911 answers at its settable address and the FT5x06 only at the default address, so the
// chip that answers depends on the address set at open.
bool gt911_here() {
    return g_bus.gt911_present && g_bus.address == g_bus.gt911_address;
}

bool ft5x06_here() {
    return g_bus.ft5x06_present && g_bus.address == SF_TOUCH_PANEL_COMBO_FT5X06_ADDR_DEFAULT;
}

// The address comes from the lower-level config's slave field; an open that finds the device open
// records nothing.
ssp_err_t fake_open(sf_i2c_ctrl_t* ctrl, sf_i2c_cfg_t const* cfg) {
    if (g_bus.open) {
        return SSP_ERR_ALREADY_OPEN;
    }
    g_bus.open = true;
    g_bus.address = static_cast<std::uint8_t>(cfg->p_lower_lvl_cfg->slave);
    g_bus.opened_addresses.push_back(g_bus.address);
    ++g_bus.opens;
    ctrl->opened = 1;
    return SSP_SUCCESS;
}

ssp_err_t fake_write(sf_i2c_ctrl_t*, uint8_t* src, uint32_t bytes, bool, ULONG) {
    if (!g_bus.open) {
        return SSP_ERR_NOT_OPEN;
    }
    // The failure bit is used before the chip or length checks, so every write attempt on an open
    // bus shifts the mask.
    if (next_transfer_fails() || (!gt911_here() && !ft5x06_here()) || bytes == 0) {
        return SSP_ERR_ABORTED;
    }
    g_bus.writes.emplace_back(src, src + bytes);
    if (gt911_here()) {
        if (bytes >= 2) {
            // For the GT911 the first two bytes set a big-endian 16-bit pointer, and the rest are
            // stored from that register onward, within 0x8000-0x81FF only. Example: 0x81 0x4E 0x07
            // stores 7 at index 0x14E; a one-byte write keeps the old pointer.
            g_bus.pointer = static_cast<std::uint16_t>(src[0] << 8 | src[1]);
        }
        for (uint32_t i = 2; i < bytes; ++i, ++g_bus.pointer) {
            if (g_bus.pointer >= 0x8000 && g_bus.pointer < 0x8200) {
                g_bus.gt911[g_bus.pointer - 0x8000] = src[i];
            }
        }
    } else {
        // For the FT5x06 only the first byte counts, as the pointer; later bytes are logged in
        // writes but not stored.
        g_bus.pointer = src[0];
    }
    return SSP_SUCCESS;
}

ssp_err_t fake_read(sf_i2c_ctrl_t*, uint8_t* dest, uint32_t bytes, bool, ULONG) {
    if (!g_bus.open) {
        return SSP_ERR_NOT_OPEN;
    }
    if (next_transfer_fails() || (!gt911_here() && !ft5x06_here())) {
        return SSP_ERR_ABORTED;
    }
    // The pointer advances per byte: GT911 registers outside the image read 0, and the FT5x06 uses
    // the pointer's low byte, so reads past 0xFF wrap to 0.
    for (uint32_t i = 0; i < bytes; ++i, ++g_bus.pointer) {
        if (gt911_here()) {
            dest[i] =
                g_bus.pointer >= 0x8000 && g_bus.pointer < 0x8200 ? g_bus.gt911[g_bus.pointer - 0x8000] : 0;
        } else {
            dest[i] = g_bus.ft5x06[g_bus.pointer & 0xFFu];
        }
    }
    return SSP_SUCCESS;
}

ssp_err_t fake_reset(sf_i2c_ctrl_t*, ULONG) {
    return SSP_SUCCESS;
}

// Every call is counted; queued statuses are used front first, and a failing one returns before
// the device is marked closed.
ssp_err_t fake_close(sf_i2c_ctrl_t* ctrl) {
    ++g_bus.closes;
    if (!g_bus.close_results.empty()) {
        const ssp_err_t result = g_bus.close_results.front();
        g_bus.close_results.erase(g_bus.close_results.begin());
        if (result != SSP_SUCCESS) {
            return result;
        }
    }
    if (!g_bus.open) {
        return SSP_ERR_NOT_OPEN;
    }
    g_bus.open = false;
    ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t fake_version(ssp_version_t*) {
    return SSP_SUCCESS;
}

const sf_i2c_api_t kFakeI2c = {fake_open, fake_read, fake_write, fake_reset, fake_close, fake_version};

ssp_err_t fake_irq_open(sf_external_irq_ctrl_t* ctrl, sf_external_irq_cfg_t const*) {
    ctrl->opened = 1;
    return SSP_SUCCESS;
}

// Returns at once with the preset status, counting each wait.
ssp_err_t fake_irq_wait(sf_external_irq_ctrl_t*, ULONG) {
    ++g_bus.waits;
    return g_bus.wait_result;
}

ssp_err_t fake_irq_close(sf_external_irq_ctrl_t* ctrl) {
    ctrl->opened = 0;
    return SSP_SUCCESS;
}

const sf_external_irq_api_t kFakeIrq = {fake_irq_open, fake_irq_wait, fake_irq_close, fake_version};

// The slave address here is the FT5x06 default, which fake_open reads through the config's
// lower-level pointer.
const i2c_cfg_t kFakeLowLevel = {
    0, I2C_RATE_STANDARD, SF_TOUCH_PANEL_COMBO_FT5X06_ADDR_DEFAULT, I2C_ADDR_MODE_7BIT, 0, 2};
sf_i2c_ctrl_t g_device_ctrl;
sf_i2c_cfg_t g_device_cfg = {nullptr, &kFakeLowLevel};
const sf_i2c_instance_t kDevice = {&g_device_ctrl, &g_device_cfg, &kFakeI2c};
sf_external_irq_ctrl_t g_irq_ctrl;
const sf_external_irq_cfg_t kIrqCfg = {nullptr};
const sf_external_irq_instance_t kIrq = {&g_irq_ctrl, &kIrqCfg, &kFakeIrq};

} // namespace

// Afterwards the only non-zero bytes are the four copied at GT911 index 0x140, six 0xFF bytes from
// FT5x06 register 0x03 and register 0xA3.
void FakeTouchBus::reset_chips() {
    std::memset(gt911, 0, sizeof(gt911));
    std::memcpy(&gt911[0x140], "911", 4);
    std::memset(ft5x06, 0, sizeof(ft5x06));
    std::memset(&ft5x06[0x03], 0xFF, 6);
    ft5x06[0xA3] = 0x55;
}

FakeTouchBus& fake_touch_bus() {
    return g_bus;
}

void reset_fake_touch() {
    g_bus = FakeTouchBus{};
    g_device_ctrl = sf_i2c_ctrl_t{};
    g_device_cfg = sf_i2c_cfg_t{nullptr, &kFakeLowLevel}; // the driver points it at its own copy
    g_irq_ctrl = sf_external_irq_ctrl_t{};
}

const sf_touch_panel_combo_cfg_t g_fake_touch_cfg = {0x040E, 0x0706, 0x5D, &kDevice, &kIrq};

// Marks the bus open directly, not through fake_open, so opens and opened_addresses stay
// unchanged; last_payload starts as (-1, -1, invalid).
void open_fake_touch(sf_touch_panel_combo_instance_ctrl_t* ctrl, sf_touch_panel_combo_chip_t chip) {
    std::memset(ctrl, 0, sizeof(*ctrl));
    ctrl->last_payload = {-1, -1, SF_TOUCH_PANEL_V2_EVENT_INVALID};
    ctrl->res_pin = g_fake_touch_cfg.res_pin;
    ctrl->int_pin = g_fake_touch_cfg.int_pin;
    ctrl->gt911_addr = g_fake_touch_cfg.gt911_addr;
    ctrl->p_lower_lvl_framewrk = g_fake_touch_cfg.p_lower_lvl_framewrk;
    ctrl->p_lower_lvl_irq = g_fake_touch_cfg.p_lower_lvl_irq;
    ctrl->chip = chip;
    g_bus.open = true;
    g_bus.address = chip == SF_TOUCH_PANEL_COMBO_CHIP_FT5X06 ? SF_TOUCH_PANEL_COMBO_FT5X06_ADDR_DEFAULT
                                                             : g_bus.gt911_address;
}

} // namespace tlq::test
