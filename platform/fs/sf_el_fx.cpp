// The file system's media driver over a block-media instance. Transfers of several sectors go to
// the block media in pieces of at most 32 sectors from 4-byte-aligned buffers; an unaligned buffer
// is moved one sector per call, which the block media accepts at any alignment.
#include "sf_el_fx.h"

#include <stdint.h>

#include "sf_block_media_api.h"

namespace {

// The most sectors handed to the block media in one read or write call.
constexpr ULONG kMaxPiece = 32;

UINT transfer(FX_MEDIA* media, const sf_block_media_instance_t* block, bool write) {
    UCHAR* buffer = media->fx_media_driver_buffer;
    ULONG sector = media->fx_media_driver_logical_sector;
    ULONG left = media->fx_media_driver_sectors;
    // A size of 0, before init has reported one, is taken as 512 bytes per sector when advancing
    // the buffer.
    const ULONG bytes = media->fx_media_driver_sector_size == 0 ? 512 : media->fx_media_driver_sector_size;
    // Alignment is checked once, on the start of the buffer; the pieces that follow move the
    // buffer by whole sectors.
    const bool aligned = (reinterpret_cast<uintptr_t>(buffer) & 3u) == 0;
    while (left > 0) {
        // An aligned request of 70 sectors goes as 32, 32 and 6; an unaligned one as 70 calls of
        // one sector each.
        const ULONG n = !aligned ? 1 : (left < kMaxPiece ? left : kMaxPiece);
        const ssp_err_t err = write ? block->p_api->write(block->p_ctrl, buffer, sector, n)
                                    : block->p_api->read(block->p_ctrl, buffer, sector, n);
        // The first failing piece ends the transfer; the pieces before it have already been read
        // or written.
        if (err != SSP_SUCCESS) {
            return FX_IO_ERROR;
        }
        buffer += n * bytes;
        sector += n;
        left -= n;
    }
    return FX_SUCCESS;
}

UINT start(FX_MEDIA* media, const sf_block_media_instance_t* block) {
    // A failed open fails init. After it each query is optional: one that fails leaves the field
    // the file system holds as it was.
    if (block->p_api->open(block->p_ctrl, block->p_cfg) != SSP_SUCCESS) {
        return FX_IO_ERROR;
    }
    uint32_t count = 0;
    uint32_t size = 0;
    bool write_protected = false;
    if (block->p_api->ioctl(block->p_ctrl, SSP_COMMAND_GET_SECTOR_COUNT, &count) == SSP_SUCCESS) {
        media->fx_media_driver_total_sectors = count;
    }
    if (block->p_api->ioctl(block->p_ctrl, SSP_COMMAND_GET_SECTOR_SIZE, &size) == SSP_SUCCESS) {
        media->fx_media_driver_sector_size = size;
    }
    if (block->p_api->ioctl(block->p_ctrl, SSP_COMMAND_GET_WRITE_PROTECTED, &write_protected) ==
        SSP_SUCCESS) {
        media->fx_media_driver_write_protect = write_protected ? 1 : 0;
    }
    return FX_SUCCESS;
}

} // namespace

extern "C" VOID SF_EL_FX_BlockDriver(FX_MEDIA* media) {
    const auto* block = static_cast<const sf_block_media_instance_t*>(media->fx_media_driver_info);
    // Without a block-media instance every request, init included, is an I/O error.
    if (block == nullptr) {
        media->fx_media_driver_status = FX_IO_ERROR;
        return;
    }
    switch (media->fx_media_driver_request) {
    case FX_DRIVER_INIT:
        media->fx_media_driver_status = start(media, block);
        break;
    case FX_DRIVER_UNINIT:
        // Uninit reports the close's result as success or an I/O error.
        media->fx_media_driver_status =
            block->p_api->close(block->p_ctrl) == SSP_SUCCESS ? FX_SUCCESS : FX_IO_ERROR;
        break;
    case FX_DRIVER_READ:
    case FX_DRIVER_BOOT_READ:
        media->fx_media_driver_status = transfer(media, block, false);
        break;
    case FX_DRIVER_WRITE:
    case FX_DRIVER_BOOT_WRITE:
        media->fx_media_driver_status = transfer(media, block, true);
        break;
    default: // flush, release, abort: the block media keeps nothing back
        media->fx_media_driver_status = FX_SUCCESS;
        break;
    }
}
