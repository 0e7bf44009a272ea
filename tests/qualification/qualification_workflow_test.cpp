// The workflow engine driven pass by pass: requests consumed or refused, leaves started, their
// children followed to a result, the full run advanced, and the run restored from its journal.
// The children are played by the test through their command words and status blocks.
#include "qualification/JrwWrapDiagnostic.h"
#include "tests/qualification/qualification_unit.h"
#include "tests/support/exploration.h"

namespace tlq::test {
namespace {

class QualificationWorkflow : public QualificationUnit {
  public:
    // The scrub takes its word and ends in `state`.
    static void scrub_ends(E_JrwFullAddressScrubState state, std::uint32_t failed = 0,
                           std::uint32_t retried = 0) {
        gJrwFullAddressScrubCommand = 0;
        gJrwFullAddressScrubStatus.State = state;
        gJrwFullAddressScrubStatus.TotalSectors = 1000;
        gJrwFullAddressScrubStatus.CompletedSectors = 1000;
        gJrwFullAddressScrubStatus.FailedSectors = failed;
        gJrwFullAddressScrubStatus.RetryRecoveredSectors = retried;
    }
};

TEST_F(QualificationWorkflow, IdentityLeafCompletesASingleRun) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_IDENTITY, 0, 0));
    SdCardServiceJrwQualification();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_PAUSING), status().WorkflowState);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_MODE_INDIVIDUAL), status().Mode);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_DISPOSITION_IN_PROGRESS), status().FinalDisposition);
    EXPECT_EQ(0, std::memcmp(status().CidRaw, identity().Raw, 16));
    // The journal of the new run, saved before the leaf starts.
    EXPECT_EQ(JRW_SDQ_JOURNAL_MAGIC, gRamConfig.Log_Spares[0]);
    EXPECT_EQ(0x2u | 1u << 4 | 1u << 7, gRamConfig.Log_Spares[1]);
    EXPECT_EQ(kUnitNow, gRamConfig.Log_Spares[2]);
    EXPECT_EQ(jrwSdqProfileIdentity(), gRamConfig.Log_Spares[3]);
    EXPECT_EQ(identity().Raw[0], gRamConfig.Log_Spares[4] & 0xFF);
    passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_NONE), status().TerminalReason);
    const S_JrwSdQualificationLeafResult& r = status().Result[0];
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, r.TechnicalResult);
    EXPECT_EQ(JRW_SDQ_METHOD_ACCEPT, r.MethodResult);
    EXPECT_EQ(JRW_SDQ_EVIDENCE_INCOMPLETE, r.EvidenceResult);
    EXPECT_EQ(2u, r.WorkCompleted);
    EXPECT_EQ(2u, r.WorkTotal);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_DISPOSITION_EVIDENCE_INCOMPLETE), status().FinalDisposition);
    EXPECT_EQ(0u, gRamConfig.Log_Spares[0]); // the terminal save erased the journal
    EXPECT_EQ(gRamConfig.Sys_UpdateCount, status().JournalGeneration);
}

TEST_F(QualificationWorkflow, RefusedRequestsLeaveThePreviousRunVisible) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_IDENTITY, 0, 0));
    passes(4);
    ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    const std::uint32_t run = status().RunId;
    struct Case {
        const char* name;
        std::uint32_t service, confirmation;
        std::uint32_t scrub_word;
        bool identity;
        std::uint32_t reason;
    };
    const Case cases[] = {
        {"full run unconfirmed", 489, 0, 0, true, JRW_SDQ_REASON_DESTRUCTIVE_CONFIRMATION_REQUIRED},
        {"initialize unconfirmed", 483, 7, 0, true, JRW_SDQ_REASON_DESTRUCTIVE_CONFIRMATION_REQUIRED},
        {"scrub busy", 481, 0, JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, true,
         JRW_SDQ_REASON_CONFLICTING_OPERATION},
        {"identity lost", 482, 0, 0, false, JRW_SDQ_REASON_IDENTITY_UNAVAILABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gJrwFullAddressScrubCommand = c.scrub_word;
        gSdCardDetectionStatus.IdentityValid = c.identity ? 1 : 0;
        ASSERT_EQ(0u, request(c.service, 0, c.confirmation));
        SdCardServiceJrwQualification();
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
        EXPECT_EQ(c.reason, status().TerminalReason);
        EXPECT_EQ(run, status().RunId);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_MODE_INDIVIDUAL), status().Mode);
        EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[0].TechnicalResult);
        EXPECT_EQ(0u, gRamConfig.Log_Spares[0]);
        EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    }
}

// Evidence asked for while no drive is mounted any more at the consumption: the block is cleared
// and nothing starts.
TEST_F(QualificationWorkflow, EvidenceWithoutADriveClearsTheBlock) {
    ready_card();
    gIsUsbStickMounted = 1;
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_RUN, JRW_SDQ_SESSION_USB_EVIDENCE));
    gIsUsbStickMounted = 0;
    gJrwSdQualificationStatus.RunId = 99;
    SdCardServiceJrwQualification();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_NOT_STARTED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED), status().TerminalReason);
    EXPECT_EQ(0u, status().RunId);
    EXPECT_EQ(2u, status().AbiVersion);
    EXPECT_EQ(468u, status().ObjectSize);
    EXPECT_EQ(0u, gRamConfig.Log_Spares[0]);
}

TEST_F(QualificationWorkflow, InitializeLeafOnAReadyCardPassesWithoutWork) {
    ready_card();
    const std::uint64_t acknowledged = gJrwMediaStatus.AcknowledgedRecords;
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_INITIALIZE));
    passes(4);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[2].TechnicalResult);
    EXPECT_EQ(0u, status().Result[2].WorkTotal);
    EXPECT_FALSE(gJrwInitializeRequested);
    EXPECT_EQ(acknowledged, gJrwMediaStatus.AcknowledgedRecords);
}

// A blank card is commissioned through the initialization the leaf arms; the leaf follows it to
// its end.
TEST_F(QualificationWorkflow, InitializeLeafCommissionsABlankCard) {
    blank_card();
    ASSERT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN),
              static_cast<std::uint32_t>(gJrwMediaStatus.State));
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_INITIALIZE));
    passes(2);
    ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_TRUE(gJrwInitializeRequested);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_REQUEST_PENDING), gJrwInitializationStatus.State);
    initializeJrwWholeCard(); // the job step
    passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[2].TechnicalResult);
    EXPECT_EQ(11u, status().Result[2].WorkCompleted);
    EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
}

TEST_F(QualificationWorkflow, SingleCoordinatorLeavesWaitForTheirHost) {
    for (const std::uint32_t service : {JRW_SDQ_SERVICE_CONTROLLED_RECOVERY, JRW_SDQ_SERVICE_ENDURANCE}) {
        SCOPED_TRACE(service);
        ready_card(service);
        ASSERT_EQ(0u, request(service));
        passes(6);
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
        EXPECT_EQ(kWhy(JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED), status().TerminalReason);
        EXPECT_TRUE(gJrwSdqLeafIssued);
        EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
        // Neither an abandon (a leaf is issued) nor an abort (a single leaf) ends it.
        EXPECT_EQ(0x1Du, SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION));
        EXPECT_EQ(0x1Du, SdCardRequestJrwQualificationAbort(JRW_SDQ_ABORT_CONFIRMATION));
        gJrwSdqLeafIssued = false;
        gRamConfig.Log_Spares[0] = 0;
        gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
}

// The scrub leaf of a full run: its word written at the start, progress followed, and a result an
// earlier scrub left in the status never taken for the new one.
TEST_F(QualificationWorkflow, ScrubStepIsJudgedOnItsOwnRun) {
    ready_card();
    scrub_ends(JRW_FULL_ADDRESS_SCRUB_PASSED); // an earlier host scrub
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_RUN));
    passes(4); // step 0 (identity) passes, step 1 starts
    ASSERT_EQ(1u, status().CurrentStep);
    ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, gJrwFullAddressScrubCommand);
    EXPECT_EQ(1u, status().CompletedStepMask);
    passes(3);
    EXPECT_EQ(1u, status().CurrentStep); // the word is not taken yet: the old PASSED counts for nothing
    gJrwFullAddressScrubCommand = 0;
    gJrwFullAddressScrubStatus.State = JRW_FULL_ADDRESS_SCRUB_RUNNING;
    gJrwFullAddressScrubStatus.CompletedSectors = 250;
    passes(1);
    EXPECT_EQ(250u, status().WorkCompleted);
    EXPECT_EQ(250u, status().ProgressPermille);
    scrub_ends(JRW_FULL_ADDRESS_SCRUB_PASSED, 0, 64); // read only after retries
    passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_LEAF_FAILED), status().TerminalReason);
    EXPECT_EQ(JRW_SDQ_RESULT_FAIL, status().Result[1].TechnicalResult);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE),
              status().FinalDisposition);
}

// The full run through its steps with the children passing, the endurance step bypassed.
TEST_F(QualificationWorkflow, FullRunWithoutEnduranceBypassesStepSeven) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_RUN));
    passes(4);
    ASSERT_EQ(1u, status().CurrentStep);
    scrub_ends(JRW_FULL_ADDRESS_SCRUB_PASSED);
    passes(4); // step 2 passes at once on a ready card, step 3 (identity) too, step 4 starts
    ASSERT_EQ(4u, status().CurrentStep);
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_RUN_COMMAND, gJrwLaneDiagnosticCommand);
    gJrwLaneDiagnosticCommand = 0;
    gJrwLaneDiagnosticStatus.State = JRW_LANE_DIAGNOSTIC_PASSED;
    gJrwLaneDiagnosticStatus.Passed = JRW_LANE_DIAG_ALL;
    passes(2);
    ASSERT_EQ(5u, status().CurrentStep);
    EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_RUN_COMMAND, gJrwWrapDiagnosticCommand);
    EXPECT_EQ(10u, status().Result[4].WorkCompleted);
    // Pretend the wrap passed and skip the controlled recovery of step 6 by hand: the step of
    // interest is 7.
    gJrwSdqLeafIssued = false;
    gJrwWrapDiagnosticCommand = 0;
    gJrwSdQualificationStatus.CurrentStep = 7;
    gJrwSdQualificationStatus.CurrentLeaf = 6;
    gJrwSdQualificationStatus.CompletedStepMask = 0x7F;
    jrwSdqStartCurrentLeaf();
    serve_save();
    const S_JrwSdQualificationLeafResult& r = status().Result[7];
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_BYPASS), r.Reason);
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, r.TechnicalResult);
    EXPECT_EQ(JRW_SDQ_METHOD_NOT_EVALUATED, r.MethodResult);
    EXPECT_EQ(JRW_SDQ_EVIDENCE_INCOMPLETE, r.EvidenceResult);
    EXPECT_EQ(0xFFu, status().CompletedStepMask);
    EXPECT_EQ(8u, status().CurrentStep);
    passes(1);
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, gJrwFullAddressScrubCommand); // step 8: the second scrub
    scrub_ends(JRW_FULL_ADDRESS_SCRUB_PASSED);
    passes(4);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(10u, status().CurrentStep);
    EXPECT_EQ(0x3FFu, status().CompletedStepMask);
    EXPECT_EQ(1000u, status().ProgressPermille);
}

// An abort waits for the child's own stop: the scrub's cancel word is sent, and once the scrub
// ended the run is blocked as abandoned with the step not run.
TEST_F(QualificationWorkflow, AbortStopsTheScrubAtItsBoundary) {
    ready_card();
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_RUN));
    passes(4);
    gJrwFullAddressScrubCommand = 0;
    gJrwFullAddressScrubStatus.State = JRW_FULL_ADDRESS_SCRUB_RUNNING;
    ASSERT_EQ(0u, SdCardRequestJrwQualificationAbort(JRW_SDQ_ABORT_CONFIRMATION));
    passes(1);
    EXPECT_EQ(JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND, gJrwFullAddressScrubCommand);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    scrub_ends(JRW_FULL_ADDRESS_SCRUB_CANCELLED);
    passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_ABANDONED), status().TerminalReason);
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, status().Result[1].TechnicalResult);
    EXPECT_FALSE(gJrwSdqAbortRequested);
    EXPECT_EQ(0u, gRamConfig.Log_Spares[0]);
}

// ----- restore -----

class QualificationRestore : public QualificationWorkflow {
  public:
    void restore() {
        SdCardInitializeJrwQualification();
        ASSERT_TRUE(gJrwSdqRestorePending);
        ASSERT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
        SdCardServiceJrwQualification();
    }
    std::uint8_t cid[16] = {};
};

TEST_F(QualificationRestore, JournalsAfterAReboot) {
    struct Case {
        const char* name;
        std::uint32_t state, mode, step, mask, flags;
        bool other_profile, other_card;
        std::uint32_t workflow, reason, leaf;
    };
    const Case cases[] = {
        {"paused leaf", 2, 1, 3, 0, 0, false, false, JRW_SDQ_WORKFLOW_PAUSED,
         JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED, 3},
        {"wrap step interrupted", 1, 2, 5, 0x1F, 0, false, false, JRW_SDQ_WORKFLOW_BLOCKED,
         JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, 4},
        {"recovery step without checkpoint", 1, 2, 6, 0x3F, 0, false, false, JRW_SDQ_WORKFLOW_BLOCKED,
         JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, 5},
        {"other firmware", 1, 2, 5, 0x1F, 0, true, false, JRW_SDQ_WORKFLOW_BLOCKED,
         JRW_SDQ_REASON_FIRMWARE_PROFILE_MISMATCH, 4},
        {"other card", 1, 2, 5, 0x1F, 0, false, true, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_CID_MISMATCH,
         4},
        {"no mode", 1, 0, 1, 0, 0, false, false, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID, 0},
        {"step 10", 1, 2, 10, 0, 0, false, false, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID,
         0},
        {"leaf 7", 1, 1, 7, 0, 0, false, false, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID, 0},
    };
    ready_card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memcpy(cid, identity().Raw, 16);
        cid[12] ^= c.other_card ? 1 : 0;
        std::memset(&gJrwSdQualificationStatus, 0, sizeof(gJrwSdQualificationStatus));
        write_journal(c.state, c.mode, c.step, c.mask, c.flags, 4242, cid,
                      c.other_profile ? 0x12345678u : jrwSdqProfileIdentity());
        restore();
        EXPECT_EQ(c.workflow, status().WorkflowState);
        EXPECT_EQ(c.reason, status().TerminalReason);
        if (c.reason != JRW_SDQ_REASON_JOURNAL_INVALID) {
            EXPECT_EQ(4242u, status().RunId);
            EXPECT_EQ(c.leaf, status().CurrentLeaf);
            EXPECT_EQ(c.step, status().CurrentStep);
        }
        // A restored run has no disposition until it ends; a blocked one is technically incomplete.
        EXPECT_EQ(c.workflow == JRW_SDQ_WORKFLOW_BLOCKED ? JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE
                                                         : JRW_SDQ_DISPOSITION_NOT_STARTED,
                  status().FinalDisposition);
        EXPECT_EQ(JRW_SDQ_JOURNAL_MAGIC, gRamConfig.Log_Spares[0]); // the restore never writes the journal
        EXPECT_EQ(0u, gIsSaveConfigToEeprom);
        // While the journal is stored, every new run is refused.
        EXPECT_EQ(0x1Du, request(JRW_SDQ_SERVICE_IDENTITY));
    }
}

TEST_F(QualificationRestore, CompletedStepsComeBackPassedWithIncompleteEvidence) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    write_journal(1, 2, 9, 0xFF, 0, 4242, cid); // step 7 bypassed (no 487)
    restore();
    for (std::uint32_t step = 0; step < 9; ++step) {
        SCOPED_TRACE(step);
        const S_JrwSdQualificationLeafResult& r = status().Result[step];
        EXPECT_EQ(step < 8 ? JRW_SDQ_EVIDENCE_INCOMPLETE : JRW_SDQ_EVIDENCE_NONE, r.EvidenceResult);
        if (step == 7) {
            EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, r.TechnicalResult);
            EXPECT_EQ(kWhy(JRW_SDQ_REASON_OPERATOR_BYPASS), r.Reason);
        } else if (step < 8) {
            EXPECT_EQ(JRW_SDQ_RESULT_PASS, r.TechnicalResult);
            EXPECT_EQ(JRW_SDQ_METHOD_ACCEPT, r.MethodResult);
        } else {
            EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, r.TechnicalResult); // step 8 was running: not replayed
        }
    }
    EXPECT_EQ(0xFFu, status().CompletedStepMask);
}

// A controlled power cut of step 6: the restore finds the cut-ready checkpoint, hands its
// sequence and boundary to the recovery and starts the leaf, which issues the recover command.
TEST_F(QualificationRestore, CutReadyCheckpointIssuesTheRecovery) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    write_journal(1, 2, 6, 0x3F, 0, 4242, cid);
    write_checkpoint(4242, cid, 77, 1, JRW_SDQ_POWER_CHECKPOINT_CUT_READY);
    restore();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
    EXPECT_EQ(JRW_POWER_CUT_RECOVER_COMMAND, gJrwPowerCutDiagnosticCommand);
    EXPECT_EQ(77u, gJrwPowerCutRecoveryExpectedSequence);
    EXPECT_EQ(1u, gJrwPowerCutRecoveryBoundary);
    EXPECT_EQ(JRW_SDQ_RESUME_CHECKS, status().ResumeValidationMask);
    // The recovery passes (the diagnostic marks the leaf observed itself): the checkpoint becomes
    // recovered and is kept by that save; the step passes once it committed.
    gJrwPowerCutDiagnosticCommand = 0;
    gJrwSdqLeafObservedActive = true;
    gJrwPowerCutDiagnosticStatus.State = JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED;
    SdCardServiceJrwQualification();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_PAUSING), status().WorkflowState);
    EXPECT_EQ(JRW_SDQ_POWER_CHECKPOINT_RECOVERED, jrwSdqPowerCheckpointState(nullptr, nullptr));
    serve_save();
    passes(1);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[6].TechnicalResult);
    EXPECT_EQ(7u, status().CurrentStep);
    // The next step's save removes the checkpoint.
    EXPECT_EQ(0u, jrwSdqPowerCheckpointState(nullptr, nullptr));
    EXPECT_EQ(0u, gRamConfig.Sys_SystemSpares[3]);
}

TEST_F(QualificationRestore, RecoveredCheckpointPassesTheStepAtOnce) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    write_journal(1, 2, 6, 0x3F, 0, 4242, cid);
    write_checkpoint(4242, cid, 77, 1, JRW_SDQ_POWER_CHECKPOINT_RECOVERED);
    restore();
    EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[6].TechnicalResult);
    EXPECT_EQ(7u, status().CurrentStep);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_PAUSING), status().WorkflowState);
}

// A run recording evidence waits for its evidence drive before the recovery runs: the recovery's
// precondition takes a mounted drive only once it is the run's evidence drive.
TEST_F(QualificationRestore, RecoveryWaitsForTheEvidenceDrive) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    write_journal(1, 2, 6, 0x3F, JRW_SDQ_SESSION_USB_EVIDENCE, 4242, cid);
    write_checkpoint(4242, cid, 77, 1, JRW_SDQ_POWER_CHECKPOINT_CUT_READY);
    restore();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED), status().TerminalReason);
    EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
    EXPECT_EQ(4242u, gJrwSdQualificationUsbEvidenceCommand);
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_REQUESTED, status().UsbEvidenceState);
    // The USB Thread prepares the run's folder.
    S_JrwSdQualificationUsbEvidenceStatus& e = gJrwSdQualificationUsbEvidenceStatus;
    e.RunId = 4242;
    e.State = JRW_SDQ_USB_EVIDENCE_PREFLIGHT;
    e.PublishSequence += 2;
    SdCardServiceJrwQualification();
    EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
    e.State = JRW_SDQ_USB_EVIDENCE_READY;
    e.PublishSequence += 2;
    SdCardServiceJrwQualification();
    EXPECT_EQ(JRW_POWER_CUT_RECOVER_COMMAND, gJrwPowerCutDiagnosticCommand);
    EXPECT_TRUE(jrwSdqMountedUsbIsSessionEvidence());
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
}

TEST_F(QualificationRestore, EvidenceIsNotResumedForARunThatCannotResume) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    cid[0] ^= 1;
    write_journal(1, 2, 6, 0x3F, JRW_SDQ_SESSION_USB_EVIDENCE, 4242, cid);
    restore();
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_CID_MISMATCH), status().TerminalReason);
    EXPECT_EQ(0u, gJrwSdQualificationUsbEvidenceCommand);
}

// A failed evidence recording while the run waits for its drive ends the run: an I/O failure
// with room on the drive, a capacity failure without.
TEST_F(QualificationWorkflow, EvidenceFailureWhileWaitingEndsTheRun) {
    for (const std::uint32_t free_bytes :
         {JRW_SDQ_USB_MINIMUM_FREE_BYTES, JRW_SDQ_USB_MINIMUM_FREE_BYTES - 1}) {
        SCOPED_TRACE(free_bytes);
        gJrwSdQualificationStatus.RunId = 5;
        gJrwSdQualificationStatus.Mode = JRW_SDQ_MODE_FULL_RUN;
        gJrwSdQualificationStatus.SessionFlags = JRW_SDQ_SESSION_USB_EVIDENCE;
        gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_WAITING;
        gJrwSdqWaitingForUsbEvidence = true;
        S_JrwSdQualificationUsbEvidenceStatus& e = gJrwSdQualificationUsbEvidenceStatus;
        e.RunId = 5;
        e.State = JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
        e.FreeBytes = free_bytes;
        e.PublishSequence += 2;
        passes(2);
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
        EXPECT_EQ(free_bytes >= JRW_SDQ_USB_MINIMUM_FREE_BYTES ? kWhy(JRW_SDQ_REASON_USB_EVIDENCE_IO)
                                                               : kWhy(JRW_SDQ_REASON_USB_EVIDENCE_CAPACITY),
                  status().TerminalReason);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE),
                  status().FinalDisposition);
    }
}

TEST_F(QualificationRestore, ContinuationOfAnInterruptedRecoveryNeedsItsCoordinatorWords) {
    ready_card();
    std::memcpy(cid, identity().Raw, 16);
    write_journal(1, 2, 6, 0x3F, 0, 4242, cid);
    restore();
    ASSERT_EQ(kWhy(JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY), status().TerminalReason);
    ASSERT_EQ(0u, SdCardContinueJrwQualification());
    SdCardServiceJrwQualification();
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED), status().TerminalReason);
    gJrwPowerCutRecoveryExpectedSequence = 9;
    gJrwPowerCutRecoveryBoundary = 1;
    ASSERT_EQ(0x1Du, SdCardContinueJrwQualification()); // no longer an interrupted recovery
    gJrwSdQualificationStatus.TerminalReason = JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY;
    ASSERT_EQ(0u, SdCardContinueJrwQualification());
    passes(2);
    EXPECT_EQ(JRW_SDQ_RESUME_ALL, status().ResumeValidationMask);
    EXPECT_EQ(JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND, gJrwPowerCutDiagnosticCommand); // armed again
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
}

// A USB drive that is not the run's evidence drive (an unrelated one, or the evidence drive put
// back after it was pulled: its recording stays incomplete) keeps the scrub, wrap and power-cut
// children from running. The step waits for the drive to be removed instead of failing the card,
// and starts once it is gone; the lane diagnostic does not mind a drive.
TEST_F(QualificationWorkflow, AForeignDriveIsWaitedOutBeforeTheStepsThatRefuseOne) {
    struct Case {
        const char* name;
        std::uint32_t step, leaf;
        volatile std::uint32_t* word;
        std::uint32_t run_word;
        bool waits;
    };
    const Case cases[] = {
        {"final scrub", 8, JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB, &gJrwFullAddressScrubCommand,
         JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, true},
        {"wrap", 5, JRW_SDQ_LEAF_WRAP_RECLAIM, &gJrwWrapDiagnosticCommand, JRW_WRAP_DIAGNOSTIC_RUN_COMMAND,
         true},
        {"controlled recovery", 6, JRW_SDQ_LEAF_CONTROLLED_RECOVERY, &gJrwPowerCutDiagnosticCommand,
         JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND, true},
        {"lanes", 4, JRW_SDQ_LEAF_LANE_DIAGNOSTIC, &gJrwLaneDiagnosticCommand,
         JRW_LANE_DIAGNOSTIC_RUN_COMMAND, false},
    };
    ready_card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full run recording evidence, its drive pulled and put back: the recording is incomplete.
        gIsUsbStickMounted = 1;
        S_JrwSdQualificationUsbEvidenceStatus& e = gJrwSdQualificationUsbEvidenceStatus;
        e.RunId = 77;
        e.State = JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
        e.PublishSequence += 2;
        jrwSdqPublishBegin();
        S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
        s.RunId = 77;
        s.Mode = JRW_SDQ_MODE_FULL_RUN;
        s.SessionFlags = JRW_SDQ_SESSION_USB_EVIDENCE;
        s.UsbEvidenceState = JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
        s.CurrentStep = c.step;
        s.CurrentLeaf = c.leaf;
        s.CompletedStepMask = (1u << c.step) - 1u;
        jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_ADVANCE);
        jrwSdqPublishEnd();
        serve_save();
        passes(3);
        if (c.waits) {
            EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
            EXPECT_EQ(kWhy(JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED), status().TerminalReason);
            EXPECT_EQ(0u, *c.word);
            EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, status().Result[c.step].TechnicalResult);
            gIsUsbStickMounted = 0; // the drive is removed
            passes(1);
        }
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_RUNNING), status().WorkflowState);
        EXPECT_EQ(kWhy(JRW_SDQ_REASON_NONE), status().TerminalReason);
        EXPECT_EQ(c.run_word, *c.word);
        *c.word = 0;
        gJrwSdqLeafIssued = false;
        jrwSdqClearStatus();
        gRamConfig.Log_Spares[0] = 0;
    }
}

// A single scrub asked for with an unrelated drive mounted: the scrub does not start (it would
// fail the card) until the drive is removed; then it reads the card and the run completes.
TEST_F(QualificationWorkflow, ScrubStartsOnceTheUnrelatedDriveIsRemoved) {
    ready_card();
    gIsUsbStickMounted = 1;
    ASSERT_EQ(0u, request(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB, 0, 0));
    const std::uint64_t reads = card().counters().read_commands;
    for (int pass = 0; pass < 3; ++pass) {
        pass_and_save();
        serviceJrwFullAddressScrub();
    }
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), status().WorkflowState);
    EXPECT_EQ(kWhy(JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED), status().TerminalReason);
    EXPECT_EQ(reads, card().counters().read_commands); // the card was not read
    gIsUsbStickMounted = 0;
    passes(1);
    ASSERT_EQ(JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND, gJrwFullAddressScrubCommand);
    do {
        serviceJrwFullAddressScrub();
    } while (jrwFullAddressScrubRunning());
    passes(3);
    EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_COMPLETE), status().WorkflowState);
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, status().Result[JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB].TechnicalResult);
    EXPECT_EQ(0u, gJrwFullAddressScrubStatus.IdentityMismatch);
}

// The wait for the drive's removal is bounded: a drive that stays mounted for an hour ends the run
// blocked with the drive as its reason (the step's result not run); within the hour the operator
// can abandon the waiting run. On threads, so that the hour passes.
TEST(UsbRemovalWait, ADriveThatStaysEndsTheRunAfterAnHour) {
    static ScenarioThread sd_thread;
    static std::uint32_t state_before, state_after, reason_after, result_after, abandon_answer;
    static bool abandon;
    for (const bool abandon_it : {false, true}) {
        SCOPED_TRACE(abandon_it ? "abandoned while waiting" : "left waiting");
        abandon = abandon_it;
        state_before = state_after = reason_after = result_after = abandon_answer = 0xFFFFFFFFu;
        run_on_threads(1, 4000 * sim::kSecond, [](void*) {
            sd_thread.start("SD Card Thread", 14, [](ULONG) {
                gSdCardIdentity.Available = 1;
                gSdCardDetectionStatus.IdentityValid = 1;
                gSdCardDetectionStatus.SectorReadValid = 1;
                gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
                gIsUsbStickMounted = 1;
                gRamConfig.Sys_UpdateCount = 1;
                QualificationUnit::set_persistence(1, 1, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
                SdCardInitializeJrwQualification();
                if (QualificationUnit::request(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB, 0) != 0) {
                    return;
                }
                QualificationUnit::passes(2);
                if (abandon) {
                    tx_thread_sleep(30000);
                    state_before = gJrwSdQualificationStatus.WorkflowState;
                    abandon_answer = SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION);
                } else {
                    // A pass every 10 ticks, as the SD Card Thread's loop makes them.
                    for (std::uint32_t tick = 0; tick < JRW_SDQ_USB_REMOVAL_TIMEOUT_TICKS - 10; tick += 10) {
                        SdCardServiceJrwQualification();
                        tx_thread_sleep(10);
                    }
                    state_before = gJrwSdQualificationStatus.WorkflowState;
                    for (std::uint32_t tick = 0; tick < 30; tick += 10) {
                        SdCardServiceJrwQualification();
                        tx_thread_sleep(10);
                    }
                }
                QualificationUnit::passes(3);
                state_after = gJrwSdQualificationStatus.WorkflowState;
                reason_after = gJrwSdQualificationStatus.TerminalReason;
                result_after =
                    gJrwSdQualificationStatus.Result[JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB].TechnicalResult;
                for (;;) {
                    tx_thread_sleep(1000);
                }
            });
        });
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_WAITING), state_before);
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), state_after);
        EXPECT_EQ(abandon_it ? kWhy(JRW_SDQ_REASON_OPERATOR_ABANDONED)
                             : kWhy(JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED),
                  reason_after);
        EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, result_after);
        if (abandon_it) {
            EXPECT_EQ(0u, abandon_answer);
        }
        EXPECT_EQ(0u, gJrwFullAddressScrubCommand);
    }
}

// The operator's abandon, handed to the SD Card Thread from another thread: its answer is kept for
// the caller once the SD Card Thread's pass has taken it: carried out, or refused because a host
// asked for a diagnostic meanwhile (the run and its journal then stay).
TEST(AbandonHandOver, TheSdCardThreadsAnswerIsKeptForTheCaller) {
    static ScenarioThread sd_thread;
    static ScenarioThread gui_thread;
    static bool host_meanwhile;
    static std::uint32_t handed, answered_before, answered, answer, state_after, journal_after;
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "a host's diagnostic meanwhile" : "nothing meanwhile");
        host_meanwhile = host;
        handed = answered_before = answered = answer = state_after = journal_after = 0xFFFFFFFFu;
        run_on_threads(1, 20 * sim::kSecond, [](void*) {
            sd_thread.start("SD Card Thread", 14, [](ULONG) {
                // A saved run, blocked: its journal stored.
                gRamConfig.Sys_UpdateCount = 1;
                QualificationUnit::set_persistence(1, 1, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
                SdCardInitializeJrwQualification();
                gRamConfig.Log_Spares[0] = JRW_SDQ_JOURNAL_MAGIC;
                jrwSdqPublishBegin();
                gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
                gJrwSdQualificationStatus.TerminalReason = JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY;
                jrwSdqPublishEnd();
                gui_thread.start("GUIX System Thread", 0, [](ULONG) {
                    handed = SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION);
                    std::uint32_t unused = 0;
                    answered_before = SdCardGetJrwQualificationAbandonAnswer(&unused) ? 1u : 0u;
                    if (host_meanwhile) {
                        gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND;
                    }
                    tx_thread_sleep(50);
                    answered = SdCardGetJrwQualificationAbandonAnswer(&answer) ? 1u : 0u;
                });
                tx_thread_sleep(10);
                QualificationUnit::passes(3);
                tx_thread_sleep(100);
                state_after = gJrwSdQualificationStatus.WorkflowState;
                journal_after = gRamConfig.Log_Spares[0];
                for (;;) {
                    tx_thread_sleep(1000);
                }
            });
        });
        EXPECT_EQ(0u, handed);
        EXPECT_EQ(0u, answered_before);
        EXPECT_EQ(1u, answered);
        EXPECT_EQ(host ? 0x1Du : 0u, answer);
        EXPECT_EQ(kState(JRW_SDQ_WORKFLOW_BLOCKED), state_after);
        EXPECT_EQ(host ? JRW_SDQ_JOURNAL_MAGIC : 0u, journal_after);
    }
}

// A leaf that passes within its catalog budget is accepted; one that passes after more than its
// budget is a pass with mitigation, and the run ends blocked with the budget exceeded; a failed
// leaf keeps its own reason whatever it took. The lane leaf (budget 60,000 ticks) played by the
// test on threads, so that its child takes its ticks.
TEST(LeafBudget, APassAfterTheBudgetEndsTheRunBlocked) {
    struct Case {
        const char* name;
        std::uint32_t ticks; // the child's run
        bool passed;
        std::uint32_t workflow, reason, technical, method;
    };
    static const Case cases[] = {
        {"within the budget", 60000, true, JRW_SDQ_WORKFLOW_COMPLETE, JRW_SDQ_REASON_NONE,
         JRW_SDQ_RESULT_PASS, JRW_SDQ_METHOD_ACCEPT},
        {"one tick over", 60001, true, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_METHOD_BUDGET_EXCEEDED,
         JRW_SDQ_RESULT_PASS, JRW_SDQ_METHOD_MITIGATE},
        {"failed over the budget", 60001, false, JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_LEAF_FAILED,
         JRW_SDQ_RESULT_FAIL, JRW_SDQ_METHOD_NOT_EVALUATED},
    };
    static ScenarioThread sd_thread;
    static const Case* current;
    static S_JrwSdQualificationStatus end;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        end = {};
        run_on_threads(1, 700 * sim::kSecond, [](void*) {
            sd_thread.start("SD Card Thread", 14, [](ULONG) {
                gSdCardIdentity.Available = 1;
                gSdCardDetectionStatus.IdentityValid = 1;
                gSdCardDetectionStatus.SectorReadValid = 1;
                gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
                gJrwMediaStatus.State = JRW_MEDIA_STATE_JRW_READY;
                gSdCardState = SD_CARD_STATE_RAW_JRW;
                gRamConfig.Sys_UpdateCount = 1;
                QualificationUnit::set_persistence(1, 1, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
                SdCardInitializeJrwQualification();
                if (QualificationUnit::request(JRW_SDQ_SERVICE_LANE_DIAGNOSTIC) != 0) {
                    return;
                }
                // The request taken, its journal saved; the leaf starts in the pass that sees the save.
                QualificationUnit::pass_and_save();
                SdCardServiceJrwQualification();
                if (gJrwLaneDiagnosticCommand != JRW_LANE_DIAGNOSTIC_RUN_COMMAND) {
                    return;
                }
                // The lane diagnostic takes its word and ends after the case's ticks.
                gJrwLaneDiagnosticCommand = 0;
                gJrwLaneDiagnosticStatus.State = JRW_LANE_DIAGNOSTIC_RUNNING;
                tx_thread_sleep(current->ticks);
                gJrwLaneDiagnosticStatus.State =
                    current->passed ? JRW_LANE_DIAGNOSTIC_PASSED : JRW_LANE_DIAGNOSTIC_FAILED;
                QualificationUnit::passes(3);
                end = gJrwSdQualificationStatus;
                for (;;) {
                    tx_thread_sleep(1000);
                }
            });
        });
        EXPECT_EQ(c.workflow, end.WorkflowState);
        EXPECT_EQ(c.reason, end.TerminalReason);
        const S_JrwSdQualificationLeafResult& r = end.Result[JRW_SDQ_LEAF_LANE_DIAGNOSTIC];
        EXPECT_EQ(c.technical, r.TechnicalResult);
        EXPECT_EQ(c.method, r.MethodResult);
        EXPECT_EQ(c.ticks, r.ElapsedTicks);
        EXPECT_EQ(c.passed ? JRW_SDQ_REASON_NONE : JRW_SDQ_REASON_LEAF_FAILED, r.Reason);
    }
}

} // namespace
} // namespace tlq::test
