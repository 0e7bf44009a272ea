// Single leaves 481 to 487 run alone: each records its result under its leaf, shows its leaf and
// its progress while it runs, and ends the run complete when it passes. The children are played
// through their command words and status blocks, the endurance run started by its host.
#include "tests/qualification/endurance_unit.h"

namespace tlq::test {
namespace {

class LeafSequencing : public EnduranceUnit {};

struct LeafCase {
    const char* name;
    std::uint32_t service;
    // Plays the child once it was started (or starts the host's run); null: nothing to play.
    void (*play)();
    std::uint32_t work_completed, work_total;
};

void play_scrub() {
    ASSERT_EQ(JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, gJrwFullAddressScrubCommand);
    gJrwFullAddressScrubCommand = 0;
    gJrwFullAddressScrubStatus = {};
    gJrwFullAddressScrubStatus.State = JRW_FULL_ADDRESS_SCRUB_PASSED;
    gJrwFullAddressScrubStatus.TotalSectors = 4096;
    gJrwFullAddressScrubStatus.CompletedSectors = 4096;
}

void play_lane() {
    ASSERT_EQ(JRW_LANE_DIAGNOSTIC_RUN_COMMAND, gJrwLaneDiagnosticCommand);
    gJrwLaneDiagnosticCommand = 0;
    gJrwLaneDiagnosticStatus.State = JRW_LANE_DIAGNOSTIC_PASSED;
    gJrwLaneDiagnosticStatus.Passed = JRW_LANE_DIAG_ALL;
}

void play_wrap() {
    ASSERT_EQ(JRW_WRAP_DIAGNOSTIC_RUN_COMMAND, gJrwWrapDiagnosticCommand);
    gJrwWrapDiagnosticCommand = 0;
    gJrwWrapDiagnosticStatus.State = JRW_WRAP_DIAGNOSTIC_PASSED;
    gJrwWrapDiagnosticStatus.RecordsPlanned = 64;
    gJrwWrapDiagnosticStatus.RecordsAppended = 64;
}

// The host's endurance run, held after its first record and then stopped: the single leaf ends
// inconclusive (its whole run: EnduranceLeaf.SingleLeafCompletesWithTheHostsRun).
void play_endurance() {
    const S_Jrw2EnduranceBaselineRequest r = EnduranceUnit::valid_request(1);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
    serviceJrw2EnduranceBaseline();
    serviceJrw2EnduranceBaseline();
}

TEST_F(LeafSequencing, SingleLeavesRecordTheirResultUnderTheirLeaf) {
    const LeafCase cases[] = {
        {"identity", JRW_SDQ_SERVICE_IDENTITY, nullptr, 2, 2},
        {"scrub", JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB, play_scrub, 4096, 4096},
        {"initialize on a ready card", JRW_SDQ_SERVICE_INITIALIZE, nullptr, 0, 0},
        {"lane", JRW_SDQ_SERVICE_LANE_DIAGNOSTIC, play_lane, 10, 10},
        {"wrap", JRW_SDQ_SERVICE_WRAP_RECLAIM, play_wrap, 64, 64},
    };
    std::uint32_t serial = 0x50;
    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.name);
        ready_card(serial++);
        gSeconds2017 = gSeconds2017 + 60;
        ASSERT_EQ(0u, request(c.service));
        passes(2);
        const std::uint32_t leaf = c.service - JRW_SDQ_SERVICE_IDENTITY;
        EXPECT_EQ(leaf, status().CurrentLeaf);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_MODE_INDIVIDUAL), status().Mode);
        if (c.play != nullptr) {
            EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
            c.play();
        }
        passes(4);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
        EXPECT_EQ(0u, status().CurrentStep);
        EXPECT_EQ(0u, status().CompletedStepMask);
        const S_JrwSdQualificationLeafResult& r = status().Result[leaf];
        EXPECT_EQ(JRW_SDQ_RESULT_PASS, r.TechnicalResult);
        EXPECT_EQ(JRW_SDQ_METHOD_ACCEPT, r.MethodResult);
        EXPECT_EQ(JRW_SDQ_EVIDENCE_INCOMPLETE, r.EvidenceResult);
        EXPECT_EQ(c.work_completed, r.WorkCompleted);
        EXPECT_EQ(c.work_total, r.WorkTotal);
        if (c.work_total != 0) {
            EXPECT_EQ(1000u, status().ProgressPermille);
        }
        for (std::uint32_t other = 0; other < JRW_SDQ_RESULT_COUNT; ++other) {
            if (other != leaf) {
                EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, status().Result[other].TechnicalResult) << other;
            }
        }
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
}

// The endurance leaf waits for its host to start the run, then follows the host's run with its
// progress; the host's stop ends it inconclusive.
TEST_F(LeafSequencing, EnduranceLeafFollowsTheHostsRunToItsStop) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_ENDURANCE));
    passes(3);
    ASSERT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
    EXPECT_EQ(6u, status().CurrentLeaf);
    play_endurance();
    passes(1);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(1u, status().Result[6].WorkCompleted);
    EXPECT_EQ(129600u, status().Result[6].WorkTotal);
    EXPECT_EQ(0u, status().ProgressPermille); // 1 of 129,600
    const S_Jrw2EnduranceBaselineStatus& e = gJrw2EnduranceBaselineStatus;
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceStop(e.RequestId, e.RunId, 1));
    serviceJrw2EnduranceBaseline();
    passes(3);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_REASON_LEAF_FAILED), status().TerminalReason);
    EXPECT_EQ(JRW_SDQ_RESULT_INCONCLUSIVE, status().Result[6].TechnicalResult);
}

} // namespace
} // namespace tlq::test
