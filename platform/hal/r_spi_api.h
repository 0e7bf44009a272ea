// Simple SPI master on a serial channel. Transfers run by data-transfer controller: a call only
// starts one and returns (SSP_SUCCESS, or a status when the start is refused, for example
// SSP_ERR_IN_USE while a transfer runs); its end is reported to the callback in interrupt context.
// Chip selects are port pins that the caller drives.
#pragma once

#include <stdint.h>

#include "ssp_err.h"

typedef enum e_spi_event {
    SPI_EVENT_TRANSFER_COMPLETE = 1,
    SPI_EVENT_TRANSFER_ABORTED = 2,
    SPI_EVENT_ERR_MODE_FAULT = 3,
    SPI_EVENT_ERR_READ_OVERFLOW = 4,
    SPI_EVENT_ERR_PARITY = 5,
    SPI_EVENT_ERR_OVERRUN = 6,
    SPI_EVENT_ERR_FRAMING = 7,
    SPI_EVENT_ERR_MODE_UNDERRUN = 8,
} spi_event_t;

typedef struct st_spi_callback_args {
    uint32_t channel;
    spi_event_t event;
    void const* p_context;
} spi_callback_args_t;

typedef enum e_spi_bit_width {
    SPI_BIT_WIDTH_8_BITS = 7,
    SPI_BIT_WIDTH_16_BITS = 15,
    SPI_BIT_WIDTH_32_BITS = 31,
} spi_bit_width_t;

typedef enum e_spi_clk_phase {
    SPI_CLK_PHASE_EDGE_ODD = 0, // data sampled on the first edge
    SPI_CLK_PHASE_EDGE_EVEN = 1,
} spi_clk_phase_t;

typedef enum e_spi_clk_polarity {
    SPI_CLK_POLARITY_LOW = 0, // clock idle low
    SPI_CLK_POLARITY_HIGH = 1,
} spi_clk_polarity_t;

typedef enum e_spi_bit_order {
    SPI_BIT_ORDER_MSB_FIRST = 0,
    SPI_BIT_ORDER_LSB_FIRST = 1,
} spi_bit_order_t;

typedef struct st_spi_cfg {
    uint8_t channel;
    spi_clk_phase_t clk_phase;
    spi_clk_polarity_t clk_polarity;
    spi_bit_order_t bit_order;
    uint32_t bitrate; // bits per second
    uint8_t irq_ipl;  // interrupt level of the transfer-end callback
    void (*p_callback)(spi_callback_args_t* p_args);
    void const* p_context;
} spi_cfg_t;

typedef struct st_spi_ctrl {
    uint32_t opened;
    uint8_t channel;
    void (*p_callback)(spi_callback_args_t* p_args);
    void const* p_context;
} spi_ctrl_t;

typedef struct st_spi_api {
    ssp_err_t (*open)(spi_ctrl_t* p_ctrl, spi_cfg_t const* p_cfg);
    // Clocks out `length` units of the source (the received data are thrown away).
    ssp_err_t (*write)(spi_ctrl_t* p_ctrl, void const* p_src, uint32_t const length,
                       spi_bit_width_t const bit_width);
    // Full duplex: clocks out the source and stores what comes back in the destination.
    ssp_err_t (*writeRead)(spi_ctrl_t* p_ctrl, void const* p_src, void* p_dest, uint32_t const length,
                           spi_bit_width_t const bit_width);
    // Ends a running transfer without a callback.
    ssp_err_t (*close)(spi_ctrl_t* p_ctrl);
} spi_api_t;

typedef struct st_spi_instance {
    spi_ctrl_t* p_ctrl;
    spi_cfg_t const* p_cfg;
    spi_api_t const* p_api;
} spi_instance_t;

// The simple SPI master on the serial channels.
extern const spi_api_t g_spi_on_sci_spi;
