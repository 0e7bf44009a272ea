// A device in host memory behind the file system's driver contract, for tests, benchmarks and
// fuzzing: an image loaded from or saved to a file, counters of every request, the order of the
// writes, and faults (a power cut or a pulled drive at the n-th sector write, failing sectors,
// write protection, a hook run before each request).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fx_api.h"

namespace tlq::host {

class FxRamMedia {
  public:
    explicit FxRamMedia(std::uint64_t sectors = 0, std::uint32_t sector_size = 512);
    // A large device whose memory is taken only for the sectors it touches (zeros until written):
    // gigabyte volumes for tests and benchmarks. bytes() stays empty; load() is not available.
    static FxRamMedia sparse(std::uint64_t sectors, std::uint32_t sector_size = 512);

    bool load(const std::string& path);
    bool save(const std::string& path) const;
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::uint64_t sectors() const { return sparse_ ? sparse_sectors_ : bytes_.size() / sector_size; }
    std::uint8_t* sector(std::uint64_t n);

    std::uint32_t sector_size;
    // What the driver tells the file system at init.
    bool report_size = true;
    bool write_protect = false;
    bool release_sectors = false;

    // Faults. `cut_at_write` n (from 1): the n-th sector write and every later one fail and
    // change nothing; with `cut_stops_reads` reads fail from then on too (the drive is gone).
    std::uint64_t cut_at_write = 0;
    bool cut_stops_reads = true;
    bool pulled = false;
    bool init_fails = false;
    std::int64_t failing_read_sector = -1;
    std::int64_t failing_write_sector = -1;
    std::function<void(FX_MEDIA*)> before_request;

    // Whether the cut has happened (a write was refused by it).
    bool cut_done = false;

    // Counters and the write log.
    std::uint64_t sector_reads = 0;
    std::uint64_t sector_writes = 0; // sectors written (a cut write is not counted)
    std::uint64_t read_requests = 0;
    std::uint64_t write_requests = 0;
    std::uint64_t inits = 0;
    std::uint64_t uninits = 0;
    std::uint64_t flushes = 0;
    std::uint64_t releases = 0;
    std::uint64_t aborts = 0;
    bool request_outside_device = false;
    struct Write {
        std::uint32_t sector;
        std::uint32_t type;
    };
    bool keep_write_log = false;
    std::vector<Write> write_log;

  private:
    static constexpr std::uint64_t kChunkSectors = 128;
    std::vector<std::uint8_t> bytes_;
    bool sparse_ = false;
    std::uint64_t sparse_sectors_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<std::uint8_t[]>> chunks_;
};

// The driver; the media's driver information is the FxRamMedia.
void fx_ram_media_driver(FX_MEDIA* media);

} // namespace tlq::host
