// Flash driver: blocking erase and write of the data flash in 64-byte blocks. The data flash is
// read in place through its memory window.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_err.h"

#define FLASH_DATA_FLASH_START 0x40100000u
#define FLASH_DATA_FLASH_SIZE 0x10000u
#define FLASH_DATA_FLASH_BLOCK_SIZE 64u

typedef struct st_flash_ctrl {
    uint32_t opened;
} flash_ctrl_t;

typedef struct st_flash_cfg {
    bool data_flash_bgo; // false: every operation returns when it is done
    void (*p_callback)(void* p_args);
} flash_cfg_t;

typedef struct st_flash_api {
    ssp_err_t (*open)(flash_ctrl_t* p_ctrl, flash_cfg_t const* p_cfg);
    // Writes `num_bytes` (a multiple of 4) from memory at `src_address` to the flash at `flash_address`.
    ssp_err_t (*write)(flash_ctrl_t* p_ctrl, uintptr_t src_address, uint32_t flash_address,
                       uint32_t num_bytes);
    // Erases `num_blocks` blocks from the block-aligned `address`.
    ssp_err_t (*erase)(flash_ctrl_t* p_ctrl, uint32_t address, uint32_t num_blocks);
    ssp_err_t (*close)(flash_ctrl_t* p_ctrl);
    // Takes the flash clock from the current system clock settings.
    ssp_err_t (*updateFlashClockFreq)(flash_ctrl_t* p_ctrl);
} flash_api_t;

typedef struct st_flash_instance {
    flash_ctrl_t* p_ctrl;
    flash_cfg_t const* p_cfg;
    flash_api_t const* p_api;
} flash_instance_t;

// The high-performance flash driver.
extern const flash_api_t g_flash_on_flash_hp;

// The data flash's memory window: reads of the data-flash address `address`.
#if defined(TLQ_TARGET)
static inline const uint8_t* flash_data_flash_view(uint32_t address) {
    return (const uint8_t*)(uintptr_t)address;
}
#else
const uint8_t* flash_data_flash_view(uint32_t address);
#endif
