/*
 * Builds one FAT volume by formatting and filling it through the file system into the base sector
 * map, then serves every later open from an overlay map laid over it. Reads take a sector from the
 * overlay, else the base, else zeros; writes land only in the overlay, so reset brings back the
 * volume as made. sector lets a target edit one sector before opening, and place opens the volume
 * once to find where a file lies, then drops the overlay.
 */
#include "fuzz/usb/drive_volume.h"

#include <cstdlib>
#include <cstring>

namespace tlq::fuzz {
namespace {

// The file system's working memory, shared by every media opened here.
uint8_t g_memory[8 * 512] __attribute__((aligned(4)));

} // namespace

DriveVolume::DriveVolume(uint32_t sectors, uint32_t sectors_per_cluster, Fill fill) {
    base_.sectors = sectors;
    overlay_.sectors = sectors;
    static FX_MEDIA making;
    if (fx_media_format(&making, fxfuzz::driver, &base_, g_memory, sizeof(g_memory), "FUZZDRIVE", 2, 256, 0,
                        sectors, 512, sectors_per_cluster, 1, 1) != FX_SUCCESS ||
        fx_media_open(&making, "making", fxfuzz::driver, &base_, g_memory, sizeof(g_memory)) != FX_SUCCESS) {
        std::abort();
    }
    // The fill writes through the file system into base_, before the volume is closed.
    fill(&making);
    const bool fat32 = making.fx_media_fat_type == 32;
    // FAT32 keeps its root in the data area, so one cluster is recorded from the data start (8
    // sectors with 8 per cluster); FAT12 and FAT16 give their fixed root region.
    root_first_ = fat32 ? making.fx_media_data_sector_start : making.fx_media_root_sector_start;
    root_sectors_ = fat32 ? making.fx_media_sectors_per_cluster : making.fx_media_root_sectors;
    if (fx_media_close(&making) != FX_SUCCESS) {
        std::abort();
    }
}

void DriveVolume::reset() {
    overlay_.data.clear();
}

// A sector edited once stays in the overlay; one the base lacks keeps what overlay_.sector gave
// it.
uint8_t* DriveVolume::sector(uint32_t n) {
    auto it = overlay_.data.find(n);
    if (it != overlay_.data.end()) {
        return it->second.data();
    }
    auto& copy = overlay_.sector(n);
    auto b = base_.data.find(n);
    if (b != base_.data.end()) {
        copy = b->second;
    }
    return copy.data();
}

UINT DriveVolume::open(FX_MEDIA* media) {
    return fx_media_open(media, "drive", driver, this, g_memory, sizeof(g_memory));
}

DriveVolume::Place DriveVolume::place(const char* path) {
    // Resetting before and after keeps any write of the look-up out of later runs.
    reset();
    static FX_MEDIA looking;
    static FX_FILE file;
    Place p{};
    if (open(&looking) != FX_SUCCESS || fx_file_open(&looking, &file, path, FX_OPEN_FOR_READ) != FX_SUCCESS) {
        std::abort();
    }
    p.entry_sector = file.fx_file_dir_sector;
    p.entry_offset = file.fx_file_dir_offset;
    // With first cluster 5, data start 100 and 8 sectors a cluster, this is 100 + 3 * 8 = 124; an
    // empty file, cluster below 2, gives 0.
    p.first_sector = file.fx_file_first_cluster >= 2
                         ? looking.fx_media_data_sector_start +
                               (file.fx_file_first_cluster - 2) * looking.fx_media_sectors_per_cluster
                         : 0;
    (void)fx_file_close(&file);
    (void)fx_media_close(&looking);
    reset();
    return p;
}

// Reads come from the overlay, else from the volume as made; writes go to the overlay. Requests
// outside the device stop the process (fuzz/fs's driver does the same).
void DriveVolume::driver(FX_MEDIA* media) {
    auto* volume = static_cast<DriveVolume*>(media->fx_media_driver_info);
    const uint32_t request = media->fx_media_driver_request;
    // Requests other than init, reads and writes succeed without doing anything.
    media->fx_media_driver_status = FX_SUCCESS;
    if (request == FX_DRIVER_INIT) {
        media->fx_media_driver_total_sectors = volume->base_.sectors;
        media->fx_media_driver_sector_size = 512;
        return;
    }
    const bool read = request == FX_DRIVER_READ || request == FX_DRIVER_BOOT_READ;
    const bool write = request == FX_DRIVER_WRITE || request == FX_DRIVER_BOOT_WRITE;
    if (!read && !write) {
        return;
    }
    const uint64_t first = media->fx_media_driver_logical_sector;
    const uint64_t count = media->fx_media_driver_sectors;
    // The sum is taken in 64 bits: with 40960 sectors, first 40959 and count 2 stop the process.
    if (count == 0 || first + count > volume->base_.sectors) {
        std::abort();
    }
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* buffer = media->fx_media_driver_buffer + i * 512;
        const auto n = static_cast<uint32_t>(first + i);
        if (write) {
            // A write always copies whole 512-byte sectors.
            std::memcpy(volume->overlay_.sector(n).data(), buffer, 512);
            continue;
        }
        auto it = volume->overlay_.data.find(n);
        if (it != volume->overlay_.data.end()) {
            std::memcpy(buffer, it->second.data(), 512);
        } else if (auto b = volume->base_.data.find(n); b != volume->base_.data.end()) {
            std::memcpy(buffer, b->second.data(), 512);
        } else {
            // A sector written neither at making nor in this run reads as zeros.
            std::memset(buffer, 0, 512);
        }
    }
}

} // namespace tlq::fuzz
