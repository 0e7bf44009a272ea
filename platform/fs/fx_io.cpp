// Requests to the media driver, with the counters of reads and writes and the check that no
// write leaves the open volume.
#include "fx_internal.h"

namespace fx {

// The status is set to FX_IO_ERROR before the driver entry runs, so a driver that returns without
// setting it counts as failed. Any status other than FX_SUCCESS is reported as FX_IO_ERROR, so the
// caller never sees the driver's own code.
UINT driver_request(FX_MEDIA* media, UINT request) {
    media->fx_media_driver_request = request;
    media->fx_media_driver_status = FX_IO_ERROR;
    media->fx_media_driver_entry(media);
    return media->fx_media_driver_status == FX_SUCCESS ? FX_SUCCESS : FX_IO_ERROR;
}

UINT driver_read(FX_MEDIA* media, ULONG sector, ULONG count, UCHAR* buffer, UINT type) {
    media->fx_media_driver_logical_sector = sector;
    media->fx_media_driver_sectors = count;
    media->fx_media_driver_buffer = buffer;
    media->fx_media_driver_sector_type = type;
    // Both counters are raised before the request is made, so failed reads are counted too.
    ++media->fx_media_driver_read_requests;
    media->fx_media_sectors_read += count;
    // Only absolute sector 0 goes as a boot read. The boot sector of a partition, which mount
    // reads at the partition start, goes as a plain read.
    return driver_request(media,
                          type == FX_BOOT_SECTOR && sector == 0 ? FX_DRIVER_BOOT_READ : FX_DRIVER_READ);
}

UINT driver_write_raw(FX_MEDIA* media, ULONG sector, ULONG count, const UCHAR* buffer, UINT type) {
    // A write-protected media returns here before any field or counter is touched.
    if (media->fx_media_driver_write_protect != 0) {
        return FX_WRITE_PROTECT;
    }
    media->fx_media_driver_logical_sector = sector;
    media->fx_media_driver_sectors = count;
    media->fx_media_driver_buffer = const_cast<UCHAR*>(buffer);
    media->fx_media_driver_sector_type = type;
    ++media->fx_media_driver_write_requests;
    media->fx_media_sectors_written += count;
    // Each type other than data, FAT or directory is counted with the boot sectors.
    switch (type) {
    case FX_DATA_SECTOR:
        media->fx_media_data_sectors_written += count;
        break;
    case FX_FAT_SECTOR:
        media->fx_media_fat_sectors_written += count;
        break;
    case FX_DIRECTORY_SECTOR:
        media->fx_media_directory_sectors_written += count;
        break;
    default:
        media->fx_media_boot_sectors_written += count;
        break;
    }
    // A boot write is chosen only for the volume's first sector, which sits just after the hidden
    // sectors.
    return driver_request(media, type == FX_BOOT_SECTOR && sector == media->fx_media_hidden_sectors
                                     ? FX_DRIVER_BOOT_WRITE
                                     : FX_DRIVER_WRITE);
}

UINT driver_write(FX_MEDIA* media, ULONG sector, ULONG count, const UCHAR* buffer, UINT type) {
    const ULONG first = media->fx_media_hidden_sectors;
    // The subtraction form cannot overflow. Example: with 63 hidden and 1000 total, sector 1060 is
    // offset 997, so 3 sectors pass and 4 fail with FX_SECTOR_INVALID.
    if (count == 0 || sector < first || sector - first >= media->fx_media_total_sectors ||
        count > media->fx_media_total_sectors - (sector - first)) {
        return FX_SECTOR_INVALID;
    }
    return driver_write_raw(media, sector, count, buffer, type);
}

void driver_release(FX_MEDIA* media, ULONG sector, ULONG count) {
    // Releases go to the driver only when it asked for free-sector updates, and their result is
    // ignored.
    if (media->fx_media_driver_free_sector_update == 0) {
        return;
    }
    media->fx_media_driver_logical_sector = sector;
    media->fx_media_driver_sectors = count;
    media->fx_media_driver_buffer = nullptr;
    media->fx_media_driver_sector_type = FX_DATA_SECTOR;
    (void)driver_request(media, FX_DRIVER_RELEASE_SECTORS);
}

} // namespace fx
