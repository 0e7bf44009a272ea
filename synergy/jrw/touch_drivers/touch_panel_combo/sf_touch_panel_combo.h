// Touch controller driver for a panel served by either of two chips on I2C, a Goodix GT911 or a
// FocalTech FT5x06: it finds out at open which one is fitted and then reads single-finger reports
// from it for the touch panel framework.
//
// `g_sf_touch_panel_combo` is the framework's chip interface. Its `payloadGet` and `reset` are
// filled in by `combo_open` from the detected chip's table, so the table lives in writable memory;
// the framework's thread, which calls them, is started only after the open has returned.
//
// Every I2C transfer waits at most I2C_TIMEOUT ticks; a report whose transfer fails returns
// SF_TOUCH_PANEL_COMBO_ERR_I2C (100) and leaves the previous report as it was. The chip still
// holds the report that was not read, but it may not interrupt again for it (a lifted finger is
// reported once), so the next report is read from the chip at once, without waiting for an
// interrupt: a failed transfer never loses a lifted finger.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "r_i2c_api.h"
#include "r_ioport_api.h"
#include "sf_external_irq_api.h"
#include "sf_i2c_api.h"
#include "sf_touch_panel_v2_api.h"

#define I2C_TIMEOUT 10u                                // ticks
#define SF_TOUCH_PANEL_COMBO_ERR_I2C ((ssp_err_t)100)  // a transfer of a report failed
#define SF_TOUCH_PANEL_COMBO_FT5X06_ADDR_DEFAULT 0x38u // the FT5x06's fixed address
#define SF_TOUCH_PANEL_COMBO_GT911_ADDR_INT_LOW 0x5Du  // GT911 with INT low when reset ends

typedef enum e_sf_touch_panel_combo_chip {
    SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN = 0, // nothing answered: driven as a GT911
    SF_TOUCH_PANEL_COMBO_CHIP_FT5X06 = 1,
    SF_TOUCH_PANEL_COMBO_CHIP_GT911 = 2,
} sf_touch_panel_combo_chip_t;

typedef struct st_sf_touch_panel_combo_cfg {
    ioport_port_pin_t res_pin; // reset, active low
    ioport_port_pin_t int_pin; // the chip's interrupt output (and the GT911's address select)
    uint8_t gt911_addr;        // 7-bit address used for the GT911
    sf_i2c_instance_t const* p_lower_lvl_framewrk;     // the I2C bus device, configured at the FT5x06
    sf_external_irq_instance_t const* p_lower_lvl_irq; // the touch interrupt
} sf_touch_panel_combo_cfg_t;

typedef struct st_sf_touch_panel_combo_instance_ctrl {
    ioport_port_pin_t res_pin;
    ioport_port_pin_t int_pin;
    uint8_t gt911_addr;
    sf_i2c_instance_t const* p_lower_lvl_framewrk;
    sf_external_irq_instance_t const* p_lower_lvl_irq;
    sf_touch_panel_v2_payload_t last_payload; // the previous report
    sf_touch_panel_combo_chip_t chip;         // what detection found
    bool read_again;        // the last report could not be read: read the chip without waiting
    uint8_t gt911_point[8]; // the GT911's first touch point as read last
} sf_touch_panel_combo_instance_ctrl_t;

extern sf_touch_panel_chip_api_t g_sf_touch_panel_combo;
// The bus device's low-level settings while the driver is open, so that the slave address can
// be changed between the two chips.
extern i2c_cfg_t g_sf_touch_panel_combo_i2c_ll_cfg;

// Opens the bus device, resets the chip, detects it, installs its functions and opens the touch
// interrupt. Returns the first failing status of the I2C open, the detection or the interrupt open.
ssp_err_t combo_open(sf_touch_panel_chip_ctrl_t* p_ctrl, sf_touch_panel_chip_cfg_t const* p_cfg);
ssp_err_t combo_close(sf_touch_panel_chip_ctrl_t* p_ctrl);
// Code version 1.0, API version 2.0; SSP_ERR_ASSERTION without an output.
ssp_err_t combo_versionGet(ssp_version_t* p_version);

// Detection: a GT911 reads "911" and NUL from its product identification at the GT911 address;
// else an FT5x06 answers a read of its chip identification at the configured address; else the
// chip is unknown. Returns the status of the bus reopenings (detection itself never fails).
ssp_err_t combo_chip_test(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                          sf_touch_panel_combo_cfg_t const* p_cfg, sf_touch_panel_combo_chip_t* p_chip);
// Closes the bus device (twice when the first close was aborted) and opens it again at `address`.
ssp_err_t combo_reopen_i2c(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                           sf_touch_panel_combo_cfg_t const* p_cfg, uint8_t address);
