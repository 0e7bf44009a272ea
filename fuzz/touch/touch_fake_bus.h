// A stand-in for what the touch chip driver talks to, for driver tests and the fuzz target: the
// bus device behind the I2C bus framework's interface, answering from register images of a GT911
// and an FT5x06 (either may be absent), and the touch interrupt, which is always there at once.
// Transfers can be made to fail one by one, and closes can be made to return chosen statuses.
#pragma once

#include <cstdint>
#include <vector>

#include "sf_touch_panel_combo.h"

namespace tlq::test {

struct FakeTouchBus {
    bool gt911_present = true;
    std::uint8_t gt911_address = 0x5D;
    std::uint8_t gt911[0x200] = {}; // registers 0x8000..0x81FF
    bool ft5x06_present = false;
    std::uint8_t ft5x06[256] = {};

    // Bit n set: the n-th transfer from now is not acknowledged (it fails with SSP_ERR_ABORTED).
    std::uint64_t fail_mask = 0;
    // Statuses the next closes return (then SSP_SUCCESS); a close that fails leaves the device open.
    std::vector<ssp_err_t> close_results;
    ssp_err_t wait_result = SSP_SUCCESS;

    // What happened.
    unsigned transfers = 0;
    unsigned waits = 0;
    unsigned opens = 0;
    unsigned closes = 0;
    std::vector<std::uint8_t> opened_addresses;
    std::vector<std::vector<std::uint8_t>> writes; // every acknowledged write, address bytes first

    // State of the device.
    bool open = false;
    std::uint8_t address = 0;
    std::uint16_t pointer = 0;

    // Sets the register images to a GT911 ("911") and an FT5x06 at power-on.
    void reset_chips();
    void set_gt911(std::uint16_t reg, std::uint8_t value) { gt911[reg - 0x8000] = value; }
    std::uint8_t gt911_reg(std::uint16_t reg) const { return gt911[reg - 0x8000]; }
};

// The one fake of the process, and the instances a driver control block is opened with.
FakeTouchBus& fake_touch_bus();
// Puts the fake back as the process started: the bus's state, the bus device's settings, and
// the control blocks of the bus device and the interrupt closed.
void reset_fake_touch();
extern const sf_touch_panel_combo_cfg_t g_fake_touch_cfg;
// Makes the driver's control block as combo_open leaves it for `chip` (without resetting or
// detecting anything): the bus device open at that chip's address, the chip's functions installed.
void open_fake_touch(sf_touch_panel_combo_instance_ctrl_t* ctrl, sf_touch_panel_combo_chip_t chip);

} // namespace tlq::test
