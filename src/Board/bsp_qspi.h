// Quad-SPI controller operations below the NOR driver: commands in direct-communication mode,
// one byte at a time, and the switch between the memory window with XIP and command mode.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define BSP_QSPI_XIP_POLL_LIMIT 4095u
// Polls of the communication status before a command counts as never ending (fatal stop).
#define BSP_QSPI_COMMAND_POLL_LIMIT 100000u
#define BSP_QSPI_XIP_MODE_ENTER 0xA0u
#define BSP_QSPI_XIP_MODE_EXIT 0xFFu

// Sends bytes of the current command (chip select goes low with the first byte).
void bsp_qspi_command_write(const uint8_t* bytes, uint32_t count);
// Clocks in bytes of the current command.
void bsp_qspi_command_read(uint8_t* bytes, uint32_t count);
// Ends the current command: writing the mode register again raises chip select.
void bsp_qspi_command_end(void);
// Switches between direct-communication mode (true) and memory-window mode (false).
void bsp_qspi_direct_mode(bool on);

// Reads status register 1 and reports its write-in-progress bit.
void bsp_qspi_status_get(bool* p_write_in_progress);

// Enters (true) or leaves (false) XIP: see the driver for the sequence.
void bsp_qspi_xip_mode(bool enter);
void bsp_qspi_xip_enter(void);
void bsp_qspi_xip_exit(void);
