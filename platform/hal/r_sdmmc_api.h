// Interface of the SD/MMC host driver: card identification at open, sector reads and writes,
// media queries, and the card identity register (CID) kept at identification.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_common_api.h"
#include "ssp_err.h"

#define SDMMC_SECTOR_SIZE 512u
// Sectors one read or write command may move.
#define SDMMC_MAX_TRANSFER_SECTORS 64u
#define SDMMC_CID_RAW_LENGTH 16u

typedef enum e_sdmmc_card_type {
    SDMMC_CARD_TYPE_NONE = 0,
    SDMMC_CARD_TYPE_SD = 1,  // SD memory card
    SDMMC_CARD_TYPE_MMC = 2, // eMMC device
} sdmmc_card_type_t;

typedef enum e_sdmmc_bus_width {
    SDMMC_BUS_WIDTH_1_BIT = 1,
    SDMMC_BUS_WIDTH_4_BITS = 4,
} sdmmc_bus_width_t;

// The card identity register as the card sends it: raw[0] is the manufacturer id, raw[15] the
// CRC-7 shifted left by one with the end bit.
typedef struct st_sdmmc_cid {
    uint8_t valid;
    uint8_t raw[SDMMC_CID_RAW_LENGTH];
} sdmmc_cid_t;

#ifdef __cplusplus
static_assert(sizeof(sdmmc_cid_t) == 17, "valid flag and 16 register bytes");
#endif

typedef struct st_sdmmc_cfg {
    uint8_t channel;
    sdmmc_bus_width_t bus_width;
    uint32_t block_size;
    bool card_detect_pin;
    bool write_protect_pin;
} sdmmc_cfg_t;

// Driver state of one host channel.
typedef struct st_sdmmc_instance_ctrl {
    uint32_t open; // SDMMC_OPEN while open
    uint8_t channel;
    sdmmc_card_type_t card_type;
    bool initialized; // a card is identified and selected
    uint32_t sector_count;
    uint32_t sector_size;
    uint64_t card_session; // the identified card (host implementation)
    sdmmc_cid_t cid;       // kept at identification of an SD memory card
} sdmmc_instance_ctrl_t;

typedef sdmmc_instance_ctrl_t sdmmc_ctrl_t;

typedef struct st_sdmmc_api {
    ssp_err_t (*open)(sdmmc_ctrl_t* p_ctrl, sdmmc_cfg_t const* p_cfg);
    ssp_err_t (*close)(sdmmc_ctrl_t* p_ctrl);
    // 1 to SDMMC_MAX_TRANSFER_SECTORS sectors; a buffer for more than one must be 4-byte aligned.
    ssp_err_t (*read)(sdmmc_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t start_sector, uint32_t sector_count);
    // Each sector is written by its own command and is programmed when the call returns.
    ssp_err_t (*write)(sdmmc_ctrl_t* p_ctrl, uint8_t const* p_source, uint32_t start_sector,
                       uint32_t sector_count);
    ssp_err_t (*control)(sdmmc_ctrl_t* p_ctrl, ssp_command_t command, void* p_data);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} sdmmc_api_t;

typedef struct st_sdmmc_instance {
    sdmmc_ctrl_t* p_ctrl;
    sdmmc_cfg_t const* p_cfg;
    sdmmc_api_t const* p_api;
} sdmmc_instance_t;

#define SDMMC_OPEN 0x53444D43u // "SDMC"
