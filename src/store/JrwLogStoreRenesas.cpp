/*
 * Adapts the platform's block-media driver to the store's block-device interface over a window of
 * card sectors starting at first_sector. Init checks the sector size and that the window fits on
 * the card, then fills the device's function table, with the adapter as its context. Reads and
 * writes turn block numbers into physical sectors through jrw_renesas_transfer_valid. They move
 * single blocks through the adapter's word buffer and keep the platform status and sector of a
 * failure for reports. Writes go one block at a time and are refused while the card is
 * write-protected. Flush only clears write_pending.
 */
#include "store/JrwLogStoreRenesas.h"

#include <string.h>

namespace {

// A platform failure: its status and the card sector stay for the caller's reports.
jrw_status jrw_renesas_fail(jrw_log_store_renesas* adapter, uint32_t ssp_status, uint32_t physical_sector) {
    adapter->last_ssp_status = ssp_status;
    adapter->last_physical_sector = physical_sector;
    return JRW_STATUS_IO_ERROR;
}

ssp_err_t media_ioctl(const jrw_log_store_renesas* adapter, ssp_command_t command, void* data) {
    const sf_block_media_instance_t* media = adapter->block_media;
    return media->p_api->ioctl(media->p_ctrl, command, data);
}

} // namespace

// The overflow test comes before the sum is formed. For example, with sector_count 8, block 7 with
// a count of 1 gives an end of 8, which passes, while block 8 gives 9, which fails. UINT64_MAX
// with a count of 1 is rejected before the sum could wrap round.
bool jrw_renesas_transfer_valid(const jrw_log_store_renesas* adapter, uint64_t first_block,
                                uint32_t block_count, uint32_t limit, const void* buffer,
                                uint32_t* physical_sector) {
    if (adapter == nullptr || buffer == nullptr || physical_sector == nullptr || block_count == 0 ||
        block_count > limit || first_block > UINT64_MAX - block_count ||
        first_block + block_count > adapter->sector_count ||
        adapter->first_sector + first_block > UINT32_MAX) {
        return false;
    }
    *physical_sector = static_cast<uint32_t>(adapter->first_sector + first_block);
    return true;
}

jrw_status JrwLogStoreRenesasInit(jrw_log_store_renesas* adapter,
                                  const sf_block_media_instance_t* block_media, uint32_t first_sector,
                                  uint32_t sector_count, jrw_block_device* device) {
    // p_cfg is not needed here because Init only issues ioctl queries.
    if (adapter == nullptr || device == nullptr || block_media == nullptr || block_media->p_api == nullptr ||
        block_media->p_ctrl == nullptr || sector_count == 0) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    adapter->block_media = block_media;
    uint32_t sector_size = 0;
    ssp_err_t err = media_ioctl(adapter, SSP_COMMAND_GET_SECTOR_SIZE, &sector_size);
    if (err != SSP_SUCCESS) {
        adapter->last_ssp_status = err;
        return JRW_STATUS_IO_ERROR;
    }
    uint32_t card_sectors = 0;
    err = media_ioctl(adapter, SSP_COMMAND_GET_SECTOR_COUNT, &card_sectors);
    if (err != SSP_SUCCESS) {
        adapter->last_ssp_status = err;
        return JRW_STATUS_IO_ERROR;
    }
    const uint64_t end = static_cast<uint64_t>(first_sector) + sector_count;
    // For example, a window with first_sector 0 and 8 sectors on an 8-sector card ends at 8 and is
    // accepted. A range failure returns without recording any platform status.
    if (sector_size != JRW_RENESAS_REQUIRED_BLOCK_SIZE || end > UINT32_MAX || end > card_sectors) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    adapter->first_sector = first_sector;
    adapter->sector_count = sector_count;
    // Resets the read counters and the pending flag, so a re-bound adapter reports only its own
    // activity.
    adapter->last_ssp_status = 0;
    adapter->last_physical_sector = first_sector;
    adapter->read_commands = 0;
    adapter->read_blocks = 0;
    adapter->max_read_blocks = 0;
    adapter->write_pending = false;

    device->context = adapter;
    device->read = jrw_renesas_read;
    device->write = jrw_renesas_write;
    device->flush = jrw_renesas_flush;
    device->geometry = jrw_renesas_geometry;
    // No discard, which matches discard_supported false in the geometry.
    device->discard = nullptr;
    return JRW_STATUS_OK;
}

jrw_status jrw_renesas_read(void* context, uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    jrw_log_store_renesas* adapter = static_cast<jrw_log_store_renesas*>(context);
    uint32_t sector = 0;
    // A request outside the window never reaches the card and leaves no failure behind.
    if (!jrw_renesas_transfer_valid(adapter, first_block, block_count, JRW_RENESAS_MAX_READ_BLOCKS,
                                    destination, &sector)) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    // Several blocks go by DMA straight into the caller's buffer, in 32-bit words.
    if (block_count > 1 && reinterpret_cast<uintptr_t>(destination) % JRW_RENESAS_TRANSFER_ALIGNMENT != 0) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // Counted before the transfer, so failed reads are counted too.
    adapter->read_commands += 1;
    adapter->read_blocks += block_count;
    if (block_count > adapter->max_read_blocks) {
        adapter->max_read_blocks = block_count;
    }
    const sf_block_media_instance_t* media = adapter->block_media;
    uint8_t* target = block_count == 1 ? reinterpret_cast<uint8_t*>(adapter->transfer_words) : destination;
    const ssp_err_t err = media->p_api->read(media->p_ctrl, target, sector, block_count);
    if (err != SSP_SUCCESS) {
        return jrw_renesas_fail(adapter, err, sector);
    }
    if (block_count == 1) {
        memcpy(destination, adapter->transfer_words, JRW_RENESAS_REQUIRED_BLOCK_SIZE);
    }
    // Cleared on success so the status reflects the latest operation. last_physical_sector still
    // keeps the sector of the last failure.
    adapter->last_ssp_status = 0;
    return JRW_STATUS_OK;
}

jrw_status jrw_renesas_write(void* context, uint64_t first_block, uint32_t block_count,
                             const uint8_t* source) {
    jrw_log_store_renesas* adapter = static_cast<jrw_log_store_renesas*>(context);
    uint32_t sector = 0;
    // A limit of 1 makes any multi-block write return OUT_OF_RANGE.
    if (!jrw_renesas_transfer_valid(adapter, first_block, block_count, 1, source, &sector)) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    bool write_protected = false;
    // Asked before every write. A failed query is reported as an IO error carrying the query's own
    // status.
    const ssp_err_t query = media_ioctl(adapter, SSP_COMMAND_GET_WRITE_PROTECTED, &write_protected);
    if (query != SSP_SUCCESS) {
        return jrw_renesas_fail(adapter, query, sector);
    }
    if (write_protected) {
        return jrw_renesas_fail(adapter, SSP_ERR_CARD_WRITE_PROTECTED, sector);
    }
    // Copies into the word buffer, so the source may have any alignment.
    memcpy(adapter->transfer_words, source, JRW_RENESAS_REQUIRED_BLOCK_SIZE);
    const sf_block_media_instance_t* media = adapter->block_media;
    const ssp_err_t err = media->p_api->write(
        media->p_ctrl, reinterpret_cast<const uint8_t*>(adapter->transfer_words), sector, 1);
    if (err != SSP_SUCCESS) {
        return jrw_renesas_fail(adapter, err, sector);
    }
    adapter->write_pending = true;
    adapter->last_ssp_status = 0;
    return JRW_STATUS_OK;
}

jrw_status jrw_renesas_flush(void* context) {
    jrw_log_store_renesas* adapter = static_cast<jrw_log_store_renesas*>(context);
    if (adapter == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    adapter->write_pending = false; // the write returned with the block programmed
    return JRW_STATUS_OK;
}

jrw_status jrw_renesas_geometry(void* context, jrw_block_geometry* geometry) {
    const jrw_log_store_renesas* adapter = static_cast<const jrw_log_store_renesas*>(context);
    if (adapter == nullptr || geometry == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    geometry->block_count = adapter->sector_count;
    geometry->block_size = JRW_RENESAS_REQUIRED_BLOCK_SIZE;
    // The store gets one block per write, matching the write limit of 1 above.
    geometry->optimal_write_blocks = 1;
    geometry->discard_supported = false;
    return JRW_STATUS_OK;
}
