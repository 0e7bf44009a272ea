// The touch chip driver against a stand-in bus: report decoding and events of both chips, failed
// transfers, detection, bus reopening and the version.
#include <gtest/gtest.h>

#include <cstring>

#include "fuzz/touch/touch_fake_bus.h"
#include "sf_touch_panel_chip_ft5x06.h"
#include "sf_touch_panel_chip_gt911.h"

namespace {

using tlq::test::fake_touch_bus;
using tlq::test::FakeTouchBus;

constexpr sf_touch_panel_v2_event_t INVALID = SF_TOUCH_PANEL_V2_EVENT_INVALID;
constexpr sf_touch_panel_v2_event_t HOLD = SF_TOUCH_PANEL_V2_EVENT_HOLD;
constexpr sf_touch_panel_v2_event_t MOVE = SF_TOUCH_PANEL_V2_EVENT_MOVE;
constexpr sf_touch_panel_v2_event_t DOWN = SF_TOUCH_PANEL_V2_EVENT_DOWN;
constexpr sf_touch_panel_v2_event_t UP = SF_TOUCH_PANEL_V2_EVENT_UP;
constexpr sf_touch_panel_v2_event_t NONE = SF_TOUCH_PANEL_V2_EVENT_NONE;

struct Report {
    ssp_err_t status;
    sf_touch_panel_v2_payload_t payload;
};

class TouchDriver : public ::testing::Test {
  protected:
    // Each test starts with the fake as the process started (the driver leaves its settings in it).
    TouchDriver() { tlq::test::reset_fake_touch(); }
    void SetUp() override {
        bus() = FakeTouchBus{};
        bus().reset_chips();
    }
    static FakeTouchBus& bus() { return fake_touch_bus(); }

    void start(sf_touch_panel_combo_chip_t chip) {
        bus().gt911_present = chip == SF_TOUCH_PANEL_COMBO_CHIP_GT911;
        bus().ft5x06_present = chip == SF_TOUCH_PANEL_COMBO_CHIP_FT5X06;
        tlq::test::open_fake_touch(&ctrl, chip);
    }

    // A GT911 report: touch status and, with touches, the first point at x, y.
    Report gt911(std::uint8_t status, int x = 0, int y = 0) {
        bus().set_gt911(GT911_REG_TOUCH_INFO, status);
        if ((status & 0x0F) != 0) {
            const std::uint8_t point[8] = {
                0, std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(y), std::uint8_t(y >> 8), 0x20, 0, 0};
            std::memcpy(&bus().gt911[GT911_REG_TOUCH_1 - 0x8000], point, sizeof(point));
        }
        Report r{};
        r.status = gt911_payload_get(&ctrl, &r.payload);
        return r;
    }

    Report ft5x06(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
        const std::uint8_t point[4] = {b0, b1, b2, b3};
        std::memcpy(&bus().ft5x06[FT5X06_REG_TOUCH1_XH], point, sizeof(point));
        Report r{};
        r.status = ft5x06_payload_get(&ctrl, &r.payload);
        return r;
    }

    sf_touch_panel_combo_instance_ctrl_t ctrl{};
};

void expect_report(const Report& r, sf_touch_panel_v2_event_t event, int x, int y) {
    EXPECT_EQ(SSP_SUCCESS, r.status);
    EXPECT_EQ(event, r.payload.event_type);
    EXPECT_EQ(x, r.payload.x);
    EXPECT_EQ(y, r.payload.y);
}

TEST_F(TouchDriver, Gt911FingerDownHoldMoveAndLift) {
    start(SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    expect_report(gt911(0x80), NONE, 0, 0);               // nothing touched yet
    expect_report(gt911(0x81, 100, 200), DOWN, 100, 200); // after INVALID or NONE
    expect_report(gt911(0x81, 100, 200), HOLD, 100, 200);
    expect_report(gt911(0x81, 100, 200), HOLD, 100, 200);
    expect_report(gt911(0x81, 300, 258), MOVE, 300, 258);
    expect_report(gt911(0x80), UP, 300, 258); // lifted: at the last position read
    expect_report(gt911(0x80), NONE, 300, 258);
    expect_report(gt911(0x81, 10, 20), DOWN, 10, 20); // after UP
    // Every report was taken from the chip by clearing its status.
    EXPECT_EQ(0, bus().gt911_reg(GT911_REG_TOUCH_INFO));
    EXPECT_EQ((std::vector<std::uint8_t>{0x81, 0x4E, 0x00}), bus().writes.back());
}

TEST_F(TouchDriver, Gt911WithoutAReadyReportGivesInvalidAndLeavesTheChipAlone) {
    start(SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    expect_report(gt911(0x81, 50, 60), DOWN, 50, 60);
    const std::size_t writes = bus().writes.size();
    expect_report(gt911(0x01, 70, 80), INVALID, 0, 0);
    EXPECT_EQ(writes + 1, bus().writes.size()); // the status address only: nothing cleared
    EXPECT_EQ(0x01, bus().gt911_reg(GT911_REG_TOUCH_INFO));
    EXPECT_EQ(DOWN, ctrl.last_payload.event_type); // the previous report still counts
    expect_report(gt911(0x81, 50, 60), HOLD, 50, 60);
}

TEST_F(TouchDriver, Ft5x06EventsAndPositions) {
    start(SF_TOUCH_PANEL_COMBO_CHIP_FT5X06);
    expect_report(ft5x06(0x41, 0x20, 0x01, 0x90), UP, 288, 400);
    expect_report(ft5x06(0x00, 0x64, 0x00, 0xC8), DOWN, 100, 200);
    expect_report(ft5x06(0x80, 0x64, 0x00, 0xC8), HOLD, 100, 200);
    expect_report(ft5x06(0x83, 0x1F, 0x01, 0xDF), MOVE, 799, 479);
    expect_report(ft5x06(0xC3, 0x1F, 0x01, 0xDF), INVALID, 799, 479); // no event: position kept
    EXPECT_EQ(INVALID, ctrl.last_payload.event_type);
    expect_report(ft5x06(0x83, 0x1F, 0x01, 0xDF), HOLD, 799, 479);
    expect_report(ft5x06(0xFF, 0xFF, 0xFF, 0xFF), INVALID, 4095, 4095); // the chip after reset
}

// A transfer that fails anywhere in a report returns 100 and changes nothing; the report is read
// again at the next call without waiting for an interrupt, as the chip may not interrupt again
// (a lifted finger is reported once).
TEST_F(TouchDriver, FailedTransfersKeepTheReportForTheNextCall) {
    struct Case {
        const char* name;
        sf_touch_panel_combo_chip_t chip;
        bool lift; // the failing report is the lift, else a move to 150, 220
        unsigned failing_transfer;
    };
    const Case cases[] = {
        {"GT911 lift: status address", SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 0},
        {"GT911 lift: status read", SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 1},
        {"GT911 lift: status clear", SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 2},
        {"GT911 move: point address", SF_TOUCH_PANEL_COMBO_CHIP_GT911, false, 2},
        {"GT911 move: point read", SF_TOUCH_PANEL_COMBO_CHIP_GT911, false, 3},
        {"GT911 move: status clear", SF_TOUCH_PANEL_COMBO_CHIP_GT911, false, 4},
        {"FT5x06 lift: point address", SF_TOUCH_PANEL_COMBO_CHIP_FT5X06, true, 0},
        {"FT5x06 lift: point read", SF_TOUCH_PANEL_COMBO_CHIP_FT5X06, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        start(c.chip);
        const bool gt = c.chip == SF_TOUCH_PANEL_COMBO_CHIP_GT911;
        // A finger down at 100, 200, moved to 120, 210.
        expect_report(gt ? gt911(0x81, 100, 200) : ft5x06(0x00, 100, 0x00, 200), DOWN, 100, 200);
        expect_report(gt ? gt911(0x81, 120, 210) : ft5x06(0x80, 120, 0x00, 210), MOVE, 120, 210);
        bus().fail_mask = 1ull << c.failing_transfer;
        const unsigned waits = bus().waits;
        const Report failed = !gt      ? ft5x06(0x40, 120, 0x00, 210)
                              : c.lift ? gt911(0x80)
                                       : gt911(0x81, 150, 220);
        EXPECT_EQ(SF_TOUCH_PANEL_COMBO_ERR_I2C, failed.status);
        EXPECT_EQ(MOVE, ctrl.last_payload.event_type);
        EXPECT_EQ(120, ctrl.last_payload.x);
        EXPECT_EQ(210, ctrl.last_payload.y);
        EXPECT_EQ(waits + 1, bus().waits);
        // The chip still holds the report; it is read without a new interrupt.
        sf_touch_panel_v2_payload_t payload{};
        const ssp_err_t err = gt ? gt911_payload_get(&ctrl, &payload) : ft5x06_payload_get(&ctrl, &payload);
        if (c.lift) {
            expect_report({err, payload}, UP, 120, 210);
        } else {
            expect_report({err, payload}, MOVE, 150, 220);
        }
        EXPECT_EQ(waits + 1, bus().waits);
        // Then the driver waits for the chip again.
        gt ? gt911(0x80) : ft5x06(0x40, 120, 0x00, 210);
        EXPECT_EQ(waits + 2, bus().waits);
    }
}

TEST_F(TouchDriver, AFailedWaitIsReturnedWithoutTouchingTheChip) {
    start(SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    bus().wait_result = SSP_ERR_TIMEOUT;
    EXPECT_EQ(SSP_ERR_TIMEOUT, gt911(0x81, 1, 2).status);
    EXPECT_EQ(0u, bus().transfers);
    start(SF_TOUCH_PANEL_COMBO_CHIP_FT5X06);
    EXPECT_EQ(SSP_ERR_TIMEOUT, ft5x06(0x00, 1, 0, 2).status);
    EXPECT_EQ(0u, bus().transfers);
}

class TouchDetection : public TouchDriver {
  protected:
    ssp_err_t open() {
        bus().open = false;
        std::memset(&ctrl, 0, sizeof(ctrl));
        g_sf_touch_panel_combo.payloadGet = nullptr;
        g_sf_touch_panel_combo.reset = nullptr;
        return combo_open(&ctrl, &tlq::test::g_fake_touch_cfg);
    }
};

TEST_F(TouchDetection, ChoosesTheChipThatAnswers) {
    struct Case {
        const char* name;
        bool gt911;
        const char* gt911_id; // four bytes
        bool ft5x06;
        sf_touch_panel_combo_chip_t chip;
        bool gt911_functions;
        std::uint8_t address; // where the bus is left
    };
    const Case cases[] = {
        {"GT911", true, "911", false, SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 0x5D},
        {"FT5x06", false, "911", true, SF_TOUCH_PANEL_COMBO_CHIP_FT5X06, false, 0x38},
        {"both answer: the GT911 wins", true, "911", true, SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 0x5D},
        {"9110 is not a GT911", true, "9110", true, SF_TOUCH_PANEL_COMBO_CHIP_FT5X06, false, 0x38},
        {"nothing answers: driven as a GT911", false, "911", false, SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN, true,
         0x5D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        bus().gt911_present = c.gt911;
        bus().ft5x06_present = c.ft5x06;
        std::memcpy(&bus().gt911[GT911_REG_COORD_INFO - 0x8000], c.gt911_id, 4);
        ASSERT_EQ(SSP_SUCCESS, open());
        EXPECT_EQ(c.chip, ctrl.chip);
        EXPECT_EQ(c.gt911_functions ? gt911_payload_get : ft5x06_payload_get,
                  g_sf_touch_panel_combo.payloadGet);
        EXPECT_EQ(c.gt911_functions ? gt911_reset : ft5x06_reset, g_sf_touch_panel_combo.reset);
        EXPECT_TRUE(bus().open);
        EXPECT_EQ(c.address, bus().address);
        EXPECT_EQ(INVALID, ctrl.last_payload.event_type);
        EXPECT_EQ(-1, ctrl.last_payload.x);
        EXPECT_EQ(-1, ctrl.last_payload.y);
        EXPECT_EQ(1, tlq::test::g_fake_touch_cfg.p_lower_lvl_irq->p_ctrl->opened);
    }
}

TEST_F(TouchDetection, ReopeningTheBusClosesAbortedClosesAgain) {
    // Opened at 0x38, then at the GT911 address for detection.
    bus().close_results = {SSP_ERR_ABORTED};
    ASSERT_EQ(SSP_SUCCESS, open());
    EXPECT_EQ((std::vector<std::uint8_t>{0x38, 0x5D, 0x5D}), bus().opened_addresses);
    EXPECT_EQ(SF_TOUCH_PANEL_COMBO_CHIP_GT911, ctrl.chip);

    // A device that is not open is opened at the new address.
    SetUp();
    tlq::test::open_fake_touch(&ctrl, SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    bus().open = false;
    EXPECT_EQ(SSP_SUCCESS, combo_reopen_i2c(&ctrl, &tlq::test::g_fake_touch_cfg, 0x14));
    EXPECT_EQ(0x14, bus().address);

    // Any other close failure is returned and the device is left as it was.
    SetUp();
    tlq::test::open_fake_touch(&ctrl, SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    bus().close_results = {SSP_ERR_ABORTED, SSP_ERR_ABORTED};
    EXPECT_EQ(SSP_ERR_ABORTED, combo_reopen_i2c(&ctrl, &tlq::test::g_fake_touch_cfg, 0x14));
    EXPECT_EQ(2u, bus().closes);
    EXPECT_EQ(0u, bus().opens);
    bus().close_results = {SSP_ERR_IN_USE};
    EXPECT_EQ(SSP_ERR_IN_USE, combo_reopen_i2c(&ctrl, &tlq::test::g_fake_touch_cfg, 0x14));
    EXPECT_EQ(0u, bus().opens);
}

TEST(TouchDriverVersion, CodeOneApiTwo) {
    ssp_version_t version{};
    ASSERT_EQ(SSP_SUCCESS, combo_versionGet(&version));
    EXPECT_EQ(1, version.code_version_major);
    EXPECT_EQ(0, version.code_version_minor);
    EXPECT_EQ(2, version.api_version_major);
    EXPECT_EQ(0, version.api_version_minor);
    EXPECT_EQ(SSP_ERR_ASSERTION, combo_versionGet(nullptr));
}

} // namespace
