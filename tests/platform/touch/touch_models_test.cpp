// The touch controller models on the board's wiring, driven directly as the firmware would drive
// the pins and the bus: reset and address selection, reports and the interrupt line, faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/board/board.h"
#include "tests/chamber/sim_bench_helpers.h"
#include "tests/platform/touch/touch_board.h"

namespace {

using sim::kMicrosecond;
using sim::kMillisecond;
using sim::TouchPanel;

// Fixture that powers one chip model, counts each falling edge the interrupt block passes on from
// the panel's INT line in `interrupts`, and makes bus transfers shaped like the driver's.
class TouchModels : public ::testing::Test {
  protected:
    // Opens the interrupt channel before the INT pin is switched to its interrupt function, then
    // makes reset an output and drives it high so the chip starts booting; the chip does not
    // answer at once (see the reset test).
    void power_on(sim::TouchChip chip) {
        tlq::test::power_on_touch_panel(chip);
        sim::Board& b = sim::board();
        // The callback gets `&interrupts` as its argument, so each falling edge that reaches it
        // adds one to the fixture's counter.
        b.external_irqs().open(
            TouchPanel::kIrqChannel, sim::ExternalIrqs::Trigger::Falling, 2,
            [](void* self) { ++*static_cast<int*>(self); }, &interrupts);
        b.external_irqs().set_enabled(TouchPanel::kIrqChannel, true);
        b.external_irqs().set_pin_function(TouchPanel::kPinInt, true);
        b.ports().set_output(TouchPanel::kPinReset, true);
        b.ports().write(TouchPanel::kPinReset, true);
    }

    // The GT911 reset of the driver, with the times between its steps.
    void gt911_reset(sim::Nanos low, sim::Nanos int_hold, bool int_low = true) {
        sim::IoPorts& ports = sim::board().ports();
        ports.write(TouchPanel::kPinReset, false);
        // The level is written before the pin becomes an output, so INT drives the chosen level
        // from the moment it is driven: low selects 0x5D, high selects 0x14.
        ports.write(TouchPanel::kPinInt, !int_low);
        ports.set_output(TouchPanel::kPinInt, true);
        tlq::test::run_for(low);
        ports.write(TouchPanel::kPinReset, true);
        tlq::test::run_for(int_hold);
        // Releasing INT makes it an input again; releasing it less than 5 ms after reset ends
        // counts as a timing violation (the last case of the address test).
        ports.set_output(TouchPanel::kPinInt, false);
        // Leaves the chip time to boot, so callers can read it straight away.
        tlq::test::run_for(20 * kMillisecond);
    }

    // A register read of the kind the driver makes: the address, then the data.
    std::vector<std::uint8_t> read(std::uint8_t device, std::vector<std::uint8_t> reg, std::size_t bytes,
                                   sim::I2cResult* result = nullptr) {
        // `d` is handed to both transfers and is not read afterwards.
        sim::Nanos d = 0;
        std::vector<std::uint8_t> data(bytes);
        sim::I2cResult r = bus().write(device, reg.data(), reg.size(), d);
        // The data is read only when the register address was taken, so `result` holds the first
        // failing step.
        if (r == sim::I2cResult::Ok) {
            r = bus().read(device, data.data(), bytes, d);
        }
        if (result != nullptr) {
            *result = r;
        }
        // A failed transfer yields an empty vector, so `.at(0)` on it throws instead of giving a
        // stale byte.
        return r == sim::I2cResult::Ok ? data : std::vector<std::uint8_t>{};
    }
    sim::I2cResult write(std::uint8_t device, std::vector<std::uint8_t> bytes) {
        sim::Nanos d = 0;
        return bus().write(device, bytes.data(), bytes.size(), d);
    }
    static sim::I2cBus& bus() { return sim::board().touch().bus(); }

    // Not reset between loop iterations in a test, so counts add up over every power-on in that
    // test.
    int interrupts = 0;
};

TEST_F(TouchModels, Gt911TakesItsAddressFromIntWhenResetEnds) {
    struct Case {
        const char* name;
        sim::Nanos low;
        sim::Nanos int_hold;
        bool int_low;
        std::uint8_t address;
        unsigned violations;
    };
    const Case cases[] = {
        {"INT low: 0x5D", 10 * kMillisecond, 10 * kMillisecond, true, 0x5D, 0},
        {"INT high: 0x14", 10 * kMillisecond, 10 * kMillisecond, false, 0x14, 0},
        {"reset shorter than 100 us is no reset", 50 * kMicrosecond, 10 * kMillisecond, true, 0x14, 1},
        {"INT let go within 5 ms", 10 * kMillisecond, 2 * kMillisecond, true, 0x5D, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case powers the chip on again; the address must be back to 0x14 before the reset
        // under test.
        power_on(sim::TouchChip::Gt911);
        tlq::test::run_for(20 * kMillisecond);
        // Before its reset the chip answers at 0x14, so the expected-address column of the cases
        // is read after the reset.
        EXPECT_EQ(0x14, sim::board().touch().gt911().address()); // INT pulled up at power-on
        // In the third case reset is low for only 50 us: it is not taken as a reset, the address
        // stays 0x14 and one violation is counted.
        gt911_reset(c.low, c.int_hold, c.int_low);
        EXPECT_EQ(c.address, sim::board().touch().gt911().address());
        EXPECT_EQ(c.violations, sim::board().touch().gt911().timing_violations());
        // Register 0x8140, given high byte first, holds the product ID; it reads back at the
        // address each case expects.
        EXPECT_EQ((std::vector<std::uint8_t>{'9', '1', '1', 0}), read(c.address, {0x81, 0x40}, 4));
        EXPECT_EQ(0, interrupts);
    }
}

TEST_F(TouchModels, ChipsInResetOrNotFittedAnswerNothing) {
    power_on(sim::TouchChip::Ft5x06);
    // Starts at Ok so that a NACK seen afterwards comes from the read.
    sim::I2cResult r = sim::I2cResult::Ok;
    // Read at once after power-on: the chip is still booting and refuses its address.
    read(0x38, {0xA3}, 1, &r);
    EXPECT_EQ(sim::I2cResult::AddressNack, r) << "booting after power-on";
    tlq::test::run_for(5 * kMillisecond);
    EXPECT_EQ(0x55, read(0x38, {0xA3}, 1, &r).at(0));
    // Holding reset low takes the chip off the bus at once.
    sim::board().ports().write(TouchPanel::kPinReset, false);
    read(0x38, {0xA3}, 1, &r);
    EXPECT_EQ(sim::I2cResult::AddressNack, r);
    tlq::test::run_for(1 * kMillisecond);
    sim::board().ports().write(TouchPanel::kPinReset, true);
    tlq::test::run_for(1 * kMillisecond);
    read(0x38, {0xA3}, 1, &r);
    // One millisecond after reset is released is not enough to finish booting; five more are.
    EXPECT_EQ(sim::I2cResult::AddressNack, r) << "still booting";
    tlq::test::run_for(5 * kMillisecond);
    EXPECT_EQ(0x55, read(0x38, {0xA3}, 1, &r).at(0));

    // With no chip fitted, none of the three addresses either chip could use is answered.
    power_on(sim::TouchChip::None);
    tlq::test::run_for(20 * kMillisecond);
    for (std::uint8_t address : {0x38, 0x5D, 0x14}) {
        read(address, {0xA3}, 1, &r);
        EXPECT_EQ(sim::I2cResult::AddressNack, r);
    }
}

// A GT911 writes a report only into a free buffer; the host frees it by clearing the status.
TEST_F(TouchModels, Gt911ReportsWaitForTheHostToTakeTheLastOne) {
    power_on(sim::TouchChip::Gt911);
    gt911_reset(10 * kMillisecond, 10 * kMillisecond);
    const sim::Nanos t0 = sim::clock().now();
    // The finger goes down at (100,200) 5 ms in and moves to (300,400) by 100 ms.
    sim::board().touch().script().add_stroke(
        {{t0 + 5 * kMillisecond, {100, 200}}, {t0 + 100 * kMillisecond, {300, 400}}});
    tlq::test::run_for(50 * kMillisecond);
    EXPECT_EQ(1, interrupts) << "one report, then the buffer stays full";
    // Nine bytes from 0x814E: status 0x81, then x and y low byte first (100 and 200) for the first
    // point.
    EXPECT_EQ((std::vector<std::uint8_t>{0x81, 0, 100, 0, 200, 0, 0x20, 0, 0}), read(0x5D, {0x81, 0x4E}, 9));

    // Writing 0 to the status register frees the buffer; a fresh report and interrupt follow
    // within 10 ms.
    EXPECT_EQ(sim::I2cResult::Ok, write(0x5D, {0x81, 0x4E, 0x00}));
    tlq::test::run_for(10 * kMillisecond);
    EXPECT_EQ(2, interrupts);
    const std::vector<std::uint8_t> moved = read(0x5D, {0x81, 0x4E}, 5);
    EXPECT_EQ(0x81, moved[0]);
    // x is little-endian in bytes 2 and 3.
    EXPECT_GT(moved[2] | moved[3] << 8, 100); // x further on the way to 300

    // Lifted while the buffer is full: the lift is reported once the host has taken the report.
    tlq::test::run_for(100 * kMillisecond);
    // The stroke ended at t0+100 ms, but with the buffer still full the lift raises no interrupt.
    EXPECT_EQ(2, interrupts);
    write(0x5D, {0x81, 0x4E, 0x00});
    tlq::test::run_for(10 * kMillisecond);
    EXPECT_EQ(3, interrupts);
    // The lift report's status is 0x80, not 0x81 as while a point was down.
    EXPECT_EQ(0x80, read(0x5D, {0x81, 0x4E}, 1).at(0));
    write(0x5D, {0x81, 0x4E, 0x00});
    tlq::test::run_for(100 * kMillisecond);
    EXPECT_EQ(3, interrupts) << "nothing more after the lift";
}

// An FT5x06 reports every scan while touched, and the lift once; its registers keep the lift.
TEST_F(TouchModels, Ft5x06ReportsEveryScanAndTheLiftOnce) {
    power_on(sim::TouchChip::Ft5x06);
    tlq::test::run_for(10 * kMillisecond);
    const sim::Nanos t0 = sim::clock().now();
    // A 120 ms press at x 0x123, y 0x1AB.
    sim::board().touch().script().press(t0, 0x123, 0x1AB, 120 * kMillisecond);
    tlq::test::run_for(13 * kMillisecond);
    EXPECT_EQ(1, interrupts);
    // Registers 0x03 to 0x06 hold x and y high byte first; the top bits of 0x03 carry the event:
    // 0x01 down, 0x81 contact, 0x41 lift.
    EXPECT_EQ((std::vector<std::uint8_t>{0x01, 0x23, 0x01, 0xAB}), read(0x38, {0x03}, 4)); // down
    tlq::test::run_for(12 * kMillisecond);
    EXPECT_EQ(2, interrupts);
    EXPECT_EQ(0x81, read(0x38, {0x03}, 1).at(0)); // contact
    tlq::test::run_for(120 * kMillisecond);
    EXPECT_EQ(11, interrupts); // ten scans with the finger, one with the lift
    // Register 0x02 reads 0 after the lift, while the point registers keep the last position with
    // the lift event.
    EXPECT_EQ((std::vector<std::uint8_t>{0x00, 0x41, 0x23, 0x01, 0xAB}), read(0x38, {0x02}, 5));
    tlq::test::run_for(200 * kMillisecond);
    EXPECT_EQ(11, interrupts);
    EXPECT_EQ(0x41, read(0x38, {0x03}, 1).at(0));
}

TEST_F(TouchModels, FaultsRefuseChosenTransactions) {
    power_on(sim::TouchChip::Ft5x06);
    tlq::test::run_for(10 * kMillisecond);
    // The fields are used here as: transfers let through, transfers then refused, refused at the
    // data rather than the address; here one passes, then two get AddressNack.
    sim::board().touch().chip()->faults() = {1, 2, false};
    EXPECT_EQ(sim::I2cResult::Ok, write(0x38, {0xA3}));
    EXPECT_EQ(sim::I2cResult::AddressNack, write(0x38, {0xA3}));
    EXPECT_EQ(sim::I2cResult::AddressNack, write(0x38, {0xA3}));
    // Once the refused transfers are used up, transfers pass again.
    EXPECT_EQ(sim::I2cResult::Ok, write(0x38, {0xA3}));
    sim::board().touch().chip()->faults() = {0, 1, true};
    // With no transfer let through first, the very next write is refused at its data byte.
    EXPECT_EQ(sim::I2cResult::DataNack, write(0x38, {0xA4, 0x00}));
    EXPECT_EQ(1, read(0x38, {0xA4}, 1).at(0)) << "the refused write changed nothing";
    // Two address refusals plus one data refusal.
    EXPECT_EQ(3u, sim::board().touch().chip()->refused_transactions());
}

TEST(TouchScript, StrokesMoveInStraightLinesAndTapsLastAMoment) {
    sim::TouchScript script;
    // With no length given, the press lasts kTapLength; down from 1000 ns up to, not including,
    // 1000 + kTapLength.
    script.press(1000, 5, 6);
    // Moves from (0,0) to (100,50) between 10 s and 12 s, then rests until 13 s.
    script.add_stroke({{10'000'000'000, {0, 0}}, {12'000'000'000, {100, 50}}, {13'000'000'000, {100, 50}}});
    script.add_stroke({{20'000'000'000, {1, 1}}}); // one point: not a stroke
    EXPECT_FALSE(script.finger_at(999));
    EXPECT_EQ((sim::TouchPosition{5, 6}), script.finger_at(1000));
    EXPECT_TRUE(script.finger_at(1000 + sim::TouchScript::kTapLength - 1));
    EXPECT_FALSE(script.finger_at(1000 + sim::TouchScript::kTapLength));
    // Halfway in time, halfway in space: 11 s gives (50,25).
    EXPECT_EQ((sim::TouchPosition{50, 25}), script.finger_at(11'000'000'000));
    EXPECT_EQ((sim::TouchPosition{100, 50}), script.finger_at(12'500'000'000));
    // The finger is up at the stroke's last time.
    EXPECT_FALSE(script.finger_at(13'000'000'000));
    EXPECT_FALSE(script.finger_at(20'000'000'000));
}

} // namespace
