// I2C bus framework: devices that share one I2C bus controller. Each device has its own low-level
// settings (slave address, rate); a transfer takes the bus, puts the device's settings on the
// controller when another device used it last, moves the bytes and gives the bus back. A write
// with `restart` keeps the bus for the read that follows it (a register read: address write,
// repeated start, data read), so no other device's transfer can come between the two.
//
// Every transfer waits at most `timeout` ticks for the bus; it returns SSP_SUCCESS,
// SSP_ERR_TIMEOUT when the bus stayed taken, or the controller's status (SSP_ERR_ABORTED when the
// slave did not acknowledge).
//
// A device's configuration is writable: a driver that must talk to the same chip at another
// address points `p_lower_lvl_cfg` at its own copy of the settings, closes the device, changes the
// copy and opens the device again.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "r_i2c_api.h"
#include "ssp_common_api.h"
#include "ssp_err.h"
#include "tx_api.h"

struct st_sf_i2c_instance_ctrl;

// One bus: its controller and what the devices on it share. Zero at reset; the first device
// opened starts the controller and the last one closed stops it.
typedef struct st_sf_i2c_bus {
    i2c_api_master_t const* p_lower_lvl_api;
    i2c_ctrl_t* p_lower_lvl_ctrl;
    TX_SEMAPHORE lock; // one transfer (or one write with restart and its read) at a time
    struct st_sf_i2c_instance_ctrl* p_current; // the device whose settings the controller has
    uint32_t device_count;                     // devices open on the bus
} sf_i2c_bus_t;

typedef struct st_sf_i2c_cfg {
    sf_i2c_bus_t* p_bus;
    i2c_cfg_t const* p_lower_lvl_cfg; // the device's slave address and bus settings
} sf_i2c_cfg_t;

typedef struct st_sf_i2c_instance_ctrl {
    uint32_t opened;
    sf_i2c_bus_t* p_bus;
    i2c_cfg_t const* p_lower_lvl_cfg; // taken at open
    bool holds_bus;                   // a write with restart was made; its read follows
} sf_i2c_instance_ctrl_t;

typedef sf_i2c_instance_ctrl_t sf_i2c_ctrl_t;

typedef struct st_sf_i2c_api {
    ssp_err_t (*open)(sf_i2c_ctrl_t* p_ctrl, sf_i2c_cfg_t const* p_cfg);
    ssp_err_t (*read)(sf_i2c_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t bytes, bool restart, ULONG timeout);
    ssp_err_t (*write)(sf_i2c_ctrl_t* p_ctrl, uint8_t* p_src, uint32_t bytes, bool restart, ULONG timeout);
    // Frees a bus held low by a slave.
    ssp_err_t (*reset)(sf_i2c_ctrl_t* p_ctrl, ULONG timeout);
    // Closes the device. A device that still holds the bus after a write with restart has that
    // transfer aborted: the bus is freed, SSP_ERR_ABORTED is returned and the device stays open
    // (close it again). SSP_ERR_NOT_OPEN when it was not open.
    ssp_err_t (*close)(sf_i2c_ctrl_t* p_ctrl);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} sf_i2c_api_t;

typedef struct st_sf_i2c_instance {
    sf_i2c_ctrl_t* p_ctrl;
    sf_i2c_cfg_t* p_cfg; // writable, see above
    sf_i2c_api_t const* p_api;
} sf_i2c_instance_t;

extern const sf_i2c_api_t g_sf_i2c_on_sf_i2c;
