// The endurance run: requests checked by the API and at the start, records appended and read
// back with their checkpoints, hold points, stops at a work-unit boundary, the failures that end
// a run, and the command mailbox's checks and acknowledgements.
#include "tests/qualification/endurance_unit.h"

namespace tlq::test {
namespace {

// Every refusal in these tests, whether from start, stop, the API table or a mailbox
// acknowledgement, carries this one status; acceptance is 0.
constexpr std::uint32_t kRefused = 0x1Du;

// The status structure holds its state as a plain 32-bit word, so each expected enum value is
// converted before EXPECT_EQ compares them.
constexpr std::uint32_t st(E_Jrw2EnduranceBaselineState s) {
    return static_cast<std::uint32_t>(s);
}

using Endurance = EnduranceUnit;

// Each case spoils exactly one field of an otherwise valid request. The API must refuse it and
// leave no start pending, so a refusal for one reason cannot hide behind another. A null request
// is refused too, a good one is accepted, and a second good one is refused while the first still
// waits to be taken.
TEST_F(Endurance, ApiRefusesEveryInvalidRequest) {
    ready_card();
    struct Case {
        const char* name;
        // Changes the fresh copy it is handed; the case table holds no request of its own.
        void (*spoil)(S_Jrw2EnduranceBaselineRequest&);
    };
    const Case cases[] = {
        {"abi", [](S_Jrw2EnduranceBaselineRequest& r) { r.AbiVersion = 2; }},
        {"profile version", [](S_Jrw2EnduranceBaselineRequest& r) { r.ProfileVersion = 0; }},
        {"safe-state token", [](S_Jrw2EnduranceBaselineRequest& r) { r.SafeStateConfirmation ^= 1; }},
        {"reserved word", [](S_Jrw2EnduranceBaselineRequest& r) { r.Reserved = 7; }},
        {"hold after the last checkpoint",
         [](S_Jrw2EnduranceBaselineRequest& r) {
             // The token table in HoldTokensNameTheirCounts maps 0x402 to 129600, the whole run,
             // so 0x403 names a hold past the last checkpoint.
             r.Reserved = JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX | 0x403;
         }},
        {"request id zero", [](S_Jrw2EnduranceBaselineRequest& r) { std::memset(r.RequestId, 0, 16); }},
        {"run id zero", [](S_Jrw2EnduranceBaselineRequest& r) { std::memset(r.RunId, 0, 16); }},
        {"profile digest", [](S_Jrw2EnduranceBaselineRequest& r) { r.ProfileSha256[31] ^= 1; }},
        {"bundle digest",
         [](S_Jrw2EnduranceBaselineRequest& r) { std::memset(r.FirmwareBundleSha256, 0, 32); }},
        {"artifact digest",
         [](S_Jrw2EnduranceBaselineRequest& r) { std::memset(r.FirmwareArtifactSha256, 0, 32); }},
        {"mapping digest",
         [](S_Jrw2EnduranceBaselineRequest& r) { std::memset(r.DiagnosticMappingSha256, 0, 32); }},
        {"expired", [](S_Jrw2EnduranceBaselineRequest& r) { r.AuthorizationExpiresAt = gSeconds2017; }},
        {"heartbeat deadline", [](S_Jrw2EnduranceBaselineRequest& r) { r.HeartbeatDeadlineTicks = 0; }},
        {"stop deadline", [](S_Jrw2EnduranceBaselineRequest& r) { r.StopDeadlineTicks = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new valid request for each case, so only the spoiled field differs from one that is
        // accepted.
        S_Jrw2EnduranceBaselineRequest r = valid_request();
        c.spoil(r);
        EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceBaseline(&r));
        // Refusal happens before anything is queued, so the pending flag must still be false.
        EXPECT_FALSE(gJrw2EnduranceStartPending);
    }
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceBaseline(nullptr));
    const S_Jrw2EnduranceBaselineRequest good = valid_request();
    EXPECT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&good));
    // It carries ids of its own, so the only thing left to refuse it for is the start still
    // pending.
    const S_Jrw2EnduranceBaselineRequest other = valid_request(2);
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceBaseline(&other)); // a start is pending
}

// The cases show how a hold token's low bits are read: the digit above the last names a checkpoint
// (0 for 1440, 3 for 44640, 4 for 129600) and the last digit 1, 2 or 3 means one record before it,
// at it, or one after it. For example p|0x401 gives 129600 - 1 = 129599. A nonzero middle digit, a
// last digit of 0 or 4, checkpoint 5, or a token without the prefix is invalid.
TEST_F(Endurance, HoldTokensNameTheirCounts) {
    struct Case {
        std::uint32_t token;
        bool valid;
        std::uint32_t count;
    };
    const std::uint32_t p = JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX;
    const Case cases[] = {
        {p | 0x001, true, 1439},  {p | 0x002, true, 1440},   {p | 0x003, true, 1441},
        {p | 0x302, true, 44640}, {p | 0x401, true, 129599}, {p | 0x402, true, 129600},
        {p | 0x403, false, 0},    {p | 0x500 | 1, false, 0}, {p | 0x000, false, 0},
        {p | 0x004, false, 0},    {p | 0x012, false, 0},     {0x4A350001, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::uint32_t count = 0;
        // The parser and the validity check must agree on every token.
        EXPECT_EQ(c.valid, jrw2EnduranceS4HoldRecords(c.token, &count));
        EXPECT_EQ(c.valid, jrw2EnduranceReservedTokenIsValid(c.token));
        // Only valid tokens give a count to compare; refused ones name none.
        if (c.valid) {
            EXPECT_EQ(c.count, count);
        }
    }
    // A zero reserved word (no hold) and the S0 token are accepted, though neither is an S4 token.
    EXPECT_TRUE(jrw2EnduranceReservedTokenIsValid(0));
    EXPECT_TRUE(jrw2EnduranceReservedTokenIsValid(JRW2_ENDURANCE_BASELINE_S0_HOLD_TOKEN));
}

// A start the API accepted is checked again when the SD Card Thread takes it.
TEST_F(Endurance, PendingStartIsCheckedWhenTaken) {
    // Each case changes the queued copy after the API has accepted it, or a condition around it.
    // The first service pass then takes the start and must end the run blocked, with that reason,
    // the full terminal proof, no record attempted, and the request id still published.
    struct Case {
        const char* name;
        void (*spoil)(S_Jrw2EnduranceBaselineRequest&);
        std::uint32_t reason;
    };
    const Case cases[] = {
        {"witness of another boot", [](S_Jrw2EnduranceBaselineRequest& r) { r.BootSessionWitness[1] ^= 1; },
         JRW2_ENDURANCE_REASON_BOOT_WITNESS_MISMATCH},
        {"authorization expired meanwhile",
         [](S_Jrw2EnduranceBaselineRequest&) { gSeconds2017 = gSeconds2017 + 7200; },
         JRW2_ENDURANCE_REASON_AUTHORIZATION_EXPIRED},
        {"another card", [](S_Jrw2EnduranceBaselineRequest& r) { r.CidRaw[3] ^= 1; },
         JRW2_ENDURANCE_REASON_CID_MISMATCH},
        {"sector not readable",
         [](S_Jrw2EnduranceBaselineRequest&) { gSdCardDetectionStatus.SectorReadValid = 0; },
         JRW2_ENDURANCE_REASON_CID_MISMATCH},
        {"store not ready",
         [](S_Jrw2EnduranceBaselineRequest&) { gJrwQualification.store.replace_media = true; },
         JRW2_ENDURANCE_REASON_MEDIA_NOT_READY},
        {"scrub asked for", [](S_Jrw2EnduranceBaselineRequest&) { gJrwFullAddressScrubCommand = 0x4A534352; },
         JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION},
        {"export requested", [](S_Jrw2EnduranceBaselineRequest&) { gIsNewUsbExportLogProcess = 1; },
         JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new ids, because ids once taken are refused for good, as the end of the
        // next test shows.
        ready_card(id);
        S_Jrw2EnduranceBaselineRequest r = valid_request(id++);
        ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
        // The queued copy is spoiled, not r, so the check shown is the one made when the SD Card
        // Thread takes the start.
        c.spoil(gJrw2EndurancePendingRequest);
        serviceJrw2EnduranceBaseline();
        EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_BLOCKED), endurance().State);
        EXPECT_EQ(c.reason, endurance().TerminalReason);
        EXPECT_EQ(JRW2_ENDURANCE_BASELINE_TERMINAL_ALL, endurance().TerminalProof);
        EXPECT_EQ(0u, endurance().RecordsAttempted);
        EXPECT_EQ(0, std::memcmp(r.RequestId, endurance().RequestId, 16));
        // The clock and both command words are global, so they are put back before the next case
        // starts.
        gSeconds2017 = kUnitNow;
        gJrwFullAddressScrubCommand = 0;
        gIsNewUsbExportLogProcess = 0;
    }
}

// Records appended and read back: the status counts them, checkpoints follow, the content is the
// run's, and a hold token before the first checkpoint stops the work one record short of it.
TEST_F(Endurance, RecordsAreVerifiedUpToAHoldBeforeTheFirstCheckpoint) {
    // Token 0x001 holds one record short of the 1440-record checkpoint. One service pass takes the
    // start; the 1500 passes that follow are more than enough, and work stops at 1439.
    ready_card();
    const std::uint32_t token = JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX | 0x001;
    const S_Jrw2EnduranceBaselineRequest r = valid_request(1, token);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
    serviceJrw2EnduranceBaseline();
    ASSERT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), endurance().State);
    // The store's next sequence when running begins: the n-th record of the run lands at first + n
    // - 1, so record 1439 lands at first + 1438.
    const std::uint64_t first = gJrwQualification.store.next_sequence;
    for (int i = 0; i < 1500; ++i) {
        serviceJrw2EnduranceBaseline();
    }
    const S_Jrw2EnduranceBaselineStatus& e = endurance();
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), e.State);
    EXPECT_EQ(1439u, e.RecordsVerified);
    EXPECT_EQ(1439u, e.RecordsCommitted);
    EXPECT_EQ(1439u, e.RecordsAttempted);
    EXPECT_EQ(0u, e.Checkpoint);
    EXPECT_EQ(first + 1438, e.LastCommittedSequence);
    EXPECT_EQ(7u, e.LastAppendLaneMask);
    EXPECT_EQ(7u, e.LastReadLaneMask);
    // The proof stays zero while the run is active; it is set only at the run's end, as the stop
    // below shows.
    EXPECT_EQ(0u, e.TerminalProof);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_JRW_READY), e.MediaState);
    // The last record as the store holds it: the run's marker, its number and the run's id.
    jrw_tc_record read{};
    S_LogRecord payload{};
    // The payload is read back from the store itself by the last committed sequence, not taken
    // from the run's status.
    ASSERT_EQ(JRW_STATUS_OK,
              JrwTripleCircularRead(&gJrwQualification.store, e.LastCommittedSequence, &read,
                                    reinterpret_cast<std::uint8_t*>(&payload), sizeof(payload)));
    EXPECT_EQ(JRW2_ENDURANCE_RECORD_MARKER, payload.Spares[0]);
    // Records are numbered from zero, so the 1439th carries 1438, and the next word is that number
    // XORed with the first word of the run id.
    EXPECT_EQ(1438u, payload.Spares[1]);
    EXPECT_EQ(1438u ^ r.RunId[0], payload.Spares[2]);
    EXPECT_EQ(kUnitNow, payload.JrwTimeStamp);
    // A stop with the run's ids ends it at the next unit, both sequences published.
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceStop(r.RunId, r.RunId, 5));
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceStop(r.RequestId, r.RunId, 0));
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceStop(r.RequestId, r.RunId, 5));
    // A second stop is refused while the first is still unacknowledged, even with a new sequence.
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceStop(r.RequestId, r.RunId, 6)); // already asked
    serviceJrw2EnduranceBaseline();
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN), e.State);
    EXPECT_EQ(5u, e.StopRequestSequence);
    EXPECT_EQ(5u, e.StopAcknowledgedSequence);
    EXPECT_EQ(JRW2_ENDURANCE_BASELINE_TERMINAL_ALL, e.TerminalProof);
    // The same ids are never taken again.
    EXPECT_EQ(kRefused, SdCardRequestJrw2EnduranceBaseline(&r));
}

TEST_F(Endurance, CheckpointsAreCountedAsTheyAreReached) {
    ready_card();
    const S_Jrw2EnduranceBaselineRequest r = valid_request(1, JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX | 0x003);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
    // The extra unit is the pass that takes the start, which writes no record, so 1440 units leave
    // 1439 records.
    units(1439 + 1);
    EXPECT_EQ(1439u, endurance().RecordsVerified);
    EXPECT_EQ(0u, endurance().Checkpoint);
    units(1);
    // The 1440th record reaches the first checkpoint, and Checkpoint counts checkpoints reached.
    EXPECT_EQ(1u, endurance().Checkpoint);
    units(5);
    EXPECT_EQ(1441u, endurance().RecordsVerified); // held one record after the checkpoint
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), endurance().State);
}

// The S0 token holds before any work, so fifty units attempt nothing and the store's next sequence
// does not move. A stop still ends the run within one unit, leaving nothing pending or active.
TEST_F(Endurance, HoldBeforeFirstWorkWritesNothingUntilStopped) {
    ready_card();
    const std::uint64_t next = gJrwQualification.store.next_sequence;
    const S_Jrw2EnduranceBaselineRequest r = valid_request(1, JRW2_ENDURANCE_BASELINE_S0_HOLD_TOKEN);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
    units(50);
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), endurance().State);
    EXPECT_EQ(0u, endurance().RecordsAttempted);
    EXPECT_EQ(next, gJrwQualification.store.next_sequence);
    ASSERT_EQ(0u, SdCardRequestJrw2EnduranceStop(r.RequestId, r.RunId, 1));
    units(1);
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN), endurance().State);
    EXPECT_FALSE(jrw2EnduranceStartPendingOrActive());
}

// What ends a running run between two work units.
TEST_F(Endurance, FailuresEndTheRunWithTheirFirstStep) {
    // Each case breaks one condition after three verified records, and the next unit must end the
    // run. Conflicting operations block it with a first failure step of 0, while media, append and
    // acceptance faults fail it with their own step.
    struct Case {
        const char* name;
        void (*spoil)();
        std::uint32_t state, reason, step;
    };
    const Case cases[] = {
        {"export requested", [] { gIsNewUsbExportLogProcess = 1; }, JRW2_ENDURANCE_BASELINE_BLOCKED,
         JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION, 0},
        {"lane diagnostic asked for", [] { gJrwLaneDiagnosticCommand = 0x4A4C4401; },
         JRW2_ENDURANCE_BASELINE_BLOCKED, JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION, 0},
        {"card given up", [] { gSdCardState = SD_CARD_STATE_UNAVAILABLE; }, JRW2_ENDURANCE_BASELINE_FAILED,
         JRW2_ENDURANCE_REASON_MEDIA_NOT_READY, JRW2_ENDURANCE_FAILURE_ACCEPTANCE},
        {"another card's identity", [] { gSdCardIdentity.Raw[5] ^= 1; }, JRW2_ENDURANCE_BASELINE_FAILED,
         JRW2_ENDURANCE_REASON_MEDIA_NOT_READY, JRW2_ENDURANCE_FAILURE_ACCEPTANCE},
        {"session closed", [] { gJrwQualification.result.state = JRW_LOG_QUALIFICATION_IDLE; },
         JRW2_ENDURANCE_BASELINE_FAILED, JRW2_ENDURANCE_REASON_APPEND_FAILED, JRW2_ENDURANCE_FAILURE_APPEND},
        {"card worn out", [] { sim::board().sd_card().faults().worn_out_status = 0x20; },
         JRW2_ENDURANCE_BASELINE_FAILED, JRW2_ENDURANCE_REASON_APPEND_FAILED, JRW2_ENDURANCE_FAILURE_APPEND},
        {"a mismatch counted", [] { gJrw2EnduranceBaselineMismatchCount += 1; },
         JRW2_ENDURANCE_BASELINE_FAILED, JRW2_ENDURANCE_REASON_ACCEPTANCE_VIOLATION,
         JRW2_ENDURANCE_FAILURE_ACCEPTANCE},
        {"a segment retired", [] { gJrw2EnduranceBaselineRetired[2] += 1; }, JRW2_ENDURANCE_BASELINE_FAILED,
         JRW2_ENDURANCE_REASON_ACCEPTANCE_VIOLATION, JRW2_ENDURANCE_FAILURE_ACCEPTANCE},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready_card(id);
        const S_Jrw2EnduranceBaselineRequest r = valid_request(id++);
        ASSERT_EQ(0u, SdCardRequestJrw2EnduranceBaseline(&r));
        // Four units: one takes the start and three write records.
        units(4);
        ASSERT_EQ(3u, endurance().RecordsVerified);
        c.spoil();
        units(1);
        const S_Jrw2EnduranceBaselineStatus& e = endurance();
        EXPECT_EQ(c.state, e.State);
        EXPECT_EQ(c.reason, e.TerminalReason);
        EXPECT_EQ(c.step, e.FirstFailureStep);
        EXPECT_EQ(JRW2_ENDURANCE_BASELINE_TERMINAL_ALL, e.TerminalProof);
        EXPECT_FALSE(jrw2EnduranceStartPendingOrActive());
        // The conditions the cases set are undone so that the next case starts from a ready card.
        gIsNewUsbExportLogProcess = 0;
        gJrwLaneDiagnosticCommand = 0;
        sim::board().sd_card().faults() = {};
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
}

// Every check of the mailbox, in its order, with the acknowledgement it earns.
TEST_F(Endurance, MailboxChecksEachCommand) {
    // The cases follow the mailbox's order of checks. Each publishes with a new even publish
    // sequence and expects one acknowledgement carrying the rejection, the host's publication, the
    // command kind, this boot's witness, and ids only once the payload has been parsed.
    ready_card();
    const S_Jrw2EnduranceBaselineRequest start = valid_request(1);
    // A reserved word of 9 makes the start payload invalid, though the mailbox's own checks pass.
    S_Jrw2EnduranceBaselineRequest bad_token = valid_request(2, 9);
    // A 40-byte stop: payload version 1, the start's request and run ids, and stop sequence 1.
    S_Jrw2EnduranceMailboxStopPayload stop{1, {0}, {0}, 1};
    std::memcpy(stop.RequestId, start.RequestId, 16);
    std::memcpy(stop.RunId, start.RunId, 16);
    S_Jrw2EnduranceMailboxStopPayload stop_v2 = stop;
    stop_v2.PayloadVersion = 2;
    struct Case {
        const char* name;
        std::uint32_t kind, sequence;
        const void* payload;
        std::uint32_t size;
        void (*spoil)();
        std::uint32_t rejection;
        bool ids;
        std::uint32_t last_sequence_after;
    };
    // Layout rejections leave the last command sequence at 0, but a bad CRC still records sequence
    // 1, which is why the next case, sent again with sequence 1, fails as not larger.
    const Case cases[] = {
        {"wrong magic", 1, 1, &start, 216, [] { gJrw2EnduranceCommandMailbox.Magic ^= 1; },
         JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT, false, 0},
        {"reserved word", 1, 1, &start, 216, [] { gJrw2EnduranceCommandMailbox.Reserved[1] = 1; },
         JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT, false, 0},
        {"bad crc", 1, 1, &start, 216, [] { gJrw2EnduranceCommandMailbox.PayloadCrc32 ^= 1; },
         JRW2_ENDURANCE_MAILBOX_REJECT_CRC, false, 1},
        {"sequence not larger", 1, 1, &start, 216, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_SEQUENCE, false, 1},
        {"stop with a byte after its payload", 2, 2, &stop, 40,
         [] { gJrw2EnduranceCommandMailbox.Payload[40] = 1; }, JRW2_ENDURANCE_MAILBOX_REJECT_CRC, false, 2},
        {"payload too large", 2, 3, &stop, 40, [] { gJrw2EnduranceCommandMailbox.PayloadSize = 217; },
         JRW2_ENDURANCE_MAILBOX_REJECT_CRC, false, 3},
        {"unknown command", 3, 4, &stop, 40, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_COMMAND, false, 4},
        {"start of the wrong size", 1, 5, &stop, 40, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD, false,
         5},
        {"start with a bad token", 1, 6, &bad_token, 216, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD,
         true, 6},
        {"stop of version 2", 2, 7, &stop_v2, 40, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD, true, 7},
        {"stop with no run", 2, 8, &stop, 40, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_API, true, 8},
        {"start", 1, 9, &start, 216, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_NONE, true, 9},
        {"start while one is pending", 1, 10, &start, 216, nullptr, JRW2_ENDURANCE_MAILBOX_REJECT_API, true,
         10},
    };
    // Publications go up by two from 2 and stay even, since an odd publish sequence marks one
    // still being written.
    std::uint32_t publication = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish(publication, c.kind, c.sequence, c.payload, c.size);
        if (c.spoil != nullptr) {
            c.spoil();
        }
        const std::uint32_t acknowledged = gJrw2EnduranceCommandAcknowledgement.PublishSequence;
        serviceJrw2EnduranceCommandMailbox();
        const S_Jrw2EnduranceCommandAcknowledgement& a = gJrw2EnduranceCommandAcknowledgement;
        // The acknowledgement's own publish sequence grows by two for each acknowledgement
        // written.
        EXPECT_EQ(acknowledged + 2, a.PublishSequence);
        EXPECT_EQ(c.rejection, a.RejectionReason);
        EXPECT_EQ(c.rejection == 0 ? 1u : 2u, a.AcknowledgementState);
        EXPECT_EQ(c.rejection == 0 ? 0u : kRefused, a.ApiStatus);
        EXPECT_EQ(publication, a.HostPublishSequence);
        EXPECT_EQ(c.kind, a.CommandKind);
        EXPECT_EQ(kWitness[1], a.BootSessionWitness[1]);
        // In a 40-byte stop the ids start after the version word; in a 216-byte start they start
        // at word 4. The run id's last word is ids[7] because the 16-byte run id follows the
        // 16-byte request id.
        const auto* ids = static_cast<const std::uint32_t*>(c.payload) + (c.size == 40 ? 1 : 4);
        EXPECT_EQ(c.ids ? ids[0] : 0u, a.RequestId[0]);
        EXPECT_EQ(c.ids ? ids[7] : 0u, a.RunId[3]);
        EXPECT_EQ(c.last_sequence_after, gJrw2EnduranceLastMailboxCommandSequence);
        // The same publication is acknowledged once.
        serviceJrw2EnduranceCommandMailbox();
        EXPECT_EQ(acknowledged + 2, a.PublishSequence);
        publication += 2;
    }
    // The accepted start runs, and the mailbox's stop ends it.
    units(3);
    ASSERT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), endurance().State);
    publish(publication, 2, 11, &stop, 40);
    serviceJrw2EnduranceCommandMailbox();
    EXPECT_EQ(1u, gJrw2EnduranceCommandAcknowledgement.AcknowledgementState);
    units(1);
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN), endurance().State);
    EXPECT_EQ(1u, endurance().StopAcknowledgedSequence);
}

// A publication the host is still writing is left for a later pass.
TEST_F(Endurance, MailboxWaitsForACompletePublication) {
    ready_card();
    const S_Jrw2EnduranceBaselineRequest start = valid_request(1);
    publish(4, 1, 1, &start, 216);
    // The complete publication 4 is turned into one still being written.
    gJrw2EnduranceCommandMailbox.PublishSequence = 5; // odd: being written
    serviceJrw2EnduranceCommandMailbox();
    EXPECT_EQ(0u, gJrw2EnduranceCommandAcknowledgement.AcknowledgementState);
    // An odd publication is neither acknowledged nor recorded as seen, so it is taken again on a
    // later pass.
    EXPECT_EQ(0u, gJrw2EnduranceLastMailboxPublishSequence);
    gJrw2EnduranceCommandMailbox.PublishSequence = 6;
    serviceJrw2EnduranceCommandMailbox();
    EXPECT_EQ(1u, gJrw2EnduranceCommandAcknowledgement.AcknowledgementState);
    EXPECT_TRUE(gJrw2EnduranceStartPending);
}

// The table gives ABI 1, a 216-byte request (the size the mailbox's start cases use) and a
// 208-byte status. Starting through it behaves like the API: two units give one verified record,
// the first unit only taking the start.
TEST_F(Endurance, ApiTableLeadsToTheApi) {
    EXPECT_EQ(1u, gJrw2EnduranceBaselineApi.AbiVersion);
    EXPECT_EQ(216u, gJrw2EnduranceBaselineApi.RequestSize);
    EXPECT_EQ(208u, gJrw2EnduranceBaselineApi.StatusSize);
    ready_card();
    const S_Jrw2EnduranceBaselineRequest start = valid_request(1);
    EXPECT_EQ(0u, gJrw2EnduranceBaselineApi.Start(&start));
    units(2);
    S_Jrw2EnduranceBaselineStatus copy{};
    gJrw2EnduranceBaselineApi.GetStatus(&copy);
    EXPECT_EQ(st(JRW2_ENDURANCE_BASELINE_RUNNING), copy.State);
    EXPECT_EQ(1u, copy.RecordsVerified);
    EXPECT_EQ(0u, gJrw2EnduranceBaselineApi.Stop(start.RequestId, start.RunId, 3));
}

} // namespace
} // namespace tlq::test
