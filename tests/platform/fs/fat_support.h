// Test support of the FAT layer: images made by mkfs.fat (with or without a partition table) in
// a temporary folder, the independent tools that check what the layer writes (mtools, fsck.fat)
// run with a fixed locale and time zone, and a volume fixture over a device in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fx_api.h"
#include "platform/fs/host/fx_ram_media.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

struct ImageSpec {
    int fat;                        // 12, 16 or 32
    std::uint32_t kib;              // size of the volume
    int cluster_sectors = 1;        // sectors per cluster
    std::uint32_t partition_at = 0; // device sector of the volume; 0: no partition table
    int fats = 2;
    int root_entries = 0; // FAT12/16 root entries; 0: mkfs.fat's choice
    std::string name() const;
};

// Output and exit code of a shell command run with LC_ALL=C and TZ=UTC.
struct ToolRun {
    int code;
    std::string output;
};
ToolRun run(const std::string& command);
std::string quote(const std::string& s);

// Makes an image file with mkfs.fat.
void make_image(const std::string& path, const ImageSpec& spec);
// The mtools image argument (with the volume's offset).
std::string mtools_image(const std::string& path, const ImageSpec& spec);
// fsck.fat -n of the volume (cut out of a partitioned image first).
ToolRun fsck(const std::string& path, const ImageSpec& spec);
// A file's bytes as mcopy reads them; the exit code in `code`.
std::string mcopy_out(const std::string& image, const ImageSpec& spec, const std::string& path, int* code);
// Every file of the volume as mcopy copies the whole tree out, by path ("/dir/name").
std::map<std::string, std::string> mcopy_all(const std::string& image, const ImageSpec& spec);
// Puts a host file on the volume with mcopy.
void mcopy_in(const std::string& image, const ImageSpec& spec, const std::string& host_file,
              const std::string& path);
// Names in a directory as mdir lists them (long names where there are some).
std::vector<std::string> mdir_names(const std::string& image, const ImageSpec& spec, const std::string& dir);

// Bytes of a test pattern.
std::string pattern(std::size_t bytes, unsigned seed);

// A volume on a device in memory, opened through the driver contract.
class Volume {
  public:
    explicit Volume(std::size_t cache_sectors = 16) : memory_(cache_sectors * 512 + 64) {}
    ~Volume();

    bool load(const std::string& image) { return ram.load(image); }
    bool save(const std::string& image) const { return ram.save(image); }
    UINT open();
    UINT close();
    FX_MEDIA* media() { return &media_; }
    std::vector<std::uint8_t>& memory() { return memory_; }

    // Whole-file helpers; each returns the first failing status.
    UINT write_file(const std::string& path, const std::string& bytes, std::size_t piece = 4096);
    UINT read_file(const std::string& path, std::string* bytes);
    std::vector<std::string> list(const std::string& dir = "\\", UINT name_size = FX_MAX_LONG_NAME_LEN);

    host::FxRamMedia ram;

  private:
    FX_MEDIA media_{};
    std::vector<std::uint8_t> memory_;
};

} // namespace tlq::test
