#pragma once
// A block device backed by a sparse file (pread/pwrite), so that images of large cards cost
// disk only for the blocks written.

#include <cstdint>
#include <string>

#include "vendor/jrw_embedded_log_store/core/block_device.h"

namespace sim {

class FileBlockDevice {
  public:
    // Opens or creates `path` and sizes it to block_count x block_size (holes read as zero).
    FileBlockDevice(const std::string& path, uint64_t block_count, uint32_t block_size = 512);
    ~FileBlockDevice();
    FileBlockDevice(const FileBlockDevice&) = delete;
    FileBlockDevice& operator=(const FileBlockDevice&) = delete;

    bool ok() const { return fd_ >= 0; }
    jrw_block_device device();
    jrw_status read(uint64_t first_block, uint32_t block_count, uint8_t* destination);
    jrw_status write(uint64_t first_block, uint32_t block_count, const uint8_t* source);
    uint64_t block_count() const { return block_count_; }
    uint32_t block_size() const { return block_size_; }
    uint64_t read_commands() const { return read_commands_; }
    uint64_t write_commands() const { return write_commands_; }
    uint64_t read_blocks() const { return read_blocks_; }

  private:
    int fd_ = -1;
    uint64_t block_count_;
    uint32_t block_size_;
    uint64_t read_commands_ = 0;
    uint64_t write_commands_ = 0;
    uint64_t read_blocks_ = 0;
};

} // namespace sim
