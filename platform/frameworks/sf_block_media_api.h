// Interface of the block-media framework: a medium of fixed-size sectors that a file system or a
// raw store reads and writes, reached through an instance of control, configuration and an
// operation table.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "ssp_common_api.h"
#include "ssp_err.h"

// The control block belongs to the implementation behind the operation table.
typedef void sf_block_media_ctrl_t;

typedef struct st_sf_block_media_cfg {
    uint32_t block_size;
    void const* p_extend; // implementation-specific configuration
} sf_block_media_cfg_t;

typedef struct st_sf_block_media_api {
    ssp_err_t (*open)(sf_block_media_ctrl_t* p_ctrl, sf_block_media_cfg_t const* p_cfg);
    ssp_err_t (*read)(sf_block_media_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t start_sector,
                      uint32_t sector_count);
    ssp_err_t (*write)(sf_block_media_ctrl_t* p_ctrl, uint8_t const* p_source, uint32_t start_sector,
                       uint32_t sector_count);
    // SSP_COMMAND_GET_SECTOR_COUNT, SSP_COMMAND_GET_SECTOR_SIZE (uint32_t), SSP_COMMAND_GET_WRITE_PROTECTED
    // (bool); other commands: SSP_ERR_UNSUPPORTED.
    ssp_err_t (*ioctl)(sf_block_media_ctrl_t* p_ctrl, ssp_command_t command, void* p_data);
    ssp_err_t (*close)(sf_block_media_ctrl_t* p_ctrl);
    ssp_err_t (*versionGet)(ssp_version_t* p_version);
} sf_block_media_api_t;

typedef struct st_sf_block_media_instance {
    sf_block_media_ctrl_t* p_ctrl;
    sf_block_media_cfg_t const* p_cfg;
    sf_block_media_api_t const* p_api;
} sf_block_media_instance_t;
