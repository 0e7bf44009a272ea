// Segment header/trailer decoder and the reconciliation of a header with a trailer.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "store/JrwTripleCircularInternal.h"

namespace {

bool same(const jrw_tc_segment_fields& a, const jrw_tc_segment_fields& b) {
    return a.lane == b.lane && a.segment == b.segment && a.media_generation == b.media_generation &&
           a.generation == b.generation && a.first_sequence == b.first_sequence &&
           a.summary_valid == b.summary_valid && a.first_timestamp == b.first_timestamp &&
           a.last_timestamp == b.last_timestamp && a.min_timestamp == b.min_timestamp &&
           a.max_timestamp == b.max_timestamp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t header_block[64] = {};
    uint8_t trailer_block[64] = {};
    memcpy(header_block, data, size < 64 ? size : 64);
    if (size > 64) {
        memcpy(trailer_block, data + 64, size - 64 < 64 ? size - 64 : 64);
    }
    jrw_tc_segment_fields header{};
    jrw_tc_segment_fields trailer{};
    bool header_ok = tc_segment_decode(header_block, &header);
    bool trailer_ok = tc_segment_decode(trailer_block, &trailer);
    for (int i = 0; i < 2; ++i) {
        bool ok = i == 0 ? header_ok : trailer_ok;
        const jrw_tc_segment_fields& f = i == 0 ? header : trailer;
        if (!ok) {
            continue;
        }
        if (f.summary_valid && (f.min_timestamp > f.first_timestamp || f.first_timestamp > f.max_timestamp ||
                                f.min_timestamp > f.last_timestamp || f.last_timestamp > f.max_timestamp)) {
            abort();
        }
        // Encoding what was decoded gives a block that decodes to the same fields.
        uint8_t again[64];
        tc_segment_encode(again, &f);
        jrw_tc_segment_fields back{};
        if (!tc_segment_decode(again, &back) || !same(back, f)) {
            abort();
        }
    }
    jrw_tc_segment_fields chosen{};
    if (tc_segment_reconcile(header_ok ? &header : nullptr, trailer_ok ? &trailer : nullptr, &chosen)) {
        if (!(header_ok && same(chosen, header)) && !(trailer_ok && same(chosen, trailer))) {
            abort();
        }
    }
    return 0;
}
