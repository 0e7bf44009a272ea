// The door line's models on the virtual clock alone: the serial line into the UART receiver
// (character timing, the receive FIFO, wrong rates, a closed receiver), the door sensor unit's
// frames and line modes, and the door contact.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/chamber/chamber.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/door_contact.h"
#include "sim/devices/door_sensor_unit.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/reference_pulses.h"
#include "sim/devices/serial_line.h"
#include "tests/chamber/sim_bench_helpers.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;
using sim::SerialLine;
using tlq::test::run_until;

// One record per receiver callback: the virtual-clock time of the delivery, the event code the
// line passed (kRxChar, kOverrun, kFramingError or kBreak in these tests) and its data byte.
struct Received {
    Nanos time;
    std::uint32_t event;
    std::uint8_t data;
};

// Global because the receiver is a plain function called with the null context the tests pass to
// open(); SetUp clears it so each test sees only its own events.
std::vector<Received> g_received;

// Stamps each event with the clock's current time, so the tests can check when a character reached
// the receive level as well as what it was.
void receiver(void*, std::uint32_t event, std::uint8_t data) {
    g_received.push_back(Received{sim::clock().now(), event, data});
}

// Runs the clock to `until` with interrupts masked: hardware events happen, interrupts stay
// pending; then unmasks, and the pending interrupts are taken.
void run_masked_until(Nanos until) {
    // Only hardware events are fired on the way, so the line keeps filling the FIFO while any
    // interrupt they raise waits; the loop stops at the first due time beyond `until`.
    for (Nanos due = sim::clock().next_due(); due <= until; due = sim::clock().next_due()) {
        sim::clock().advance_to(due);
        for (int id = sim::clock().take_pending_hardware(); id >= 0;
             id = sim::clock().take_pending_hardware()) {
            sim::clock().fire(id);
        }
    }
    sim::clock().advance_to(until);
    // Unmasking: the queued interrupts are taken one id at a time until take_pending returns a
    // negative id.
    for (int id = sim::clock().take_pending(256); id >= 0; id = sim::clock().take_pending(256)) {
        sim::clock().fire(id);
    }
}

// Keeps only received characters and drops error and line-condition events, so a test can compare
// the data alone.
std::vector<std::uint8_t> chars(const std::vector<Received>& r) {
    std::vector<std::uint8_t> out;
    for (const Received& x : r) {
        if (x.event == SerialLine::kRxChar) {
            out.push_back(x.data);
        }
    }
    return out;
}

int count_events(const std::vector<Received>& r, std::uint32_t event) {
    int n = 0;
    for (const Received& x : r) {
        n += x.event == event ? 1 : 0;
    }
    return n;
}

// Resets the shared virtual clock before powering the line, so every test's times count from zero
// and the first character lands exactly one character time after a transmit at 0.
class SerialLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        line.power_on();
        g_received.clear();
    }
    SerialLine line;
};

TEST_F(SerialLineTest, CharactersArriveOneCharacterTimeApartAtTheReceiveLevel) {
    line.open(19200, 7, 1, &receiver, nullptr);
    const std::uint8_t bytes[] = {0x7D, 1, 2, 3};
    line.transmit(bytes, 4, 19200);
    // The line stays busy until the last of the four characters has gone: 4 × 520833 = 2083332 ns.
    EXPECT_EQ(4 * SerialLine::character_time(19200), line.idle_at());
    run_until(10 * kMillisecond);
    ASSERT_EQ(4u, g_received.size());
    for (unsigned i = 0; i < 4; ++i) {
        // Character i is complete (i + 1) character times after the transmit at time 0.
        EXPECT_EQ((i + 1) * SerialLine::character_time(19200), g_received[i].time); // 520.8 us each
        EXPECT_EQ(bytes[i], g_received[i].data);
    }
    EXPECT_EQ(520833u, SerialLine::character_time(19200));
    EXPECT_EQ(4u, line.delivered());
}

// Twenty characters take 20 × 520833 ns, about 10.4 ms. The +1 ns keeps the twentieth arrival
// inside the masked run. With the FIFO full at 16, the last four are lost and a single overrun
// event is reported once interrupts are taken.
TEST_F(SerialLineTest, AReceiverHeldOffTooLongLosesWhatItsFifoCannotHold) {
    line.open(19200, 7, 1, &receiver, nullptr);
    std::uint8_t bytes[20];
    for (std::uint8_t i = 0; i < 20; ++i) {
        bytes[i] = i;
    }
    line.transmit(bytes, 20, 19200);
    // Interrupts masked for 20 characters: the FIFO keeps 16, the rest are lost with an overrun.
    run_masked_until(20 * SerialLine::character_time(19200) + 1);
    run_until(30 * kMillisecond);
    const std::vector<std::uint8_t> got = chars(g_received);
    ASSERT_EQ(16u, got.size());
    for (std::uint8_t i = 0; i < 16; ++i) {
        EXPECT_EQ(i, got[i]);
    }
    EXPECT_EQ(1, count_events(g_received, SerialLine::kOverrun));
    EXPECT_EQ(4u, line.lost());
}

// Receiver at 9600 and sender at 19200: each of the three characters comes in as a framing error
// instead of a character. The fixture is fresh for this test, so lost() counts only the three
// characters sent while the receiver was closed. After reopening at the right rate, only the two
// later characters arrive.
TEST_F(SerialLineTest, AWrongRateGivesFramingErrorsAndAClosedReceiverLosesTheCharacters) {
    line.open(9600, 7, 1, &receiver, nullptr);
    const std::uint8_t bytes[] = {0x7D, 1, 2};
    line.transmit(bytes, 3, 19200);
    run_until(5 * kMillisecond);
    EXPECT_TRUE(chars(g_received).empty());
    EXPECT_EQ(3, count_events(g_received, SerialLine::kFramingError));

    g_received.clear();
    line.close();
    line.transmit(bytes, 3, 19200);
    run_until(10 * kMillisecond);
    line.open(19200, 7, 1, &receiver, nullptr);
    line.transmit(bytes + 1, 2, 19200);
    run_until(20 * kMillisecond);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2}), chars(g_received));
    EXPECT_EQ(3u, line.lost());

    // A line condition reaches the receiver at the error level.
    g_received.clear();
    line.line_condition(SerialLine::kBreak);
    run_until(21 * kMillisecond);
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(SerialLine::kBreak, g_received[0].event);
}

// Read by door_position, which the unit is given at power_on; a test flips this to move the door
// the unit reports.
bool g_door_open = false;
bool door_position(void*) {
    return g_door_open;
}

// A cut-out frame: good only when both the checksum and the end byte match; s1 and s2 are the
// little-endian readings.
struct Frame {
    bool good;
    std::uint16_t s1;
    std::uint16_t s2;
};

// Cuts the received characters into frames (start byte and six more).
std::vector<Frame> frames(const std::vector<std::uint8_t>& c) {
    std::vector<Frame> out;
    for (std::size_t i = 0; i + 7 <= c.size(); ++i) {
        if (c[i] != 0x7D) {
            continue;
        }
        const std::uint8_t sum = static_cast<std::uint8_t>(0x0D + c[i + 1] + c[i + 2] + c[i + 3] + c[i + 4]);
        out.push_back(Frame{sum == c[i + 5] && c[i + 6] == 0x7E,
                            static_cast<std::uint16_t>(c[i + 1] | c[i + 2] << 8),
                            static_cast<std::uint16_t>(c[i + 3] | c[i + 4] << 8)});
        i += 6;
    }
    return out;
}

// Each reference pulse is forwarded as a line condition on the same line, so the ReferencePulses
// mode reaches the receiver as error events. Each test starts from default settings, an empty plan
// and a closed door.
class DoorSensorUnitTest : public SerialLineTest {
  protected:
    void SetUp() override {
        SerialLineTest::SetUp();
        pulses.power_on();
        pulses.set_handler([](void* l, std::uint32_t e) { static_cast<SerialLine*>(l)->line_condition(e); },
                           &line);
        unit.settings() = sim::DoorSensorSettings{};
        unit.line_plan().clear();
        g_door_open = false;
        line.open(19200, 7, 1, &receiver, nullptr);
    }
    sim::ReferencePulses pulses;
    sim::DoorSensorUnit unit{line, pulses};
};

TEST_F(DoorSensorUnitTest, FramesFollowTheDoorsEveryPeriod) {
    unit.power_on(0, &door_position, nullptr);
    run_until(1 * kSecond);
    g_door_open = true;
    unit.set_door2_open(true);
    run_until(2 * kSecond);
    const std::vector<Frame> f = frames(chars(g_received));
    // From 300 ms on, one frame every 40 ms.
    EXPECT_EQ(43u, f.size());
    EXPECT_EQ(43u, unit.frames_sent());
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f[i].good);
        const bool open = i >= 18; // the frame made at 1 s is the 18th
        EXPECT_NEAR(open ? 12000 : 180, f[i].s1, 25);
        EXPECT_NEAR(open ? 12000 : 180, f[i].s2, 25);
    }
}

// The plan is in world time, which is test time + 0.5 s. The spans end at test 0.5, 1.5, 2.5, 3.5,
// 6.5, 7.5 and 8.5 s, so each one covers a single plan entry, with the unplanned world 7..8 s in
// between. 25 bad frames is one second at one frame per 40 ms; the 3 framing errors are the pulses
// at world 4, 5 and 6 s.
TEST_F(DoorSensorUnitTest, ThePlanSilencesCorruptsBreaksAndHandsTheLineToTheReference) {
    // World time starts at 0.5 s here: the reference's pulses fall on whole world seconds.
    unit.line_plan() = {{sim::DoorLineMode::Silent, 1 * kSecond, 2 * kSecond},
                        {sim::DoorLineMode::BadChecksum, 2 * kSecond, 3 * kSecond},
                        {sim::DoorLineMode::Break, 3 * kSecond, 4 * kSecond},
                        {sim::DoorLineMode::ReferencePulses, 4 * kSecond, 7 * kSecond},
                        {sim::DoorLineMode::Noise, 8 * kSecond, 9 * kSecond}};
    unit.power_on(kSecond / 2, &door_position, nullptr);
    struct Span {
        Nanos from;
        Nanos to;
        int good;
        int bad;
        int breaks;
        int framing;
    };
    std::vector<Span> spans;
    Nanos from = 0;
    for (Nanos to : {kSecond / 2, 3 * kSecond / 2, 5 * kSecond / 2, 7 * kSecond / 2, 13 * kSecond / 2,
                     15 * kSecond / 2, 17 * kSecond / 2}) {
        g_received.clear();
        // Up to just before the change: what happens at its instant belongs to the next span.
        run_until(to - 100 * sim::kMicrosecond);
        // Breaks and framing errors come from the receiver's events; good and bad frames are
        // counted after cutting the characters below.
        Span s{from,
               to,
               0,
               0,
               count_events(g_received, SerialLine::kBreak),
               count_events(g_received, SerialLine::kFramingError)};
        for (const Frame& f : frames(chars(g_received))) {
            (f.good ? s.good : s.bad) += 1;
        }
        spans.push_back(s);
        from = to;
    }
    // Frames (world 0.5..1 s), silence, wrong checksums, a break, three reference pulses, frames
    // again, noise.
    EXPECT_GT(spans[0].good, 0);
    EXPECT_EQ(0, spans[1].good + spans[1].bad);
    EXPECT_EQ(0, spans[2].good);
    EXPECT_EQ(25, spans[2].bad);
    EXPECT_EQ(1, spans[3].breaks);
    EXPECT_EQ(0, spans[3].good + spans[3].bad);
    EXPECT_EQ(3, spans[4].framing);
    EXPECT_EQ(0, spans[4].good + spans[4].bad);
    EXPECT_EQ(25, spans[5].good);
    EXPECT_GT(spans[6].good, 3);
    EXPECT_GT(spans[6].bad + spans[6].framing, 3);
}

// On the version-1 board the pin reads high with the door closed and is pulled low while the door
// is open; an unplugged contact reads low as well.
TEST(DoorContactTest, PullsP406LowWhileTheDoorIsOpenOnVersionOneBoardsOnly) {
    sim::IoPorts ports;
    ports.power_on();
    sim::DoorContact contact;
    contact.power_on(ports, 1, false);
    EXPECT_TRUE(ports.read(sim::kPinDoorContact));
    contact.set_door_open(true);
    EXPECT_FALSE(ports.read(sim::kPinDoorContact));
    contact.set_door_open(false);
    contact.set_plugged(false);
    EXPECT_FALSE(ports.read(sim::kPinDoorContact)); // unplugged reads as open
    contact.set_plugged(true);

    // With version 0 the contact leaves the pin alone, so the pull-up keeps it high although the
    // door is open.
    sim::IoPorts other;
    other.power_on();
    other.set_input(sim::kPinDoorContact, true); // the serial bus's pull-up
    sim::DoorContact unwired;
    unwired.power_on(other, 0, true);
    unwired.set_door_open(true);
    EXPECT_TRUE(other.read(sim::kPinDoorContact));
}

} // namespace
