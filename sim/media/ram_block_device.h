#pragma once
// A sparse in-memory block device of any size for tests and benchmarks. Unwritten blocks read as
// a fill byte. Counts commands and blocks, overall and per block. An overlay device reads through
// to a base device for blocks it has not written itself, so a test can try something on a copy
// of an image without copying it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vendor/jrw_embedded_log_store/core/block_device.h"

namespace sim {

class RamBlockDevice {
  public:
    struct Counters {
        uint64_t read_commands = 0;
        uint64_t read_blocks = 0;
        uint64_t write_commands = 0;
        uint64_t write_blocks = 0;
        uint64_t flushes = 0;
    };

    explicit RamBlockDevice(uint64_t block_count, uint32_t block_size = 512, uint8_t fill = 0);
    // An overlay over `base`, which must outlive it and not change while the overlay is used.
    explicit RamBlockDevice(const RamBlockDevice* base);

    // The block-device contract with this object as its context.
    jrw_block_device device();

    jrw_status read(uint64_t first_block, uint32_t block_count, uint8_t* destination);
    jrw_status write(uint64_t first_block, uint32_t block_count, const uint8_t* source);

    // Direct access without counting, for test set-up and inspection.
    void peek(uint64_t block, uint8_t* destination) const;
    void poke(uint64_t block, const uint8_t* source);

    uint64_t block_count() const { return block_count_; }
    uint32_t block_size() const { return block_size_; }
    size_t stored_blocks() const { return stored_.size(); }

    const Counters& counters() const { return counters_; }
    uint32_t reads_of(uint64_t block) const;
    uint32_t writes_of(uint64_t block) const;
    void reset_counters();
    void set_block_counting(bool on) { block_counting_ = on; }

  private:
    // A written block keeps only its bytes up to the last one that differs from the fill (most
    // blocks of a log store carry a short record), in an arena that only grows.
    struct Stored {
        uint64_t offset;
        uint32_t length;
        uint32_t capacity;
    };
    const Stored* find_here(uint64_t block) const;
    Stored* find_or_add(uint64_t block);
    const uint8_t* bytes(const Stored& stored) const;
    uint8_t* allocate(uint32_t length, uint64_t* offset);

    const RamBlockDevice* base_ = nullptr;
    uint64_t block_count_;
    uint32_t block_size_;
    uint8_t fill_;
    // Open addressing: slot i holds (block + 1, index into stored_), 0 when empty.
    std::vector<std::pair<uint64_t, uint32_t>> table_;
    std::vector<Stored> stored_;
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    uint64_t chunk_used_ = 0;
    Counters counters_;
    bool block_counting_ = true;
    std::unordered_map<uint64_t, uint32_t> block_reads_;
    std::unordered_map<uint64_t, uint32_t> block_writes_;
};

} // namespace sim
