// Block media over the SD/MMC driver, and the board's instance of it over the SD card slot.
//
// Open identifies the card (the driver keeps its CID); reads move 1 to 64 sectors in one command
// (4-byte-aligned buffers for more than one); writes program one sector per command and return
// when it is programmed (the card's write cache is never enabled); a second open while open fails
// with SSP_ERR_IN_USE, any other call on a closed medium with SSP_ERR_NOT_OPEN.
#pragma once

#include "r_sdmmc_api.h"
#include "sf_block_media_api.h"

#define SF_BLOCK_MEDIA_SDMMC_OPEN 0x53464244u // "SFBD"

typedef struct st_sf_block_media_sdmmc_instance_ctrl {
    uint32_t open;
    sdmmc_instance_t const* p_lower_lvl_sdmmc;
} sf_block_media_sdmmc_instance_ctrl_t;

typedef struct st_sf_block_media_on_sdmmc_cfg {
    sdmmc_instance_t const* p_lower_lvl_sdmmc;
} sf_block_media_on_sdmmc_cfg_t;

extern const sf_block_media_api_t g_sf_block_media_on_sdmmc;
extern const sf_block_media_instance_t g_sf_block_media_sdmmc;
