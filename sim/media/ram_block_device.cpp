#include "sim/media/ram_block_device.h"

#include <cstring>

namespace sim {

namespace {

jrw_status ram_read(void* context, uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    return static_cast<RamBlockDevice*>(context)->read(first_block, block_count, destination);
}

jrw_status ram_write(void* context, uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    return static_cast<RamBlockDevice*>(context)->write(first_block, block_count, source);
}

jrw_status ram_flush(void*) {
    return JRW_STATUS_OK;
}

jrw_status ram_geometry(void* context, jrw_block_geometry* geometry) {
    if (geometry == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    auto* self = static_cast<RamBlockDevice*>(context);
    *geometry = jrw_block_geometry{self->block_count(), self->block_size(), 1, false};
    return JRW_STATUS_OK;
}

} // namespace

RamBlockDevice::RamBlockDevice(uint64_t block_count, uint32_t block_size, uint8_t fill)
    : block_count_(block_count), block_size_(block_size), fill_(fill) {}

RamBlockDevice::RamBlockDevice(const RamBlockDevice* base)
    : base_(base), block_count_(base->block_count_), block_size_(base->block_size_), fill_(base->fill_) {}

jrw_block_device RamBlockDevice::device() {
    return jrw_block_device{this, ram_read, ram_write, ram_flush, ram_geometry, nullptr};
}

const uint8_t* RamBlockDevice::find(uint64_t block) const {
    for (const RamBlockDevice* d = this; d != nullptr; d = d->base_) {
        auto it = d->blocks_.find(block);
        if (it != d->blocks_.end()) {
            return it->second.get();
        }
    }
    return nullptr;
}

void RamBlockDevice::peek(uint64_t block, uint8_t* destination) const {
    const uint8_t* data = find(block);
    if (data != nullptr) {
        memcpy(destination, data, block_size_);
    } else {
        memset(destination, fill_, block_size_);
    }
}

void RamBlockDevice::poke(uint64_t block, const uint8_t* source) {
    auto& slot = blocks_[block];
    if (!slot) {
        slot = std::make_unique<uint8_t[]>(block_size_);
    }
    memcpy(slot.get(), source, block_size_);
}

jrw_status RamBlockDevice::read(uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    if (destination == nullptr || block_count == 0 || first_block >= block_count_ ||
        block_count > block_count_ - first_block) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    counters_.read_commands += 1;
    counters_.read_blocks += block_count;
    for (uint32_t i = 0; i < block_count; ++i) {
        if (block_counting_) {
            block_reads_[first_block + i] += 1;
        }
        peek(first_block + i, destination + static_cast<size_t>(i) * block_size_);
    }
    return JRW_STATUS_OK;
}

jrw_status RamBlockDevice::write(uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    if (source == nullptr || block_count == 0 || first_block >= block_count_ ||
        block_count > block_count_ - first_block) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    counters_.write_commands += 1;
    counters_.write_blocks += block_count;
    for (uint32_t i = 0; i < block_count; ++i) {
        if (block_counting_) {
            block_writes_[first_block + i] += 1;
        }
        poke(first_block + i, source + static_cast<size_t>(i) * block_size_);
    }
    return JRW_STATUS_OK;
}

uint32_t RamBlockDevice::reads_of(uint64_t block) const {
    auto it = block_reads_.find(block);
    return it == block_reads_.end() ? 0 : it->second;
}

uint32_t RamBlockDevice::writes_of(uint64_t block) const {
    auto it = block_writes_.find(block);
    return it == block_writes_.end() ? 0 : it->second;
}

void RamBlockDevice::reset_counters() {
    counters_ = Counters{};
    block_reads_.clear();
    block_writes_.clear();
}

} // namespace sim
