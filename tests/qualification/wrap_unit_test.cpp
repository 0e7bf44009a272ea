// The wrap diagnostic's refused start, called directly over a logging card: nothing on the card
// changes, and neither do the card and media states.
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardExport.h"
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

// Adds nothing to the shared fixture; the test below calls the wrap diagnostic's service and
// status functions directly.
class WrapUnit : public QualificationUnit {};

// Each case sets one condition that refuses the start, runs a single service pass, then clears it,
// so the next case and the final logging check begin from an untouched logging card.
TEST_F(WrapUnit, RefusedStartLeavesTheCardAsItWas) {
    ready_card();
    struct Case {
        const char* name;
        void (*set)();
        void (*clear)();
    };
    const Case cases[] = {
        {"unrelated drive", [] { gIsUsbStickMounted = 1; }, [] { gIsUsbStickMounted = 0; }},
        {"export running", [] { gIsExportingData = 1; }, [] { gIsExportingData = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // The write command count and the store's media generation are taken before the pass, so
        // the checks after it show that the refused start wrote nothing and left the open store's
        // generation unchanged.
        const std::uint64_t writes = card().counters().write_commands;
        const std::uint64_t generation = gJrwQualification.store.media_generation;
        gJrwWrapDiagnosticCommand = JRW_WRAP_DIAGNOSTIC_RUN_COMMAND;
        serviceJrwWrapDiagnostic();
        S_JrwWrapDiagnosticStatus s;
        SdCardGetJrwWrapDiagnosticStatus(&s);
        EXPECT_EQ(JRW_WRAP_DIAGNOSTIC_FAILED, s.State);
        EXPECT_EQ(JRW_WRAP_FAIL_PRECONDITION, s.FirstFailureStep);
        EXPECT_EQ(1u, s.JrwStatus);
        // A refused start reports 900 permille, the same value in its own status and in the
        // generic progress word.
        EXPECT_EQ(900u, s.ProgressPermille);
        EXPECT_EQ(900u, gGenericProgressPercent);
        EXPECT_EQ(0u, gJrwWrapDiagnosticCommand);
        EXPECT_EQ(writes, card().counters().write_commands);
        EXPECT_EQ(generation, gJrwQualification.store.media_generation);
        EXPECT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_JRW_READY),
                  static_cast<std::uint32_t>(gJrwMediaStatus.State));
        c.clear();
    }
    // The card still logs.
    submit(kUnitNow);
    // After both refusals, a record submitted at kUnitNow is still taken from the queue and none
    // is counted as dropped.
    EXPECT_TRUE(serviceQueuedLogRecord());
    EXPECT_EQ(0u, gSdLogRecordsDropped);
}

} // namespace
} // namespace tlq::test
