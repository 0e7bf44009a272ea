// More values one thread publishes and others read, each scenario at the priorities of the threads
// that use it and preempted wherever the schedule exploration lets an interrupt fall (see
// publications_test.cpp): the chamber temperature, the export status block, the GUI event queue,
// the NV RAM block under its transfer and its gate, and the chart window read by the chart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Board/bsp_sdram.h"
#include "chamber/AppLogRecord.h"
#include "chamber/ChamberTemperature.h"
#include "chart/ChartColumns.h"
#include "core/AppVariables.h"
#include "gx_api.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "sim/board/board.h"
#include "supervision/NvRam.h"
#include "synergy_gen/hal_data.h"
#include "tests/support/config_images.h"
#include "tests/support/exploration.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::ScenarioThread;

ScenarioThread g_high;
ScenarioThread g_low;

// ----- the chamber temperature -----
//
// The measurement (Control Thread) publishes the value, the raw value and the faults together;
// the screens read above it and the System Monitor below it, and each must get one reading whole:
// never the validity of one reading with the value of another. The writer alternates a valid
// reading and an invalid one, so a mixed copy shows. With the reader above, the writer publishes
// all the time and the reader comes every tick; with the reader below, the reader reads all the
// time and the writer comes every tick.

struct ChamberRun {
    unsigned reads;
    unsigned mixed;
};
ChamberRun g_chamber;

constexpr float kValidRaw = 20.0f;
constexpr float kValid = 20.5f;
constexpr float kInvalidRaw = 99.0f;
constexpr float kInvalid = 99.5f;
constexpr std::uint32_t kInvalidFaults = 4u;

void publish_reading(std::uint32_t i) {
    if (i % 2u == 0) {
        ChamberTemperaturePublish(kValidRaw, kValid, 0);
    } else {
        ChamberTemperaturePublish(kInvalidRaw, kInvalid, kInvalidFaults);
    }
}

void check_reading() {
    const S_ChamberTemperature t = ChamberTemperatureGet();
    ++g_chamber.reads;
    const bool valid = t.IsValid == 1u && t.Celsius == kValid && t.RawCelsius == kValidRaw && t.Faults == 0u;
    const bool invalid =
        t.IsValid == 0u && t.Celsius == kInvalid && t.RawCelsius == kInvalidRaw && t.Faults == kInvalidFaults;
    if (!valid && !invalid) {
        ++g_chamber.mixed;
    }
}

void publish_all_the_time(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        publish_reading(i);
        tlq::test::spend_loop_time();
    }
}

void publish_every_tick(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        tx_thread_sleep(1);
        publish_reading(i);
    }
}

void read_all_the_time(ULONG) {
    for (;;) {
        check_reading();
        tlq::test::spend_loop_time();
    }
}

void read_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        check_reading();
    }
}

TEST(Publications, ChamberTemperatureIsReadWholeAboveAndBelowTheMeasurement) {
    struct Case {
        const char* what;
        const char* reader_name;
        UINT reader_priority;
        void (*reader)(ULONG);
        void (*writer)(ULONG);
        unsigned min_reads;
    };
    static const Case cases[] = {
        {"screens above", "HMI Display Thread", 5, read_every_tick, publish_all_the_time, 45},
        {"monitor below", "System Monitor Thread", 8, read_all_the_time, publish_every_tick, 1000},
    };
    for (const Case& c : cases) {
        static const Case* g_case;
        g_case = &c;
        for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            g_chamber = {};
            tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
                publish_reading(0);
                g_low.start("Control Thread", 6, g_case->writer);
                g_high.start(g_case->reader_name, g_case->reader_priority, g_case->reader);
            });
            EXPECT_GT(g_chamber.reads, c.min_reads);
            EXPECT_EQ(0u, g_chamber.mixed);
        }
    }
}

// ----- the export status block -----
//
// While an export is staged, the USB Thread reports each phase of its CSV file with the phase and
// the USB status together; the screens copy the block every tick from above. The writer
// alternates two phases, each with its own status, so a copy with the phase of one report and the
// status of the other is a torn copy.

struct ExportRun {
    unsigned reads;
    unsigned torn;
};
ExportRun g_export;

constexpr std::uint32_t kWriteStatus = 0u;
constexpr std::uint32_t kFlushStatus = 7u;

void report_phases_all_the_time(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        if (i % 2u == 0) {
            SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_CONTENT_WRITE, kWriteStatus);
        } else {
            SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_MEDIA_FLUSH, kFlushStatus);
        }
        tlq::test::spend_loop_time();
    }
}

void copy_the_export_status_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        ++g_export.reads;
        const bool write = s.UsbPhase == JRW_EXPORT_USB_PHASE_CONTENT_WRITE && s.UsbStatus == kWriteStatus;
        const bool flush = s.UsbPhase == JRW_EXPORT_USB_PHASE_MEDIA_FLUSH && s.UsbStatus == kFlushStatus;
        if (s.State != JRW_EXPORT_STAGED || (!write && !flush)) {
            ++g_export.torn;
        }
    }
}

TEST(Publications, ExportStatusIsCopiedWholeWhileTheUsbThreadReports) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_export = {};
        tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
            gJrwExportStatus.State = JRW_EXPORT_STAGED; // staged: the USB Thread is the writer
            SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_CONTENT_WRITE, kWriteStatus);
            g_low.start("USB Thread", 13, report_phases_all_the_time);
            g_high.start("HMI Display Thread", 5, copy_the_export_status_every_tick);
        });
        // The reader waits a tick whenever it comes in during a report, and the USB Thread reports all
        // the time: it still copies now and then.
        EXPECT_GE(g_export.reads, 5u);
        EXPECT_EQ(0u, g_export.torn);
    }
}

// ----- the GUI event queue -----
//
// Touches and the screens' own events reach the GUI thread through its event queue: the touch
// panel's thread sends one every tick, a lower thread sends all the time (and sends again an event
// that a full queue refused), and the GUI thread (above both) takes each at once. Every event sent
// arrives once, in its sender's order.

constexpr ULONG kQueueTestEvent = GX_FIRST_APP_EVENT + 7u;
constexpr unsigned kSenders = 2;

struct QueueRun {
    std::uint32_t sent[kSenders];
    std::uint32_t received[kSenders];
    unsigned lost;
    unsigned doubled;
    unsigned refused;
};
QueueRun g_queue;
GX_WIDGET g_sink;

UINT take_event(GX_WIDGET*, GX_EVENT* event) {
    if (event->gx_event_type != kQueueTestEvent) {
        return GX_SUCCESS;
    }
    const ULONG data = event->gx_event_payload.gx_event_ulongdata;
    const std::uint32_t sender = static_cast<std::uint32_t>(data >> 24);
    const std::uint32_t number = static_cast<std::uint32_t>(data & 0xFFFFFFu);
    if (sender >= kSenders) {
        ++g_queue.lost;
        return GX_SUCCESS;
    }
    std::uint32_t& expected = g_queue.received[sender];
    if (number < expected) {
        ++g_queue.doubled;
    } else {
        g_queue.lost += number - expected;
        expected = number + 1u;
    }
    return GX_SUCCESS;
}

void send_numbered(std::uint32_t sender) {
    GX_EVENT e = {};
    e.gx_event_type = kQueueTestEvent;
    e.gx_event_target = &g_sink;
    // Counted before it is sent: the GUI thread takes it before the send returns.
    e.gx_event_payload.gx_event_ulongdata = (ULONG{sender} << 24) | g_queue.sent[sender]++;
    if (gx_system_event_send(&e) != GX_SUCCESS) {
        --g_queue.sent[sender]; // sent again next time
        ++g_queue.refused;
    }
}

void send_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        send_numbered(0);
    }
}

void send_all_the_time(ULONG) {
    for (;;) {
        send_numbered(1);
        tlq::test::spend_loop_time();
    }
}

TEST(Publications, GuiEventsArriveOnceEachInOrderUnderPreemption) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_queue = {};
        tlq::test::run_on_threads(seed, 300 * kMillisecond, [](void*) {
            ASSERT_EQ(GX_SUCCESS, gx_system_initialize());
            g_sink = GX_WIDGET{};
            ASSERT_EQ(GX_SUCCESS, gx_widget_create(&g_sink, "sink", nullptr, 0, 1, nullptr));
            gx_widget_event_process_set(&g_sink, take_event);
            ASSERT_EQ(GX_SUCCESS, gx_system_start());
            g_high.start("Touch Panel Thread", 2, send_every_tick);
            g_low.start("HMI Display Thread", 5, send_all_the_time);
        });
        EXPECT_GT(g_queue.sent[0], 25u);
        EXPECT_GT(g_queue.sent[1], 1000u);
        EXPECT_EQ(0u, g_queue.lost);
        EXPECT_EQ(0u, g_queue.doubled);
        for (unsigned s = 0; s < kSenders; ++s) {
            // The run may end with a few events still in the queue.
            EXPECT_LE(g_queue.received[s], g_queue.sent[s]) << s;
            EXPECT_GE(g_queue.received[s] + 48u, g_queue.sent[s]) << s;
        }
    }
}

// ----- the NV RAM block and its gate -----
//
// The System Monitor writes the time into the NV RAM every second without waiting for the
// transfer's end. The block must not change under a transfer still clocking it out: a transfer
// held up past the next pass leaves that pass out, so every block on the chip is one that was
// written whole. And while the gate is closed (a save that needs the bus to itself), no write
// starts at all; writing goes on once it opens.

constexpr std::uint32_t kBlock0 = 0x000000;
constexpr std::uint32_t kBlock1 = 0x001000;

struct NvBlock {
    bool valid;
    std::uint32_t seconds;
};

NvBlock nv_block(std::uint32_t address) {
    const std::uint8_t* chip = sim::board().nv_ram().contents() + address;
    S_NvRam block;
    std::memcpy(&block.Seconds2017, chip, sizeof(block) - sizeof(block.Instruction));
    return NvBlock{tlq::test::reference_crc(chip, 4u * NV_RAM_CRC_WORDS, NV_RAM_CRC_SEED) == block.Crc,
                   block.Seconds2017};
}

void start_nv_ram() {
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    g_ioport.p_api->init(&g_bsp_pin_cfg); // the chip select an output, high
    g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg);
    nvRamStart();
}

void pass_at(ULONG tick, std::uint32_t seconds) {
    const ULONG now = tx_time_get();
    if (tick > now) {
        tx_thread_sleep(tick - now);
    }
    gSeconds2017 = seconds;
    writeNvRamBlock();
}

// Passes at 0.3 s (late after a start-up record), 1.0 s and 2.0 s; the first write takes 1.23 s.
void three_passes(ULONG) {
    pass_at(30, 1000);
    pass_at(100, 1001);
    pass_at(200, 1002);
}

TEST(Publications, NvRamBlockIsNotRewrittenUnderARunningTransfer) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        tlq::test::run_on_threads(seed, 4 * kSecond, [](void*) {
            start_nv_ram();
            sim::board().nv_ram_spi().faults().stretch = 15; // 1.23 s a block
            g_low.start("System Monitor Thread", 8, three_passes);
        });
        sim::board().nv_ram_spi().faults() = {};
        EXPECT_EQ(1u, mNvRamWriteOverruns);
        EXPECT_EQ(0u, mNvRamErr);
        const NvBlock b0 = nv_block(kBlock0);
        const NvBlock b1 = nv_block(kBlock1);
        EXPECT_TRUE(b0.valid);
        EXPECT_EQ(1000u, b0.seconds);
        EXPECT_TRUE(b1.valid);
        EXPECT_EQ(1002u, b1.seconds);
    }
}

struct GateRun {
    std::uint64_t transfers_at_close;
    std::uint64_t transfers_at_open;
    bool busy_at_close;
};
GateRun g_gate;

void pass_every_second(ULONG) {
    for (std::uint32_t s = 1;; ++s) {
        pass_at(100u * s, 1000u + s);
    }
}

// Closes the gate while the write of 2 s runs and opens it at 4.5 s.
void close_the_gate_for_a_while(ULONG) {
    tx_thread_sleep(203);
    g_gate.busy_at_close = sim::board().nv_ram_spi().busy();
    g_gate.transfers_at_close = sim::board().nv_ram_spi().transfers();
    gNvRamUseState = NV_RAM_SAVING_PID;
    tx_thread_sleep(247);
    g_gate.transfers_at_open = sim::board().nv_ram_spi().transfers();
    gNvRamUseState = NV_RAM_NORMAL_USE;
}

TEST(Publications, NvRamGateClosedDuringATransferHoldsEveryWriteUntilItOpens) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_gate = {};
        tlq::test::run_on_threads(seed, 6500 * kMillisecond, [](void*) {
            start_nv_ram();
            g_high.start("System Monitor Thread", 8, pass_every_second);
            g_low.start("USB Thread", 13, close_the_gate_for_a_while);
        });
        EXPECT_TRUE(g_gate.busy_at_close) << "the gate closed between transfers";
        EXPECT_EQ(2u, g_gate.transfers_at_close);
        EXPECT_EQ(g_gate.transfers_at_close, g_gate.transfers_at_open) << "written while the gate was closed";
        EXPECT_EQ(4u, sim::board().nv_ram_spi().transfers()) << "writing went on after the gate opened";
        const NvBlock b0 = nv_block(kBlock0);
        const NvBlock b1 = nv_block(kBlock1);
        EXPECT_TRUE(b0.valid && b1.valid);
        EXPECT_EQ(1005u, b0.seconds);
        EXPECT_EQ(1006u, b1.seconds);
    }
}

// ----- the chart window and the chart's columns -----
//
// The SD Card Thread places a stream of records into the chart window (a reading a minute, and
// every two hours a power cut of ten minutes, whose span it fills) and moves the window by a day at
// every midnight, while the chart (on the GUI thread, above it) builds its columns every tick over
// the hour that ends at the newest record or an hour of the oldest day. Every day of the stream is
// the same, so each successful build must equal the build of the same hour of a day that the final
// window holds whole; a build from a window in the middle of a change shows other columns.

constexpr std::uint32_t kDay = 86400u;
constexpr std::uint32_t kChartNow = 301579200u; // 12:00 of a day
constexpr std::uint32_t kFirstDay = kChartNow - kChartNow % kDay;

struct ChartBuild {
    std::uint32_t low; // time of column 0
    std::uint64_t hash;
};

struct ChartRun {
    std::vector<ChartBuild> builds;
    bool streaming;
    unsigned built_while_streaming;
    unsigned refused;
    unsigned rolls;
    std::uint32_t records;
};
ChartRun g_chart;

std::uint64_t columns_hash() {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        S_GraphColumn column = tlqGr_PixelCol[c];
        column.Timestamp = 0; // the same hour of another day
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&column);
        for (std::size_t i = 0; i < sizeof(column); ++i) {
            h = (h ^ bytes[i]) * 1099511628211ull;
        }
    }
    return h;
}

void set_view(std::uint32_t newest) {
    tlqGr_LoTime = newest - 3595u; // the newest record in the last column
    tlqGr_HiTime = tlqGr_LoTime + 3600;
}

void place(std::uint32_t start, std::uint32_t time, std::uint32_t flags, float actual) {
    S_LogRecord r;
    AppLogRecordFill(&r, start, time, 37.0f, actual, flags, 0);
    publishIncrementalJrwChartRecord(&r);
    ++g_chart.records;
    tx_sim_busy(20 * sim::kMicrosecond); // the thread's other work between two records
}

// The records of minute `m` of a day.
void place_minute(std::uint32_t day, std::uint32_t m) {
    const std::uint32_t t = day + 60u * m;
    const float reading = 36.0f + 0.1f * static_cast<float>(m % 7u);
    switch (m % 120u) {
    case 60:
        place(STRT, t, 0, reading);
        place(EVNT, t + 20u, LOG_SYSTEM_POWER_OFF, reading);
        break;
    case 70:
        place(EVNT, t + 20u, LOG_SYSTEM_POWER_TURNED_ON, reading);
        place(STRT, t + 40u, 0, reading);
        break;
    default:
        if (m % 120u < 60u || m % 120u > 70u) {
            place(STRT, t, 0, reading);
        }
        break;
    }
}

// Whole days are streamed until 1.5 s have passed, and at least two (the reference day needs the
// day before it).
constexpr ULONG kStreamTicks = 150;

void stream_days(ULONG) {
    for (std::uint32_t day = kFirstDay; g_chart.rolls < 2u || tx_time_get() < kStreamTicks; day += kDay) {
        for (std::uint32_t m = 0; m < 1440u; ++m) {
            place_minute(day, m);
        }
        gSeconds2017 = day + kDay + 1u;
        rollChartWindowAtMidnight();
        ++g_chart.rolls;
    }
    g_chart.streaming = false;
}

// Every other tick the hour that ends at the newest record (where records arrive), else the
// second hour of the oldest day the window holds (where a roll moves the slots first).
void build_every_tick(ULONG) {
    for (std::uint32_t tick = 0;; ++tick) {
        tx_thread_sleep(1);
        const std::uint32_t newest = gChartNewestRealJrwTimeStamp;
        const std::uint32_t oldest_second_hour = gChartLogJrwTimeStamp_Lo + 7200u;
        const std::uint32_t end = tick % 2u == 0 || oldest_second_hour > newest ? newest : oldest_second_hour;
        if (gChartHasRealData == 0 || end < kFirstDay + 3600u) {
            continue; // the first hour of the stream has no hour before it
        }
        set_view(end);
        const std::uint32_t low = static_cast<std::uint32_t>(tlqGr_LoTime);
        if (populateNewGraphData()) {
            g_chart.builds.push_back(ChartBuild{low, columns_hash()});
            g_chart.built_while_streaming += g_chart.streaming ? 1u : 0u;
        } else {
            ++g_chart.refused;
        }
    }
}

TEST(Publications, ChartColumnsComeFromOneStateOfTheWindowDuringRecordsAndMidnightRolls) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_chart = {};
        g_chart.streaming = true;
        g_chart.builds.reserve(512);
        tlq::test::run_on_threads(seed, 3 * kSecond, [](void*) {
            sim::board().sdram().power_on();
            bsp_sdram_init();
            gSeconds2017 = kFirstDay + 1u;
            powerOnInitChartRecords(); // no card: a blank window, no load
            gIsInitialChartLoadComplete = 1;
            gLoadChartLogsStatus = LOAD_COMPLETE;
            mCurrentZoom = ZOOM_LEVEL_1_HR;
            setPixInfo();
            g_low.start("SD Card Thread", 14, stream_days);
            g_high.start("GUIX System Thread", 0, build_every_tick);
        });
        ASSERT_FALSE(g_chart.streaming) << g_chart.rolls << " rolls";
        EXPECT_GT(g_chart.built_while_streaming, 5u);
        if (tx_sim_explore_built()) {
            EXPECT_GT(g_chart.refused, 0u) << "no build met the window in the middle of a change";
        }
        // The reference: the same hour of the day before the window's last whole day.
        const std::uint32_t last_whole_day = gChartWindowStartJrwTimeStamp + CHART_TODAY_DAY * kDay - kDay;
        unsigned wrong = 0;
        for (const ChartBuild& b : g_chart.builds) {
            const std::uint32_t newest = last_whole_day + (b.low + 3595u) % kDay;
            set_view(newest);
            ASSERT_TRUE(populateNewGraphData());
            wrong += columns_hash() == b.hash ? 0u : 1u;
        }
        EXPECT_EQ(0u, wrong) << "of " << g_chart.builds.size() << " builds (" << g_chart.rolls << " rolls, "
                             << g_chart.records << " records, " << g_chart.refused << " refused)";
    }
}

// A build that a writer interrupts must say so, even when the counter is even again at its end: a
// reader below the SD Card Thread (the chart's own thread is above it) could meet that. The writer
// changes two readings in two columns together; a build that returns true shows both from one
// change.

struct InterruptedRun {
    unsigned builds;
    unsigned refused;
    unsigned mixed;
};
InterruptedRun g_interrupted;

constexpr std::uint32_t kFirstReading = kFirstDay + 100u;
constexpr std::uint32_t kSecondReading = kFirstDay + 3000u;

void change_both_readings_every_tick(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        tx_thread_sleep(1);
        const float value = i % 2u == 0 ? 40.0f : 30.0f;
        const bool owner = beginChartCachePublication();
        for (const std::uint32_t t : {kFirstReading, kSecondReading}) {
            saveFullChartRecord((t - gChartWindowStartJrwTimeStamp) / CHART_RECORDS_SECONDS_PER_PIXEL, t, 0,
                                FILL, 37.0f, value);
        }
        endChartCachePublication(owner);
    }
}

void build_all_the_time(ULONG) {
    for (;;) {
        if (populateNewGraphData()) {
            ++g_interrupted.builds;
            const S_GraphColumn& first = tlqGr_PixelCol[(kFirstReading - kFirstDay) / 5u];
            const S_GraphColumn& second = tlqGr_PixelCol[(kSecondReading - kFirstDay) / 5u];
            if (first.ActualVal != second.ActualVal || first.EventType == BLNK) {
                ++g_interrupted.mixed;
            }
        } else {
            ++g_interrupted.refused;
        }
        tlq::test::spend_loop_time();
    }
}

TEST(Publications, ChartBuildThatAWriterInterruptsIsRefused) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_interrupted = {};
        tlq::test::run_on_threads(seed, 300 * kMillisecond, [](void*) {
            sim::board().sdram().power_on();
            bsp_sdram_init();
            gSeconds2017 = kFirstDay + 3600u;
            powerOnInitChartRecords();
            for (const std::uint32_t t : {kFirstReading, kSecondReading}) {
                S_LogRecord r;
                AppLogRecordFill(&r, STRT, t, 37.0f, 30.0f, 0, 0);
                publishIncrementalJrwChartRecord(&r);
            }
            mCurrentZoom = ZOOM_LEVEL_1_HR;
            setPixInfo();
            tlqGr_LoTime = kFirstDay;
            tlqGr_HiTime = kFirstDay + 3600u;
            g_high.start("HMI Display Thread", 5, change_both_readings_every_tick);
            g_low.start("Door Switch Thread", 16, build_all_the_time);
        });
        EXPECT_GT(g_interrupted.builds, 10u);
        EXPECT_EQ(0u, g_interrupted.mixed);
        if (tx_sim_explore_built()) {
            EXPECT_GT(g_interrupted.refused, 0u) << "no build was interrupted";
        }
    }
}

} // namespace
