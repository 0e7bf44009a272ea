// Exports and the chart in boots of the whole firmware, with stand-ins for the threads not written
// yet: the operator's screens (the GUIX thread: requests, status reads, the chart's columns) and
// the USB Thread's CSV writer (it takes the staged records and reports back). The SD Card Thread
// scans in slices while both preempt it at every tick and at every card transfer it waits for;
// the plans below vary the phases so that they meet it at many different points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bsp_api.h"
#include "chart/ChartColumns.h"
#include "clock/RtcClock.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "tests/sdcard/sd_service_fixture.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"
#include "sim/core/virtual_clock.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/exploration.h"
#include "tests/support/sd_card_images.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kMinutes = 3u * 1440u;
constexpr std::uint32_t kHistoryEnd = RTC_DEFAULT_JRW_SECONDS - 120u;
constexpr std::uint32_t kHistoryFirst = kHistoryEnd - 60u * kMinutes;

S_LogRecord minute_record(std::uint32_t m) {
    S_LogRecord r;
    AppLogRecordFill(&r, STRT, kHistoryFirst + 60u * m, 37.0f, 36.0f + 0.01f * static_cast<float>(m % 200), 0,
                     0);
    return r;
}

// A commissioned card with three days of one record a minute, ending before the boot's clock.
bool make_card(const std::string& path) {
    if (!commission_sd_image(path, sim::kSdMinStoreSectors)) {
        return false;
    }
    sim::FileBlockDevice file(path, sim::kSdMinStoreSectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    if (JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK) {
        return false;
    }
    for (std::uint32_t m = 0; m < kMinutes; ++m) {
        const S_LogRecord r = minute_record(m);
        std::uint64_t sequence = 0;
        jrw_tc_health health;
        if (JrwTripleCircularAppend(store.get(), r.JrwTimeStamp, r.Start,
                                    reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence,
                                    &health) != JRW_STATUS_OK) {
            return false;
        }
    }
    return true;
}

// How one boot's stand-ins are paced.
struct Plan {
    std::uint32_t seed;
    std::uint32_t poll_ticks; // the screen reads the status this often
    std::uint32_t usb_steps;  // the writer reads the staged records in this many steps
    std::uint32_t usb_step_ticks;
    sim::Nanos read_per_block; // the card's transfer time per block
};

std::uint32_t next_random(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Everything a stand-in found wrong, and what it saw.
struct Findings {
    std::uint32_t inconsistent = 0; // a status copy whose fields do not belong together
    std::uint32_t accepted_in_progress = 0;
    std::uint32_t refused = 0; // requests refused while an export was under way
    std::uint32_t reads_while_scanning = 0;
    std::uint32_t published = 0;
    std::uint32_t wrong_records = 0;   // staged records not those of the range
    std::uint32_t changed_records = 0; // staged records changed while the writer read them
    std::uint32_t usb_jobs = 0;
    std::uint32_t met_changes = 0; // status reads that came in while the block was being changed
};
Findings g_found;

struct Range {
    std::uint32_t start, end, expected;
};
Range g_range;

std::uint64_t staged_hash(std::uint32_t count) {
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&gExportDataSdram[0]);
    for (std::size_t i = 0; i < std::size_t{count} * sizeof(S_LogRecord); ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

// The field pair every change of a scan writes: each staged record sets the last timestamp and
// counts one more record selected. The history holds a record a minute, the first of the range 30 s
// after its start, so the pair fixes one another; a copy that took one from a change and the other
// from the change before shows.
bool selected_pair_whole(const S_JrwExportStatus& s, const Range& r) {
    if (s.RecordsSelected == 0) {
        return s.ActualLastTimestamp == 0;
    }
    return s.ActualLastTimestamp == r.start + 30u + 60u * (s.RecordsSelected - 1u);
}

bool consistent(const S_JrwExportStatus& s, std::uint32_t id, const Range& r) {
    if (s.RequestId != id || s.RecordsSelected > s.RecordsScanned + 1u || s.RecordsSelected > r.expected ||
        !selected_pair_whole(s, r)) {
        return false;
    }
    switch (s.State) {
    case JRW_EXPORT_REQUESTED:
        return s.RecordsScanned == 0 && s.Complete == 0;
    case JRW_EXPORT_SCANNING:
        return s.Complete == 0 && s.Reason == JRW_EXPORT_REASON_NONE &&
               s.RequestedStartTimestamp == r.start && s.RequestedEndTimestamp == r.end;
    case JRW_EXPORT_STAGED:
    case JRW_EXPORT_PUBLISHED:
        return s.Complete == 1 && s.Reason == JRW_EXPORT_REASON_NONE && s.RecordsSelected == r.expected &&
               s.ActualFirstTimestamp >= r.start && s.ActualLastTimestamp <= r.end &&
               s.ActualLastSequence - s.ActualFirstSequence + 1u == s.RecordsSelected &&
               (s.State == JRW_EXPORT_STAGED ||
                (s.Published == 1 && s.UsbPhase == JRW_EXPORT_USB_PHASE_COMPLETE));
    default:
        return false;
    }
}

const Plan* g_plan;

// Under the schedule exploration a change of the block takes CPU time, and a screen that comes in
// while it is under way must not copy it half written. While an export runs, an interrupt every
// microsecond wakes the screens' stand-in whenever the block is being changed, so that it meets
// the SD Card Thread and the USB Thread in the middle of their changes. (In the default model a
// change runs as one piece between two interrupt points, so there is nothing to meet.)
constexpr sim::Nanos kLookPeriod = sim::kMicrosecond;
TX_SEMAPHORE g_look;

void look_if_changing(void*) {
    if ((gJrwExportStatusSequence & 1u) != 0) {
        (void)tx_semaphore_ceiling_put(&g_look, 1);
    }
}

// The USB Thread's stand-in: takes each staged export, reads its records in steps while it reports
// phases, and finishes it.
void usb_writer(ULONG) {
    for (;;) {
        tx_thread_sleep(5);
        if (gIsNewSaveLogRecordsFromSdToUsb == 0) {
            continue;
        }
        gIsNewSaveLogRecordsFromSdToUsb = 0;
        __DMB();
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        const std::uint32_t count = gNumLogRecordsInSdram;
        g_found.usb_jobs += 1;
        if (s.State != JRW_EXPORT_STAGED || count != s.RecordsSelected) {
            g_found.inconsistent += 1;
        }
        SdCardStartJrwUsbPublication();
        const std::uint64_t hash = staged_hash(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const S_LogRecord& r = gExportDataSdram[i];
            if (r.Start != STRT || r.JrwTimeStamp < g_range.start || r.JrwTimeStamp > g_range.end) {
                g_found.wrong_records += 1;
            }
        }
        for (std::uint32_t step = 0; step < g_plan->usb_steps; ++step) {
            SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_CONTENT_WRITE, 0);
            tx_thread_sleep(g_plan->usb_step_ticks);
            if (staged_hash(count) != hash) {
                g_found.changed_records += 1;
            }
        }
        S_JrwUsbPublicationMetrics metrics{};
        metrics.FileWriteCalls = g_plan->usb_steps;
        SdCardFinishJrwExport(0, &metrics);
        gIsExportingData = 0;
    }
}

// The screens' stand-in: a series of exports, each followed by status reads at its own pace, with
// a new request tried at every read.
void screens(std::uint32_t exports) {
    if (!wait_until([] { return gIsInitialChartLoadComplete != 0 && gLoadChartLogsStatus == LOAD_COMPLETE; },
                    6000)) {
        return;
    }
    static TX_THREAD usb;
    static unsigned char usb_stack[8192];
    tx_thread_create(&usb, "USB stand-in", usb_writer, 0, usb_stack, sizeof(usb_stack), 13, 13, 1,
                     TX_AUTO_START);
    tx_semaphore_create(&g_look, "screens look", 0);
    std::uint32_t random = g_plan->seed;
    for (std::uint32_t e = 0; e < exports; ++e) {
        const std::uint32_t first = next_random(random) % (kMinutes - 600u);
        const std::uint32_t length = 60u + next_random(random) % 400u;
        g_range = Range{kHistoryFirst + 60u * first + 30u, kHistoryFirst + 60u * (first + length), length};
        gStartTimeJrwSeconds = g_range.start;
        gEndTimeJrwSeconds = g_range.end;
        gEnteredStartTimeJrwSeconds = g_range.start;
        const std::uint32_t id = SdCardRequestJrwCustomerExport();
        if (id == 0) {
            g_found.inconsistent += 1;
            return;
        }
        const int look = tx_sim_explore_built()
                             ? sim::clock().schedule(sim::clock().now() + kLookPeriod, kLookPeriod, 5,
                                                     look_if_changing, nullptr, "screens look")
                             : -1;
        std::uint32_t scanned = 0;
        for (std::uint32_t budget = 0; budget < 20000; ++budget) {
            (void)tx_semaphore_get(&g_look, g_plan->poll_ticks);
            if ((gJrwExportStatusSequence & 1u) != 0) {
                g_found.met_changes += 1;
            }
            S_JrwExportStatus s;
            SdCardGetJrwExportStatus(&s);
            if (!consistent(s, id, g_range) || s.RecordsScanned < scanned) {
                g_found.inconsistent += 1;
            }
            scanned = s.RecordsScanned;
            if (s.State == JRW_EXPORT_SCANNING) {
                g_found.reads_while_scanning += 1;
            }
            if (s.State == JRW_EXPORT_PUBLISHED) {
                g_found.published += 1;
                break;
            }
            if (SdCardRequestJrwCustomerExport() != 0) {
                g_found.accepted_in_progress += 1;
            } else {
                g_found.refused += 1;
            }
        }
        if (look >= 0) {
            sim::clock().cancel(look);
        }
    }
}

class ExportThreads : public SdServiceBoot {
  protected:
    // A boot with the card of three days of history in the slot, the USB plan `drives` and the
    // real USB Thread; the screens' stand-in `screens` (priority 2) starts once the chart is
    // loaded. False when the card could not be made.
    bool boot_with_history(std::vector<sim::UsbPlugAction> drives, sim::Nanos run_for, void (*screens)()) {
        const std::string image = blank_card("history.img", 0x33);
        if (!make_card(image)) {
            return false;
        }
        sim::board().config().usb_plan = std::move(drives);
        FirmwareScenario s;
        s.run_for = run_for;
        s.extra_priority = 2;
        s.before_start = [image] { sim::board().sd_card().insert(image); };
        s.at.push_back({2 * kS, [] { complete_startup_by_hand(); }});
        s.extra_thread = [screens] {
            if (wait_until([] { return gLoadChartLogsStatus == LOAD_COMPLETE; }, 6000)) {
                screens();
            }
        };
        boot(s);
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
        return true;
    }

    Findings run(const Plan& plan, const std::string& image, std::uint32_t exports) {
        FirmwareScenario s;
        s.run_for = 400 * kS;
        s.extra_priority = 2;
        s.before_start = [image, plan] {
            sim::board().sd_card().insert(image);
            sim::board().sd_card().timing().read_per_block = plan.read_per_block;
        };
        s.at.push_back({2 * kS, [] { complete_startup_by_hand(); }});
        s.extra_thread = [plan, exports] {
            g_plan = &plan;
            g_found = Findings{};
            screens(exports);
            report_value("inconsistent", g_found.inconsistent);
            report_value("accepted_in_progress", g_found.accepted_in_progress);
            report_value("refused", g_found.refused);
            report_value("reads_while_scanning", g_found.reads_while_scanning);
            report_value("published", g_found.published);
            report_value("wrong_records", g_found.wrong_records);
            report_value("changed_records", g_found.changed_records);
            report_value("usb_jobs", g_found.usb_jobs);
            report_value("met_changes", g_found.met_changes);
            report_value("logged", gSdLogRecordsCompleted);
            report_value("dropped", gSdLogRecordsDropped);
        };
        boot(s);
        Findings f;
        f.inconsistent = static_cast<std::uint32_t>(value("inconsistent"));
        f.accepted_in_progress = static_cast<std::uint32_t>(value("accepted_in_progress"));
        f.refused = static_cast<std::uint32_t>(value("refused"));
        f.reads_while_scanning = static_cast<std::uint32_t>(value("reads_while_scanning"));
        f.published = static_cast<std::uint32_t>(value("published"));
        f.wrong_records = static_cast<std::uint32_t>(value("wrong_records"));
        f.changed_records = static_cast<std::uint32_t>(value("changed_records"));
        f.usb_jobs = static_cast<std::uint32_t>(value("usb_jobs"));
        f.met_changes = static_cast<std::uint32_t>(value("met_changes"));
        return f;
    }
};

// The twelve plans in turn; under the schedule exploration, the plans of the run's seeds (one plan
// per run in the CI subset, which runs twenty seeds).
std::vector<std::uint32_t> export_plans() {
    constexpr std::uint32_t kPlans = 12;
    std::vector<std::uint32_t> plans;
    if (tx_sim_explore_built()) {
        for (const std::uint64_t seed : exploration_seeds(kPlans)) {
            plans.push_back(static_cast<std::uint32_t>((seed - 1u) % kPlans) + 1u);
        }
    } else {
        for (std::uint32_t plan = 1; plan <= kPlans; ++plan) {
            plans.push_back(plan);
        }
    }
    return plans;
}

TEST_F(ExportThreads, NoTornStatusAndNoStagedRecordChangedWhilePublished) {
    const std::string image = blank_card("history.img", 0x31);
    ASSERT_TRUE(make_card(image));
    constexpr std::uint32_t kExports = 4;
    std::uint32_t reads_while_scanning = 0;
    std::uint32_t refused = 0;
    std::uint32_t met_changes = 0;
    const std::vector<std::uint32_t> plans = export_plans();
    for (const std::uint32_t seed : plans) {
        const Plan plan{seed, 1u + seed % 5u, 2u + seed % 7u, 1u + seed % 3u,
                        (18 + 3 * static_cast<sim::Nanos>(seed % 5)) * sim::kMicrosecond};
        SCOPED_TRACE(seed);
        const Findings f = run(plan, image, kExports);
        EXPECT_EQ(kExports, f.published);
        EXPECT_EQ(kExports, f.usb_jobs);
        EXPECT_EQ(0u, f.inconsistent);
        EXPECT_EQ(0u, f.accepted_in_progress);
        EXPECT_EQ(0u, f.wrong_records);
        EXPECT_EQ(0u, f.changed_records);
        EXPECT_EQ(0, value("dropped"));
        reads_while_scanning += f.reads_while_scanning;
        refused += f.refused;
        met_changes += f.met_changes;
    }
    // The screens met the scan in the middle many times, and tried to start another export there.
    const std::size_t least = 100u * plans.size() / 12u;
    EXPECT_GT(reads_while_scanning, least);
    EXPECT_GT(refused, least);
    std::printf("status reads during scans: %u, requests refused: %u, reads during a change: %u\n",
                reads_while_scanning, refused, met_changes);
}

std::uint64_t columns_hash() {
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&tlqGr_PixelCol[0]);
    for (std::size_t i = 0; i < GRAPH_COLUMNS * sizeof(S_GraphColumn); ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

bool columns_blank() {
    for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        if (tlqGr_PixelCol[c].EventType != BLNK) {
            return false;
        }
    }
    return true;
}

// The chart's columns built every tick while the SD Card Thread loads the history: refused while
// the window is being written; every build that succeeds shows the blank window before the load or
// the history after it, never part of it.
TEST_F(ExportThreads, TheChartReadsTheWindowOnlyBetweenPublications) {
    const std::string image = blank_card("history.img", 0x32);
    ASSERT_TRUE(make_card(image));
    FirmwareScenario s;
    s.run_for = 60 * kS;
    s.extra_priority = 2;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] {
        mCurrentZoom = ZOOM_LEVEL_24_HR;
        setPixInfo();
        // Columns that start half a minute after a record: their first slot is one the load's gap
        // filling writes last, so a build before the filling shows other values.
        tlqGr_HiTime = kHistoryEnd + 30;
        tlqGr_LoTime = kHistoryEnd + 30 - 86400;
        std::uint32_t refused = 0;
        std::uint32_t built = 0;
        static std::vector<std::uint64_t> with_history; // builds that were not blank
        with_history.clear();
        bool loaded_seen = false;
        while (!loaded_seen) {
            loaded_seen = gIsInitialChartLoadComplete != 0 && gLoadChartLogsStatus == LOAD_COMPLETE;
            const bool ok = populateNewGraphData();
            refused += ok ? 0u : 1u;
            built += ok ? 1u : 0u;
            if (ok && !columns_blank()) {
                with_history.push_back(columns_hash());
            }
            tx_thread_sleep(1);
        }
        while (!populateNewGraphData()) {
            tx_thread_sleep(1);
        }
        const std::uint64_t history = columns_hash(); // after the load
        report_value("partial", std::count_if(with_history.begin(), with_history.end(),
                                              [history](std::uint64_t h) { return h != history; }));
        std::uint32_t with_data = 0;
        for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
            with_data += tlqGr_PixelCol[c].EventType != BLNK ? 1u : 0u;
        }
        report_value("refused", refused);
        report_value("built", built);
        report_value("with_data", with_data);
        report_value("first_value", static_cast<long long>(tlqGr_PixelCol[0].ActualVal * 100.0f));
    };
    boot(s);
    EXPECT_GT(value("refused"), 5) << "the load keeps the window's publication open while it reads";
    EXPECT_EQ(0, value("partial")) << "builds that showed part of the load";
    EXPECT_GE(value("built"), 1);
    EXPECT_EQ(720, value("with_data"));
    EXPECT_GT(value("first_value"), 3500);
}

// The USB Thread itself (no stand-in) with a drive in its port: every staged export it takes ends,
// published or failed, so that the screens can request the next one.
TEST_F(ExportThreads, TheUsbThreadEndsEveryExportItTakes) {
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    ASSERT_TRUE(boot_with_history({sim::UsbPlugAction{0, drive}}, 120 * kS, [] {
        if (!wait_until([] { return gIsUsbStickMounted == 1u; }, 6000)) {
            return;
        }
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::string n = std::to_string(k);
            gStartTimeJrwSeconds = kHistoryFirst + 3600u * k;
            gEndTimeJrwSeconds = kHistoryFirst + 3600u * (k + 1u);
            gEnteredStartTimeJrwSeconds = gStartTimeJrwSeconds;
            std::snprintf(gExportToUsbFileName, sizeof(gExportToUsbFileName), "EXPORT%u.CSV", k);
            report_value("id" + n, SdCardRequestJrwCustomerExport());
            S_JrwExportStatus st;
            wait_until(
                [&st] {
                    SdCardGetJrwExportStatus(&st);
                    return !jrwExportInProgress();
                },
                6000);
            report_value("state" + n, st.State);
            report_value("reason" + n, st.Reason);
            report_value("selected" + n, st.RecordsSelected);
            report_value("exporting" + n, gIsExportingData);
            report_value("handoff" + n, gIsNewSaveLogRecordsFromSdToUsb);
        }
    }));
    for (const std::string n : {"0", "1"}) {
        SCOPED_TRACE(n);
        EXPECT_NE(0, value("id" + n)) << "accepted";
        EXPECT_EQ(JRW_EXPORT_PUBLISHED, value("state" + n)) << "reason " << value("reason" + n);
        // The file on the drive: its marker counts the staged records.
        const std::string file = dir.file("export.csv");
        ASSERT_TRUE(sim::usb_drive_get(drive, "/EXPORT" + n + ".CSV", file));
        const std::string csv = TempDir::read(file);
        const std::string marker = "\r\nExport completion: COMPLETE; records published: 61\r\n";
        EXPECT_EQ(marker, csv.substr(csv.size() - std::min(csv.size(), marker.size())));
        EXPECT_EQ(61, value("selected" + n)) << "staged before the USB Thread took it";
        EXPECT_EQ(0, value("exporting" + n));
        EXPECT_EQ(0, value("handoff" + n));
    }
}

// fsck.fat -n of a drive image: 0 when it finds nothing to mend (its output in `output`).
int fsck_drive(const std::string& image, std::string* output) {
    std::string command = "LC_ALL=C fsck.fat -n '" + image + "' 2>&1";
    for (const char* dir : {"/usr/sbin/", "/sbin/"}) {
        if (access((std::string(dir) + "fsck.fat").c_str(), X_OK) == 0) {
            command = "LC_ALL=C " + std::string(dir) + "fsck.fat -n '" + image + "' 2>&1";
        }
    }
    FILE* p = popen(command.c_str(), "r");
    char chunk[256];
    for (std::size_t n = 0; p != nullptr && (n = std::fread(chunk, 1, sizeof(chunk), p)) > 0;) {
        output->append(chunk, n);
    }
    return p != nullptr ? pclose(p) : -1;
}

// Requests the export of the `k`-th hour of the history into EXPORT<k>.CSV; reports its id.
std::uint32_t request_hour(std::uint32_t k) {
    gStartTimeJrwSeconds = kHistoryFirst + 3600u * k;
    gEndTimeJrwSeconds = kHistoryFirst + 3600u * (k + 1u);
    gEnteredStartTimeJrwSeconds = gStartTimeJrwSeconds;
    gStartTimeUtcSeconds = 1704067200 + 3600 * static_cast<std::int64_t>(k); // 2024-01-01
    gEndTimeUtcSeconds = gStartTimeUtcSeconds + 3600;
    std::snprintf(gExportToUsbFileName, sizeof(gExportToUsbFileName), "EXPORT%u.CSV", k);
    return SdCardRequestJrwCustomerExport();
}

// Waits until the export is no longer under way; reports its end under `n`.
void report_export_end(const std::string& n) {
    S_JrwExportStatus st;
    wait_until(
        [&st] {
            SdCardGetJrwExportStatus(&st);
            return !jrwExportInProgress();
        },
        9000);
    report_value("state" + n, st.State);
    report_value("reason" + n, st.Reason);
    report_value("usb_status" + n, st.UsbStatus);
    report_value("percent" + n, gGenericProgressPercent);
    report_value("handoff" + n, gIsNewSaveLogRecordsFromSdToUsb);
    report_value("exporting" + n, gIsExportingData);
    report_value("ended_after" + n,
                 static_cast<long long>(tx_time_get()) - static_cast<long long>(st.EndTick));
}

// A staged export belongs to the drive the operator saw when asking for it. Pulled before the USB
// Thread takes the export, swapped for another drive before the export is staged, or no drive at
// all and none put in within the time limit: the export fails (USB_IO, no media, progress 902)
// within the limit and is written to no drive; the next export is accepted and written to the
// next drive, which fsck.fat finds clean.
struct DriveCase {
    const char* name;
    bool drive_at_request;
    bool swap_at_request;   // another drive goes in right after the first is pulled
    long long ended_within; // ticks from the staging
};

void PrintTo(const DriveCase& c, std::ostream* os) {
    *os << c.name;
}

class StagedExportDrive : public ExportThreads, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(StagedExportDrive, EndsWhenItsDriveIsGoneAndTheNextExportGoesToTheNextDrive) {
    const DriveCase c = GetParam();
    static std::string first;
    static std::string second;
    first = dir.file("first.img");
    second = dir.file("second.img");
    ASSERT_TRUE(sim::make_usb_drive_image(first, 16, 16));
    ASSERT_TRUE(sim::make_usb_drive_image(second, 64, 32));
    static DriveCase current;
    current = c;
    std::vector<sim::UsbPlugAction> drives;
    if (c.drive_at_request) {
        drives.push_back(sim::UsbPlugAction{0, first});
    }
    ASSERT_TRUE(boot_with_history(drives, 150 * kS, [] {
        if (current.drive_at_request && !wait_until([] { return gIsUsbStickMounted == 1u; }, 6000)) {
            return;
        }
        report_value("id0", request_hour(0));
        if (current.drive_at_request) {
            sim::board().usb().remove(); // before the SD Card Thread has staged it
            if (current.swap_at_request) {
                sim::board().usb().insert(second);
            }
        }
        report_export_end("0");
        if (!current.swap_at_request) {
            sim::board().usb().insert(second);
        }
        if (!wait_until([] { return gIsUsbStickMounted == 1u; }, 6000)) {
            return;
        }
        report_value("id1", request_hour(1));
        report_export_end("1");
    }));

    EXPECT_NE(0, value("id0"));
    EXPECT_EQ(JRW_EXPORT_FAILED, value("state0"));
    EXPECT_EQ(JRW_EXPORT_REASON_USB_IO, value("reason0"));
    EXPECT_EQ(JRW_EXPORT_USB_STATUS_NO_MEDIA, value("usb_status0"));
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_OTHER, value("percent0"));
    EXPECT_EQ(0, value("handoff0"));
    EXPECT_EQ(0, value("exporting0"));
    EXPECT_LE(value("ended_after0"), c.ended_within);
    const std::string file = dir.file("export.csv");
    EXPECT_FALSE(sim::usb_drive_get(first, "/EXPORT0.CSV", file));
    EXPECT_FALSE(sim::usb_drive_get(second, "/EXPORT0.CSV", file));

    EXPECT_NE(0, value("id1")) << "the next export is accepted";
    EXPECT_EQ(JRW_EXPORT_PUBLISHED, value("state1")) << "reason " << value("reason1");
    ASSERT_TRUE(sim::usb_drive_get(second, "/EXPORT1.CSV", file));
    const std::string csv = TempDir::read(file);
    const std::string marker = "\r\nExport completion: COMPLETE; records published: 61\r\n";
    EXPECT_EQ(marker, csv.substr(csv.size() - std::min(csv.size(), marker.size())));
    std::string checked;
    EXPECT_EQ(0, fsck_drive(second, &checked)) << checked;
    EXPECT_EQ(std::string::npos, checked.find("Free cluster summary")) << checked;
}

INSTANTIATE_TEST_SUITE_P(
    Drives, StagedExportDrive,
    ::testing::Values(DriveCase{"PulledBeforeTheUsbThreadTakesIt", true, false, 100},
                      DriveCase{"SwappedForAnotherBeforeItIsStaged", true, true, 100},
                      DriveCase{"NoDriveAndNoneInTime", false, false, JRW_EXPORT_DRIVE_WAIT_TICKS + 100}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

// The export keeps the range and the file name the screens had set up when they requested it:
// what they set afterwards, before the SD Card Thread begins the export or once it is staged,
// reaches neither the records staged, nor the status, nor the file's name and range lines.
struct SetUpChange {
    const char* name;
    bool before_the_begin; // right after the request; else once the export is staged
};

TEST_F(ExportThreads, TheExportKeepsTheRangeAndTheNameOfItsRequest) {
    static const SetUpChange kChanges[] = {{"before the SD Card Thread begins it", true},
                                           {"once it is staged", false}};
    static SetUpChange current;
    for (const SetUpChange& c : kChanges) {
        SCOPED_TRACE(c.name);
        current = c;
        const std::string drive = dir.file("drive.img");
        ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
        ASSERT_TRUE(boot_with_history({sim::UsbPlugAction{0, drive}}, 60 * kS, [] {
            if (!wait_until([] { return gIsUsbStickMounted == 1u; }, 6000)) {
                return;
            }
            report_value("id0", request_hour(0));
            if (current.before_the_begin) {
                // The SD Card Thread, below the screens, has not run since.
                report_value("unbegun", gIsNewUsbExportLogProcess);
            } else {
                // The export begins at the SD Card Thread's next pass; the screens move on long
                // before the USB Thread writes it.
                wait_until([] { return gIsNewSaveLogRecordsFromSdToUsb == 1u || !jrwExportInProgress(); });
                report_value("unbegun", 1);
            }
            // Another export set up: two hours from the fifth, into another file.
            gStartTimeJrwSeconds = kHistoryFirst + 5u * 3600u;
            gEndTimeJrwSeconds = kHistoryFirst + 7u * 3600u;
            gEnteredStartTimeJrwSeconds = gStartTimeJrwSeconds - 600u;
            std::snprintf(gExportToUsbFileName, sizeof(gExportToUsbFileName), "CHANGED.CSV");
            gStartTimeUtcSeconds = 1893456000; // 2030-01-01
            gEndTimeUtcSeconds = 1893456000 + 7200;
            report_export_end("0");
            S_JrwExportStatus st;
            SdCardGetJrwExportStatus(&st);
            report_value("start", st.RequestedStartTimestamp);
            report_value("end", st.RequestedEndTimestamp);
            report_value("entered", st.EnteredStartTimestamp);
            report_value("first", st.ActualFirstTimestamp);
            report_value("last", st.ActualLastTimestamp);
            report_value("selected", st.RecordsSelected);
        }));
        EXPECT_EQ(1, value("unbegun"));
        EXPECT_EQ(JRW_EXPORT_PUBLISHED, value("state0")) << "reason " << value("reason0");
        EXPECT_EQ(kHistoryFirst, value("start"));
        EXPECT_EQ(kHistoryFirst + 3600u, value("end"));
        EXPECT_EQ(kHistoryFirst, value("entered"));
        EXPECT_EQ(kHistoryFirst, value("first"));
        EXPECT_EQ(kHistoryFirst + 3600u, value("last"));
        EXPECT_EQ(61, value("selected"));
        const std::string file = dir.file("export.csv");
        EXPECT_FALSE(sim::usb_drive_get(drive, "/CHANGED.CSV", file));
        ASSERT_TRUE(sim::usb_drive_get(drive, "/EXPORT0.CSV", file));
        const std::string csv = TempDir::read(file);
        const std::string head = csv.substr(0, csv.find("Storage:"));
        EXPECT_NE(std::string::npos, head.find("2024")) << head;
        EXPECT_EQ(std::string::npos, head.find("2030")) << head;
        const std::string marker = "\r\nExport completion: COMPLETE; records published: 61\r\n";
        EXPECT_EQ(marker, csv.substr(csv.size() - std::min(csv.size(), marker.size())));
    }
}

} // namespace
} // namespace tlq::test
