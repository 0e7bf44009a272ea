// USB drive images for tests and the simulator: FAT volumes made with mkfs.fat, files put on them
// with mtools, and drives filled to their last cluster. Each helper returns false (with the
// tool's error output on stderr) when the tool fails. A file the helpers need for a moment is a
// private one (mkstemp) under TMPDIR.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// A new image of `megabytes` holding one FAT volume of `fat_bits` (12, 16 or 32; 0 lets
// mkfs.fat choose) over the whole image, without a partition table.
bool make_usb_drive_image(const std::string& path, unsigned megabytes, unsigned fat_bits = 0,
                          const std::string& label = "TLQDRIVE");
// Copies the host file `source` to `name` (a path on the volume, "::/A.IMX" style without the
// "::") on the image; `name` may be long.
bool usb_drive_put(const std::string& image, const std::string& source, const std::string& name);
// Writes `bytes` into a new file `name` on the image.
bool usb_drive_put_bytes(const std::string& image, const std::string& name, const std::string& bytes);
// Copies `name` from the image to the host file `destination`; false when it is not there.
bool usb_drive_get(const std::string& image, const std::string& name, const std::string& destination);
bool usb_drive_mkdir(const std::string& image, const std::string& name);
// Free bytes of the volume as mtools reports them (-1 when it cannot tell).
std::int64_t usb_drive_free_bytes(const std::string& image);
// Fills the volume with one file `name` so that no cluster stays free.
bool usb_drive_fill(const std::string& image, const std::string& name = "FILLER.BIN");

} // namespace sim
