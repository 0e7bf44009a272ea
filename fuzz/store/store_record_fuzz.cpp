// Record data and commit decoders and the slot check on two blocks in memory: the payload copy
// never exceeds the caller's capacity.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) {
        return 0;
    }
    uint64_t sequence;
    uint32_t capacity;
    memcpy(&sequence, data, 8);
    memcpy(&capacity, data + 8, 4);
    capacity %= 600;
    data += 12;
    size -= 12;
    uint8_t blocks[1024] = {};
    memcpy(blocks, data, size < sizeof(blocks) ? size : sizeof(blocks));
    // Steer half the inputs to a committed slot of their own data block, so the deeper checks run.
    if (size > 0 && (data[0] & 1) && size >= 600) {
        jrw_record_commit_fields commit{sequence, jrw_crc32(blocks, 512), true};
        jrw_record_commit_encode(blocks + 512, &commit);
    }

    jrw_record_header_fields header{};
    jrw_record_header_decode(blocks, &header);
    jrw_record_commit_fields commit{};
    jrw_record_commit_decode(blocks + 512, &commit);

    auto store = std::make_unique<jrw_tc_store>();
    store->geometry = {12310, 512, 1, false};
    std::unique_ptr<uint8_t[]> payload(new uint8_t[capacity == 0 ? 1 : capacity]);
    jrw_record_view view{};
    jrw_status status =
        tc_decode_slot(store.get(), blocks, blocks + 512, sequence, &view, payload.get(), capacity);
    if (status == JRW_STATUS_OK) {
        if (view.sequence != sequence || view.payload_length > capacity || view.payload_length > 472 ||
            memcmp(payload.get(), blocks + 40, view.payload_length) != 0) {
            abort();
        }
    } else if (status != JRW_STATUS_END) {
        abort();
    }
    return 0;
}
