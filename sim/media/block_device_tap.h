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
        std::vector<uint8_t> data; // the whole block as it stands on the device after the write
        bool failed = false;       // the write reported a failure but part of it landed
    };

    explicit BlockDeviceTap(jrw_block_device inner);
    jrw_block_device device();

    // Returning a status other than OK fails the operation without reaching the device.
    std::function<jrw_status(uint64_t first_block, uint32_t block_count)> read_fault;
    std::function<jrw_status(uint64_t block)> write_fault;
    std::function<jrw_status()> flush_fault;
    // For a single-block write that `write_fault` fails: how many of its leading bytes still reach
    // the device (0: none), the rest of the block keeping what it held. A write that fails but
    // half-lands, as a card cut off in the middle of programming may leave it.
    std::function<size_t(uint64_t block)> landing;

    // Sees every write that reaches the device (a half-landed one with `failed` set).
    std::function<void(const Write&)> observer;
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
    void land_part(uint64_t block, const uint8_t* source, size_t bytes);
    void note(Write&& write);

    jrw_block_device inner_;
    uint32_t block_size_ = 512;
};

} // namespace sim
