// Superblock decoder on any 64 bytes and any device geometry.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "store/JrwTripleCircularInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 72) {
        return 0;
    }
    jrw_block_geometry geometry{};
    memcpy(&geometry.block_count, data, 8);
    geometry.block_size = 512;
    uint8_t block[512] = {};
    memcpy(block, data + 8, size - 8 < sizeof(block) ? size - 8 : sizeof(block));
    jrw_tc_super_fields fields{};
    if (!tc_super_decode(block, &geometry, &fields)) {
        return 0;
    }
    // A valid superblock never places a lane beyond the device.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (fields.lane_segment_count[lane] == 0 ||
            fields.lane_segment_count[lane] > JRW_TC_MAX_SEGMENTS_PER_LANE ||
            fields.lane_first_block[lane] +
                    uint64_t{fields.lane_segment_count[lane]} * JRW_TC_SEGMENT_BLOCKS >
                geometry.block_count - 1 ||
            fields.media_generation == 0) {
            abort();
        }
    }
    return 0;
}
