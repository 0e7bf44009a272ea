// The qualification's shared interface: the catalog, the status block's layout and publication,
// the request functions with their answers, and the journal and checkpoint words.
#include <cstddef>

#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

// Each of the seven rows is checked field by field, and each service code must map back to its
// leaf through jrwSdqLeafForService. For example, 481 maps to leaf 0 and 487 to leaf 6.
TEST(QualificationCatalog, RowsAsPublished) {
    struct Row {
        // The fields in the order they are compared: ServiceCode, Leaf, Flags, SafeStop,
        // ExpectedTicks, MaximumTicks.
        std::uint32_t service, leaf, flags, safe_stop, expected, maximum;
    };
    const Row rows[] = {
        {481, 0, 0x00, 0, 10, 500},     {482, 1, 0x00, 1, 720000, 1800000}, {483, 2, 0x01, 3, 6000, 180000},
        {484, 3, 0x03, 3, 6000, 60000}, {485, 4, 0x13, 2, 12000, 180000},   {486, 5, 0x0F, 4, 12000, 60000},
        {487, 6, 0x07, 2, 0, 34560000},
    };
    std::uint32_t count = 0;
    const S_JrwSdQualificationLeafContract* catalog = SdCardGetJrwQualificationCatalog(&count);
    ASSERT_EQ(7u, count);
    // A null count pointer is accepted and yields the same table, so callers that only need the
    // rows may skip the count.
    EXPECT_EQ(catalog, SdCardGetJrwQualificationCatalog(nullptr));
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].service, catalog[i].ServiceCode);
        EXPECT_EQ(rows[i].leaf, catalog[i].Leaf);
        EXPECT_EQ(rows[i].flags, catalog[i].Flags);
        EXPECT_EQ(rows[i].safe_stop, catalog[i].SafeStop);
        EXPECT_EQ(rows[i].expected, catalog[i].ExpectedTicks);
        EXPECT_EQ(rows[i].maximum, catalog[i].MaximumTicks);
        // Leaf equals the row position because the rows are listed in leaf order 0 to 6.
        EXPECT_EQ(rows[i].leaf, jrwSdqLeafForService(rows[i].service));
    }
    EXPECT_STREQ("wrap reclaim reopen readback and export staging", catalog[4].Name);
    // 489, the code the session tests use for a full run, has no leaf of its own, so the lookup
    // answers all ones rather than a leaf index.
    EXPECT_EQ(0xFFFFFFFFu, jrwSdqLeafForService(489));
    // Leaf 7 is one past the last of the seven entries, so no contract is returned for it.
    EXPECT_EQ(nullptr, jrwSdqContract(7));
}

// The expected offsets pin the byte layout the host reads, so moving, resizing or inserting a
// field fails here first. The last check is written as a base of 108 plus nine 36-byte entries,
// which puts Result[9] at 432 bytes in.
TEST(QualificationStatusBlock, LayoutOfTheExternalInterface) {
    EXPECT_EQ(468u, sizeof(S_JrwSdQualificationStatus));
    EXPECT_EQ(0u, offsetof(S_JrwSdQualificationStatus, PublishSequence));
    EXPECT_EQ(24u, offsetof(S_JrwSdQualificationStatus, RunId));
    EXPECT_EQ(48u, offsetof(S_JrwSdQualificationStatus, ProgressPermille));
    EXPECT_EQ(76u, offsetof(S_JrwSdQualificationStatus, ResumeValidationMask));
    EXPECT_EQ(84u, offsetof(S_JrwSdQualificationStatus, UsbEvidenceState));
    EXPECT_EQ(92u, offsetof(S_JrwSdQualificationStatus, CidRaw));
    EXPECT_EQ(108u + 9 * 36u, offsetof(S_JrwSdQualificationStatus, Result[9]));
    EXPECT_EQ(52u, sizeof(S_JrwSdQualificationUsbEvidenceStatus));
}

// Begin leaves the counter odd and end leaves it even, whatever they find: a publication left
// open never turns the parity around.
TEST(QualificationStatusBlock, PublicationParityWhateverTheCounterHeld) {
    struct Case {
        std::uint32_t before;
        bool begin;
        std::uint32_t after;
    };
    // Traces: begin on even 4 gives 5. Begin on odd 5, a publication left open, gives 7, not 6.
    // End on odd 5 gives 6. End on even 6 gives 8. Begin on 0xFFFFFFFE gives 0xFFFFFFFF, the
    // largest odd value, without wrapping to zero.
    const Case cases[] = {
        {4, true, 5}, {5, true, 7}, {5, false, 6}, {6, false, 8}, {0xFFFFFFFE, true, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // The counter is written directly so each case starts from an exact value, including the
        // near-overflow one.
        gJrwSdQualificationStatus.PublishSequence = c.before;
        if (c.begin) {
            jrwSdqPublishBegin();
        } else {
            jrwSdqPublishEnd();
        }
        EXPECT_EQ(c.after, gJrwSdQualificationStatus.PublishSequence) << c.before;
    }
}

TEST(QualificationStatusBlock, ProgressSaturatesTheWorkWordsButNotThePermille) {
    // Individual mode with leaf 1 current, so the progress also lands in Result[1].
    gJrwSdQualificationStatus.Mode = JRW_SDQ_MODE_INDIVIDUAL;
    gJrwSdQualificationStatus.CurrentLeaf = 1;
    // Both arguments exceed 32 bits: the work words clamp to 0xFFFFFFFF, while the permille is
    // taken from the full values, 5e9 of 1e10 = 500.
    jrwSdqUpdateProgress(5000000000ull, 10000000000ull);
    EXPECT_EQ(0xFFFFFFFFu, gJrwSdQualificationStatus.WorkCompleted);
    EXPECT_EQ(0xFFFFFFFFu, gJrwSdQualificationStatus.WorkTotal);
    EXPECT_EQ(0xFFFFFFFFu, gJrwSdQualificationStatus.Result[1].WorkCompleted);
    EXPECT_EQ(500u, gJrwSdQualificationStatus.ProgressPermille);
    // Completed above total is not clamped: 3 of 2 gives 1500.
    jrwSdqUpdateProgress(3, 2);
    EXPECT_EQ(1500u, gJrwSdQualificationStatus.ProgressPermille);
    // After the last step of a full run there is no current record: nothing changes.
    gJrwSdQualificationStatus.Mode = JRW_SDQ_MODE_FULL_RUN;
    gJrwSdQualificationStatus.CurrentStep = 10;
    // 1 of 1 would give 1000 if it were taken, so the unchanged 1500 shows the call was ignored.
    jrwSdqUpdateProgress(1, 1);
    EXPECT_EQ(1500u, gJrwSdQualificationStatus.ProgressPermille);
}

// ----- requests -----

struct SessionCase {
    const char* name;
    std::uint32_t service;
    std::uint32_t flags;
    // Whether Log_Spares[0] holds the journal magic.
    bool journal;
    // Whether service 482 is already waiting as a pending request.
    bool pending;
    std::uint32_t state;
    bool drive;
    // The expected return: 0 accepted, 3 for a bad code or flags, 0x1D when the session's state
    // refuses.
    std::uint32_t answer;
};

class QualificationRequests : public QualificationUnit {};

// The order of checks shows in the pairs. In "code before journal", 480 answers 3 even with a
// journal stored. In "journal before flags", flags 4 answer 0x1D, not 3, once a journal exists.
// Flag 2 needs a mounted drive. Workflow states 2 to 5 refuse, while 0, 6 and 7 accept.
TEST_F(QualificationRequests, SessionRequestChecksInTheirOrder) {
    const SessionCase cases[] = {
        {"status service", 480, 0, false, false, 0, false, 3},
        {"continue service", 488, 0, false, false, 0, false, 3},
        {"no such service", 490, 0, false, false, 0, false, 3},
        {"code before journal", 480, 0, true, false, 0, false, 3},
        {"identity leaf", 481, 0, false, false, 0, false, 0},
        {"endurance leaf", 487, 0, false, false, 0, false, 0},
        {"full run", 489, 1, false, false, 0, false, 0},
        {"flags beyond the session's", 489, 4, false, false, 0, false, 3},
        {"journal before flags", 489, 4, true, false, 0, false, 0x1D},
        {"flags with a single leaf", 484, 1, false, false, 0, false, 3},
        {"evidence without a drive", 489, 2, false, false, 0, false, 0x1D},
        {"evidence with a drive", 489, 3, false, false, 0, true, 0},
        {"journal stored", 481, 0, true, false, 0, false, 0x1D},
        {"request pending", 481, 0, false, true, 0, false, 0x1D},
        {"pausing", 481, 0, false, false, 2, false, 0x1D},
        {"running", 481, 0, false, false, 3, false, 0x1D},
        {"paused", 481, 0, false, false, 4, false, 0x1D},
        {"waiting", 481, 0, false, false, 5, false, 0x1D},
        {"complete", 481, 0, false, false, 6, false, 0},
        {"blocked", 481, 0, false, false, 7, false, 0},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        gRamConfig.Log_Spares[0] = c.journal ? JRW_SDQ_JOURNAL_MAGIC : 0;
        gJrwSdqPendingServiceCode = c.pending ? 482 : 0;
        gJrwSdQualificationStatus.WorkflowState = c.state;
        gIsUsbStickMounted = c.drive ? 1 : 0;
        // The confirmation 0x1234 is stored as given, never checked here.
        EXPECT_EQ(c.answer, SdCardRequestJrwQualificationSession(c.service, 0x1234, c.flags));
        if (c.answer == 0) {
            EXPECT_EQ(c.service, gJrwSdqPendingServiceCode);
            EXPECT_EQ(0x1234u, gJrwSdqPendingConfirmation);
            EXPECT_EQ(c.flags, gJrwSdqPendingSessionFlags);
        } else {
            // A refused request leaves the pending code exactly as it was, including a 482 already
            // waiting.
            EXPECT_EQ(c.pending ? 482u : 0u, gJrwSdqPendingServiceCode);
        }
        // Cleared so the next case starts with no request queued.
        gJrwSdqPendingServiceCode = 0;
    }
}

// The first request stays queued as 481. Both a second session request and a continue are refused
// while it waits.
TEST_F(QualificationRequests, ASecondRequestBeforeTheFirstIsTakenIsRefused) {
    EXPECT_EQ(0u, SdCardRequestJrwQualificationSession(481, 0, 0));
    EXPECT_EQ(0x1Du, SdCardRequestJrwQualificationSession(482, 0, 0));
    EXPECT_EQ(0x1Du, SdCardContinueJrwQualification());
    EXPECT_EQ(481u, gJrwSdqPendingServiceCode);
}

// Continue is accepted for a paused run needing manual continuation, or for a blocked run with no
// replay whose current leaf is 5. The same reason at leaf 4 is refused. Acceptance queues 488.
TEST_F(QualificationRequests, ContinueOnlyAPausedRunOrAnInterruptedRecovery) {
    struct Case {
        std::uint32_t state, reason, leaf, answer;
    };
    const Case cases[] = {
        {JRW_SDQ_WORKFLOW_PAUSED, JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED, 3, 0},
        {JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, 5, 0},
        {JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, 4, 0x1D},
        {JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID, 5, 0x1D},
        {JRW_SDQ_WORKFLOW_COMPLETE, 0, 5, 0x1D},
        {JRW_SDQ_WORKFLOW_RUNNING, 0, 5, 0x1D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 100 + c.leaf);
        gJrwSdQualificationStatus.WorkflowState = c.state;
        gJrwSdQualificationStatus.TerminalReason = c.reason;
        gJrwSdQualificationStatus.CurrentLeaf = c.leaf;
        EXPECT_EQ(c.answer, SdCardContinueJrwQualification());
        EXPECT_EQ(c.answer == 0 ? 488u : 0u, gJrwSdqPendingServiceCode);
        gJrwSdqPendingServiceCode = 0;
    }
}

// A wrong confirmation answers 3 even with a journal present. Otherwise acceptance needs a
// journal, no save pending, no leaf issued, no request queued, no scrub running, and a state of 4,
// 5 or 7.
TEST_F(QualificationRequests, AbandonAnswers) {
    struct Case {
        const char* name;
        std::uint32_t confirmation;
        bool journal, save_pending, leaf_issued, pending, other_operation;
        std::uint32_t state, answer;
    };
    const Case cases[] = {
        {"wrong word", 0x1234, true, false, false, false, false, 7, 3},
        {"no journal", JRW_SDQ_ABANDON_CONFIRMATION, false, false, false, false, false, 7, 0x1D},
        {"save pending", JRW_SDQ_ABANDON_CONFIRMATION, true, true, false, false, false, 7, 0x1D},
        {"leaf issued", JRW_SDQ_ABANDON_CONFIRMATION, true, false, true, false, false, 5, 0x1D},
        {"request pending", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, true, false, 7, 0x1D},
        {"scrub busy", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, false, true, 7, 0x1D},
        {"running", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, false, false, 3, 0x1D},
        {"paused", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, false, false, 4, 0},
        {"waiting", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, false, false, 5, 0},
        {"blocked", JRW_SDQ_ABANDON_CONFIRMATION, true, false, false, false, false, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t i = 0; i < 8; ++i) {
            // Magic plus i makes all eight words nonzero and distinct, so the accepted path must
            // zero every one.
            gRamConfig.Log_Spares[i] = c.journal ? JRW_SDQ_JOURNAL_MAGIC + i : 0;
        }
        gRamConfig.Sys_SystemSpares[3] = JRW_SDQ_POWER_CHECKPOINT_MAGIC;
        gJrwSdqPersistencePending = c.save_pending;
        gJrwSdqLeafIssued = c.leaf_issued;
        gJrwSdqPendingServiceCode = c.pending ? 481 : 0;
        gJrwFullAddressScrubCommand = c.other_operation ? JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND : 0;
        gJrwSdQualificationStatus.WorkflowState = c.state;
        // 77 is a sentinel: cleared on acceptance, untouched on refusal.
        gJrwSdQualificationUsbEvidenceCommand = 77;
        EXPECT_EQ(c.answer, SdCardAbandonJrwQualification(c.confirmation));
        if (c.answer == 0) {
            // The terminal path: the journal and the checkpoint erased, the save asked for.
            EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_PAUSING), status().WorkflowState);
            EXPECT_EQ(0u, gJrwSdQualificationUsbEvidenceCommand);
            for (std::uint32_t i = 0; i < 8; ++i) {
                EXPECT_EQ(0u, gRamConfig.Log_Spares[i]);
            }
            EXPECT_EQ(0u, gRamConfig.Sys_SystemSpares[3]);
            EXPECT_EQ(1u, gIsSaveConfigToEeprom);
            // The state stays PAUSING until the save is served. Only then does the service step
            // move it to BLOCKED with the operator-abandoned reason.
            serve_save();
            SdCardServiceJrwQualification();
            EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_BLOCKED), status().WorkflowState);
            EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_REASON_OPERATOR_ABANDONED), status().TerminalReason);
        } else {
            EXPECT_EQ(77u, gJrwSdQualificationUsbEvidenceCommand);
        }
        // Reset so a leftover save flag cannot refuse the next case as "save pending".
        gIsSaveConfigToEeprom = 0;
        gJrwSdqPersistencePending = false;
    }
}

// Acceptance needs the abort confirmation, mode 2, a state other than 7, and no abort already
// asked. At leaf 5 an armed power-cut word, or a holding state, is replaced by the cancel command.
// An idle diagnostic, or leaf 3, leaves the word alone.
TEST_F(QualificationRequests, AbortAnswersAndReleasesAHoldingPowerCut) {
    struct Case {
        const char* name;
        std::uint32_t confirmation, mode, state, leaf;
        bool already;
        std::uint32_t power_cut_word;
        E_JrwPowerCutDiagnosticState power_cut_state;
        std::uint32_t answer, word_after;
    };
    const Case cases[] = {
        {"wrong word", 1, 2, 3, 3, false, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 3, 0},
        {"single leaf", JRW_SDQ_ABORT_CONFIRMATION, 1, 3, 3, false, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0x1D,
         0},
        {"ended", JRW_SDQ_ABORT_CONFIRMATION, 2, 7, 3, false, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0x1D, 0},
        {"already", JRW_SDQ_ABORT_CONFIRMATION, 2, 3, 3, true, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0x1D, 0},
        {"lane", JRW_SDQ_ABORT_CONFIRMATION, 2, 3, 3, false, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0, 0},
        {"recovery armed", JRW_SDQ_ABORT_CONFIRMATION, 2, 3, 5, false, JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND,
         JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0, JRW_POWER_CUT_CANCEL_COMMAND},
        {"recovery holding", JRW_SDQ_ABORT_CONFIRMATION, 2, 3, 5, false, 0,
         JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER, 0, JRW_POWER_CUT_CANCEL_COMMAND},
        {"recovery idle", JRW_SDQ_ABORT_CONFIRMATION, 2, 3, 5, false, 0, JRW_POWER_CUT_DIAGNOSTIC_IDLE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gJrwSdQualificationStatus.Mode = c.mode;
        gJrwSdQualificationStatus.WorkflowState = c.state;
        gJrwSdQualificationStatus.CurrentLeaf = c.leaf;
        gJrwSdqAbortRequested = c.already;
        gJrwPowerCutDiagnosticCommand = c.power_cut_word;
        gJrwPowerCutDiagnosticStatus.State = c.power_cut_state;
        EXPECT_EQ(c.answer, SdCardRequestJrwQualificationAbort(c.confirmation));
        // The flag is set on acceptance, and a flag already set stays set even when the abort is
        // refused.
        EXPECT_EQ(c.answer == 0 || c.already, gJrwSdqAbortRequested);
        // A refused abort never touches the power-cut word.
        EXPECT_EQ(c.answer == 0 ? c.word_after : c.power_cut_word, gJrwPowerCutDiagnosticCommand);
    }
}

// The host's start word asks for a full run; any other value only clears both words.
TEST_F(QualificationRequests, HostStartWord) {
    ready_card();
    gJrwSdQualificationSessionFlagsCommand = 1;
    // 0x1234 is not the start confirmation. Both words are still cleared, but no run id or journal
    // is written.
    gJrwSdQualificationSessionStartCommand = 0x1234;
    SdCardServiceJrwQualification();
    EXPECT_EQ(0u, gJrwSdQualificationSessionStartCommand);
    EXPECT_EQ(0u, gJrwSdQualificationSessionFlagsCommand);
    EXPECT_EQ(0u, status().RunId);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_NOT_STARTED), status().WorkflowState);

    gJrwSdQualificationSessionFlagsCommand = 1;
    gJrwSdQualificationSessionStartCommand = JRW_SDQ_SESSION_START_CONFIRMATION;
    SdCardServiceJrwQualification();
    EXPECT_EQ(0u, gJrwSdQualificationSessionStartCommand);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_PAUSING), status().WorkflowState);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_MODE_FULL_RUN), status().Mode);
    EXPECT_EQ(1u, status().SessionFlags);
    // The run id is taken from the unit's clock at the moment the start word is served.
    EXPECT_EQ(kUnitNow, status().RunId);
    EXPECT_EQ(JRW_SDQ_JOURNAL_MAGIC, gRamConfig.Log_Spares[0]);
}

// ----- the journal and checkpoint words -----

TEST(QualificationJournal, PackedWordAtEveryFieldsMaximum) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    s.Mode = JRW_SDQ_MODE_FULL_RUN;
    s.CurrentStep = 9;
    s.CompletedStepMask = 0x3FF;
    s.SessionFlags = 3;
    // Every field is set to its largest value, so any overlap between fields would change the
    // expected word.
    EXPECT_EQ(0x037FF312u, jrwSdqPackedJournal(JRW_SDQ_JOURNAL_STATE_ACTIVE));
    // A single leaf stores its leaf in the step field.
    s.Mode = JRW_SDQ_MODE_INDIVIDUAL;
    s.CurrentStep = 0;
    s.CurrentLeaf = 6;
    s.CompletedStepMask = 0;
    s.SessionFlags = 0;
    // Leaf 6 is shifted by 9, the same place step 9 holds in the word above.
    EXPECT_EQ(0x2u | 2u << 4 | 1u << 7 | 6u << 9, jrwSdqPackedJournal(JRW_SDQ_JOURNAL_STATE_PAUSED));
}

class QualificationCheckpoint : public QualificationUnit {};

// A checkpoint counts only with state 1 or 2, a boundary 1 to 8, a sequence above 1, and matching
// magic, format, run, profile, card and checksum words. The result is the stored state, with 0 for
// refusal. A sequence of 2^40 survives, so it is held wider than 32 bits.
TEST_F(QualificationCheckpoint, OnlyAWholeCheckpointOfThisRunCounts) {
    const std::uint8_t cid[16] = {3, 'S', 'D', 'S', 'C', '1', '6', 'G', 0x80, 0, 0, 0, 0x42, 0x17, 0x60, 1};
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    s.RunId = 1000;
    std::memcpy(s.CidRaw, cid, 16);
    struct Case {
        const char* name;
        std::uint64_t sequence;
        std::uint32_t boundary, state;
        int damage_word; // a word changed after the checksum (-1: none)
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"cut ready", 7, 1, 1, -1, 1},
        {"recovered", 7, 8, 2, -1, 2},
        {"high sequence", 1ull << 40, 3, 1, -1, 1},
        {"sequence 1", 1, 1, 1, -1, 0},
        {"boundary 0", 7, 0, 1, -1, 0},
        {"boundary 9", 7, 9, 1, -1, 0},
        {"state 3", 7, 1, 3, -1, 0},
        {"magic", 7, 1, 1, 3, 0},
        {"format", 7, 1, 1, 4, 0},
        {"another run", 7, 1, 1, 5, 0},
        {"another profile", 7, 1, 1, 6, 0},
        {"another card", 7, 1, 1, 10, 0},
        {"checksum", 7, 1, 1, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_checkpoint(1000, cid, c.sequence, c.boundary, c.state);
        if (c.damage_word >= 0) {
            // Flips bit 8 of the chosen word.
            gRamConfig.Sys_SystemSpares[c.damage_word] ^= 0x100;
            // The checksum is recomputed over the nine words 3 to 11 (36 bytes) after the damage,
            // so only the field check can refuse. Damaging word 12 itself tests the checksum.
            if (c.damage_word != 12) {
                gRamConfig.Sys_SystemSpares[12] =
                    jrw_crc32(reinterpret_cast<const std::uint8_t*>(&gRamConfig.Sys_SystemSpares[3]), 36);
            }
        }
        std::uint64_t sequence = 0;
        std::uint32_t boundary = 0;
        EXPECT_EQ(c.expected, jrwSdqPowerCheckpointState(&sequence, &boundary));
        if (c.expected != 0) {
            // On acceptance the stored sequence and boundary come back through the out-parameters.
            EXPECT_EQ(c.sequence, sequence);
            EXPECT_EQ(c.boundary, boundary);
        }
    }
}

// The save that confirms a journal or a checkpoint is an attempt that began after the words were
// written: a retry of the transaction in flight carries them, the attempt in flight does not.
TEST(QualificationSaves, AnAttemptThatBeganAfterTheWordsConfirmsThem) {
    struct Case {
        const char* name;
        std::uint32_t transaction, attempt, state, terminal;
        E_JrwSdqSaveOutcome outcome;
    };
    // Marked while attempt 1 of transaction 5 was saving.
    const Case cases[] = {
        {"same attempt saving", 5, 1, CONFIG_PERSISTENCE_SAVING, 0, JRW_SDQ_SAVE_WAITING},
        {"same attempt committed", 5, 1, CONFIG_PERSISTENCE_COMMITTED, 1, JRW_SDQ_SAVE_WAITING},
        {"same attempt failed, retry due", 5, 1, CONFIG_PERSISTENCE_RETRY_PENDING, 0, JRW_SDQ_SAVE_WAITING},
        {"retry saving", 5, 2, CONFIG_PERSISTENCE_SAVING, 0, JRW_SDQ_SAVE_WAITING},
        {"retry committed", 5, 2, CONFIG_PERSISTENCE_COMMITTED, 1, JRW_SDQ_SAVE_COMMITTED},
        {"retries used up", 5, 3, CONFIG_PERSISTENCE_FAILED_STORAGE, 1, JRW_SDQ_SAVE_FAILED},
        {"next transaction committed", 6, 1, CONFIG_PERSISTENCE_COMMITTED, 1, JRW_SDQ_SAVE_COMMITTED},
        {"next transaction rejected", 6, 1, CONFIG_PERSISTENCE_FAILED_INVALID, 1, JRW_SDQ_SAVE_FAILED},
        {"no consistent copy", 0, 0, 0, 0, JRW_SDQ_SAVE_WAITING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 40 is the generation the committed cases must report.
        QualificationUnit::set_persistence(c.transaction, c.attempt, c.state, c.terminal, 40);
        std::uint32_t generation = 0;
        // Transaction 5, attempt 1 is the save that was in flight when the words were marked.
        EXPECT_EQ(c.outcome, jrwSdqSaveOutcome(5, 1, &generation));
        if (c.outcome == JRW_SDQ_SAVE_COMMITTED) {
            EXPECT_EQ(40u, generation);
        }
    }
}

} // namespace
} // namespace tlq::test
