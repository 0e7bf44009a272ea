// A USB drive's FAT volume for the fuzz targets of the USB jobs: made once by the file system
// itself (formatted, then filled by the target) and seen by each run through an overlay that
// takes the run's changes and writes and is dropped before the next run, so that a run starts
// from the volume as made without copying it.
#pragma once

#include <cstdint>

#include "fuzz/fs/fuzz_volume.h"
#include "fx_api.h"

namespace tlq::fuzz {

class DriveVolume {
  public:
    using Fill = void (*)(FX_MEDIA* media);
    // A volume of `sectors` 512-byte sectors, `sectors_per_cluster` a cluster, filled by `fill`.
    DriveVolume(uint32_t sectors, uint32_t sectors_per_cluster, Fill fill);
    DriveVolume(const DriveVolume&) = delete;
    DriveVolume& operator=(const DriveVolume&) = delete;

    // The overlay dropped: the volume as made.
    void reset();
    // Sector `n` as the next read sees it, for the target to change.
    uint8_t* sector(uint32_t n);
    // Opens the volume into `media` (a record that lives as long as the process).
    UINT open(FX_MEDIA* media);

    // Where a file of the volume as made lies: its short entry (sector and byte offset) and its
    // first data sector (a file of the fill has its clusters one after another).
    struct Place {
        uint32_t entry_sector;
        uint32_t entry_offset;
        uint32_t first_sector;
    };
    Place place(const char* path);
    // The root directory's first sector and size, as made.
    uint32_t root_first() const { return root_first_; }
    uint32_t root_sectors() const { return root_sectors_; }

  private:
    static void driver(FX_MEDIA* media);

    fxfuzz::Device base_;
    fxfuzz::Device overlay_;
    uint32_t root_first_ = 0;
    uint32_t root_sectors_ = 0;
};

} // namespace tlq::fuzz
