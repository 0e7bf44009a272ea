#pragma once
// The log store's block device over a window of the SD card, reached through the platform's
// block media (512-byte sectors). Reads of up to 32 blocks go to the card in one command; writes
// are single-block and return when the card has programmed the block, so flush has nothing to
// push. Every platform failure leaves its status and the card sector in the adapter for the
// caller's status reports.

#include <cstdint>

#include "vendor/jrw_embedded_log_store/core/block_device.h"
#include "sf_block_media_api.h"
#include "vendor/jrw_embedded_log_store/core/status.h"

constexpr uint32_t JRW_RENESAS_REQUIRED_BLOCK_SIZE = 512;
constexpr uint32_t JRW_RENESAS_TRANSFER_ALIGNMENT = 4;
constexpr uint32_t JRW_RENESAS_MAX_READ_BLOCKS = 32;

struct jrw_log_store_renesas {
    const sf_block_media_instance_t* block_media;
    uint32_t first_sector;         // card sector of device block 0
    uint32_t sector_count;         // blocks of the window
    uint32_t last_ssp_status;      // platform status of the last failed operation, 0 after a success
    uint32_t last_physical_sector; // card sector of the last failed transfer
    uint32_t read_commands;
    uint32_t read_blocks;
    uint32_t max_read_blocks;
    bool write_pending; // a write completed and no flush followed yet
    uint32_t transfer_words[JRW_RENESAS_REQUIRED_BLOCK_SIZE / 4]; // word-aligned bounce buffer
};

// Binds `adapter` over sectors first_sector .. first_sector + sector_count - 1 of an open block
// media and fills `device` with its operations (no discard). INVALID_ARGUMENT for a missing
// argument or an empty window; IO_ERROR when a size query fails (its status kept); OUT_OF_RANGE
// for sectors other than 512 bytes or a window beyond the card or beyond 32-bit sectors.
jrw_status JrwLogStoreRenesasInit(jrw_log_store_renesas* adapter,
                                  const sf_block_media_instance_t* block_media, uint32_t first_sector,
                                  uint32_t sector_count, jrw_block_device* device);

// The device operations (context = the adapter).
jrw_status jrw_renesas_read(void* context, uint64_t first_block, uint32_t block_count, uint8_t* destination);
jrw_status jrw_renesas_write(void* context, uint64_t first_block, uint32_t block_count,
                             const uint8_t* source);
jrw_status jrw_renesas_flush(void* context);
jrw_status jrw_renesas_geometry(void* context, jrw_block_geometry* geometry);

// True when blocks first_block .. first_block + block_count - 1 (1 to `limit` of them) lie in the
// window, with their card sector in `physical_sector`.
bool jrw_renesas_transfer_valid(const jrw_log_store_renesas* adapter, uint64_t first_block,
                                uint32_t block_count, uint32_t limit, const void* buffer,
                                uint32_t* physical_sector);
