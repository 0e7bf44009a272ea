/*
 * Stores only written blocks. An open-addressing table maps a block number to a Stored entry,
 * whose trimmed bytes live in growing arena chunks. read and write bounds-check and count, then go
 * through peek and poke, which tests can also call directly. peek searches this device and then
 * each base in turn; poke always writes into this device and never into a base.
 */
#include "sim/media/ram_block_device.h"

#include <algorithm>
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

// The overlay takes its base's geometry and fill byte, so its fill padding matches the base.
RamBlockDevice::RamBlockDevice(const RamBlockDevice* base)
    : base_(base), block_count_(base->block_count_), block_size_(base->block_size_), fill_(base->fill_) {}

jrw_block_device RamBlockDevice::device() {
    return jrw_block_device{this, ram_read, ram_write, ram_flush, ram_geometry, nullptr};
}

namespace {

// Arena chunks grow from 4 KiB to 1 MiB, so that an overlay holding a few blocks stays small.
constexpr uint64_t kChunkBytes = 1u << 20;
constexpr uint64_t kFirstChunkBytes = 4096;
constexpr uint32_t kGranule = 32;

size_t slot_of(uint64_t block, size_t mask) {
    // Multiplies by a fixed 64-bit constant and keeps the bits from 20 upward, masked to the
    // power-of-two table size.
    return static_cast<size_t>((block * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

} // namespace

const RamBlockDevice::Stored* RamBlockDevice::find_here(uint64_t block) const {
    if (table_.empty()) {
        return nullptr;
    }
    const size_t mask = table_.size() - 1;
    // Linear probing. An empty slot (key 0) ends the search, and keys are block + 1 so that block
    // 0 cannot be mistaken for an empty slot.
    for (size_t i = slot_of(block, mask);; i = (i + 1) & mask) {
        if (table_[i].first == 0) {
            return nullptr;
        }
        if (table_[i].first == block + 1) {
            return &stored_[table_[i].second];
        }
    }
}

RamBlockDevice::Stored* RamBlockDevice::find_or_add(uint64_t block) {
    // Keeps the table at most half full, so probing always meets an empty slot. The first add
    // makes 64 slots, and the 33rd block ((32 + 1) * 2 > 64) doubles it to 128, reinserting every
    // entry.
    if ((stored_.size() + 1) * 2 > table_.size()) {
        std::vector<std::pair<uint64_t, uint32_t>> old(table_.empty() ? 64 : table_.size() * 2);
        old.swap(table_);
        const size_t mask = table_.size() - 1;
        for (const auto& entry : old) {
            if (entry.first != 0) {
                size_t i = slot_of(entry.first - 1, mask);
                while (table_[i].first != 0) {
                    i = (i + 1) & mask;
                }
                table_[i] = entry;
            }
        }
    }
    const size_t mask = table_.size() - 1;
    size_t i = slot_of(block, mask);
    while (table_[i].first != 0) {
        if (table_[i].first == block + 1) {
            return &stored_[table_[i].second];
        }
        i = (i + 1) & mask;
    }
    table_[i] = {block + 1, static_cast<uint32_t>(stored_.size())};
    // Capacity 0 makes the first poke allocate arena space.
    stored_.push_back(Stored{0, 0, 0});
    return &stored_.back();
}

// An offset names chunk (offset / kChunkBytes) and the byte within it, whatever its size.
const uint8_t* RamBlockDevice::bytes(const Stored& stored) const {
    return chunks_[stored.offset / kChunkBytes].get() + stored.offset % kChunkBytes;
}

uint8_t* RamBlockDevice::allocate(uint32_t length, uint64_t* offset) {
    const auto chunk_size = [](size_t index) {
        // Chunk sizes double from 4 KiB at index 0 to 1 MiB at index 8 and stay there.
        return index >= 8 ? kChunkBytes : std::min(kChunkBytes, kFirstChunkBytes << index);
    };
    // A length that does not fit in the last chunk's remainder starts a new chunk; the leftover
    // bytes are not reused.
    if (chunks_.empty() || chunk_used_ + length > chunk_size(chunks_.size() - 1)) {
        chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(chunk_size(chunks_.size())));
        chunk_used_ = 0;
    }
    *offset = (chunks_.size() - 1) * kChunkBytes + chunk_used_;
    chunk_used_ += length;
    return chunks_.back().get() + (*offset % kChunkBytes);
}

void RamBlockDevice::peek(uint64_t block, uint8_t* destination) const {
    for (const RamBlockDevice* d = this; d != nullptr; d = d->base_) {
        const Stored* stored = d->find_here(block);
        if (stored != nullptr) {
            // The first layer that holds the block wins, even with length 0, so a fill-only write
            // in an overlay hides the base's data.
            if (stored->length > 0) {
                memcpy(destination, d->bytes(*stored), stored->length);
            }
            memset(destination + stored->length, fill_, block_size_ - stored->length);
            return;
        }
    }
    memset(destination, fill_, block_size_);
}

void RamBlockDevice::poke(uint64_t block, const uint8_t* source) {
    uint32_t length = block_size_;
    // Trailing fill bytes are dropped. With fill 0, a 40-byte record in a 512-byte block stores 40
    // bytes and reserves 64.
    while (length > 0 && source[length - 1] == fill_) {
        --length;
    }
    Stored* stored = find_or_add(block);
    // A block that shrinks or stays within its capacity is rewritten in place; a longer one gets
    // new space and its old bytes are abandoned.
    if (length > stored->capacity) {
        const uint32_t capacity = (length + kGranule - 1) / kGranule * kGranule;
        uint64_t offset = 0;
        allocate(capacity, &offset);
        stored->offset = offset;
        stored->capacity = capacity;
    }
    stored->length = length;
    if (length > 0) {
        memcpy(chunks_[stored->offset / kChunkBytes].get() + stored->offset % kChunkBytes, source, length);
    }
}

jrw_status RamBlockDevice::read(uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    if (destination == nullptr || block_count == 0 || first_block >= block_count_ ||
        block_count > block_count_ - first_block) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    counters_.read_commands += 1;
    counters_.read_blocks += block_count;
    for (uint32_t i = 0; i < block_count; ++i) {
        // Per-block maps are on by default and grow with every distinct block touched.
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
    // Stored block contents are kept; only the counts go back to zero.
    counters_ = Counters{};
    block_reads_.clear();
    block_writes_.clear();
}

} // namespace sim
