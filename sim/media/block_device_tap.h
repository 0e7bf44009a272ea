#pragma once
// Sits between a store and its block device: forwards every operation, and lets a test fail
// chosen reads, writes or flushes, record the writes that reach the device, or forbid writing.

#include <cstdint>
#include <functional>
#include <vector>

#include "vendor/jrw_embedded_log_store/core/block_device.h"

namespace sim {

class BlockDeviceTap {
  public:
    struct Write {
        uint64_t block;
        std::vector<uint8_t> data;
    };

    explicit BlockDeviceTap(jrw_block_device inner);
    jrw_block_device device();

    // Returning a status other than OK fails the operation without reaching the device.
    std::function<jrw_status(uint64_t first_block, uint32_t block_count)> read_fault;
    std::function<jrw_status(uint64_t block)> write_fault;
    std::function<jrw_status()> flush_fault;

    bool record_writes = false;
    std::vector<Write> writes; // recorded single-block writes, in order
    uint64_t write_calls = 0;  // every write call, failed ones included
    uint64_t read_calls = 0;
    uint64_t flush_calls = 0;

    jrw_status read(uint64_t first_block, uint32_t block_count, uint8_t* destination);
    jrw_status write(uint64_t first_block, uint32_t block_count, const uint8_t* source);
    jrw_status flush();
    jrw_status geometry(jrw_block_geometry* geometry);

  private:
    jrw_block_device inner_;
    uint32_t block_size_ = 512;
};

} // namespace sim
