// Cost of the log store on a 32 GB card: the open of a steady-state card, bulk reads by iterator
// (the chart's primary lane, and an export compared over three lanes) and appends.
//
// Every run builds the same image: a formatted card and 151,000 records (more than 147 full
// segments per lane, so every lane's open walks the full 146 sealed segments), the same records
// every time. Each benchmark works on its own overlay of that image, so none sees another's
// writes. Beside host time each reports what the card sees: block reads, read commands (one per
// bulk read), block writes, and the time the simulated card would take for them (a command
// 20 us, a block read 25 us, a block programmed 700 us; docs/sd-card.md).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "store/JrwTripleCircular.h"
#include "sim/media/ram_block_device.h"

namespace {

constexpr uint64_t kCardBlocks = 62333952;  // a 32 GB card: 10,145 segments per lane
constexpr uint64_t kSteadyRecords = 151000; // more than 147 full segments per lane
constexpr uint64_t kChartRecords = 44640;   // 31 days at one a minute
constexpr uint64_t kExportRecords = 129600; // 90 days at one a minute
constexpr uint64_t kFirstTimestamp = 1483228800;

uint8_t g_payload[64];

void append(jrw_tc_store* store, uint64_t timestamp) {
    uint64_t sequence;
    jrw_tc_health health;
    memset(g_payload, static_cast<int>(timestamp), sizeof(g_payload));
    if (JrwTripleCircularAppend(store, timestamp, 0x45766E74u, g_payload, sizeof(g_payload), &sequence,
                                &health) != JRW_STATUS_OK) {
        std::abort();
    }
}

// The image every benchmark starts from.
const sim::RamBlockDevice& base_image() {
    static const std::unique_ptr<sim::RamBlockDevice> image = [] {
        auto ram = std::make_unique<sim::RamBlockDevice>(kCardBlocks);
        ram->set_block_counting(false);
        jrw_block_device device = ram->device();
        auto store = std::make_unique<jrw_tc_store>();
        if (JrwTripleCircularFormat(&device, store.get()) != JRW_STATUS_OK) {
            std::abort();
        }
        for (uint64_t q = 1; q <= kSteadyRecords; ++q) {
            append(store.get(), kFirstTimestamp + q * 60);
        }
        return ram;
    }();
    return *image;
}

// A store opened on a fresh overlay of the image.
struct Card {
    sim::RamBlockDevice overlay{&base_image()};
    jrw_block_device device = overlay.device();
    std::unique_ptr<jrw_tc_store> store = std::make_unique<jrw_tc_store>();

    Card() {
        overlay.set_block_counting(false);
        if (JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK) {
            std::abort();
        }
        overlay.reset_counters();
    }
};

// The card-side figures of what the overlay saw, per `per` operations.
void report(benchmark::State& state, const sim::RamBlockDevice::Counters& c, double per) {
    state.counters["block_reads"] = static_cast<double>(c.read_blocks) / per;
    state.counters["read_commands"] = static_cast<double>(c.read_commands) / per;
    state.counters["block_writes"] = static_cast<double>(c.write_blocks) / per;
    const double card_us = 20.0 * static_cast<double>(c.read_commands + c.write_commands) +
                           25.0 * static_cast<double>(c.read_blocks) +
                           700.0 * static_cast<double>(c.write_blocks);
    state.counters["card_ms"] = card_us / 1000.0 / per;
}

void BM_OpenSteadyState(benchmark::State& state) {
    sim::RamBlockDevice overlay(&base_image());
    overlay.set_block_counting(false);
    jrw_block_device device = overlay.device();
    auto store = std::make_unique<jrw_tc_store>();
    for (auto _ : state) {
        if (JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK) {
            state.SkipWithError("open failed");
            return;
        }
    }
    report(state, overlay.counters(), static_cast<double>(state.iterations()));
    state.counters["active_records"] = static_cast<double>(store->lanes[0].active_records);
}

void iterate(benchmark::State& state, uint64_t records, bool primary) {
    Card card;
    jrw_tc_store* s = card.store.get();
    jrw_tc_record record{};
    uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
    for (auto _ : state) {
        const uint64_t end = s->next_sequence;
        const uint64_t first = end - records;
        jrw_tc_iterator it{};
        const jrw_status status =
            primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &it, first, end)
                    : JrwTripleCircularIteratorBeginRange(s, &it, first, end);
        if (status != JRW_STATUS_OK) {
            state.SkipWithError("range refused");
            return;
        }
        uint64_t n = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            ++n;
        }
        if (n != records) {
            state.SkipWithError("records missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records));
    report(state, card.overlay.counters(), static_cast<double>(state.iterations()));
}

void BM_ReadChartPrimary(benchmark::State& state) {
    iterate(state, kChartRecords, true);
}

void BM_ReadExportThreeLanes(benchmark::State& state) {
    iterate(state, kExportRecords, false);
}

void BM_Append(benchmark::State& state) {
    Card card;
    uint64_t timestamp = kFirstTimestamp + (kSteadyRecords + 1) * 60;
    for (auto _ : state) {
        append(card.store.get(), timestamp);
        timestamp += 60;
    }
    state.SetItemsProcessed(state.iterations());
    report(state, card.overlay.counters(), static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_OpenSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChartPrimary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExportThreeLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Unit(benchmark::kMicrosecond);
