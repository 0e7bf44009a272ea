// The lane and wrap diagnostics on the whole firmware, driven through their RAM command words as a
// test host drives them, with the card read back afterwards by the store's reader: the lane
// diagnostic passing with the Control Thread running on; the wrap on the qualification layout
// (its 16 retained records, its export staged and released), cancelled after some appends, and
// finished between two runs of the Control Thread; and a USB drive mounted between a qualification
// step's start and its child's.
#include <filesystem>
#include <map>

#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "sim/media/usb_drive_image.h"
#include "tests/qualification/qualification_boot.h"
#include "usb/UsbService.h"

namespace tlq::test {
namespace {

void report_wrap(const std::string& prefix) {
    S_JrwWrapDiagnosticStatus s;
    SdCardGetJrwWrapDiagnosticStatus(&s);
    const auto put = [&prefix](const std::string& key, long long value) {
        report_value(prefix + key, value);
    };
    put("state", s.State);
    put("status", s.JrwStatus);
    put("step", s.FirstFailureStep);
    put("progress", s.ProgressPermille);
    put("appended", s.RecordsAppended);
    put("read", s.RecordsRead);
    put("healthy", s.HealthyRecords);
    put("gaps", s.Gaps);
    put("generation0", static_cast<long long>(s.SegmentGeneration[0]));
    put("generation2", static_cast<long long>(s.SegmentGeneration[2]));
    put("export_state", s.ExportState);
    put("export_selected", s.ExportRecordsSelected);
    put("export_first", static_cast<long long>(s.ExportFirstSequence));
    put("export_last", static_cast<long long>(s.ExportLastSequence));
    put("oldest", static_cast<long long>(s.OldestRetainedSequence));
    put("next", static_cast<long long>(s.NextSequence));
    put("first_time", s.FirstTimestamp);
    put("last_time", s.LastTimestamp);
    put("controller", s.ControllerRunDelta);
    put("total_ticks", s.TotalTicks);
    put("stack_free", s.SdStackFreeBytes);
    put("word", gJrwWrapDiagnosticCommand);
    put("percent", gGenericProgressPercent);
}

bool wrap_ended(std::uint32_t budget) {
    return wait_until(
        [] {
            S_JrwWrapDiagnosticStatus s;
            SdCardGetJrwWrapDiagnosticStatus(&s);
            return s.State >= JRW_WRAP_DIAGNOSTIC_PASSED;
        },
        budget);
}

class DiagnosticsBoot : public SdServiceBoot {};

TEST_F(DiagnosticsBoot, LaneDiagnosticPassesWhileTheControlThreadRunsOn) {
    const std::string card = commissioned_card("card.img", 0x81);
    FirmwareScenario s;
    s.run_for = 10 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        gJrwLaneDiagnosticCommand = JRW_LANE_DIAGNOSTIC_RUN_COMMAND;
        wait_until([] {
            S_JrwLaneDiagnosticStatus l;
            SdCardGetJrwLaneDiagnosticStatus(&l);
            return l.State >= JRW_LANE_DIAGNOSTIC_PASSED;
        });
        gJrwLaneDiagnosticCommand = JRW_LANE_DIAGNOSTIC_READBACK_COMMAND;
        tx_thread_sleep(100);
    };
    s.at_end = [] {
        S_JrwLaneDiagnosticStatus l;
        SdCardGetJrwLaneDiagnosticStatus(&l);
        report_value("readback_state", l.State);
        report_value("readback_records", l.ReadbackRecords);
        report_value("readback_degraded", l.ReadbackDegraded);
        report_value("readback_gaps", l.ReadbackGaps);
        report_value("controller", l.ControllerRunDelta);
        report_sd_state("end.");
    };
    s.at.push_back({9 * kS, [] {
                        S_JrwLaneDiagnosticStatus l;
                        SdCardGetJrwLaneDiagnosticStatus(&l);
                        report_value("lane_passed", l.Passed);
                    }});
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    // The readback after the lane diagnostic walks the commissioning record and its four records;
    // the two written by fewer lanes read degraded.
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_PASSED, value("readback_state"));
    EXPECT_EQ(5, value("readback_records"));
    EXPECT_EQ(1, value("readback_degraded"));
    EXPECT_EQ(0, value("readback_gaps"));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, stored));
    ASSERT_EQ(5u, stored.size());
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_RECORD_TYPE, stored[4].type);
}

TEST_F(DiagnosticsBoot, WrapLeavesTheRetainedRecordsAndGivesTheCardUp) {
    const std::string card = commissioned_card("card.img", 0x82);
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        report_value("start_time", gSeconds2017);
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_RUN_COMMAND;
        wrap_ended(1000);
        report_wrap("wrap.");
        tx_thread_sleep(50);
        report_sd_state("after.");
        // The staged export was released: a customer export is taken again (and ends, since the
        // card is not logging).
        report_value("export_id", SdCardRequestJrwCustomerExport());
        // The card given up stays so while it is in the slot: it is not opened and probed again.
        tx_thread_sleep(1000);
        report_sd_state("later.");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_PASSED, value("wrap.state"));
    EXPECT_EQ(64, value("wrap.appended"));
    EXPECT_EQ(16, value("wrap.read"));
    EXPECT_EQ(16, value("wrap.healthy"));
    EXPECT_EQ(0, value("wrap.gaps"));
    EXPECT_GE(value("wrap.generation0"), 7);
    EXPECT_GE(value("wrap.generation2"), 7);
    EXPECT_EQ(JRW_EXPORT_STAGED, value("wrap.export_state"));
    EXPECT_EQ(16, value("wrap.export_selected"));
    EXPECT_EQ(value("wrap.oldest"), value("wrap.export_first"));
    EXPECT_EQ(value("wrap.next") - 1, value("wrap.export_last"));
    EXPECT_EQ(1000, value("wrap.progress"));
    EXPECT_EQ(1000, value("wrap.percent"));
    EXPECT_EQ(0, value("wrap.word"));
    EXPECT_GE(value("wrap.controller"), 1);
    EXPECT_GE(value("wrap.stack_free"), 512);
    const long long t = value("start_time");
    EXPECT_EQ(t - 3780 + 48 * 60, value("wrap.first_time")); // the oldest retained record
    EXPECT_EQ(t, value("wrap.last_time"));
    // No qualification run holds the card: it is given up for logging until initialized again.
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("after.card"));
    EXPECT_EQ(JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, value("after.media"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT, value("after.content"));
    EXPECT_EQ(1, value("after.eligible"));
    EXPECT_NE(0, value("export_id"));
    EXPECT_EQ(value("after.attempts"), value("later.attempts"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT, value("later.content"));
    EXPECT_EQ(1, value("later.eligible"));

    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, stored));
    ASSERT_EQ(16u, stored.size());
    for (std::uint32_t i = 0; i < 16; ++i) {
        S_LogRecord r;
        std::memcpy(&r, stored[i].payload.data(), sizeof(r));
        EXPECT_EQ(48 + i, r.Spares[0]);
        EXPECT_EQ(static_cast<std::uint64_t>(t - 3780 + 60 * (48 + i)), stored[i].timestamp);
        EXPECT_EQ(STRT, stored[i].type);
    }
}

TEST_F(DiagnosticsBoot, WrapCancelledDuringTheAppendsReopensWhatItWrote) {
    const std::string card = commissioned_card("card.img", 0x83);
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_RUN_COMMAND;
        wait_until([] {
            S_JrwWrapDiagnosticStatus w;
            SdCardGetJrwWrapDiagnosticStatus(&w);
            return w.RecordsAppended >= 10;
        });
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_CANCEL_COMMAND;
        wrap_ended(1000);
        report_wrap("wrap.");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_CANCELLED, value("wrap.state"));
    EXPECT_EQ(902, value("wrap.progress"));
    EXPECT_EQ(902, value("wrap.percent"));
    EXPECT_EQ(0, value("wrap.word"));
    const long long appended = value("wrap.appended");
    EXPECT_GE(appended, 10);
    EXPECT_LT(appended, 16);
    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, stored));
    EXPECT_EQ(static_cast<std::size_t>(appended), stored.size());
}

// A cancel in the export phase ends the export too: it is neither staged for the USB Thread later
// nor left scanning (which would refuse every later export).
TEST_F(DiagnosticsBoot, WrapCancelledDuringTheExportEndsTheExport) {
    const std::string card = commissioned_card("card.img", 0x85);
    FirmwareScenario s;
    s.run_for = 60 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        sim::board().sd_card().timing().read_per_block = 20 * kMs; // a slow card: a long export
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_RUN_COMMAND;
        wait_until(
            [] {
                S_JrwWrapDiagnosticStatus w;
                SdCardGetJrwWrapDiagnosticStatus(&w);
                return w.RecordsRead == 16;
            },
            3000);
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_CANCEL_COMMAND;
        wrap_ended(3000);
        report_wrap("wrap.");
        tx_thread_sleep(500);
        report_value("handed_over", gIsNewSaveLogRecordsFromSdToUsb);
        report_value("exporting", gIsExportingData);
        report_value("export_id", SdCardRequestJrwCustomerExport());
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_CANCELLED, value("wrap.state"));
    EXPECT_EQ(16, value("wrap.read"));
    EXPECT_EQ(0, value("wrap.export_state")); // never copied: the export did not finish
    EXPECT_EQ(902, value("wrap.progress"));
    EXPECT_EQ(0, value("handed_over"));
    EXPECT_EQ(0, value("exporting"));
    EXPECT_NE(0, value("export_id"));
}

// A wrap that runs between two runs of the Control Thread (which runs once a second) waits for the
// next run to show that the SD work did not block it.
TEST_F(DiagnosticsBoot, WrapBetweenTwoControlRunsWaitsForTheNext) {
    const std::string card = commissioned_card("card.img", 0x84);
    FirmwareScenario s;
    s.run_for = 10 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    // Just after the control pass of second 4.
    s.at.push_back({4 * kS + 15 * kMs, [] { gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_RUN_COMMAND; }});
    s.at_end = [] { report_wrap("wrap."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_PASSED, value("wrap.state")) << "step " << value("wrap.step");
    EXPECT_GE(value("wrap.controller"), 1);
    EXPECT_GT(value("wrap.total_ticks"), 60); // it waited for the next second
    EXPECT_LE(value("wrap.total_ticks"), 100);
}

// ----- a USB drive mounted while a step starts its child -----

std::string g_drive;    // the drive's image
sim::Nanos g_insert_at; // when the drive goes in (0: after the scrub took its word)
constexpr sim::Nanos kTick = 10 * sim::kMillisecond;

// Service 482 asked for on a commissioned card, watched every tick from a thread above the SD Card
// Thread: when the step wrote the scrub's word (no drive mounted: the step starts its child), when
// the scrub's job step took it (the word gone), whether a drive was mounted then, and the step's and
// the scrub's state a second later. Without a time for the drive, it goes in after the take, and the
// time its mount took is reported.
void watch_the_scrub_start() {
    wait_for_sd_service();
    tx_thread_sleep(100);
    // The chart's reload asked for with the request: the SD Card Thread's pass that takes the
    // request reads the card for a while, the journal's save commits meanwhile, and the pass's
    // second look at the qualification starts the step.
    gIsLoadNewChartLogs = 1;
    report_value("request", SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB, 0, 0));
    wait_until([] { return gJrwFullAddressScrubCommand == JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND; }, 1000);
    report_value("word_at", sim::clock().now() / kTick);
    report_value("mounted_at_word", gIsUsbStickMounted);
    wait_until(
        [] {
            return gJrwFullAddressScrubCommand != JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND ||
                   jrwFullAddressScrubRunning();
        },
        1000);
    report_value("taken_at", sim::clock().now() / kTick);
    report_value("mounted_at_take", gIsUsbStickMounted);
    if (g_insert_at == 0) {
        const sim::Nanos inserted = sim::clock().now();
        sim::board().usb().insert(g_drive);
        wait_until([] { return gIsUsbStickMounted != 0; }, 1000);
        report_value("mount_ticks", (sim::clock().now() - inserted) / kTick);
        return;
    }
    tx_thread_sleep(100);
    report_qualification("after.");
    S_JrwFullAddressScrubStatus scrub;
    SdCardGetJrwFullAddressScrubStatus(&scrub);
    report_value("scrub.state", scrub.State);
    // The drive pulled: the step starts its child again, and the scrub runs.
    sim::board().usb().remove();
    report_value("running", wait_for_workflow(JRW_SDQ_WORKFLOW_RUNNING, 500) &&
                                    wait_until([] { return jrwFullAddressScrubRunning(); }, 500)
                                ? 1
                                : 0);
}

// The step checks for a drive that is not a run's before it writes the scrub's word; the scrub's
// job step, a pass (up to 100 ms) later, checks again. A drive whose mount ends between the two
// makes the step wait for its removal, as the step's own check does: the scrub gives its word back
// and is not started, so it cannot fail the card over the drive. A first boot finds the times;
// the second puts the drive in so that its mount ends in the middle of that window.
TEST_F(DiagnosticsBoot, ADriveMountedAsTheScrubStartsMakesTheStepWaitForItsRemoval) {
    g_drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(g_drive, 16, 16));
    // Each boot starts from the same card and data flash (no journal of the boot before).
    const std::string pristine = commissioned_card("pristine.img", 0x86);
    const std::string card = dir.file("card.img");
    int boots = 0;
    // A boot of a fresh unit (the pristine card, a new data folder) whose card reads slowly, so
    // that the step starts at the pass's second look, with the scrub's start watched.
    const auto fresh_unit_boot = [&](sim::Nanos run_for) {
        std::filesystem::copy_file(pristine, card, std::filesystem::copy_options::overwrite_existing);
        const std::string data = dir.file("data" + std::to_string(++boots));
        std::filesystem::create_directories(data);
        sim::board().config().data_dir = data;
        FirmwareScenario s;
        s.run_for = run_for;
        s.extra_priority = 1;
        s.before_start = [card] {
            sim::board().sd_card().insert(card);
            sim::board().sd_card().timing().read_per_block = 300 * sim::kMicrosecond;
        };
        s.extra_thread = watch_the_scrub_start;
        return s;
    };
    FirmwareScenario probe = fresh_unit_boot(10 * kS);
    g_insert_at = 0;
    ASSERT_EQ(sim::BootEnd::Deadline, boot(probe).end);
    ASSERT_EQ(0, value("request"));
    ASSERT_EQ(0, value("mounted_at_word"));
    const long long word_at = value("word_at");
    const long long taken_at = value("taken_at");
    const long long mount_ticks = value("mount_ticks");
    ASSERT_GT(taken_at, word_at + 2) << "no window between the step's check and the child's: " << word_at
                                     << " " << taken_at;
    ASSERT_GT(mount_ticks, 0);
    std::printf("step's check at tick %lld, child's at %lld, a mount takes %lld ticks\n", word_at, taken_at,
                mount_ticks);
    sim::board().usb().remove();

    // How long a mount takes depends on where the USB Thread's polling stands: the drive goes in
    // earlier and earlier until its mount ends inside the window.
    bool hit = false;
    for (long long at = word_at; !hit && at > word_at - 2 * mount_ticks; --at) {
        FirmwareScenario s = fresh_unit_boot(20 * kS);
        g_insert_at = at * kTick;
        s.at.push_back({g_insert_at, [] { sim::board().usb().insert(g_drive); }});
        ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
        sim::board().usb().remove();
        hit = value("word_at") == word_at && value("mounted_at_word") == 0 && value("mounted_at_take") == 1;
        if (!hit) {
            continue;
        }
        std::printf("the drive put in at tick %lld was mounted between the two checks\n", at);
        EXPECT_EQ(JRW_SDQ_WORKFLOW_WAITING, value("after.workflow"));
        EXPECT_EQ(JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED, value("after.reason"));
        EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_IDLE, value("scrub.state"))
            << "the scrub was started beside the drive";
        EXPECT_EQ(1, value("running"));
    }
    EXPECT_TRUE(hit) << "no drive was mounted between the step's check and the child's";
}

} // namespace
} // namespace tlq::test
