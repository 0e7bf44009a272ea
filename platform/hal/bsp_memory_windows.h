// Memory windows: the QSPI NOR flash, readable at 0x60000000 while its controller is in
// memory-window (ROM access) mode, the SDRAM at 0x90000000 once its controller is enabled, and
// the code flash at 0 outside its program/erase mode. Firmware turns a bus address into a pointer
// with these helpers; on the target that is a cast, on the host the platform maps the window
// where the simulated board keeps it.
#pragma once

#include <stdint.h>

#define TLQ_QSPI_WINDOW_ADDRESS 0x60000000u
#define TLQ_QSPI_WINDOW_SIZE 0x01000000u
#define TLQ_SDRAM_ADDRESS 0x90000000u
#define TLQ_SDRAM_SIZE 0x02000000u
#define TLQ_CODE_FLASH_ADDRESS 0x00000000u
#define TLQ_CODE_FLASH_SIZE 0x00400000u

#if defined(TLQ_TARGET)

static inline const uint8_t* tlq_qspi_window(uint32_t address) {
    return (const uint8_t*)address;
}
// One read transaction on the window (the controller sends the XIP mode byte with it).
static inline uint32_t tlq_qspi_window_read32(uint32_t address) {
    return *(const volatile uint32_t*)address;
}
static inline uint8_t* tlq_sdram(uint32_t address) {
    return (uint8_t*)address;
}
// The code flash at its address (the program itself on the board).
static inline const uint8_t* tlq_code_flash(uint32_t address) {
    return (const uint8_t*)address;
}

#else

// Pointer to the byte at `address` of the QSPI window, or a null pointer outside it. Reading it
// while the controller is in direct-communication mode faults, as the bus does on the board.
const uint8_t* tlq_qspi_window(uint32_t address);
uint32_t tlq_qspi_window_read32(uint32_t address);
// Pointer to the byte at `address` of the SDRAM, or a null pointer outside it. Access before the
// controller is enabled faults.
uint8_t* tlq_sdram(uint32_t address);
// Pointer to the byte at `address` of the code flash, or a null pointer outside it. Reading it
// while the code flash is in program/erase mode faults, as the bus does on the board.
const uint8_t* tlq_code_flash(uint32_t address);

#endif
