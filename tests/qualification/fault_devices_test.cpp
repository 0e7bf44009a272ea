// The fault-injection block devices under the store of the store session: lane faults that make a
// lane retire its active segment, the power-cut device's counting, and both forwarding what they
// do not change.
#include "qualification/JrwFaultDevices.h"
#include "tests/qualification/qualification_unit.h"
#include "tests/support/exploration.h"

namespace tlq::test {
namespace {

// A device that records what reaches it.
struct FakeDevice {
    unsigned writes = 0;
    unsigned flushes = 0;
    unsigned discards = 0;
    jrw_status flush_status = JRW_STATUS_OK;
};
FakeDevice g_fake;

jrw_status fake_read(void*, uint64_t, uint32_t, uint8_t*) {
    return JRW_STATUS_OK;
}
jrw_status fake_write(void*, uint64_t, uint32_t, const uint8_t*) {
    ++g_fake.writes;
    return JRW_STATUS_OK;
}
jrw_status fake_flush(void*) {
    ++g_fake.flushes;
    return g_fake.flush_status;
}
jrw_status fake_geometry(void*, jrw_block_geometry*) {
    return JRW_STATUS_OK;
}
jrw_status fake_discard(void*, uint64_t, uint32_t) {
    ++g_fake.discards;
    return JRW_STATUS_OK;
}
const jrw_block_device kFake{&g_fake, fake_read, fake_write, fake_flush, fake_geometry, fake_discard};

class FaultDevices : public QualificationUnit {
  public:
    static jrw_tc_store& store() { return gJrwQualification.store; }
    static jrw_status append(jrw_tc_health* health, std::uint64_t* sequence) {
        static const std::uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        return JrwTripleCircularAppend(&store(), kUnitNow, 0x44494147u, payload, sizeof(payload), sequence,
                                       health);
    }
};

TEST_F(FaultDevices, LaneFaultsRetireTheActiveSegmentsOfTheirLanes) {
    ready_card();
    struct Case {
        std::uint32_t mask;
        jrw_tc_health health;
        std::uint32_t lanes_written;
    };
    const Case cases[] = {{0x1, JRW_TC_HEALTH_HEALTHY, 0x6},
                          {0x6, JRW_TC_HEALTH_DEGRADED, 0x1},
                          {0x4, JRW_TC_HEALTH_HEALTHY, 0x3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::uint32_t retired[3];
        std::uint32_t segment[3];
        for (std::uint32_t lane = 0; lane < 3; ++lane) {
            retired[lane] = store().lanes[lane].retired_segments;
            segment[lane] = store().lanes[lane].active_segment;
        }
        jrwLaneFaultInstall(c.mask);
        EXPECT_TRUE(jrwLaneFaultInstalled());
        jrw_tc_health health = JRW_TC_HEALTH_LOST;
        std::uint64_t sequence = 0;
        EXPECT_EQ(JRW_STATUS_OK, append(&health, &sequence));
        EXPECT_EQ(c.health, health);
        EXPECT_EQ(c.lanes_written, store().last_lane_mask);
        for (std::uint32_t lane = 0; lane < 3; ++lane) {
            const bool failing = (c.mask & (1u << lane)) != 0;
            EXPECT_EQ(retired[lane] + (failing ? 1u : 0u), store().lanes[lane].retired_segments) << lane;
            EXPECT_EQ(failing, segment[lane] != store().lanes[lane].active_segment) << lane;
        }
        jrwLaneFaultRemove();
        EXPECT_FALSE(jrwLaneFaultInstalled());
        EXPECT_EQ(JRW_STATUS_OK, append(&health, &sequence));
        EXPECT_EQ(7u, store().last_lane_mask); // the lanes took records again, in their new segments
        EXPECT_EQ(JRW_TC_HEALTH_HEALTHY, health);
    }
}

TEST_F(FaultDevices, LaneFaultWindowEdges) {
    S_JrwLaneFaultDevice& d = gJrwLaneFaultDevice;
    d = {};
    d.original = kFake;
    d.fail_lane_mask = 0x2;
    d.fail_first[1] = 4096;
    d.fail_last[1] = 6144;
    d.fail_first[0] = 0; // lane 0 is not failing
    d.fail_last[0] = 100000;
    const std::uint8_t block[1024] = {};
    struct Case {
        std::uint64_t first;
        std::uint32_t count;
        jrw_status status;
    };
    const Case cases[] = {
        {6143, 1, JRW_STATUS_IO_ERROR},                           // the last block of the window
        {4095, 2, JRW_STATUS_IO_ERROR},                           // runs into the window
        {4096, 1, JRW_STATUS_IO_ERROR}, {6144, 1, JRW_STATUS_OK}, // starts at the block after it
        {4094, 2, JRW_STATUS_OK},                                 // ends before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const unsigned writes = g_fake.writes;
        EXPECT_EQ(c.status, jrwLaneFaultWrite(&d, c.first, c.count, block));
        EXPECT_EQ(writes + (c.status == JRW_STATUS_OK ? 1u : 0u), g_fake.writes);
    }
}

TEST_F(FaultDevices, DevicesForwardDiscardOnlyWhenTheOriginalHasOne) {
    gJrwLaneFaultDevice = {};
    gJrwLaneFaultDevice.original = kFake;
    gJrwPowerCutDevice = {};
    gJrwPowerCutDevice.original = kFake;
    EXPECT_EQ(JRW_STATUS_OK, jrwLaneFaultDiscard(&gJrwLaneFaultDevice, 1, 1));
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutDiscard(&gJrwPowerCutDevice, 1, 1));
    EXPECT_EQ(2u, g_fake.discards);
    gJrwLaneFaultDevice.original.discard = nullptr;
    gJrwPowerCutDevice.original.discard = nullptr;
    EXPECT_EQ(JRW_STATUS_UNSUPPORTED, jrwLaneFaultDiscard(&gJrwLaneFaultDevice, 1, 1));
    EXPECT_EQ(JRW_STATUS_UNSUPPORTED, jrwPowerCutDiscard(&gJrwPowerCutDevice, 1, 1));
    EXPECT_EQ(2u, g_fake.discards);
}

// The power-cut device counts the writes and the flushes that follow a write; a flush after a
// write of another block than the target only counts.
TEST_F(FaultDevices, PowerCutDeviceCountsWithoutHoldingAwayFromItsTarget) {
    ready_card();
    jrwPowerCutInstall(5000, 0, 0);
    gJrwPowerCutDevice.original = kFake;
    gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND;
    const std::uint8_t block[512] = {};
    void* context = &gJrwPowerCutDevice;
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutFlush(context)); // nothing written yet: not counted
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutWrite(context, 4999, 1, block));
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutWrite(context, 5001, 1, block));
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutFlush(context));
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutFlush(context));
    EXPECT_EQ(2u, gJrwPowerCutDevice.write_count);
    EXPECT_EQ(1u, gJrwPowerCutDevice.flush_count);
    EXPECT_EQ(3u, g_fake.flushes);
    EXPECT_EQ(2u, jrwPowerCutWorkingStatus()->WritesObserved);
    EXPECT_EQ(1u, jrwPowerCutWorkingStatus()->FlushesObserved);
    // A failed flush is returned as it is and counts nothing.
    g_fake.flush_status = JRW_STATUS_IO_ERROR;
    EXPECT_EQ(JRW_STATUS_OK, jrwPowerCutWrite(context, 4999, 1, block));
    EXPECT_EQ(JRW_STATUS_IO_ERROR, jrwPowerCutFlush(context));
    EXPECT_EQ(1u, gJrwPowerCutDevice.flush_count);
    g_fake.flush_status = JRW_STATUS_OK;
    EXPECT_EQ(JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND, gJrwPowerCutDiagnosticCommand);
    gJrwPowerCutDevice.original = gJrwQualification.device;
    jrwPowerCutRemove();
    EXPECT_FALSE(jrwPowerCutInstalled());
    EXPECT_EQ(gJrwQualification.device.context, store().device.context);
}

// The flush at the target on the SD Card Thread of a kernel of its own, over the fixture's card and
// store, for two virtual seconds: a flush that holds for the cut is left holding at the end of them
// (the thread is forgotten with the kernel), so the case fails within its own run.
struct FlushAtTarget {
    bool returned;
    jrw_status status;
};
FlushAtTarget g_flush;
ScenarioThread g_flusher;

FlushAtTarget flush_at_the_target_on_the_sd_card_thread() {
    g_flush = {false, JRW_STATUS_OK};
    tx_sim_reset();
    tx_sim_set_deadline(2 * sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        g_flusher.start("SD Card Thread", 14, [](ULONG) {
            static const std::uint8_t block[512] = {};
            void* context = &gJrwPowerCutDevice;
            if (jrwPowerCutWrite(context, 5000, 1, block) == JRW_STATUS_OK) {
                g_flush.status = jrwPowerCutFlush(context);
                g_flush.returned = true;
            }
        });
    });
    tx_sim_reset();
    return g_flush;
}

// At its target the power-cut device asks for the qualification's checkpoint before it holds. A
// refused checkpoint fails the diagnostic at the checkpoint's persistence and the flush with an I/O
// error (the store does not take the write as durable); refused because the run is being stopped,
// the diagnostic is cancelled and the flush's own status returned. The command word is cleared
// either way, and no checkpoint words are left.
TEST_F(FaultDevices, PowerCutFlushAtItsTargetWithTheCheckpointRefused) {
    struct Case {
        const char* name;
        bool abort;
        jrw_status flush;
        E_JrwPowerCutDiagnosticState state;
        std::uint32_t step, status;
    };
    const Case cases[] = {
        {"checkpoint refused", false, JRW_STATUS_IO_ERROR, JRW_POWER_CUT_DIAGNOSTIC_FAILED,
         JRW_POWER_CUT_FAIL_CHECKPOINT_PERSISTENCE, JRW_STATUS_IO_ERROR},
        {"run being stopped", true, JRW_STATUS_OK, JRW_POWER_CUT_DIAGNOSTIC_CANCELLED, 0, 0},
    };
    ready_card();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Step 6 of a full run: the checkpoint is asked for; the interrupted sequence it would
        // carry is out of range unless the run is being stopped (then the stop refuses first).
        S_JrwSdQualificationStatus& q = gJrwSdQualificationStatus;
        q.Mode = JRW_SDQ_MODE_FULL_RUN;
        q.CurrentLeaf = JRW_SDQ_LEAF_CONTROLLED_RECOVERY;
        gJrwSdqLeafIssued = true;
        gJrwSdqAbortRequested = c.abort;
        *jrwPowerCutWorkingStatus() = {};
        jrwPowerCutWorkingStatus()->State = JRW_POWER_CUT_DIAGNOSTIC_PREPARING;
        jrwPowerCutWorkingStatus()->Boundary = JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT;
        jrwPowerCutWorkingStatus()->InterruptedSequence = c.abort ? 9 : 1;
        jrwPowerCutInstall(5000, 0, 0);
        gJrwPowerCutDevice.original = kFake;
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND;
        const FlushAtTarget flush = flush_at_the_target_on_the_sd_card_thread();
        EXPECT_TRUE(flush.returned) << "the flush held for a cut";
        EXPECT_EQ(c.flush, flush.status);
        S_JrwPowerCutDiagnosticStatus p;
        SdCardGetJrwPowerCutDiagnosticStatus(&p);
        EXPECT_EQ(c.state, p.State);
        EXPECT_EQ(c.step, p.FirstFailureStep);
        EXPECT_EQ(c.status, p.JrwStatus);
        EXPECT_EQ(0u, gJrwPowerCutDiagnosticCommand);
        EXPECT_EQ(0u, jrwSdqPowerCheckpointState(nullptr, nullptr));
        EXPECT_EQ(0u, gRamConfig.Sys_SystemSpares[JRW_SDQ_POWER_CHECKPOINT_MAGIC_I]);
        gJrwPowerCutDevice.original = gJrwQualification.device;
        jrwPowerCutRemove();
        gJrwPowerCutDiagnosticCommand = 0;
        gJrwSdqAbortRequested = false;
        gJrwSdqLeafIssued = false;
    }
}

} // namespace
} // namespace tlq::test
