// Driver of the 16 MiB serial NOR flash on the quad-SPI controller (ISSI IS25LP128 or Cypress
// S25FL127): start-up with chip identification and quad enable, and the direct commands used to
// erase and program it. Outside an open/close bracket the flash is read through the memory
// window at JRW_QSPI_DEVICE_PHYSICAL_ADDRESS.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define JRW_QSPI_DEVICE_PHYSICAL_ADDRESS 0x60000000u
#define JRW_QSPI_PAGE_BYTES 256u
#define JRW_QSPI_SECTOR_BYTES 0x10000u

// Chip types of mNorFlashChipType.
#define MEM_CHIP_UNKNOWN 0u
#define MEM_CHIP_CYPRESS_S25FL127 1u
#define MEM_CHIP_ISSI_IS25LP128 2u

// Commands.
#define NOR_CMD_S25FL127_XIP_EXIT 0xFFu
#define NOR_CMD_ALL_ENABLE_SOFTWARE_RESET 0x66u
#define NOR_CMD_ALL_SOFTWARE_RESET 0x99u
#define NOR_CMD_ALL_READ_ID 0x9Fu
#define NOR_CMD_ALL_READ_STATUS 0x05u
#define NOR_CMD_ALL_READ_CONFIG 0x35u
#define NOR_CMD_ALL_WRITE_ENABLE 0x06u
#define NOR_CMD_ALL_WRITE_DISABLE 0x04u
#define NOR_CMD_ALL_WRITE_STATUS 0x01u
#define NOR_CMD_ALL_BLOCK_ERASE_64K 0xD8u
#define NOR_CMD_ALL_PAGE_PROGRAM 0x02u
#define NOR_CMD_ALL_MODE_BITS_TO_ENTER_XIP 0xA0u
#define NOR_CMD_ALL_MODE_BITS_TO_EXIT_XIP 0xFFu

#define NOR_STATUS_WRITE_IN_PROGRESS 0x01u
#define NOR_ISSI_STATUS_QUAD_ENABLE 0x40u
#define NOR_CYPRESS_CONFIG_QUAD 0x02u
#define NOR_STATUS_WRITE_POLL_LIMIT 50u

// Status of a page program of more than JRW_QSPI_PAGE_BYTES.
#define JRW_QSPI_ERR_TOO_MANY_BYTES 3u

extern uint8_t mManufacturerId;
extern uint8_t mMemoryType;
extern uint8_t mMemoryCapacity;
extern uint32_t mNorFlashChipType;

// Controller and chip start, before the scheduler; the memory window is readable afterwards.
void JrwQspiInit(void);
// Leaves XIP and enters direct-communication mode; returns 0.
uint32_t JrwQspiOpen(void);
// Re-enters XIP and the memory-window mode; returns 1.
uint32_t JrwQspiClose(void);
// 64 KiB block erase at the device address (bits 23..0 of `address`); does not wait.
uint32_t JrwQspiSectorErase(uint32_t address);
// Programs `count` bytes (at most 256) at the device address; does not wait. Returns 0, or
// JRW_QSPI_ERR_TOO_MANY_BYTES with nothing sent.
uint32_t JrwQspiPageProgram(uint32_t address, const uint8_t* p_source, uint32_t count);
// Reads the chip's write-in-progress bit; returns 0.
uint32_t JrwQspiGetStatus(bool* p_write_in_progress);

// False between JrwQspiOpen and JrwQspiClose: the memory window must not be read then.
bool JrwQspiIsMemoryWindowReadable(void);
