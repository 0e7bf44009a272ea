// Cost of the log store on a 32 GB card, on a sparse file-backed image: appends, bulk reads by
// iterator (primary lane and all three lanes compared) and the open of a steady-state card.
//
// The image (about 1 GB on disk) is built once with enough records that every lane walks the
// full 146 sealed segments at open, and kept in the temporary folder for later runs
// (TLQ_STORE_BENCH_IMAGE names another path).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "store/JrwTripleCircular.h"
#include "sim/media/file_block_device.h"

namespace {

constexpr uint64_t kCardBlocks = 62333952;  // a 32 GB card: 10,145 segments per lane
constexpr uint64_t kSteadyRecords = 151000; // more than 147 full segments per lane
constexpr uint64_t kChartRecords = 44640;   // 31 days at one a minute
constexpr uint64_t kExportRecords = 129600; // 90 days at one a minute

std::string image_path() {
    const char* env = std::getenv("TLQ_STORE_BENCH_IMAGE");
    return env != nullptr ? env
                          : (std::filesystem::temp_directory_path() / "tlq_store_bench_32g.img").string();
}

uint8_t g_payload[64];

struct Card {
    std::unique_ptr<sim::FileBlockDevice> file;
    jrw_block_device device{};
    std::unique_ptr<jrw_tc_store> store = std::make_unique<jrw_tc_store>();

    Card() {
        const std::string path = image_path();
        file = std::make_unique<sim::FileBlockDevice>(path, kCardBlocks);
        device = file->device();
        if (JrwTripleCircularOpenQualification(&device, store.get()) == JRW_STATUS_OK &&
            store->next_sequence > kSteadyRecords) {
            return;
        }
        JrwTripleCircularFormat(&device, store.get());
        for (uint64_t q = 1; q <= kSteadyRecords; ++q) {
            append(1483228800 + q * 60);
        }
    }

    void append(uint64_t timestamp) {
        uint64_t sequence;
        jrw_tc_health health;
        memset(g_payload, static_cast<int>(timestamp), sizeof(g_payload));
        if (JrwTripleCircularAppend(store.get(), timestamp, 0x45766E74u, g_payload, sizeof(g_payload),
                                    &sequence, &health) != JRW_STATUS_OK) {
            std::abort();
        }
    }
};

Card& card() {
    static Card c;
    return c;
}

void BM_Append(benchmark::State& state) {
    Card& c = card();
    const uint64_t writes = c.file->write_commands();
    uint64_t timestamp = 1600000000;
    for (auto _ : state) {
        c.append(timestamp++);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["block_writes_per_append"] =
        static_cast<double>(c.file->write_commands() - writes) / static_cast<double>(state.iterations());
}

void iterate(benchmark::State& state, uint64_t records, bool primary) {
    Card& c = card();
    jrw_tc_store* s = c.store.get();
    jrw_tc_record record{};
    uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
    uint64_t commands = 0;
    for (auto _ : state) {
        const uint64_t end = s->next_sequence;
        const uint64_t first = end - records;
        jrw_tc_iterator it{};
        const uint64_t before = c.file->read_commands();
        jrw_status status = primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &it, first, end)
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
        commands = c.file->read_commands() - before;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records));
    state.counters["read_commands"] = static_cast<double>(commands);
}

void BM_ReadChartPrimary(benchmark::State& state) {
    iterate(state, kChartRecords, true);
}

void BM_ReadExportThreeLanes(benchmark::State& state) {
    iterate(state, kExportRecords, false);
}

void BM_OpenSteadyState(benchmark::State& state) {
    Card& c = card();
    auto store = std::make_unique<jrw_tc_store>();
    uint64_t reads = 0;
    for (auto _ : state) {
        const uint64_t before = c.file->read_commands();
        if (JrwTripleCircularOpenQualification(&c.device, store.get()) != JRW_STATUS_OK) {
            state.SkipWithError("open failed");
            return;
        }
        reads = c.file->read_commands() - before;
    }
    state.counters["block_reads"] = static_cast<double>(reads);
    state.counters["active_records"] = static_cast<double>(store->lanes[0].active_records);
}

} // namespace

BENCHMARK(BM_OpenSteadyState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChartPrimary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExportThreeLanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Unit(benchmark::kMicrosecond);
