// A whole open of a fuzzed small image seeded from valid media. The input patches a valid
// qualification card (format, then records across a wrap, one of which lane 0 could not write, so
// that lane's history starts in a retired segment); the open must return a status
// without writing, and reads, iterators and appends on whatever it opened must stay sound.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "store/JrwTripleCircularInternal.h"
#include "sim/media/block_device_tap.h"
#include "sim/media/ram_block_device.h"

namespace {

constexpr uint64_t kBlocks = JRW_TC_QUALIFICATION_MIN_BLOCKS;

struct Base {
    sim::RamBlockDevice ram{kBlocks};
    std::vector<uint64_t> interesting; // blocks the store reads
    Base() {
        auto store = std::make_unique<jrw_tc_store>();
        sim::BlockDeviceTap tap(ram.device());
        jrw_block_device device = tap.device();
        JrwTripleCircularFormatQualification(&device, store.get());
        uint8_t payload[40];
        for (uint64_t q = 1; q <= 21; ++q) {
            memset(payload, static_cast<int>(q), sizeof(payload));
            // Lane 0 cannot write the data block of 19 (slot 2 of its segment 0, holding 17 and
            // 18): it retires the segment and reclaims segment 1 for 20.
            const uint64_t bad = tc_segment_block(store.get(), 0, 0) + 1 + 2 * 2;
            tap.write_fault = [q, bad](uint64_t block) {
                return (q == 19 && block == bad) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
            };
            uint64_t sequence;
            jrw_tc_health health;
            JrwTripleCircularAppend(store.get(), 1000 + q, 7, payload, static_cast<uint32_t>(q % 41),
                                    &sequence, &health);
        }
        if (store->lanes[0].history_segment != 0 || store->lanes[0].active_segment != 1) {
            abort(); // the base image is not what the fuzzing relies on
        }
        interesting = {0, kBlocks - 1};
        for (uint32_t copy = 0; copy < 2; ++copy) {
            interesting.push_back(tc_retirement_copy_block(store.get(), copy));
            interesting.push_back(tc_retirement_copy_block(store.get(), copy) + 1);
        }
        for (uint32_t lane = 0; lane < 3; ++lane) {
            for (uint32_t segment = 0; segment < 2; ++segment) {
                uint64_t first = tc_segment_block(store.get(), lane, segment);
                interesting.push_back(first);
                interesting.push_back(first + 2047);
                for (uint32_t b = 1; b <= 16; ++b) {
                    interesting.push_back(first + b);
                }
            }
        }
    }
};

const Base& base() {
    static Base b;
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Base& b = base();
    sim::RamBlockDevice image(&b.ram);
    // Patches: [block selector u8][offset u16][length u8][bytes...].
    while (size >= 4) {
        uint64_t block = b.interesting[data[0] % b.interesting.size()];
        size_t offset = (data[1] | (data[2] << 8)) % 512;
        size_t length = data[3];
        data += 4;
        size -= 4;
        length = length < size ? length : size;
        length = length < 512 - offset ? length : 512 - offset;
        uint8_t bytes[512];
        image.peek(block, bytes);
        memcpy(bytes + offset, data, length);
        image.poke(block, bytes);
        data += length;
        size -= length;
    }

    sim::BlockDeviceTap tap(image.device());
    tap.write_fault = [](uint64_t) -> jrw_status { abort(); };
    jrw_block_device device = tap.device();
    auto store = std::make_unique<jrw_tc_store>();
    if (JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK) {
        return 0;
    }
    if (store->next_sequence == 0 || store->oldest_sequence == 0) {
        abort();
    }
    // Reads and iterators write nothing either.
    jrw_tc_record record{};
    uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
    for (uint64_t q = store->oldest_sequence; q < store->next_sequence && q < store->oldest_sequence + 40;
         ++q) {
        if (JrwTripleCircularRead(store.get(), q, &record, payload, sizeof(payload)) == JRW_STATUS_OK &&
            (record.view.sequence != q || record.view.payload_length > sizeof(payload))) {
            abort();
        }
    }
    jrw_tc_iterator it{};
    JrwTripleCircularIteratorBegin(store.get(), &it);
    uint64_t last = 0;
    int steps = 0;
    while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK &&
           ++steps < 1000) {
        if (record.view.sequence <= last && last != 0) {
            abort();
        }
        last = record.view.sequence;
    }
    if (JrwTripleCircularIteratorBeginRangeValidatedPrimary(
            store.get(), &it, JrwTripleCircularVisibleFirstSequence(store.get()), store->next_sequence) ==
        JRW_STATUS_OK) {
        steps = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK &&
               ++steps < 1000) {
        }
    }
    jrw_tc_range_plan plan{};
    JrwTripleCircularPlanRange(store.get(), 0, 0xFFFFFFFFu, &plan);

    // Appends on the opened image, then a second open of the result.
    tap.write_fault = nullptr;
    for (int i = 0; i < 3; ++i) {
        uint64_t sequence;
        jrw_tc_health health;
        JrwTripleCircularAppend(store.get(), 5000 + i, 9, payload, 10, &sequence, &health);
    }
    auto again = std::make_unique<jrw_tc_store>();
    tap.write_fault = [](uint64_t) -> jrw_status { abort(); };
    JrwTripleCircularOpenQualification(&device, again.get());
    return 0;
}
