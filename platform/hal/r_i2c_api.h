// Simple I2C master on a serial channel (7-bit addressing). Every read and write is one
// transaction to the slave address set last, ended by a STOP; the call returns when the
// transaction has ended: SSP_SUCCESS, or SSP_ERR_ABORTED when the slave did not acknowledge its
// address or a byte.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

typedef enum e_i2c_addr_mode {
    I2C_ADDR_MODE_7BIT = 1,
    I2C_ADDR_MODE_10BIT = 2,
} i2c_addr_mode_t;

typedef enum e_i2c_rate {
    I2C_RATE_STANDARD = 100000,
    I2C_RATE_FAST = 400000,
} i2c_rate_t;

typedef struct st_i2c_cfg {
    uint8_t channel; // serial channel
    i2c_rate_t rate; // bus clock in Hz
    uint16_t slave;  // slave address after open
    i2c_addr_mode_t addr_mode;
    uint16_t sda_delay_ns; // data hold after the clock's falling edge
    uint8_t interrupt_level;
} i2c_cfg_t;

typedef struct st_i2c_ctrl {
    uint32_t open;
    uint8_t channel;
    uint16_t slave;
    i2c_addr_mode_t addr_mode;
    uint32_t rate;
} i2c_ctrl_t;

typedef struct st_i2c_api_master {
    ssp_err_t (*open)(i2c_ctrl_t* p_ctrl, i2c_cfg_t const* p_cfg);
    // Reads `bytes` bytes from the slave; `restart` asks for a repeated start instead of the STOP
    // (this layer always ends with a STOP).
    ssp_err_t (*read)(i2c_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t bytes, bool restart);
    ssp_err_t (*write)(i2c_ctrl_t* p_ctrl, uint8_t* p_src, uint32_t bytes, bool restart);
    // Frees a bus held low by a slave (clock pulses and a STOP).
    ssp_err_t (*reset)(i2c_ctrl_t* p_ctrl);
    ssp_err_t (*slaveAddressSet)(i2c_ctrl_t* p_ctrl, uint16_t slave, i2c_addr_mode_t addr_mode);
    // SSP_ERR_NOT_OPEN when the channel was not open.
    ssp_err_t (*close)(i2c_ctrl_t* p_ctrl);
} i2c_api_master_t;

typedef struct st_i2c_master_instance {
    i2c_ctrl_t* p_ctrl;
    i2c_cfg_t const* p_cfg;
    i2c_api_master_t const* p_api;
} i2c_master_instance_t;

// The simple-I2C master on the serial channels.
extern const i2c_api_master_t g_i2c_master_on_sci;
// The I2C bus controllers (RIIC): the same interface. A transaction that the slave does not
// acknowledge ends with SSP_ERR_ABORTED as well.
extern const i2c_api_master_t g_i2c_master_on_riic;
