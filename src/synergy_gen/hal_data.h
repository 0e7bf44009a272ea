// Driver instances of the board with their settings, and the common platform start.
#pragma once

#include "r_agt.h"
#include "r_crc_api.h"
#include "r_dac_api.h"
#include "r_external_irq_api.h"
#include "r_flash_api.h"
#include "r_i2c_api.h"
#include "r_ioport_api.h"
#include "r_spi_api.h"
#include "r_timer_api.h"
#include "r_uart_api.h"
#include "r_wdt.h"

// Flash driver: blocking data-flash operations, no callback.
extern const flash_instance_t g_flash_hp;
// CRC unit: CRC-32 polynomial, most significant bit first.
extern const crc_instance_t g_crc;
// General-purpose timer 3: periodic 1 ms, interrupt level 1, MsTimerIsr.
extern const timer_instance_t g_ms_timer;
// General-purpose timer 4: periodic 10 ms, interrupt level 0, ControlTimerIsr.
extern const timer_instance_t g_control_timer;
// Low-power timer 0: periodic 10 us from the peripheral clock, started at open.
extern const timer_instance_t g_agt_timer_0;
// Low-power timer 1: counts the underflows of timer 0, period 0xFFFF.
extern const timer_instance_t g_agt_timer_1;
// D/A converter 0 with its output amplifier, data flush left: the sound output.
extern const dac_instance_t g_audio_dac;
// General-purpose timer 0 at AUDIO_SAMPLE_RATE_HZ: each period moves one sample to D/A converter
// 0 by the data-transfer controller (no interrupt).
extern const timer_instance_t g_audio_timer;
// D/A converter 1, right-aligned data: the sound volume.
extern const dac_instance_t g_volume_dac;
extern const ioport_instance_t g_ioport;
// Serial channel 4 as simple I2C master: 100 kHz, 7-bit addresses, default slave 0x2C (the
// I2C-to-SPI bridge), SDA delay 300 ns: the sensor bus.
extern const i2c_master_instance_t g_i2c4;
// Serial channel 9 as UART: 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control,
// receive FIFO trigger 1, reception by interrupt (level 7, errors level 1), SciUartCallback_9: the
// door sensor's line.
extern const uart_instance_t g_uart9;
// Serial channel 7 as simple SPI master: 100 kHz, clock idle low, data on the first edge, most
// significant bit first, transfers by data-transfer controller, NvRamSpiCallBack (level 5): the NV
// RAM's bus. Its chip select is the port pin P403.
extern const spi_instance_t g_nvram_spi;
// I2C controller 0 at 100 kHz, 7-bit addresses, slave 0x38: the touch panel's bus, used through
// the I2C bus framework.
extern const i2c_master_instance_t g_i2c1;
extern i2c_ctrl_t g_i2c1_ctrl;
extern const i2c_cfg_t g_i2c1_cfg;
// External interrupt 7 (P706), falling edge, level 2: the touch controller's interrupt.
extern const external_irq_instance_t g_external_irq7;
// Pin settings applied at reset.
extern const ioport_cfg_t g_bsp_pin_cfg;

#define AUDIO_SAMPLE_RATE_HZ 44100u
#define AUDIO_TIMER_NO_INTERRUPT 0xFFu
#define MS_TIMER_INTERRUPT_LEVEL 1u
#define CONTROL_TIMER_INTERRUPT_LEVEL 0u
#define DOOR_UART_RX_INTERRUPT_LEVEL 7u
#define DOOR_UART_ERROR_INTERRUPT_LEVEL 1u
#define NVRAM_SPI_INTERRUPT_LEVEL 5u
#define TOUCH_IRQ_INTERRUPT_LEVEL 2u

void MsTimerIsr(timer_callback_args_t* p_args);
void ControlTimerIsr(timer_callback_args_t* p_args);
void SciUartCallback_9(uart_callback_args_t* p_args);
void NvRamSpiCallBack(spi_callback_args_t* p_args);

// The common platform start: run once by the first thread through the start-up gate.
void g_hal_init(void);
