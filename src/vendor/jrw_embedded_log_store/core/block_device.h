#pragma once
// The block-device contract every log-store call reaches storage through.

#include <cstdint>

#include "status.h"

struct jrw_block_geometry {
    uint64_t block_count;
    uint32_t block_size;
    uint32_t optimal_write_blocks;
    bool discard_supported;
};

typedef jrw_status (*jrw_block_read_fn)(void* context, uint64_t first_block, uint32_t block_count,
                                        uint8_t* destination);
typedef jrw_status (*jrw_block_write_fn)(void* context, uint64_t first_block, uint32_t block_count,
                                         const uint8_t* source);
typedef jrw_status (*jrw_block_flush_fn)(void* context);
typedef jrw_status (*jrw_block_geometry_fn)(void* context, jrw_block_geometry* geometry);
typedef jrw_status (*jrw_block_discard_fn)(void* context, uint64_t first_block, uint32_t block_count);

struct jrw_block_device {
    void* context;          // passed as the first argument of every operation
    jrw_block_read_fn read; // reads block_count consecutive blocks
    jrw_block_write_fn write;
    jrw_block_flush_fn flush; // makes every completed write durable
    jrw_block_geometry_fn geometry;
    jrw_block_discard_fn discard; // optional; the store never calls it
};

// INVALID_ARGUMENT for a missing device, output or mandatory operation; the geometry call's own
// failure unchanged; CORRUPT for a zero block size or count; else OK with the geometry filled.
jrw_status jrw_block_device_validate(const jrw_block_device* device, jrw_block_geometry* geometry);
