// The qualification's endurance leaf (service 487, step 7 of a full run) over the real endurance
// run: the run's request built from the qualification run, the run followed to its end with its
// progress, the single leaf started by its host, the outcomes that end the step, and an abort that
// stops the run at its boundary.
#include "tests/qualification/endurance_unit.h"

namespace tlq::test {
namespace {

class EnduranceLeaf : public EnduranceUnit {
  public:
    // One pass of the SD Card Thread as far as the qualification and the endurance run go: the
    // qualification, the work unit (a pass that took no record), the qualification again; then
    // the configuration save a pass asked for.
    static void sd_pass() {
        SdCardServiceJrwQualification();
        serviceJrw2EnduranceBaseline();
        SdCardServiceJrwQualification();
        serve_save();
    }
    static void sd_passes(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            sd_pass();
        }
    }

    // A full run with the endurance step, taken by hand to step 7 with the earlier steps passed.
    void full_run_at_step_seven(std::uint32_t flags = JRW_SDQ_SESSION_INCLUDE_487) {
        ready_card();
        ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_RUN, flags));
        passes(3);
        ASSERT_EQ(1u, status().CurrentStep);
        gJrwFullAddressScrubCommand = 0; // the scrub's step left behind: the step of interest is 7
        gJrwSdqLeafIssued = false;
        S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
        for (std::uint32_t step = 1; step < 7; ++step) {
            s.Result[step].TechnicalResult = JRW_SDQ_RESULT_PASS;
        }
        s.CurrentStep = 7;
        s.CurrentLeaf = JRW_SDQ_LEAF_ENDURANCE;
        s.CompletedStepMask = 0x7F;
        jrwSdqStartCurrentLeaf();
        serve_save();
    }
};

// Step 7 queues the endurance run with the qualification run's identity; the run is followed with
// its progress to its end, and the full run goes on to its verdict. (The whole run of 129,600
// records in a full run on the simulated unit: FullRunBoot.RunWithTheEnduranceStepToItsVerdict.)
TEST_F(EnduranceLeaf, FullRunWithTheEnduranceStepCompletes) {
    full_run_at_step_seven();
    ASSERT_TRUE(gJrw2EnduranceStartPending);
    const S_Jrw2EnduranceBaselineRequest& r = gJrw2EndurancePendingRequest;
    const std::uint32_t crc = jrw_crc32(status().CidRaw, 16);
    const std::uint32_t request_id[4] = {0x53445152u, status().RunId, jrwSdqProfileIdentity(), crc};
    const std::uint32_t run_id[4] = {0x53445145u, status().RunId, 2u, crc};
    EXPECT_EQ(0, std::memcmp(request_id, r.RequestId, 16));
    EXPECT_EQ(0, std::memcmp(run_id, r.RunId, 16));
    EXPECT_EQ(kWitness[0], r.BootSessionWitness[0]);
    EXPECT_EQ(static_cast<std::uint64_t>(kUnitNow) + 345600u, r.AuthorizationExpiresAt);
    EXPECT_EQ(0, std::memcmp(r.CidRaw, status().CidRaw, 16));
    EXPECT_TRUE(jrw2EnduranceBytesAllZero(r.FirmwareBundleSha256, 96)); // the internal path needs none
    EXPECT_EQ(0u, r.Reserved);

    sd_passes(1000);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(7u, status().CurrentStep);
    EXPECT_EQ(6u, status().CurrentLeaf);
    const std::uint32_t committed = gJrw2EnduranceBaselineStatus.RecordsCommitted;
    EXPECT_EQ(committed, status().WorkCompleted);
    EXPECT_EQ(129600u, status().WorkTotal);
    EXPECT_EQ(committed * 1000u / 129600u, status().ProgressPermille);
    EXPECT_EQ(committed, status().Result[7].WorkCompleted);

    // The run's end, played here (the single leaf below runs it whole).
    S_Jrw2EnduranceBaselineStatus& e = gJrw2EnduranceBaselineStatus;
    e.State = JRW2_ENDURANCE_BASELINE_COMPLETED;
    e.RecordsCommitted = 129600;
    sd_passes(2);
    const S_JrwSdQualificationLeafResult& step7 = status().Result[7];
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, step7.TechnicalResult);
    EXPECT_EQ(JRW_SDQ_METHOD_ACCEPT, step7.MethodResult);
    EXPECT_EQ(129600u, step7.WorkCompleted);
    // Step 8, the second scrub, started; played here; then step 9 (identity) ends the run.
    EXPECT_EQ(8u, status().CurrentStep);
    EXPECT_EQ(800u, status().ProgressPermille);
    EXPECT_EQ(0xFFu, status().CompletedStepMask);
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, gJrwFullAddressScrubCommand);
    gJrwFullAddressScrubCommand = 0;
    gJrwFullAddressScrubStatus.State = JRW_FULL_ADDRESS_SCRUB_PASSED;
    gJrwFullAddressScrubStatus.FailedSectors = 0;
    gJrwFullAddressScrubStatus.RetryRecoveredSectors = 0;
    passes(4);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(10u, status().CurrentStep);
    EXPECT_EQ(0x3FFu, status().CompletedStepMask);
    EXPECT_EQ(1000u, status().ProgressPermille);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[9].TechnicalResult);
}

// Service 487 alone waits for its host; once the host's run is seen active the leaf runs, and the
// run's completion completes the leaf.
TEST_F(EnduranceLeaf, SingleLeafCompletesWithTheHostsRun) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_ENDURANCE));
    sd_passes(4);
    ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
    ASSERT_EQ(kWhy(JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED), status().TerminalReason);
    EXPECT_FALSE(jrw2EnduranceStartPendingOrActive()); // nothing happens on the card by itself
    const S_Jrw2EnduranceBaselineRequest r = valid_request(1);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
    sd_passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_NONE), status().TerminalReason);
    sd_passes(129600);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    const S_JrwSdQualificationLeafResult& leaf = status().Result[6];
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, leaf.TechnicalResult);
    EXPECT_EQ(JRW_SDQ_METHOD_ACCEPT, leaf.MethodResult);
    EXPECT_EQ(129600u, leaf.WorkCompleted);
    EXPECT_EQ(129600u, leaf.WorkTotal);
    EXPECT_EQ(1000u, status().ProgressPermille);
    EXPECT_EQ(0u, gRamConfig.Log_Spares[0]);
}

// How the endurance run's end ends the step.
TEST_F(EnduranceLeaf, RunOutcomesEndTheStep) {
    struct Case {
        const char* name;
        void (*end_the_run)(const S_Jrw2EnduranceBaselineRequest&);
        std::uint32_t result;
    };
    const Case cases[] = {
        {"failed", [](const S_Jrw2EnduranceBaselineRequest&) { gJrw2EnduranceBaselineMismatchCount += 1; },
         JRW_SDQ_RESULT_FAIL},
        {"blocked", [](const S_Jrw2EnduranceBaselineRequest&) { gJrwLaneDiagnosticCommand = 0x4A4C4401; },
         JRW_SDQ_RESULT_INCONCLUSIVE},
        {"stopped by its host",
         [](const S_Jrw2EnduranceBaselineRequest& r) {
             ASSERT_EQ(0u, SdCardRequestJrw2EnduranceStop(r.RequestId, r.RunId, 9));
         },
         JRW_SDQ_RESULT_INCONCLUSIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSeconds2017 = gSeconds2017 + 60; // a run id of its own for each run
        full_run_at_step_seven();
        const S_Jrw2EnduranceBaselineRequest r = gJrw2EndurancePendingRequest;
        sd_passes(3);
        ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
        c.end_the_run(r);
        sd_passes(3);
        gJrwLaneDiagnosticCommand = 0;
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
        EXPECT_EQ(kWhy(JRW_SDQ_REASON_LEAF_FAILED), status().TerminalReason);
        EXPECT_EQ(c.result, status().Result[7].TechnicalResult);
        EXPECT_EQ(kWhy(JRW_SDQ_REASON_LEAF_FAILED), status().Result[7].Reason);
        EXPECT_EQ(0x7Fu, status().CompletedStepMask);
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
}

// A run refused at its start is never seen active: the step stays running until the operator
// stops the run. The same qualification run cannot start its endurance run twice.
TEST_F(EnduranceLeaf, RunRefusedAtItsStartLeavesTheStepRunning) {
    full_run_at_step_seven();
    gJrw2EndurancePendingRequest.BootSessionWitness[0] ^= 1;
    sd_passes(5);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW2_ENDURANCE_BASELINE_BLOCKED),
              gJrw2EnduranceBaselineStatus.State);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, status().Result[7].TechnicalResult);
    EXPECT_EQ(0x1Du, jrwSdqRequestEnduranceChild()); // the same ids again
    ASSERT_EQ(0u, SdCardRequestJrwQualificationAbort(JRW_SDQ_ABORT_CONFIRMATION));
    sd_passes(2);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_ABANDONED), status().TerminalReason);
}

// An abort during the endurance step asks the run to stop at its boundary; the run then ends
// blocked as abandoned, the step not run.
TEST_F(EnduranceLeaf, AbortStopsTheRunAtItsBoundary) {
    full_run_at_step_seven();
    sd_passes(10);
    ASSERT_EQ(static_cast<std::uint32_t>(JRW2_ENDURANCE_BASELINE_RUNNING),
              gJrw2EnduranceBaselineStatus.State);
    ASSERT_EQ(0u, SdCardRequestJrwQualificationAbort(JRW_SDQ_ABORT_CONFIRMATION));
    SdCardServiceJrwQualification();
    EXPECT_EQ(1u, gJrw2EnduranceStopRequestedSequence);
    EXPECT_TRUE(gJrwSdqAbortStopIssued);
    serviceJrw2EnduranceBaseline();
    EXPECT_EQ(static_cast<std::uint32_t>(JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN),
              gJrw2EnduranceBaselineStatus.State);
    EXPECT_EQ(1u, gJrw2EnduranceBaselineStatus.StopAcknowledgedSequence);
    sd_passes(2);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_ABANDONED), status().TerminalReason);
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, status().Result[7].TechnicalResult);
    EXPECT_FALSE(gJrwSdqAbortRequested);
}

// Without the session flag the step is passed over and no endurance run starts.
TEST_F(EnduranceLeaf, StepWithoutTheSessionFlagIsBypassed) {
    full_run_at_step_seven(0);
    EXPECT_FALSE(jrw2EnduranceStartPendingOrActive());
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_BYPASS), status().Result[7].Reason);
    EXPECT_EQ(8u, status().CurrentStep);
    EXPECT_EQ(0x1Du, jrwSdqRequestEnduranceChild());
}

} // namespace
} // namespace tlq::test
