// Touches on the simulated panel through the whole firmware: the chip, its interrupt, the driver
// on the touch panel framework's thread, the framework's callback, the message framework and the
// HMI thread's queue. What reaches the queue is what the GUI will make its pen events of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frameworks/host/frameworks_host.h"
#include "platform/frameworks/host/sf_message_host.h"
#include "sf_touch_panel_chip_gt911.h"
#include "supervision/Supervision.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/message_data.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "ui/frame/HmiTouchMessages.h"

namespace {

// Number of whole presses in a sequence of pen events ('D' down, 'G' drag, 'U' up) when it is
// made only of presses, each a down, drags and an up; -1 otherwise.
int presses(const std::string& p) {
    int n = 0;
    std::size_t i = 0;
    while (i < p.size()) {
        if (p[i] != 'D') {
            return -1;
        }
        ++i;
        while (i < p.size() && p[i] == 'G') {
            ++i;
        }
        if (i == p.size() || p[i] != 'U') {
            return -1;
        }
        ++i;
        ++n;
    }
    return n;
}

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

// A report as it reached the HMI queue.
struct Arrived {
    sim::Nanos time;
    sf_touch_panel_v2_event_t event;
    int x;
    int y;
};

// The pen event the GUI makes of a report: 'D' pen down, 'U' pen up, 'G' drag, nothing for
// INVALID and NONE.
char pen(sf_touch_panel_v2_event_t e) {
    switch (e) {
    case SF_TOUCH_PANEL_V2_EVENT_DOWN:
        return 'D';
    case SF_TOUCH_PANEL_V2_EVENT_UP:
        return 'U';
    case SF_TOUCH_PANEL_V2_EVENT_HOLD:
    case SF_TOUCH_PANEL_V2_EVENT_MOVE:
        return 'G';
    default:
        return 0;
    }
}

std::string pens(const std::vector<Arrived>& arrived) {
    std::string s;
    for (const Arrived& a : arrived) {
        if (char c = pen(a.event)) {
            s += c;
        }
    }
    return s;
}

// In the boot: every touch message of the HMI queue, and what the driver and frameworks counted.
void report_touch_path() {
    for (const tlq::host::PostedMessage& m : tlq::host::message_posts()) {
        touch_payload_t message;
        std::memcpy(&message, m.bytes.data(), sizeof(message));
        if (m.queue == &Thread_HMI_message_queue &&
            message.header.event_class == SF_MESSAGE_EVENT_CLASS_TOUCH &&
            message.header.event_code == SF_MESSAGE_EVENT_NEW_DATA) {
            sim::boot_report(
                "msg " + std::to_string(m.time) + " " + std::to_string(message.payload.event_type) + " " +
                std::to_string(message.payload.x) + " " + std::to_string(message.payload.y) + "\n");
        }
    }
    const auto* ctrl = static_cast<const sf_touch_panel_combo_instance_ctrl_t*>(g_touch_panel_combo_0.p_ctrl);
    report_value("chip", ctrl->chip);
    report_value("gt911_functions",
                 g_sf_touch_panel_combo.payloadGet == g_sf_touch_panel_chip_gt911.payloadGet);
    report_value("address", g_sf_touch_panel_combo_i2c_ll_cfg.slave);
    sim::TouchController* chip = sim::board().touch().chip();
    report_value("violations", chip != nullptr ? static_cast<long long>(chip->timing_violations()) : 0);
    report_value("reads", tlq::host::touch_framework_counts().reports);
    report_value("failed_reads", tlq::host::touch_framework_counts().failed_reads);
    report_value("post_failures", tlq::host::message_post_failures());
    report_value("buffers_in_use", tlq::host::message_buffers_in_use());
    hmi_touch_last_report_t last = {};
    HmiTouchLastReportGet(&last);
    report_value("last_event", last.payload.event_type);
    report_value("last_x", last.payload.x);
}

std::vector<Arrived> arrived_of(const std::string& report) {
    std::vector<Arrived> out;
    std::istringstream in(report);
    std::string word;
    while (in >> word) {
        if (word == "msg") {
            Arrived a{};
            int event = 0;
            in >> a.time >> event >> a.x >> a.y;
            a.event = static_cast<sf_touch_panel_v2_event_t>(event);
            out.push_back(a);
        }
    }
    return out;
}

class TouchPath : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().touch().script().clear();
    }

    std::vector<Arrived> run(sim::TouchChip chip, FirmwareScenario scenario) {
        sim::board().config().touch_chip = chip;
        scenario.at_end = report_touch_path;
        const sim::BootResult result = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, scenario);
        EXPECT_EQ(sim::BootEnd::Deadline, result.end);
        report = harness.report();
        return arrived_of(report);
    }
    long long value(const char* key) const { return reported(report, key); }

    tlq::test::TempDir dir;
    sim::BootHarness harness;
    std::string report;
};

const sim::TouchChip kChips[] = {sim::TouchChip::Gt911, sim::TouchChip::Ft5x06};

TEST_F(TouchPath, EachChipIsDetectedAndDrivenAtItsAddress) {
    struct Case {
        sim::TouchChip fitted;
        sf_touch_panel_combo_chip_t chip;
        bool gt911_functions;
        unsigned address;
        const char* pens; // for one tap
    };
    const Case cases[] = {
        {sim::TouchChip::Gt911, SF_TOUCH_PANEL_COMBO_CHIP_GT911, true, 0x5D, "DGGU"},
        {sim::TouchChip::Ft5x06, SF_TOUCH_PANEL_COMBO_CHIP_FT5X06, false, 0x38, "DGU"},
        {sim::TouchChip::None, SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN, true, 0x5D, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::touch_chip_name(c.fitted));
        sim::board().touch().script().clear();
        sim::board().touch().script().press(1 * kSecond, 400, 240);
        const std::vector<Arrived> arrived = run(c.fitted, {.run_for = 2 * kSecond});
        EXPECT_EQ(c.chip, value("chip"));
        EXPECT_EQ(c.gt911_functions, value("gt911_functions") != 0);
        EXPECT_EQ(c.address, value("address"));
        EXPECT_EQ(0, value("violations")); // the GT911 reset met its hold times
        EXPECT_EQ(c.pens, pens(arrived));
        EXPECT_EQ(0, value("failed_reads"));
        EXPECT_EQ(0, value("buffers_in_use")); // the HMI thread took every message
    }
}

// A tap, then a press that moves for a second and holds still for a second.
TEST_F(TouchPath, ATapAndAHeldPressWithMovementArriveAsPenEvents) {
    for (sim::TouchChip chip : kChips) {
        SCOPED_TRACE(sim::touch_chip_name(chip));
        sim::TouchScript& script = sim::board().touch().script();
        script.clear();
        script.press(1 * kSecond, 100, 200);
        script.add_stroke({{2 * kSecond, {100, 100}}, {3 * kSecond, {500, 300}}, {4 * kSecond, {500, 300}}});
        const std::vector<Arrived> arrived = run(chip, {.run_for = 5 * kSecond});
        ASSERT_FALSE(arrived.empty());

        // Two strokes, each a pen down, drags and a pen up; nothing else reaches the GUI.
        const std::string p = pens(arrived);
        EXPECT_TRUE(presses(p) == 2) << p;
        EXPECT_EQ(p.size(), arrived.size()) << "no INVALID or NONE reports";
        const std::size_t first_up = p.find('U');
        ASSERT_NE(std::string::npos, first_up);

        // The tap: down and up where the finger was.
        EXPECT_EQ(100, arrived[0].x);
        EXPECT_EQ(200, arrived[0].y);
        EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_UP, arrived[first_up].event);
        EXPECT_EQ(100, arrived[first_up].x);
        EXPECT_LT(arrived[first_up].time, 1500 * kMillisecond);

        // The press: moving to the right and down while the finger moves, then holding still;
        // up at the last place.
        const std::size_t down = first_up + 1;
        EXPECT_LE(arrived[down].x, 110);
        EXPECT_GE(arrived[down].time, 2 * kSecond);
        int moves = 0;
        int holds = 0;
        for (std::size_t i = down + 1; i + 1 < arrived.size(); ++i) {
            const Arrived& a = arrived[i];
            if (a.time < 2950 * kMillisecond) {
                EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_MOVE, a.event) << a.time;
                EXPECT_GT(a.x, arrived[i - 1].x);
                EXPECT_GT(a.y, arrived[i - 1].y);
                ++moves;
            } else if (a.time > 3150 * kMillisecond) {
                EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_HOLD, a.event) << a.time;
                EXPECT_EQ(500, a.x);
                EXPECT_EQ(300, a.y);
                ++holds;
            }
        }
        EXPECT_GE(moves, 8);
        EXPECT_GE(holds, 8);
        EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_UP, arrived.back().event);
        EXPECT_EQ(500, arrived.back().x);
        EXPECT_EQ(300, arrived.back().y);
        EXPECT_GE(arrived.back().time, 4 * kSecond);
        EXPECT_LT(arrived.back().time, 4200 * kMillisecond);
    }
}

TEST_F(TouchPath, AHeldPressReportsTenTimesASecond) {
    for (sim::TouchChip chip : kChips) {
        SCOPED_TRACE(sim::touch_chip_name(chip));
        sim::board().touch().script().clear();
        sim::board().touch().script().press(1 * kSecond, 250, 150, 5 * kSecond);
        const std::vector<Arrived> arrived = run(chip, {.run_for = 7 * kSecond});
        for (int second = 2; second <= 4; ++second) {
            int reports = 0;
            for (const Arrived& a : arrived) {
                reports += a.time >= second * kSecond && a.time < (second + 1) * kSecond ? 1 : 0;
            }
            EXPECT_EQ(10, reports) << "second " << second;
        }
        // While held, one update period apart (the reads take a little longer or shorter with the
        // bytes they move).
        for (std::size_t i = 2; i + 1 < arrived.size(); ++i) {
            EXPECT_NEAR(100.0, static_cast<double>(arrived[i].time - arrived[i - 1].time) / kMillisecond,
                        2.0);
        }
    }
}

// The transfer that fails is the lift's own: the chip has no reason to interrupt again, yet the
// pen-up arrives, read again at the next update.
TEST_F(TouchPath, AFailedTransferDuringTheLiftLosesNoPenUp) {
    struct Case {
        sim::TouchChip chip;
        unsigned pass; // transfers of the report that succeed before the failing one
        bool data_nack;
    };
    const Case cases[] = {
        {sim::TouchChip::Gt911, 0, false},  // status address
        {sim::TouchChip::Gt911, 1, false},  // status read
        {sim::TouchChip::Gt911, 2, true},   // status clear, refused at its data
        {sim::TouchChip::Ft5x06, 0, true},  // point address, refused at its data
        {sim::TouchChip::Ft5x06, 1, false}, // point read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sim::touch_chip_name(c.chip)) + " transfer " + std::to_string(c.pass));
        sim::board().touch().script().clear();
        sim::board().touch().script().press(1 * kSecond, 640, 90, 500 * kMillisecond);
        FirmwareScenario scenario{.run_for = 3 * kSecond};
        // Right after the lift, before the report of it is read.
        scenario.at.push_back({1510 * kMillisecond, [c] {
                                   sim::board().touch().chip()->faults() = {c.pass, 1, c.data_nack};
                               }});
        const std::vector<Arrived> arrived = run(c.chip, scenario);
        EXPECT_EQ(1, value("failed_reads"));
        ASSERT_FALSE(arrived.empty());
        EXPECT_EQ('D', pens(arrived).front());
        EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_UP, arrived.back().event);
        EXPECT_EQ(640, arrived.back().x);
        EXPECT_EQ(90, arrived.back().y);
        const std::string p = pens(arrived);
        EXPECT_EQ(1, std::count(p.begin(), p.end(), 'U')) << p;
        EXPECT_LT(arrived.back().time, 1800 * kMillisecond);
    }
}

// The HMI thread is kept from running for three seconds while a press is held and lifted: the
// queue fills and the reports that find it full are dropped, the lift's as well (the touch panel's
// thread never waits on it for ever), but the panel's last report, which the HMI thread reads when
// its queue stays silent, is the lift; no message buffer is left behind.
TEST_F(TouchPath, AFullQueueDropsReportsButThePanelsLastReportIsTheLift) {
    for (sim::TouchChip chip : kChips) {
        SCOPED_TRACE(sim::touch_chip_name(chip));
        sim::board().touch().script().clear();
        sim::board().touch().script().press(1 * kSecond, 20, 30, 2 * kSecond);
        FirmwareScenario scenario{.run_for = 6 * kSecond};
        scenario.extra_priority = 3; // above the HMI thread, below the touch panel thread
        // It starves the System Monitor too, so it feeds the watchdog itself, which would
        // otherwise reset the unit.
        scenario.extra_thread = [] {
            tx_thread_sleep(100);
            for (int slice = 0; slice < 30; ++slice) {
                watchdogRefresh();
                tx_sim_busy(100 * kMillisecond);
            }
        };
        const std::vector<Arrived> arrived = run(chip, scenario);
        EXPECT_GT(value("post_failures"), 0);
        const std::string p = pens(arrived);
        EXPECT_GT(p.size(), THREAD_MESSAGE_QUEUE_MESSAGES); // a full queue (the HMI thread took one)
        EXPECT_EQ('D', p.front());
        EXPECT_EQ(std::string::npos, p.find_first_not_of('G', 1)) << p;
        EXPECT_LT(arrived.back().time, 3 * kSecond);
        EXPECT_EQ(SF_TOUCH_PANEL_V2_EVENT_UP, value("last_event"));
        EXPECT_EQ(20, value("last_x"));
        EXPECT_EQ(0, value("buffers_in_use"));
    }
}

} // namespace
