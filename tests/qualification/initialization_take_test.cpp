// The operator's initialization request against the card's diagnostics: refused while one is asked
// for, and checked again when the SD Card Thread takes it, so that a diagnostic started between
// the operator's request and its take is not cut into by a commissioning.
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

struct DiagnosticWord {
    const char* name;
    volatile std::uint32_t* word;
    std::uint32_t command;
};
const DiagnosticWord kWords[] = {
    {"scrub", &gJrwFullAddressScrubCommand, JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND},
    {"power cut", &gJrwPowerCutDiagnosticCommand, JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND},
    {"wrap", &gJrwWrapDiagnosticCommand, JRW_WRAP_DIAGNOSTIC_RUN_COMMAND},
    {"lane", &gJrwLaneDiagnosticCommand, JRW_LANE_DIAGNOSTIC_RUN_COMMAND},
};

class InitializationTake : public QualificationUnit {};

TEST_F(InitializationTake, OperatorRequestRefusedWhileADiagnosticIsAskedFor) {
    blank_card();
    for (const DiagnosticWord& d : kWords) {
        SCOPED_TRACE(d.name);
        *d.word = d.command;
        EXPECT_EQ(SD_CARD_REQUEST_REFUSED,
                  SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
        *d.word = 0;
    }
    EXPECT_EQ(SD_CARD_REQUEST_ACCEPTED, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
}

TEST_F(InitializationTake, TakeRefusesARequestADiagnosticStartedAfter) {
    blank_card();
    for (const DiagnosticWord& d : kWords) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(SD_CARD_REQUEST_ACCEPTED,
                  SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
        *d.word = d.command; // a host's or the workflow's start, before the SD Card Thread's pass
        const std::uint64_t writes = card().counters().write_commands;
        gGenericProgressPercent = 0;
        takeJrwOperatorInitializationRequest();
        EXPECT_FALSE(gJrwInitializeRequested);
        S_JrwInitializationStatus s;
        SdCardGetJrwInitializationStatus(&s);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_FAILED), s.State);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_REASON_CONFLICTING_OPERATION),
                  s.TerminalReason);
        EXPECT_EQ(JRW_INITIALIZATION_TERMINAL_REQUEST_CONSUMED, s.TerminalProof);
        EXPECT_EQ(0, std::memcmp(s.CidRaw, identity().Raw, 16));
        EXPECT_EQ(900u, gGenericProgressPercent);
        EXPECT_NE(static_cast<std::uint32_t>(JRW_MEDIA_STATE_INITIALIZE_PENDING),
                  static_cast<std::uint32_t>(gJrwMediaStatus.State));
        EXPECT_EQ(writes, card().counters().write_commands);
        *d.word = 0;
    }
    // With nothing in the way the request is armed.
    ASSERT_EQ(SD_CARD_REQUEST_ACCEPTED, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    takeJrwOperatorInitializationRequest();
    EXPECT_TRUE(gJrwInitializeRequested);
}

} // namespace
} // namespace tlq::test
