// The block driver a FAT media is opened over: its requests become SCSI commands to the drive
// named by the media's driver information. Any failure of a command (transport failure, failed
// command, phase error, short transfer, a drive that left) is an I/O error of the request.
#include "ux_api.h"

extern "C" VOID _ux_host_class_storage_driver_entry(FX_MEDIA* media) {
    auto* storage = static_cast<UX_HOST_CLASS_STORAGE*>(media->fx_media_driver_info);
    if (storage == nullptr || storage->ux_host_class_storage_state != UX_HOST_CLASS_INSTANCE_LIVE) {
        media->fx_media_driver_status = FX_IO_ERROR;
        return;
    }
    UINT status = UX_SUCCESS;
    switch (media->fx_media_driver_request) {
    case FX_DRIVER_INIT:
        media->fx_media_driver_sector_size = storage->ux_host_class_storage_sector_size;
        media->fx_media_driver_total_sectors = storage->ux_host_class_storage_last_sector_number + 1;
        media->fx_media_driver_write_protect = 0;
        media->fx_media_driver_free_sector_update = 0;
        break;
    case FX_DRIVER_BOOT_READ:
        status = ux_host_class_storage_media_read(storage, 0, 1, media->fx_media_driver_buffer);
        break;
    case FX_DRIVER_READ:
        status =
            ux_host_class_storage_media_read(storage, media->fx_media_driver_logical_sector,
                                             media->fx_media_driver_sectors, media->fx_media_driver_buffer);
        break;
    case FX_DRIVER_BOOT_WRITE:
        status = ux_host_class_storage_media_write(storage, 0, 1, media->fx_media_driver_buffer);
        break;
    case FX_DRIVER_WRITE:
        status =
            ux_host_class_storage_media_write(storage, media->fx_media_driver_logical_sector,
                                              media->fx_media_driver_sectors, media->fx_media_driver_buffer);
        break;
    case FX_DRIVER_FLUSH: // the drive holds every sector when its write command ends
    case FX_DRIVER_UNINIT:
    case FX_DRIVER_ABORT:
    case FX_DRIVER_RELEASE_SECTORS:
        break;
    default:
        status = UX_ERROR;
        break;
    }
    media->fx_media_driver_status = status == UX_SUCCESS ? FX_SUCCESS : FX_IO_ERROR;
}
