#pragma once
// Result of every log-store call.

#include <cstdint>

enum jrw_status : uint8_t {
    JRW_STATUS_OK = 0,
    JRW_STATUS_INVALID_ARGUMENT = 1, // null pointer, closed store, bad range or size
    JRW_STATUS_OUT_OF_RANGE = 2,     // card size, payload larger than the caller's buffer, ...
    JRW_STATUS_IO_ERROR = 3,         // the block device failed after all retries
    JRW_STATUS_UNSUPPORTED = 4,      // media of another kind or feature set
    JRW_STATUS_CORRUPT = 5,          // no valid superblock or retirement copy, bad checkpoint
    JRW_STATUS_UNCOMMITTED = 6,      // defined, never produced
    JRW_STATUS_FULL = 7,             // defined, never produced
    JRW_STATUS_END = 8,              // no valid copy of the record, or iterator at its end
};
