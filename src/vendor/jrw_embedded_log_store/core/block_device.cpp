/*
 * Checks that a block device supplies every mandatory operation and reports a usable geometry
 * before any log-store call relies on it.
 */
#include "block_device.h"

jrw_status jrw_block_device_validate(const jrw_block_device* device, jrw_block_geometry* geometry) {
    if (device == nullptr || geometry == nullptr || device->read == nullptr || device->write == nullptr ||
        device->flush == nullptr || device->geometry == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // The geometry goes into a local first, so the caller's output is written only on success; a
    // failing call or a zero size or count leaves it untouched.
    jrw_block_geometry found{};
    jrw_status status = device->geometry(device->context, &found);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    if (found.block_size == 0 || found.block_count == 0) {
        return JRW_STATUS_CORRUPT;
    }
    *geometry = found;
    return JRW_STATUS_OK;
}
