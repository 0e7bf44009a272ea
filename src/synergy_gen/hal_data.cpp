/*
 * Defines each board driver's control block and configuration and binds each to its driver API in
 * an exported instance. All are private here except I2C controller 0's pair. main applies the pin
 * table before the kernel starts; the other instances are opened by their users, not here.
 * g_hal_init runs once through the start-up gate and only calls the common start.
 */
#include "synergy_gen/hal_data.h"

#include "synergy_gen/common_data.h"

namespace {

flash_ctrl_t g_flash_hp_ctrl;
const flash_cfg_t g_flash_hp_cfg = {false, nullptr};

crc_ctrl_t g_crc_ctrl;
const crc_cfg_t g_crc_cfg = {CRC_POLYNOMIAL_CRC_32, CRC_BIT_ORDER_LMS_MSB, false};

timer_ctrl_t g_ms_timer_ctrl;
// Periodic every 1 ms on channel 3, calling MsTimerIsr at interrupt level 1.
const timer_cfg_t g_ms_timer_cfg = {
    TIMER_MODE_PERIODIC, 1, TIMER_UNIT_PERIOD_MSEC, 3, false, MS_TIMER_INTERRUPT_LEVEL, MsTimerIsr, nullptr,
};

timer_ctrl_t g_control_timer_ctrl;
// Periodic every 10 ms on channel 4, calling ControlTimerIsr at interrupt level 0. That is the
// most urgent level among these drivers, which otherwise use 1, 2, 5, 7 and 15.
const timer_cfg_t g_control_timer_cfg = {
    TIMER_MODE_PERIODIC, 10,      TIMER_UNIT_PERIOD_MSEC, 4, false, CONTROL_TIMER_INTERRUPT_LEVEL,
    ControlTimerIsr,     nullptr,
};

timer_ctrl_t g_agt_timer_0_ctrl;
// Low-power timer 0 counts peripheral clock B and underflows every 10 µs.
const timer_on_agt_cfg_t g_agt_timer_0_extend = {AGT_COUNT_SOURCE_PCLKB};
const timer_cfg_t g_agt_timer_0_cfg = {
    TIMER_MODE_PERIODIC, 10, TIMER_UNIT_PERIOD_USEC, 0, true, 15, nullptr, nullptr, &g_agt_timer_0_extend,
};

timer_ctrl_t g_agt_timer_1_ctrl;
const timer_on_agt_cfg_t g_agt_timer_1_extend = {AGT_COUNT_SOURCE_AGT0_UNDERFLOW};
// Timer 1 counts timer 0's underflows, so each count is 10 µs. A full 0xFFFF period is 65535 × 10
// µs, about 655 ms, before it wraps. Neither low-power timer has a callback.
const timer_cfg_t g_agt_timer_1_cfg = {
    TIMER_MODE_PERIODIC,   0xFFFF, TIMER_UNIT_PERIOD_RAW_COUNTS, 1, false, 15, nullptr, nullptr,
    &g_agt_timer_1_extend,
};

dac_ctrl_t g_audio_dac_ctrl;
const dac_cfg_t g_audio_dac_cfg = {0, DAC_DATA_FORMAT_FLUSH_LEFT, true};

timer_ctrl_t g_audio_timer_ctrl;
// The period is given in hertz, so 44100 is about 22.7 µs per period. AUDIO_TIMER_NO_INTERRUPT
// (0xFF) gives it no interrupt.
const timer_cfg_t g_audio_timer_cfg = {
    TIMER_MODE_PERIODIC,
    AUDIO_SAMPLE_RATE_HZ,
    TIMER_UNIT_FREQUENCY_HZ,
    0,
    false,
    AUDIO_TIMER_NO_INTERRUPT,
    nullptr,
    nullptr,
};

dac_ctrl_t g_volume_dac_ctrl;
const dac_cfg_t g_volume_dac_cfg = {1, DAC_DATA_FORMAT_FLUSH_RIGHT, false};

// main applies this table in order. g_bsp_pin_cfg derives its count from the array, so adding a
// row needs no other change. Rows set high start high: both converter selects, the NV RAM select
// and the touch reset.
const ioport_pin_cfg_t g_bsp_pin_cfg_data[] = {
    {IOPORT_PORT_00_PIN_08, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // hardware version strap 0
    {IOPORT_PORT_00_PIN_09, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // hardware version strap 1
    {IOPORT_PORT_00_PIN_10, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // hardware version strap 2
    {IOPORT_PORT_02_PIN_03, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // heater
    {IOPORT_PORT_07_PIN_03, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // alarm output
    {IOPORT_PORT_04_PIN_04, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_HIGH}, // converter select
    {IOPORT_PORT_04_PIN_05, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // converter data ready
    {IOPORT_PORT_04_PIN_06, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // serial data in
    {IOPORT_PORT_07_PIN_00, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // serial data out
    {IOPORT_PORT_07_PIN_02, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // serial clock
    {IOPORT_PORT_05_PIN_11, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // converter start
    {IOPORT_PORT_05_PIN_12, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_HIGH}, // 4-20 mA converter select
    {IOPORT_PORT_04_PIN_03, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_HIGH}, // NV RAM chip select
    {IOPORT_PORT_04_PIN_14, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_HIGH}, // touch controller reset
    {IOPORT_PORT_07_PIN_06, IOPORT_DIRECTION_INPUT, IOPORT_LEVEL_LOW},   // touch controller interrupt
    {IOPORT_PORT_07_PIN_01, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // display, high once the GUI runs
    {IOPORT_PORT_03_PIN_14, IOPORT_DIRECTION_OUTPUT, IOPORT_LEVEL_LOW},  // display, high once the GUI runs
};

i2c_ctrl_t g_i2c4_ctrl;
// Serial channel 4 as simple I2C at the standard rate, with 7-bit addresses and default slave
// 0x2C.
const i2c_cfg_t g_i2c4_cfg = {4, I2C_RATE_STANDARD, 0x2C, I2C_ADDR_MODE_7BIT, 300, 3};

uart_ctrl_t g_uart9_ctrl;
// Channel 9 at 19200 baud, 8N1. SciUartCallback_9 gets receive events at level 7 and errors at
// level 1.
const uart_cfg_t g_uart9_cfg = {
    9,
    19200,
    UART_DATA_BITS_8,
    UART_PARITY_OFF,
    UART_STOP_BITS_1,
    false,
    1,
    DOOR_UART_RX_INTERRUPT_LEVEL,
    DOOR_UART_ERROR_INTERRUPT_LEVEL,
    SciUartCallback_9,
    nullptr,
};

spi_ctrl_t g_nvram_spi_ctrl;
// Channel 7 as SPI at 100000 Hz: clock idle low, odd-edge phase, most significant bit first,
// NvRamSpiCallBack at level 5. The chip select is not part of this driver; it is P403, a plain
// output in the pin table that starts high.
const spi_cfg_t g_nvram_spi_cfg = {
    7,      SPI_CLK_PHASE_EDGE_ODD,    SPI_CLK_POLARITY_LOW, SPI_BIT_ORDER_MSB_FIRST,
    100000, NVRAM_SPI_INTERRUPT_LEVEL, NvRamSpiCallBack,     nullptr,
};
external_irq_ctrl_t g_external_irq7_ctrl;
// Channel 7, falling edge, level 2, no callback of its own. The external-IRQ framework instance in
// Thread_HMI.cpp wraps it.
const external_irq_cfg_t g_external_irq7_cfg = {
    7, TOUCH_IRQ_INTERRUPT_LEVEL, EXTERNAL_IRQ_TRIG_FALLING, false, nullptr, nullptr};

} // namespace

// Kept outside the anonymous namespace because Thread_HMI.cpp's I2C bus framework uses this
// control block and configuration directly.
i2c_ctrl_t g_i2c1_ctrl;
const i2c_cfg_t g_i2c1_cfg = {0, I2C_RATE_STANDARD, 0x38, I2C_ADDR_MODE_7BIT, 0, 2};

const flash_instance_t g_flash_hp = {&g_flash_hp_ctrl, &g_flash_hp_cfg, &g_flash_on_flash_hp};
const crc_instance_t g_crc = {&g_crc_ctrl, &g_crc_cfg, &g_crc_on_crc};
const timer_instance_t g_ms_timer = {&g_ms_timer_ctrl, &g_ms_timer_cfg, &g_timer_on_gpt};
const timer_instance_t g_control_timer = {&g_control_timer_ctrl, &g_control_timer_cfg, &g_timer_on_gpt};
const timer_instance_t g_agt_timer_0 = {&g_agt_timer_0_ctrl, &g_agt_timer_0_cfg, &g_timer_on_agt};
const timer_instance_t g_agt_timer_1 = {&g_agt_timer_1_ctrl, &g_agt_timer_1_cfg, &g_timer_on_agt};
const dac_instance_t g_audio_dac = {&g_audio_dac_ctrl, &g_audio_dac_cfg, &g_dac_on_dac};
const timer_instance_t g_audio_timer = {&g_audio_timer_ctrl, &g_audio_timer_cfg, &g_timer_on_gpt};
const dac_instance_t g_volume_dac = {&g_volume_dac_ctrl, &g_volume_dac_cfg, &g_dac_on_dac};
const ioport_instance_t g_ioport = {&g_ioport_on_ioport};
const i2c_master_instance_t g_i2c4 = {&g_i2c4_ctrl, &g_i2c4_cfg, &g_i2c_master_on_sci};
const uart_instance_t g_uart9 = {&g_uart9_ctrl, &g_uart9_cfg, &g_uart_on_sci};
const spi_instance_t g_nvram_spi = {&g_nvram_spi_ctrl, &g_nvram_spi_cfg, &g_spi_on_sci_spi};
const i2c_master_instance_t g_i2c1 = {&g_i2c1_ctrl, &g_i2c1_cfg, &g_i2c_master_on_riic};
const external_irq_instance_t g_external_irq7 = {&g_external_irq7_ctrl, &g_external_irq7_cfg,
                                                 &g_external_irq_on_icu};
// With the rows above, the count works out to 17.
const ioport_cfg_t g_bsp_pin_cfg = {sizeof(g_bsp_pin_cfg_data) / sizeof(g_bsp_pin_cfg_data[0]),
                                    g_bsp_pin_cfg_data};

void g_hal_init(void) {
    g_common_init();
}
