// Retirement copies and recovery checkpoints read from fuzzed blocks: a copy that validates
// never leaves a lane position outside the lane.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "store/JrwTripleCircularInternal.h"
#include "sim/media/ram_block_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // First byte: which layout (qualification, smallest card, a card with 2 data blocks).
    static const uint64_t kCards[] = {12310, 860182, 22 + 2526 * 6144ull};
    const uint64_t blocks = kCards[data[0] % 3];
    const bool qualification = data[0] % 3 == 0;
    const uint64_t media_generation = 1 + data[1] % 3;
    data += 2;
    size -= 2;

    sim::RamBlockDevice ram(blocks);
    auto store = std::make_unique<jrw_tc_store>();
    store->device = ram.device();
    store->geometry = {blocks, 512, 1, false};
    qualification ? tc_qualification_layout(store.get()) : tc_layout(store.get());
    store->media_generation = media_generation;
    // The input fills copy 0 (header and data blocks) then copy 1.
    uint8_t block[512];
    for (uint32_t copy = 0; copy < 2 && size > 0; ++copy) {
        for (uint32_t i = 0; i < JRW_TC_RETIREMENT_COPY_BLOCKS && size > 0; ++i) {
            memset(block, 0, sizeof(block));
            size_t n = size < sizeof(block) ? size : sizeof(block);
            memcpy(block, data, n);
            data += n;
            size -= n;
            ram.poke(tc_retirement_copy_block(store.get(), copy) + i, block);
        }
    }
    if (tc_retirement_open(store.get()) != JRW_STATUS_OK) {
        return 0;
    }
    if (store->retirement_active_copy > 1 || store->retirement_generation == 0) {
        abort();
    }
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane& l = store->lanes[lane];
        if (l.retired_segments > l.segment_count) {
            abort();
        }
        if (store->recovery_checkpoint_loaded &&
            (l.active_segment >= l.segment_count || l.oldest_segment >= l.segment_count ||
             l.active_generation < l.oldest_generation ||
             l.active_first_sequence < l.oldest_first_sequence)) {
            abort();
        }
    }
    if (ram.counters().write_commands != 0) {
        abort();
    }
    return 0;
}
