// Cost of the chart history load and of a 90-day export on a card holding 99 days of history at
// one record a minute plus events (the smallest card the store lays out, its visible window full):
// the card commands and blocks read, the store's bulk reads, the card's own time (virtual, from
// its transfer model) and the host CPU, next to the least the media format allows: two blocks per
// record for every lane read (one lane for the chart load, all three for an export).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "sdcard/SdCardChartCache.h"
#include "bench/chart/history_service.h"
#include "sdcard/SdCardExport.h"
#include "sf_block_media_sdmmc.h"
#include "store/JrwLogStoreQualification.h"

namespace {

using namespace tlq::test;

// The card in the slot and the service ready to log on it, as after start-up.
void start_service() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    if (!start_service_on_history_card()) {
        std::abort();
    }
}

// Records of the visible window with a time in [start, end].
std::uint64_t records_between(std::uint32_t start, std::uint32_t end) {
    static const history::Content content = history::read_card(history::card());
    std::uint64_t n = 0;
    for (const history::Numbered& r : history::log_records(content.records, content.visible_first)) {
        n += r.record.JrwTimeStamp >= start && r.record.JrwTimeStamp <= end ? 1u : 0u;
    }
    return n;
}

struct Reads {
    std::uint32_t commands, blocks, refills, bulk_blocks, fallbacks;
    sim::Nanos card_time;
};

Reads reads_now() {
    const jrw_log_qualification& s = gJrwQualification;
    return Reads{s.adapter.read_commands,           s.adapter.read_blocks,
                 s.store.read_stats.bulk_refills,   s.store.read_stats.bulk_blocks,
                 s.store.read_stats.bulk_fallbacks, sim::clock().now()};
}

void report(benchmark::State& state, const Reads& a, const Reads& b, std::uint64_t needed_records,
            std::uint32_t lanes) {
    const double minimum = 2.0 * static_cast<double>(needed_records) * lanes;
    state.counters["read_commands"] = b.commands - a.commands;
    state.counters["read_blocks"] = b.blocks - a.blocks;
    state.counters["bulk_refills"] = b.refills - a.refills;
    state.counters["bulk_blocks"] = b.bulk_blocks - a.bulk_blocks;
    state.counters["bulk_fallbacks"] = b.fallbacks - a.fallbacks;
    state.counters["min_blocks"] = minimum;
    state.counters["blocks_over_min"] = static_cast<double>(b.blocks - a.blocks) / minimum;
    state.counters["card_s"] = static_cast<double>(b.card_time - a.card_time) / sim::kSecond;
}

void chart_load(benchmark::State& state, bool whole_window) {
    start_service();
    chartCacheLoadReadsWholeWindow(whole_window);
    Reads before{};
    Reads after{};
    for (auto _ : state) {
        powerOnInitChartRecords();
        before = reads_now();
        loadAllChartLogs();
        after = reads_now();
        if (gLoadChartLogsStatus != LOAD_COMPLETE) {
            state.SkipWithError("load failed");
            return;
        }
    }
    const std::uint32_t start = gChartWindowStartJrwTimeStamp;
    report(state, before, after, records_between(start, history::kEnd), 1);
    S_JrwChartCacheStatus s;
    SdCardGetJrwChartCacheStatus(&s);
    state.counters["records_read"] = s.RecordsScanned;
    state.counters["records_placed"] = s.RecordsSelected;
    chartCacheLoadReadsWholeWindow(false);
}

void BM_ChartLoad31Days(benchmark::State& state) {
    chart_load(state, false);
}

void BM_ChartLoadWholeVisibleWindow(benchmark::State& state) {
    chart_load(state, true);
}

void BM_Export90Days(benchmark::State& state) {
    start_service();
    powerOnInitChartRecords();
    loadAllChartLogs(); // the oldest retained record
    const std::uint32_t start = history::kEnd - 90u * 86400u;
    Reads before{};
    Reads after{};
    std::uint32_t slices = 0;
    for (auto _ : state) {
        gStartTimeJrwSeconds = start;
        gEndTimeJrwSeconds = history::kEnd;
        gEnteredStartTimeJrwSeconds = start;
        if (SdCardRequestJrwCustomerExport() == 0) {
            state.SkipWithError("refused");
            return;
        }
        before = reads_now();
        beginJrwCustomerExport();
        slices = 0;
        while (jrwExportScanning()) {
            serviceJrwCustomerExport();
            ++slices;
        }
        after = reads_now();
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        if (s.State != JRW_EXPORT_STAGED) {
            state.SkipWithError("not staged");
            return;
        }
        state.counters["records_staged"] = s.RecordsSelected;
        state.counters["records_read"] = s.RecordsScanned;
        SdCardFinishJrwExport(0, nullptr);
    }
    report(state, before, after, records_between(start, history::kEnd), 3);
    state.counters["slices"] = slices;
}

} // namespace

BENCHMARK(BM_ChartLoad31Days)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChartLoadWholeVisibleWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export90Days)->Unit(benchmark::kMillisecond)->Iterations(2);
