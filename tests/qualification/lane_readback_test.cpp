// The lane and readback diagnostics called directly over a card in the slot: the store's part of
// the lane diagnostic (no Control Thread runs here, so its progress test fails), the stack margin
// over a stack the test lays out, preconditions, and the readback's walk.
#include <vector>

#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "synergy_gen/Thread_SdCard.h"
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {
namespace {

class LaneUnit : public QualificationUnit {
  public:
    static S_JrwLaneDiagnosticStatus run(std::uint32_t command) {
        gJrwLaneDiagnosticCommand = command;
        if (command == JRW_LANE_DIAGNOSTIC_RUN_COMMAND) {
            serviceJrwLaneDiagnostic();
        } else {
            serviceJrwReadbackDiagnostic();
        }
        S_JrwLaneDiagnosticStatus s;
        SdCardGetJrwLaneDiagnosticStatus(&s);
        return s;
    }
    // The SD Card Thread's stack as the scan sees it: `free_bytes` of fill at its low end.
    void lay_out_stack(std::uint32_t free_bytes) {
        stack.assign(4096, 0x11);
        std::memset(stack.data(), 0xEF, free_bytes);
        Thread_SdCard.tx_thread_stack_start = stack.data();
        Thread_SdCard.tx_thread_stack_size = static_cast<ULONG>(stack.size());
    }
    std::vector<std::uint8_t> stack;
};

TEST(StackScan, FreeBytesAreTheFillFromTheLowEnd) {
    struct Case {
        std::uint32_t fill;   // bytes of 0xEF from the start
        std::uint32_t marked; // a byte changed at this offset (>= size: none)
        std::uint32_t free_bytes;
    };
    const Case cases[] = {
        {4096, 4096, 4096}, {0, 4096, 0}, {600, 4096, 600}, {602, 4096, 600}, {4096, 513, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill * 10000 + c.marked);
        std::vector<std::uint8_t> stack(4096, 0x00);
        std::memset(stack.data(), 0xEF, c.fill);
        if (c.marked < stack.size()) {
            stack[c.marked] = 0;
        }
        std::uint32_t used = 0;
        std::uint32_t free_bytes = 0;
        jrwThreadStackUsage(stack.data(), 4096, &used, &free_bytes);
        EXPECT_EQ(c.free_bytes, free_bytes);
        EXPECT_EQ(4096 - c.free_bytes, used);
    }
}

TEST_F(LaneUnit, StoreTestsPassAndTheStackMarginIsJudged) {
    ready_card();
    for (const std::uint32_t free_bytes : {512u, 508u}) {
        SCOPED_TRACE(free_bytes);
        lay_out_stack(free_bytes);
        const std::uint64_t next = gJrwQualification.store.next_sequence;
        const std::uint64_t acknowledged = gJrwQualification.result.acknowledged_records;
        const S_JrwLaneDiagnosticStatus s = run(JRW_LANE_DIAGNOSTIC_RUN_COMMAND);
        const std::uint32_t store_tests =
            JRW_LANE_DIAG_ALL & ~(JRW_LANE_DIAG_CONTROL_PROGRESS | JRW_LANE_DIAG_STACK_MARGIN);
        EXPECT_EQ(store_tests, s.Passed & store_tests);
        EXPECT_EQ(0u, s.Failed & store_tests);
        EXPECT_EQ(JRW_LANE_DIAG_CONTROL_PROGRESS,
                  s.Failed & JRW_LANE_DIAG_CONTROL_PROGRESS); // no Control Thread here
        EXPECT_EQ(free_bytes >= 512, (s.Passed & JRW_LANE_DIAG_STACK_MARGIN) != 0);
        EXPECT_EQ(free_bytes, s.SdStackFreeBytes);
        EXPECT_EQ(JRW_LANE_DIAGNOSTIC_FAILED, s.State);
        EXPECT_EQ(JRW_LANE_DIAG_CONTROL_PROGRESS, s.FirstFailureStep);
        EXPECT_EQ(0x6u, s.SingleLaneAppendMask);
        EXPECT_EQ(0x1u, s.DualLaneReadMask);
        EXPECT_EQ(s.RetiredBefore[0] + 1, s.RetiredAfterSingle[0]);
        EXPECT_EQ(s.RetiredBefore[1] + 1, s.RetiredAfterDual[1]);
        EXPECT_EQ(next, s.SingleLaneSequence);
        EXPECT_EQ(next + 3, s.FinalSequence);
        EXPECT_EQ(acknowledged + 4, gJrwQualification.result.acknowledged_records);
        // The injected failures are not the card's: the media is ready with no storage error.
        EXPECT_FALSE(gJrwQualification.store.has_storage_error);
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_JRW_READY),
                  static_cast<std::uint32_t>(gJrwMediaStatus.State));
        EXPECT_EQ(0u, gJrwMediaStatus.FirstErrorSector);
        EXPECT_EQ(0u, gJrwLaneDiagnosticCommand);
    }
}

TEST_F(LaneUnit, PreconditionsOfBothDiagnostics) {
    blank_card();
    const std::uint64_t writes = card().counters().write_commands;
    S_JrwLaneDiagnosticStatus s = run(JRW_LANE_DIAGNOSTIC_RUN_COMMAND);
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_FAILED, s.State);
    EXPECT_EQ(JRW_LANE_DIAG_ALL, s.Failed);
    EXPECT_EQ(JRW_LANE_DIAG_PRECONDITION_FAILED, s.FirstFailureStep);
    s = run(JRW_LANE_DIAGNOSTIC_READBACK_COMMAND);
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_FAILED, s.State);
    EXPECT_EQ(0u, s.Failed);
    EXPECT_EQ(0u, s.Passed);
    EXPECT_EQ(JRW_READBACK_PRECONDITION_FAILED, s.FirstFailureStep);
    EXPECT_EQ(writes, card().counters().write_commands);
    EXPECT_EQ(0u, gJrwLaneDiagnosticCommand);
}

TEST_F(LaneUnit, ReadbackWalksTheWholeStore) {
    ready_card();
    for (int i = 0; i < 40; ++i) {
        submit(kUnitNow + i);
        serviceQueuedLogRecord();
    }
    const S_JrwLaneDiagnosticStatus s = run(JRW_LANE_DIAGNOSTIC_READBACK_COMMAND);
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_PASSED, s.State);
    EXPECT_EQ(1u, s.Passed);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_STATUS_END), s.ReadbackStatus);
    EXPECT_EQ(41u, s.ReadbackRecords); // the commissioning record and the 40
    EXPECT_EQ(41u, s.ReadbackHealthy);
    EXPECT_EQ(0u, s.ReadbackGaps);
    EXPECT_EQ(1u, s.ReadbackFirstSequence);
    EXPECT_EQ(41u, s.ReadbackLastSequence);
}

// A record that no lane can read is a gap: the readback fails.
TEST_F(LaneUnit, ReadbackCountsAnUnreadableRecordAsAGap) {
    ready_card();
    for (int i = 0; i < 10; ++i) {
        submit(kUnitNow + i);
        serviceQueuedLogRecord();
    }
    // Record 5 sits in slot 4 of each lane's active segment: its data block is 1 + 2 x 4 there.
    const jrw_tc_store& store = gJrwQualification.store;
    for (std::uint32_t lane = 0; lane < 3; ++lane) {
        const jrw_tc_lane& l = store.lanes[lane];
        const std::uint64_t block =
            l.first_block + std::uint64_t{l.active_segment} * JRW_TC_SEGMENT_BLOCKS + 1 + 2 * 4;
        card().faults().read[static_cast<std::uint32_t>(block)] = sim::SdCard::SectorFault{20, 0};
    }
    const S_JrwLaneDiagnosticStatus s = run(JRW_LANE_DIAGNOSTIC_READBACK_COMMAND);
    EXPECT_EQ(JRW_LANE_DIAGNOSTIC_FAILED, s.State);
    EXPECT_EQ(1u, s.Failed);
    EXPECT_EQ(10u, s.ReadbackRecords);
    EXPECT_EQ(1u, s.ReadbackGaps);
    card().faults() = {};
}

} // namespace
} // namespace tlq::test
