// Status codes returned by the driver and framework interfaces; 0 is success.
#pragma once

typedef enum e_ssp_err {
    SSP_SUCCESS = 0,
    SSP_ERR_ASSERTION = 1,
    SSP_ERR_INVALID_POINTER = 2,
    SSP_ERR_INVALID_ARGUMENT = 3,
    SSP_ERR_UNSUPPORTED = 6,
    SSP_ERR_NOT_ENABLED = 7, // the SD/MMC driver is not open
    SSP_ERR_INVALID_SIZE = 8,
    SSP_ERR_INVALID_ADDRESS = 9,
    SSP_ERR_NOT_OPEN = 14,
    SSP_ERR_ALREADY_OPEN = 15,
    SSP_ERR_ABORTED = 18,
    SSP_ERR_TIMEOUT = 20,
    SSP_ERR_ERASE_FAILED = 21,
    SSP_ERR_WRITE_FAILED = 22,
    SSP_ERR_IN_USE = 100,
    SSP_ERR_CARD_NOT_READY = 40004, // no card identified, or its identity was not kept
    SSP_ERR_CARD_WRITE_PROTECTED = 40005,
} ssp_err_t;
