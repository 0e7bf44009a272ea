// CRC calculator unit: CRC-32 (polynomial 0x04C11DB7) over 32-bit words, each fed from bit 31
// down to bit 0, with a seed per calculation and no final inversion.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

typedef enum e_crc_polynomial {
    CRC_POLYNOMIAL_CRC_8 = 0,
    CRC_POLYNOMIAL_CRC_16 = 1,
    CRC_POLYNOMIAL_CRC_CCITT = 2,
    CRC_POLYNOMIAL_CRC_32 = 3,
    CRC_POLYNOMIAL_CRC_32C = 4,
} crc_polynomial_t;

typedef enum e_crc_bit_order {
    CRC_BIT_ORDER_LMS_LSB = 0,
    CRC_BIT_ORDER_LMS_MSB = 1,
} crc_bit_order_t;

typedef struct st_crc_ctrl {
    uint32_t opened;
} crc_ctrl_t;

typedef struct st_crc_cfg {
    crc_polynomial_t polynomial;
    crc_bit_order_t bit_order;
    bool fifo_mode;
} crc_cfg_t;

typedef struct st_crc_api {
    ssp_err_t (*open)(crc_ctrl_t* p_ctrl, crc_cfg_t const* p_cfg);
    ssp_err_t (*close)(crc_ctrl_t* p_ctrl);
    // CRC of `num_words` 32-bit words read from `p_input` (little-endian memory), starting from
    // `seed`.
    ssp_err_t (*calculate)(crc_ctrl_t* p_ctrl, void const* p_input, uint32_t num_words, uint32_t seed,
                           uint32_t* p_result);
} crc_api_t;

typedef struct st_crc_instance {
    crc_ctrl_t* p_ctrl;
    crc_cfg_t const* p_cfg;
    crc_api_t const* p_api;
} crc_instance_t;

extern const crc_api_t g_crc_on_crc;
