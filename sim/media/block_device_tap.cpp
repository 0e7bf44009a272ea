/*
 * Wraps an inner jrw_block_device. C-style trampolines route each call to a BlockDeviceTap method,
 * which counts the call, consults the optional fault hook and then either forwards to the inner
 * device or stops there. Successful writes are split into whole blocks for the observer and the
 * record list; a failed single-block write may leave a partial block through land_part.
 */
#include "sim/media/block_device_tap.h"

#include <utility>

namespace sim {

namespace {

jrw_status tap_read(void* context, uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    return static_cast<BlockDeviceTap*>(context)->read(first_block, block_count, destination);
}

jrw_status tap_write(void* context, uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    return static_cast<BlockDeviceTap*>(context)->write(first_block, block_count, source);
}

jrw_status tap_flush(void* context) {
    return static_cast<BlockDeviceTap*>(context)->flush();
}

jrw_status tap_geometry(void* context, jrw_block_geometry* geometry) {
    return static_cast<BlockDeviceTap*>(context)->geometry(geometry);
}

} // namespace

// The block size comes from the inner geometry, staying 512 when there is no geometry call, the
// call fails or it reports zero; write uses it to split data into recorded blocks.
BlockDeviceTap::BlockDeviceTap(jrw_block_device inner) : inner_(inner) {
    jrw_block_geometry g{};
    if (inner_.geometry != nullptr && inner_.geometry(inner_.context, &g) == JRW_STATUS_OK &&
        g.block_size != 0) {
        block_size_ = g.block_size;
    }
}

jrw_block_device BlockDeviceTap::device() {
    // The tap is the context, so a store given this device calls back into the methods here.
    return jrw_block_device{this, tap_read, tap_write, tap_flush, tap_geometry, nullptr};
}

jrw_status BlockDeviceTap::read(uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    // Counted before the fault hook, so failed reads are counted too.
    read_calls += 1;
    if (read_fault) {
        jrw_status status = read_fault(first_block, block_count);
        if (status != JRW_STATUS_OK) {
            return status;
        }
    }
    return inner_.read(inner_.context, first_block, block_count, destination);
}

jrw_status BlockDeviceTap::write(uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    write_calls += 1;
    if (write_fault) {
        jrw_status status = write_fault(first_block);
        if (status != JRW_STATUS_OK) {
            // Only a single-block write with a landing hook can half-land; a failed multi-block
            // write leaves the device untouched.
            if (landing && block_count == 1 && source != nullptr) {
                land_part(first_block, source, landing(first_block));
            }
            return status;
        }
    }
    jrw_status status = inner_.write(inner_.context, first_block, block_count, source);
    if (status == JRW_STATUS_OK && (record_writes || observer)) {
        for (uint32_t i = 0; i < block_count; ++i) {
            // Each block of a multi-block write becomes its own Write record.
            const uint8_t* data = source + static_cast<size_t>(i) * block_size_;
            note(Write{first_block + i, std::vector<uint8_t>(data, data + block_size_)});
        }
    }
    return status;
}

void BlockDeviceTap::land_part(uint64_t block, const uint8_t* source, size_t bytes) {
    if (bytes == 0) {
        return;
    }
    std::vector<uint8_t> merged(block_size_);
    // Read-modify-write: the rest of the block keeps its old bytes. If this read fails, nothing
    // lands and nothing is noted.
    if (inner_.read(inner_.context, block, 1, merged.data()) != JRW_STATUS_OK) {
        return;
    }
    for (size_t i = 0; i < bytes && i < merged.size(); ++i) {
        merged[i] = source[i];
    }
    if (inner_.write(inner_.context, block, 1, merged.data()) == JRW_STATUS_OK) {
        note(Write{block, merged, true});
    }
}

void BlockDeviceTap::note(Write&& write) {
    // The observer sees the write before it is moved into the list.
    if (observer) {
        observer(write);
    }
    if (record_writes) {
        writes.push_back(std::move(write));
    }
}

jrw_status BlockDeviceTap::flush() {
    flush_calls += 1;
    if (flush_fault) {
        jrw_status status = flush_fault();
        if (status != JRW_STATUS_OK) {
            return status;
        }
    }
    return inner_.flush(inner_.context);
}

jrw_status BlockDeviceTap::geometry(jrw_block_geometry* geometry) {
    return inner_.geometry(inner_.context, geometry);
}

} // namespace sim
