// The lane and wrap diagnostics on the whole firmware, driven through their RAM command words as a
// test host drives them, with the card read back afterwards by the store's reader: the lane
// diagnostic passing with the Control Thread running on; the wrap on the qualification layout
// (its 16 retained records, its export staged and released), cancelled after some appends, and
// finished between two runs of the Control Thread.
#include <map>

#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardExport.h"
#include "tests/qualification/qualification_boot.h"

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

} // namespace
} // namespace tlq::test
