// The rewrite of the code flash from the update's staged copy in the QSPI NOR flash, and the
// flash-controller routines it uses. All of it runs from RAM with interrupts disabled: once the
// first block is erased nothing can be fetched from the code flash, and the only ways out are the
// reset that ends a complete rewrite and the halt after a failed one (the watchdog, when it was
// started, then resets the unit; the partly written code flash decides what runs).
#pragma once

#include <stdint.h>

// Code flash: 8 blocks of 8 KiB from address 0, then 126 blocks of 32 KiB from 0x10000.
#define CODE_FLASH_SMALL_BLOCK_BYTES 0x2000u
#define CODE_FLASH_SMALL_BLOCKS 8u
#define CODE_FLASH_LARGE_BLOCK_BYTES 0x8000u
#define CODE_FLASH_LARGE_BLOCKS 126u
#define CODE_FLASH_LARGE_BLOCKS_START 0x10000u
#define CODE_FLASH_PROGRAM_UNIT_BYTES 256u

// Flash-controller commands.
#define FLASH_CMD_BLOCK_ERASE 0x20u
#define FLASH_CMD_PROGRAM 0xE8u
#define FLASH_CMD_FINAL 0xD0u
#define FLASH_CMD_FORCED_STOP 0xB3u
#define FLASH_CMD_STATUS_CLEAR 0x50u

// Poll limits.
#define CODE_FLASH_PE_ENTRY_POLLS 192000u
#define CODE_FLASH_READY_POLLS 100000000u
#define CODE_FLASH_DATA_BUFFER_POLLS 1080u
#define CODE_FLASH_STOP_POLLS 20000u

// Results of the flash routines.
#define JRW_CODE_FLASH_OK 0u
#define JRW_ERR_TIMEOUT 3u
#define JRW_ERR_WRITE_FAILED 4u
#define JRW_ERR_ERASE_FAILED 5u
#define JRW_ERR_CMD_LOCKED 6u
#define JRW_ERR_PE_FAILURE 7u
#define JRW_ERR_PE_ENTRY 500u // program/erase mode was not entered

// The value updateFirmware hands to finalUpdateCode; any other value makes it return at once.
#define TLQ_UPDATE_VALIDATION_KEY 0x55504454u

// The staged code image in the QSPI NOR flash's memory window.
#define TLQ_UPDATE_QSPI_STAGING_ADDRESS 0x60000000u

// Erases the code-flash block at `block_address`.
uint32_t JrwCodeFlashEraseOneBlock(uint32_t block_address);
// Programs `bytes` (a multiple of 256) from `source` to the erased code flash at `flash_address`.
uint32_t JrwCodeFlashWriteOneBlock(const uint8_t* source, uint32_t flash_address, uint32_t bytes);
// Rewrites the whole code flash from the staged copy and resets the microcontroller; returns only
// when `validation_key` is not TLQ_UPDATE_VALIDATION_KEY, having touched nothing.
void finalUpdateCode(uint32_t validation_key);
// The halt: spins for good with interrupts disabled.
void scopeLockOutput(void);
