// Types shared by the driver and framework interfaces: control commands and version records.
#pragma once

#include <stdint.h>

// Commands of the media interfaces' control (ioctl) operation.
typedef enum e_ssp_command {
    SSP_COMMAND_GET_SECTOR_COUNT = 0,    // uint32_t: sectors of the medium
    SSP_COMMAND_GET_SECTOR_SIZE = 1,     // uint32_t: bytes per sector
    SSP_COMMAND_GET_WRITE_PROTECTED = 2, // bool: the medium refuses writes
} ssp_command_t;

typedef struct st_ssp_version {
    uint8_t code_version_minor;
    uint8_t code_version_major;
    uint8_t api_version_minor;
    uint8_t api_version_major;
} ssp_version_t;
