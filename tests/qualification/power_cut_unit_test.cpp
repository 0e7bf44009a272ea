// The power-cut diagnostic's steps that need no hold, called directly over a card in the slot: the
// recovery's verdict on what the store holds at the interrupted sequence, and arms refused before
// they touch the card.
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwFaultDevices.h"
#include "sdcard/SdCardExport.h"
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

class PowerCutUnit : public QualificationUnit {
  public:
    static jrw_tc_store& store() { return gJrwQualification.store; }
    // A test record with `marker` appended through the session; its sequence.
    static std::uint64_t append(std::uint32_t marker) {
        S_LogRecord r;
        jrwDiagnosticTestRecord(&r, kUnitNow, marker);
        std::uint64_t sequence = 0;
        EXPECT_EQ(JRW_STATUS_OK,
                  JrwLogQualificationAppend(&gJrwQualification, kUnitNow, STRT,
                                            reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence));
        return sequence;
    }
    static S_JrwPowerCutDiagnosticStatus run(std::uint32_t command) {
        gJrwPowerCutDiagnosticCommand = command;
        serviceJrwPowerCutDiagnostic();
        S_JrwPowerCutDiagnosticStatus s;
        SdCardGetJrwPowerCutDiagnosticStatus(&s);
        return s;
    }
};

TEST_F(PowerCutUnit, RecoveryVerdictOnTheInterruptedSequence) {
    struct Case {
        const char* name;
        bool interrupted_written; // a record at the expected sequence
        std::uint32_t marker;     // its marker
        std::uint32_t boundary;
        int expected_offset; // the expected sequence against the store's next one
        E_JrwPowerCutDiagnosticState state;
        std::uint32_t step;
        std::uint32_t absent, replaced, durable;
    };
    const Case cases[] = {
        {"absent", false, 0, 1, 0, JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, 0, 1, 0, 0},
        {"durable at commit final", true, JRW_POWER_CUT_PAYLOAD_MARKER, 3, -1,
         JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, 0, 0, 0, 1},
        {"durable at commit prepared", true, JRW_POWER_CUT_PAYLOAD_MARKER, 2, -1,
         JRW_POWER_CUT_DIAGNOSTIC_FAILED, JRW_POWER_CUT_FAIL_FALSE_COMMIT, 0, 0, 0},
        {"durable at data durable", true, JRW_POWER_CUT_PAYLOAD_MARKER, 1, -1,
         JRW_POWER_CUT_DIAGNOSTIC_FAILED, JRW_POWER_CUT_FAIL_FALSE_COMMIT, 0, 0, 0},
        {"replaced", true, JRW_POWER_CUT_RECOVERY_MARKER, 1, -1, JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, 0,
         0, 1, 0},
        {"beyond the store", false, 0, 1, 1, JRW_POWER_CUT_DIAGNOSTIC_FAILED, JRW_POWER_CUT_FAIL_PRECONDITION,
         0, 0, 0},
    };
    ready_card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        append(JRW_POWER_CUT_RECOVERY_MARKER); // setup records
        append(JRW_POWER_CUT_RECOVERY_MARKER);
        if (c.interrupted_written) {
            append(c.marker);
        }
        const std::uint64_t expected = store().next_sequence + static_cast<std::uint64_t>(c.expected_offset);
        gJrwPowerCutRecoveryExpectedSequence = expected;
        gJrwPowerCutRecoveryBoundary = c.boundary;
        const std::uint64_t next_before = store().next_sequence;
        const S_JrwPowerCutDiagnosticStatus s = run(JRW_POWER_CUT_RECOVER_COMMAND);
        EXPECT_EQ(c.state, s.State);
        EXPECT_EQ(c.step, s.FirstFailureStep);
        EXPECT_EQ(c.absent, s.InterruptedRecordAbsent);
        EXPECT_EQ(c.replaced, s.InterruptedRecordReplaced);
        EXPECT_EQ(c.durable, s.InterruptedRecordDurableUnacknowledged);
        EXPECT_EQ(expected, s.InterruptedSequence);
        EXPECT_EQ(c.boundary, static_cast<std::uint32_t>(s.Boundary));
        EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
        // The card is given back to logging whatever the verdict.
        EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
        if (c.state == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED) {
            EXPECT_EQ(next_before, s.RecoverySequence);
            EXPECT_EQ(7u, s.RecoveryLaneMask);
            EXPECT_EQ(0u, s.RecoveryReadStatus);
            EXPECT_EQ(0u, s.PriorRecordStatus);
        } else {
            EXPECT_EQ(next_before, store().next_sequence); // nothing appended
        }
    }
}

// The record before the interrupted one must be a log record: an event record is one (the unit's
// power-on record often comes right before a host's arm); the commissioning record is not, and an
// expected sequence of 1 has none before it.
TEST_F(PowerCutUnit, RecoveryTakesAnEventRecordBeforeTheCut) {
    ready_card();
    S_LogRecord event;
    AppLogRecordFill(&event, EVNT, kUnitNow, 37.0f, 36.9f, LOG_SYSTEM_EVENT_DOOR_OPEN, 0);
    std::uint64_t sequence = 0;
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationAppend(&gJrwQualification, kUnitNow, EVNT,
                                                       reinterpret_cast<const std::uint8_t*>(&event),
                                                       sizeof(event), &sequence));
    gJrwPowerCutRecoveryExpectedSequence = sequence + 1;
    gJrwPowerCutRecoveryBoundary = 2;
    const S_JrwPowerCutDiagnosticStatus s = run(JRW_POWER_CUT_RECOVER_COMMAND);
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, s.State) << "step " << s.FirstFailureStep;
    EXPECT_EQ(1u, s.InterruptedRecordAbsent);
}

TEST_F(PowerCutUnit, RecoveryNeedsAFramedRecordBeforeTheCut) {
    ready_card();
    struct Case {
        std::uint64_t expected;
        std::uint32_t step, status;
    };
    const Case cases[] = {{2, JRW_POWER_CUT_FAIL_PRIOR_RECORD, JRW_STATUS_OK},
                          {1, JRW_POWER_CUT_FAIL_PRECONDITION, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        gJrwPowerCutRecoveryExpectedSequence = c.expected;
        gJrwPowerCutRecoveryBoundary = 9; // out of range: taken as 1
        const S_JrwPowerCutDiagnosticStatus s = run(JRW_POWER_CUT_RECOVER_COMMAND);
        EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_FAILED, s.State);
        EXPECT_EQ(c.step, s.FirstFailureStep);
        EXPECT_EQ(c.status, s.JrwStatus);
        EXPECT_EQ(JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT, s.Boundary);
    }
}

// Arms refused before any write: an unrelated USB drive, an export running, a wrap or lane word
// set, a card not logging; boundary 5 with lanes out of step.
TEST_F(PowerCutUnit, ArmsRefusedBeforeTheyTouchTheCard) {
    ready_card();
    struct Case {
        const char* name;
        std::uint32_t command;
        void (*set)();
        void (*clear)();
        std::uint32_t step, status;
    };
    const Case cases[] = {
        {"unrelated drive", JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND, [] { gIsUsbStickMounted = 1; },
         [] { gIsUsbStickMounted = 0; }, JRW_POWER_CUT_FAIL_PRECONDITION, 1},
        {"export", JRW_POWER_CUT_ARM_COMMIT_FINAL_COMMAND, [] { gIsExportingData = 1; },
         [] { gIsExportingData = 0; }, JRW_POWER_CUT_FAIL_PRECONDITION, 1},
        {"wrap word", JRW_POWER_CUT_ARM_SEGMENT_SEAL_COMMAND, [] { gJrwWrapDiagnosticCommand = 5; },
         [] { gJrwWrapDiagnosticCommand = 0; }, JRW_POWER_CUT_FAIL_PRECONDITION, 1},
        {"lane word", JRW_POWER_CUT_ARM_RETIREMENT_COMMIT_COMMAND, [] { gJrwLaneDiagnosticCommand = 5; },
         [] { gJrwLaneDiagnosticCommand = 0; }, JRW_POWER_CUT_FAIL_PRECONDITION, 1},
        {"card not logging", JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND,
         [] { gSdCardState = SD_CARD_STATE_UNAVAILABLE; }, [] { gSdCardState = SD_CARD_STATE_RAW_JRW; },
         JRW_POWER_CUT_FAIL_PRECONDITION, 1},
        {"lanes out of step", JRW_POWER_CUT_ARM_SEGMENT_HEADER_COMMAND,
         [] {
             // Lane 0 fails one record and moves on behind it: one record fewer than lanes 1 and 2.
             jrwLaneFaultInstall(1);
             PowerCutUnit::append(JRW_POWER_CUT_RECOVERY_MARKER);
             jrwLaneFaultRemove();
             PowerCutUnit::append(JRW_POWER_CUT_RECOVERY_MARKER);
         },
         [] {}, JRW_POWER_CUT_FAIL_BOUNDARY_LANE_STATE, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const std::uint64_t writes = card().counters().write_commands;
        const S_JrwPowerCutDiagnosticStatus s = run(c.command);
        EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_FAILED, s.State);
        EXPECT_EQ(c.step, s.FirstFailureStep);
        EXPECT_EQ(c.status, s.JrwStatus);
        EXPECT_EQ(writes, card().counters().write_commands);
        EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
        EXPECT_FALSE(jrwPowerCutInstalled());
        EXPECT_FALSE(jrwLaneFaultInstalled());
        EXPECT_EQ(nullptr, store().boundary_hook);
        // A card the arm found unavailable stays so: the diagnostic gives back only what it took.
        if (std::string(c.name) == "card not logging") {
            EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_UNAVAILABLE), gSdCardState);
        }
        c.clear();
        EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    }
}

// An arm of a retirement boundary whose hold is never reached (the retirement area refuses its
// writes, so the boundary is never crossed) takes its lane-fault device and its hook off the store
// again: normal logging writes all three lanes afterwards.
TEST_F(PowerCutUnit, HoldNotReachedTakesItsDevicesOff) {
    ready_card();
    const std::uint64_t sectors = card().sector_count();
    for (std::uint64_t sector = sectors - 21; sector < sectors - 1; ++sector) {
        card().faults().write[static_cast<std::uint32_t>(sector)] = sim::SdCard::SectorFault{20, 0};
    }
    const S_JrwPowerCutDiagnosticStatus s = run(JRW_POWER_CUT_ARM_RETIREMENT_DATA_COMMAND);
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_FAILED, s.State);
    EXPECT_EQ(JRW_POWER_CUT_FAIL_HOLD_NOT_REACHED, s.FirstFailureStep);
    EXPECT_FALSE(jrwLaneFaultInstalled());
    EXPECT_FALSE(jrwPowerCutInstalled());
    EXPECT_EQ(nullptr, store().boundary_hook);
    card().faults() = {};
    append(JRW_POWER_CUT_RECOVERY_MARKER);
    EXPECT_EQ(7u, store().last_lane_mask);
}

} // namespace
} // namespace tlq::test
