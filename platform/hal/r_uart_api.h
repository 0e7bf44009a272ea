// UART driver on a serial channel: reception by interrupt, one callback per received character
// (the receive FIFO triggers at one byte) and one per line error, in interrupt context.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

typedef enum e_uart_event {
    UART_EVENT_RX_COMPLETE = 1,
    UART_EVENT_TX_COMPLETE = 2,
    UART_EVENT_ERR_PARITY = 4,
    UART_EVENT_ERR_FRAMING = 8,         // a character without its stop bit
    UART_EVENT_BREAK_DETECT = 16,       // the line held low for longer than a character
    UART_EVENT_ERR_OVERFLOW = 32,       // a character arrived before the last one was read
    UART_EVENT_ERR_RXBUF_OVERFLOW = 64, // the receive FIFO was full
    UART_EVENT_RX_CHAR = 128,           // `data` holds the character
    UART_EVENT_TX_DATA_EMPTY = 256,
} uart_event_t;

typedef struct st_uart_callback_args {
    uint32_t channel;
    uart_event_t event;
    uint32_t data; // the character of UART_EVENT_RX_CHAR
    void const* p_context;
} uart_callback_args_t;

typedef enum e_uart_data_bits {
    UART_DATA_BITS_8 = 0,
    UART_DATA_BITS_7 = 1,
    UART_DATA_BITS_9 = 2,
} uart_data_bits_t;

typedef enum e_uart_parity {
    UART_PARITY_OFF = 0,
    UART_PARITY_EVEN = 1,
    UART_PARITY_ODD = 2,
} uart_parity_t;

typedef enum e_uart_stop_bits {
    UART_STOP_BITS_1 = 0,
    UART_STOP_BITS_2 = 1,
} uart_stop_bits_t;

typedef struct st_uart_cfg {
    uint8_t channel;
    uint32_t baud_rate;
    uart_data_bits_t data_bits;
    uart_parity_t parity;
    uart_stop_bits_t stop_bits;
    bool ctsrts_en;
    uint8_t rx_fifo_trigger; // characters in the receive FIFO that raise the receive interrupt
    uint8_t rxi_ipl;         // receive interrupt level
    uint8_t eri_ipl;         // line-error interrupt level
    void (*p_callback)(uart_callback_args_t* p_args);
    void const* p_context;
} uart_cfg_t;

typedef struct st_uart_ctrl {
    uint32_t opened;
    uint8_t channel;
    void (*p_callback)(uart_callback_args_t* p_args);
    void const* p_context;
} uart_ctrl_t;

typedef struct st_uart_api {
    // Opens the channel and starts reception; SSP_ERR_ALREADY_OPEN on a second open.
    ssp_err_t (*open)(uart_ctrl_t* p_ctrl, uart_cfg_t const* p_cfg);
    // Stops reception; characters arriving while closed are lost. SSP_ERR_NOT_OPEN when not open.
    ssp_err_t (*close)(uart_ctrl_t* p_ctrl);
} uart_api_t;

typedef struct st_uart_instance {
    uart_ctrl_t* p_ctrl;
    uart_cfg_t const* p_cfg;
    uart_api_t const* p_api;
} uart_instance_t;

// The UART on the serial channels.
extern const uart_api_t g_uart_on_sci;
