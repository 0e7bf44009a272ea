// The power-cut diagnostic on the whole firmware, driven through its RAM command word as a test
// host drives it: the SD Card Thread holds at the armed boundary while the other threads run on;
// a cancel releases the hold and the record completes; a power cut at the hold of each of the
// eight boundaries, then the recovery after the reboot, which finds the records before the cut
// intact, the interrupted record absent (or durable but unacknowledged at the commit's final
// write), and the store taking a new record. The card is read back by the store's reader.
#include <map>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "sim/core/power.h"
#include "tests/qualification/qualification_boot.h"

namespace tlq::test {
namespace {

void report_power_cut(const std::string& prefix) {
    S_JrwPowerCutDiagnosticStatus s;
    SdCardGetJrwPowerCutDiagnosticStatus(&s);
    const auto put = [&prefix](const std::string& key, long long value) {
        report_value(prefix + key, value);
    };
    put("state", s.State);
    put("boundary", s.Boundary);
    put("status", s.JrwStatus);
    put("step", s.FirstFailureStep);
    put("interrupted", static_cast<long long>(s.InterruptedSequence));
    put("target_block", static_cast<long long>(s.TargetLogicalBlock));
    put("target_lane", s.TargetLane);
    put("writes", s.WritesObserved);
    put("controller", s.ControllerRunDelta);
    put("hmi", s.HmiRunDelta);
    put("absent", s.InterruptedRecordAbsent);
    put("replaced", s.InterruptedRecordReplaced);
    put("durable", s.InterruptedRecordDurableUnacknowledged);
    put("prior", s.PriorRecordStatus);
    put("recovery", static_cast<long long>(s.RecoverySequence));
    put("recovery_mask", s.RecoveryLaneMask);
}

bool power_cut_state_is(E_JrwPowerCutDiagnosticState state, std::uint32_t budget) {
    return wait_until(
        [state] {
            S_JrwPowerCutDiagnosticStatus s;
            SdCardGetJrwPowerCutDiagnosticStatus(&s);
            return s.State == state;
        },
        budget);
}

void cut_power(void*) {
    sim::power().power_cut_now();
}

// The markers of the test records of a card image, by sequence.
std::map<std::uint64_t, std::uint32_t> markers(const std::vector<StoredRecord>& records) {
    std::map<std::uint64_t, std::uint32_t> out;
    for (const StoredRecord& r : records) {
        if (r.type == STRT && r.payload.size() == sizeof(S_LogRecord)) {
            S_LogRecord record;
            std::memcpy(&record, r.payload.data(), sizeof(record));
            out[r.sequence] = record.Spares[0];
        }
    }
    return out;
}

class PowerCutBoot : public SdServiceBoot {};

// The hold keeps the SD Card Thread (no record is taken) while the control and HMI threads run
// on; the cancel lets the interrupted record complete and gives the card back to logging.
TEST_F(PowerCutBoot, HoldUntilCancelledWhileTheOtherThreadsRunOn) {
    const std::string card = commissioned_card("card.img", 0x61);
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND;
        report_value("held", power_cut_state_is(JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER, 500) ? 1 : 0);
        const std::uint32_t completed = gSdLogRecordsCompleted;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const S_LogRecord r = test_record(i);
            report_value("submitted" + std::to_string(i), SdCardSubmitLogRecord(&r));
        }
        tx_thread_sleep(300); // three seconds held
        report_value("taken_while_held", gSdLogRecordsCompleted - completed);
        report_power_cut("held.");
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_CANCEL_COMMAND;
        report_value("cancelled", power_cut_state_is(JRW_POWER_CUT_DIAGNOSTIC_CANCELLED, 100) ? 1 : 0);
        wait_until([completed] { return gSdLogRecordsCompleted - completed >= 3; }, 200);
        report_value("taken_after", gSdLogRecordsCompleted - completed);
    };
    s.at_end = [] {
        report_power_cut("end.");
        report_sd_state("end.");
        report_value("end.word", gJrwPowerCutDiagnosticCommand);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(1, value("held"));
    EXPECT_EQ(0, value("taken_while_held"));
    EXPECT_GE(value("held.controller"), 3);
    EXPECT_EQ(1, value("cancelled"));
    EXPECT_EQ(3, value("taken_after"));
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_CANCELLED, value("end.state"));
    EXPECT_EQ(0, value("end.word"));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
    EXPECT_EQ(JRW_MEDIA_STATE_JRW_READY, value("end.media"));
    // The interrupted record completed in all three lanes, and the records after it were stored.
    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, stored));
    const std::map<std::uint64_t, std::uint32_t> m = markers(stored);
    const std::uint64_t interrupted = static_cast<std::uint64_t>(value("held.interrupted"));
    ASSERT_TRUE(m.count(interrupted));
    EXPECT_EQ(JRW_POWER_CUT_PAYLOAD_MARKER, m.at(interrupted));
    EXPECT_EQ(JRW_POWER_CUT_RECOVERY_MARKER, m.at(interrupted - 1));
    EXPECT_EQ(3u, stored_test_records(stored).size());
}

struct BoundaryCase {
    std::uint32_t boundary;
    bool durable; // the interrupted record is on the card after the cut
};

class PowerCutAtEachBoundary : public SdServiceBoot, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(PowerCutAtEachBoundary, RecoveryAfterTheCut) {
    const BoundaryCase c = GetParam();
    const std::string card = commissioned_card("card.img", 0x70 + c.boundary);
    FirmwareScenario cut;
    cut.run_for = 120 * kS;
    cut.before_start = [card] { sim::board().sd_card().insert(card); };
    cut.extra_thread = [c] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        // A periodic record first: the recovery reads the record before the interrupted one, which
        // the arms of the boundaries that need no setup records leave as they find it.
        S_LogRecord periodic;
        AppLogRecordFill(&periodic, STRT, gSeconds2017, 37.0f, 36.9f, 0, 0);
        const std::uint32_t completed = gSdLogRecordsCompleted;
        SdCardSubmitLogRecord(&periodic);
        wait_until([completed] { return gSdLogRecordsCompleted != completed; });
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND + c.boundary - 1u;
        if (!power_cut_state_is(JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER, 6000)) {
            report_power_cut("held.");
            return;
        }
        tx_thread_sleep(150);
        report_power_cut("held.");
        sim::clock().schedule_hardware(sim::clock().now() + kMs, 0, cut_power, nullptr, "power cut");
    };
    ASSERT_EQ(sim::BootEnd::PowerCut, boot(cut).end)
        << "state " << value("held.state") << " step " << value("held.step");
    EXPECT_EQ(c.boundary, value("held.boundary"));
    EXPECT_GE(value("held.controller"), 1);
    const long long interrupted = value("held.interrupted");
    ASSERT_GE(interrupted, 2);

    FirmwareScenario recover;
    recover.run_for = 10 * kS;
    recover.before_start = [card] { sim::board().sd_card().insert(card); };
    recover.extra_thread = [c, interrupted] {
        wait_for_sd_service();
        gJrwPowerCutRecoveryExpectedSequence = static_cast<std::uint64_t>(interrupted);
        gJrwPowerCutRecoveryBoundary = c.boundary;
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_RECOVER_COMMAND;
        wait_until(
            [] {
                S_JrwPowerCutDiagnosticStatus s;
                SdCardGetJrwPowerCutDiagnosticStatus(&s);
                return s.State == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED ||
                       s.State == JRW_POWER_CUT_DIAGNOSTIC_FAILED;
            },
            500);
        report_power_cut("recovery.");
        report_sd_state("recovery.");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(recover).end);
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, value("recovery.state"))
        << "step " << value("recovery.step") << " status " << value("recovery.status");
    EXPECT_EQ(c.durable ? 0 : 1, value("recovery.absent"));
    EXPECT_EQ(c.durable ? 1 : 0, value("recovery.durable"));
    EXPECT_EQ(0, value("recovery.replaced"));
    EXPECT_EQ(7, value("recovery.recovery_mask"));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("recovery.card"));

    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, stored));
    const std::map<std::uint64_t, std::uint32_t> m = markers(stored);
    const std::uint64_t recovery = static_cast<std::uint64_t>(value("recovery.recovery"));
    ASSERT_TRUE(m.count(recovery));
    EXPECT_EQ(JRW_POWER_CUT_RECOVERY_MARKER, m.at(recovery));
    ASSERT_TRUE(m.count(static_cast<std::uint64_t>(interrupted)));
    EXPECT_EQ(c.durable ? JRW_POWER_CUT_PAYLOAD_MARKER : JRW_POWER_CUT_RECOVERY_MARKER,
              m.at(static_cast<std::uint64_t>(interrupted)));
    EXPECT_EQ(c.durable ? static_cast<std::uint64_t>(interrupted) + 1
                        : static_cast<std::uint64_t>(interrupted),
              recovery);
    // Every record before the cut is there, with no gap.
    for (std::uint64_t q = 1; q < static_cast<std::uint64_t>(interrupted); ++q) {
        bool found = false;
        for (const StoredRecord& r : stored) {
            found = found || r.sequence == q;
        }
        EXPECT_TRUE(found) << q;
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PowerCutAtEachBoundary,
                         ::testing::Values(BoundaryCase{1, false}, BoundaryCase{2, false},
                                           BoundaryCase{3, true}, BoundaryCase{4, false},
                                           BoundaryCase{5, false}, BoundaryCase{6, false},
                                           BoundaryCase{7, false}, BoundaryCase{8, false}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) {
                             return "Boundary" + std::to_string(info.param.boundary);
                         });

} // namespace
} // namespace tlq::test
