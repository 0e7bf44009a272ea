// The adapter self-test: all twelve checks on the simulated card, each mock check's injected
// failure answered as the adapter promises, and each card check failing when the device breaks
// its rule.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "store/JrwLogStoreDiagnostics.h"
#include "session_slot.h"

namespace {

using tlq::test::SessionSlot;

// Snapshots the real session's result and the card's block-write counter before the run, so the
// run can be shown to leave both as they were while still reporting the geometry it observed and
// the status its mock checks recorded.
TEST_F(SessionSlot, AllTwelveChecksPassOnTheSimulatedCardWithoutWritingIt) {
    formatted_card("card.img", sim::kSdMinStoreSectors);
    const jrw_log_qualification_status before = result();
    const uint64_t blocks_written = card().counters().blocks_written;
    jrw_log_diagnostic_result r{};
    JrwLogDiagnosticsRun(session(), &r);
    EXPECT_EQ(JRW_DIAG_ALL_TESTS, r.passed);
    EXPECT_EQ(0u, r.failed);
    EXPECT_EQ(512u, r.observed_block_size);
    // The card was formatted with exactly kSdMinStoreSectors sectors, so the observed count must
    // match that figure and not some rounded size.
    EXPECT_EQ(sim::kSdMinStoreSectors, r.observed_sector_count);
    EXPECT_EQ(0u, r.mock_write_calls);
    // This is the same value the adapter records in MockMedia after an injected SSP_ERR_TIMEOUT,
    // so the self-test's injected failure surfaces unchanged.
    EXPECT_EQ(20u, r.injected_ssp_status);
    EXPECT_EQ(blocks_written, card().counters().blocks_written);
    // Compares the whole result struct bytewise, so any field the diagnostics touched on the real
    // session would show up here, not only the state checked below.
    EXPECT_EQ(0, std::memcmp(&before, &result(), sizeof(before))); // the real session is untouched
    EXPECT_EQ(JRW_LOG_QUALIFICATION_STORE_OPEN, result().state);
    EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, gJrwDiagMockQualification.result.state);
    // A null result pointer must be tolerated; this line passes as long as the call returns.
    JrwLogDiagnosticsRun(session(), nullptr); // no result, nothing done
}

// Covers three ways to lack open media: a null session, a session whose qualification has ended,
// and an open session whose device has no read operation.
TEST_F(SessionSlot, ASessionWithoutOpenMediaFailsEveryCheck) {
    insert("card.img");
    jrw_log_diagnostic_result r{};
    JrwLogDiagnosticsRun(nullptr, &r);
    EXPECT_EQ(JRW_DIAG_ALL_TESTS, r.failed);
    EXPECT_EQ(0u, r.passed);

    ASSERT_EQ(JRW_STATUS_OK, begin());
    // Ending the qualification closes the media again, so the run below sees a session that once
    // was open but no longer is.
    ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationEnd(session()));
    JrwLogDiagnosticsRun(session(), &r);
    EXPECT_EQ(JRW_DIAG_ALL_TESTS, r.failed);
    EXPECT_EQ(0u, r.passed);

    ASSERT_EQ(JRW_STATUS_OK, begin());
    // Only the read pointer is cleared here, yet every check is expected to fail, not just the
    // read checks.
    session()->device.read = nullptr;
    JrwLogDiagnosticsRun(session(), &r);
    EXPECT_EQ(JRW_DIAG_ALL_TESTS, r.failed);
}

// A device that breaks one rule of the contract fails exactly the checks of that rule.
TEST_F(SessionSlot, EachCardCheckFailsWhenTheDeviceBreaksItsRule) {
    insert("card.img");
    struct Fake {
        // Each fake wraps the real geometry call and then corrupts one field, returning the real
        // status so that only the rule under test is broken.
        static jrw_status geometry_4k(void* c, jrw_block_geometry* g) {
            const jrw_status s = jrw_renesas_geometry(c, g);
            g->block_size = 4096;
            return s;
        }
        static jrw_status geometry_short(void* c, jrw_block_geometry* g) {
            const jrw_status s = jrw_renesas_geometry(c, g);
            // Reporting one block fewer leaves a real block past the reported end, so reads and
            // writes there succeed; that is why this case also expects both at-end checks to fail.
            g->block_count -= 1;
            return s;
        }
        // Accepts any range without touching the buffer, so out-of-range reads look successful.
        static jrw_status read_anywhere(void*, uint64_t, uint32_t, uint8_t*) { return JRW_STATUS_OK; }
        static jrw_status read_single_only(void* c, uint64_t b, uint32_t n, uint8_t* d) {
            // Refuses any multi-block request but passes single-block reads to the real card, so
            // only the multi-block check should notice.
            return n > 1 ? JRW_STATUS_OUT_OF_RANGE : jrw_renesas_read(c, b, n, d);
        }
        static jrw_status write_anywhere(void*, uint64_t, uint32_t, const uint8_t*) { return JRW_STATUS_OK; }
    };
    struct Case {
        const char* name;
        std::function<void(jrw_block_device&)> break_it;
        // The bitmask of checks expected to fail; every other check in JRW_DIAG_ALL_TESTS is
        // expected to pass.
        uint32_t failed;
    };
    const Case cases[] = {
        {"block size", [](jrw_block_device& d) { d.geometry = Fake::geometry_4k; }, JRW_DIAG_GEOMETRY},
        {"block count", [](jrw_block_device& d) { d.geometry = Fake::geometry_short; },
         JRW_DIAG_GEOMETRY | JRW_DIAG_READ_AT_END_REJECTED | JRW_DIAG_WRITE_AT_END_REJECTED},
        {"reads beyond the end", [](jrw_block_device& d) { d.read = Fake::read_anywhere; },
         JRW_DIAG_READ_AT_END_REJECTED | JRW_DIAG_READ_OVERFLOW_REJECTED},
        {"single-block reads only", [](jrw_block_device& d) { d.read = Fake::read_single_only; },
         JRW_DIAG_MULTI_BLOCK_READ_SUPPORTED},
        {"writes beyond the end", [](jrw_block_device& d) { d.write = Fake::write_anywhere; },
         JRW_DIAG_WRITE_AT_END_REJECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins a new session before breaking its device, and relies on that to start
        // from an unbroken device so that only one rule is broken per run.
        ASSERT_EQ(JRW_STATUS_OK, begin());
        c.break_it(session()->device);
        jrw_log_diagnostic_result r{};
        JrwLogDiagnosticsRun(session(), &r);
        EXPECT_EQ(c.failed, r.failed);
        // Passed must be exactly the complement of failed, so no check may be both skipped and
        // unreported.
        EXPECT_EQ(JRW_DIAG_ALL_TESTS & ~c.failed, r.passed);
    }
}

// Each mock check fails on a mock that breaks what it checks: the mock's operations are swapped
// one at a time for misbehaving ones, and exactly the checks that rest on them fail.
struct BrokenMock {
    // The control pointer handed to the mock operations is the jrw_diag_mock_ctrl itself, as
    // MockMedia shows by passing &ctrl as the control.
    static jrw_diag_mock_ctrl* ctrl(sf_block_media_ctrl_t* c) { return static_cast<jrw_diag_mock_ctrl*>(c); }
    // Tells every card it is writable.
    static ssp_err_t ioctl_never_protected(sf_block_media_ctrl_t* c, ssp_command_t command, void* data) {
        if (command == SSP_COMMAND_GET_WRITE_PROTECTED) {
            *static_cast<bool*>(data) = false;
            return SSP_SUCCESS;
        }
        // Every other command goes to the unbroken table saved in original.
        return original.ioctl(c, command, data);
    }
    // Reads succeed whatever failure was injected.
    static ssp_err_t read_never_fails(sf_block_media_ctrl_t* c, uint8_t*, uint32_t, uint32_t) {
        ctrl(c)->read_calls += 1;
        return SSP_SUCCESS;
    }
    // Writes succeed whatever failure was injected.
    static ssp_err_t write_never_fails(sf_block_media_ctrl_t* c, uint8_t const*, uint32_t, uint32_t) {
        ctrl(c)->write_calls += 1;
        return SSP_SUCCESS;
    }
    // Writes fail on a healthy card too.
    static ssp_err_t write_always_fails(sf_block_media_ctrl_t* c, uint8_t const*, uint32_t, uint32_t) {
        ctrl(c)->write_calls += 1;
        return SSP_ERR_TIMEOUT;
    }
    // A write reaches the card twice.
    static ssp_err_t write_twice(sf_block_media_ctrl_t* c, uint8_t const* s, uint32_t b, uint32_t n) {
        ctrl(c)->write_calls += 1;
        // Counts the write once here and again inside the original write, so one call raises
        // write_calls by two; MockMedia shows a normal write raising it by one.
        return original.write(c, s, b, n);
    }
    // Opens succeed whatever failure was injected.
    static ssp_err_t open_never_fails(sf_block_media_ctrl_t*, sf_block_media_cfg_t const*) {
        return SSP_SUCCESS;
    }
    // Inline static so the test can fill it from gJrwDiagMockApi before any case edits that table.
    static inline sf_block_media_api_t original{};
};

TEST_F(SessionSlot, EachMockCheckFailsOnAMockThatBreaksIt) {
    formatted_card("card.img", sim::kSdMinStoreSectors);
    // Saved before the first case, because every case edits the shared table in place.
    BrokenMock::original = gJrwDiagMockApi;
    struct Case {
        const char* name;
        std::function<void(sf_block_media_api_t&)> break_it;
        uint32_t failed;
    };
    const Case cases[] = {
        {"write protection never reported",
         [](sf_block_media_api_t& a) { a.ioctl = BrokenMock::ioctl_never_protected; },
         JRW_DIAG_WRITE_PROTECTED_REJECTED | JRW_DIAG_NO_PROTECTED_WRITE},
        {"read failures swallowed", [](sf_block_media_api_t& a) { a.read = BrokenMock::read_never_fails; },
         JRW_DIAG_READ_ERROR_PROPAGATED},
        {"write failures swallowed", [](sf_block_media_api_t& a) { a.write = BrokenMock::write_never_fails; },
         JRW_DIAG_WRITE_ERROR_PROPAGATED | JRW_DIAG_FAILED_WRITE_NOT_PENDING},
        {"every write failing", [](sf_block_media_api_t& a) { a.write = BrokenMock::write_always_fails; },
         JRW_DIAG_SYNC_WRITE_FLUSH_CONTRACT},
        {"a write programmed twice", [](sf_block_media_api_t& a) { a.write = BrokenMock::write_twice; },
         JRW_DIAG_WRITE_ERROR_PROPAGATED | JRW_DIAG_SYNC_WRITE_FLUSH_CONTRACT},
        {"open failures swallowed", [](sf_block_media_api_t& a) { a.open = BrokenMock::open_never_fails; },
         JRW_DIAG_OPEN_ERROR_PROPAGATED},
    };
    uint32_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The self-test runs its mock checks through this global table, so editing it breaks the
        // mock for that run only.
        c.break_it(gJrwDiagMockApi);
        jrw_log_diagnostic_result r{};
        JrwLogDiagnosticsRun(session(), &r);
        // Restored before the expectations, so the next case starts from the unbroken table even
        // when this case's expectations fail.
        gJrwDiagMockApi = BrokenMock::original;
        // Ends the mock's qualification after each run so that the next run does not inherit it.
        JrwLogQualificationEnd(&gJrwDiagMockQualification);
        EXPECT_EQ(c.failed, r.failed);
        EXPECT_EQ(JRW_DIAG_ALL_TESTS & ~c.failed, r.passed);
        shown |= r.failed;
    }
    // Every one of the seven mock checks is shown failing.
    EXPECT_EQ(JRW_DIAG_ALL_TESTS & ~0x1Fu, shown);
}

// The mock block media behind the self-test, driven directly: each injected failure is answered
// as the adapter's contract says.
class MockMedia : public ::testing::Test {
  protected:
    void SetUp() override { bind(); }
    // Clears the control block and adapter and then initialises the adapter again, so injected
    // statuses, counters and pending flags from one scenario never reach the next.
    void bind() {
        ctrl = {};
        adapter = {};
        ASSERT_EQ(JRW_STATUS_OK, JrwLogStoreRenesasInit(&adapter, &media, 0, 8, &device));
    }
    jrw_status write(uint64_t block) {
        // words is 1024 bytes, which covers one 512-byte sector as configured in cfg.
        return device.write(device.context, block, 1, reinterpret_cast<uint8_t*>(words));
    }
    jrw_status read(uint64_t block) {
        return device.read(device.context, block, 1, reinterpret_cast<uint8_t*>(words));
    }

    jrw_diag_mock_ctrl ctrl{};
    const sf_block_media_cfg_t cfg{512, nullptr};
    // The instance points at the global gJrwDiagMockApi, so the adapter here drives the same mock
    // table the self-test uses.
    const sf_block_media_instance_t media{&ctrl, &cfg, &gJrwDiagMockApi};
    jrw_log_store_renesas adapter{};
    jrw_block_device device{};
    uint32_t words[256] = {};
};

TEST_F(MockMedia, InjectedFailuresAreAnsweredAsTheContractSays) {
    uint32_t value = 0;
    bool wp = true;
    EXPECT_EQ(SSP_SUCCESS, gJrwDiagMockApi.ioctl(&ctrl, SSP_COMMAND_GET_SECTOR_COUNT, &value));
    EXPECT_EQ(8u, value);
    EXPECT_EQ(SSP_SUCCESS, gJrwDiagMockApi.ioctl(&ctrl, SSP_COMMAND_GET_SECTOR_SIZE, &value));
    EXPECT_EQ(512u, value);
    EXPECT_EQ(SSP_SUCCESS, gJrwDiagMockApi.ioctl(&ctrl, SSP_COMMAND_GET_WRITE_PROTECTED, &wp));
    EXPECT_FALSE(wp);
    // A command the mock does not handle must come back SSP_ERR_UNSUPPORTED and not success.
    EXPECT_EQ(SSP_ERR_UNSUPPORTED, gJrwDiagMockApi.ioctl(&ctrl, static_cast<ssp_command_t>(7), &value));

    ctrl.write_protected = true; // a protected card: refused before any write
    EXPECT_EQ(JRW_STATUS_IO_ERROR, write(0));
    EXPECT_EQ(40005u, adapter.last_ssp_status);
    // The write was refused before it reached the mock, which is why the mock counted no write
    // call.
    EXPECT_EQ(0u, ctrl.write_calls);

    bind();
    ctrl.read_status = SSP_ERR_TIMEOUT;
    EXPECT_EQ(JRW_STATUS_IO_ERROR, read(3));
    EXPECT_EQ(20u, adapter.last_ssp_status);
    EXPECT_EQ(3u, adapter.last_physical_sector);
    EXPECT_EQ(1u, ctrl.read_calls);

    bind();
    ctrl.write_status = SSP_ERR_TIMEOUT;
    EXPECT_EQ(JRW_STATUS_IO_ERROR, write(4));
    EXPECT_EQ(20u, adapter.last_ssp_status);
    EXPECT_EQ(4u, adapter.last_physical_sector);
    EXPECT_EQ(1u, ctrl.write_calls);
    // A failed write must not leave a write pending, otherwise a later flush would treat unwritten
    // data as buffered.
    EXPECT_FALSE(adapter.write_pending);

    bind();
    ASSERT_EQ(JRW_STATUS_OK, write(5));
    EXPECT_TRUE(adapter.write_pending);
    // The flush clears the pending flag without a second call to the mock, so the write count
    // stays at one.
    ASSERT_EQ(JRW_STATUS_OK, device.flush(device.context));
    EXPECT_FALSE(adapter.write_pending);
    EXPECT_EQ(1u, ctrl.write_calls);

    bind();
    ctrl.open_status = SSP_ERR_TIMEOUT;
    EXPECT_EQ(JRW_STATUS_IO_ERROR, JrwLogQualificationBegin(&gJrwDiagMockQualification, &media));
    EXPECT_EQ(20u, gJrwDiagMockQualification.result.last_ssp_status);
    EXPECT_EQ(JRW_LOG_QUALIFICATION_FAILED, gJrwDiagMockQualification.result.state);
    // A failed open records the mock's status and the failed state and leaves the media marked as
    // not open.
    EXPECT_FALSE(gJrwDiagMockQualification.block_media_open);
}

} // namespace
