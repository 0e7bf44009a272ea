// The door line as the Door Switch Thread meets it: characters and line errors reach the UART's
// receive callback, the 1 ms interrupt counts the character time-out, and the thread runs its
// loop whenever it would wake (a frame, a time-out, the end of its 1-tick sleep).
//
// Input: 10 setting bytes (flags: bit 0 door sensing overridden, bit 1 two doors, bit 2 switch
// sensor, bit 3 hardware version 1, bit 4 contact closed; then the closed and ajar counts of both
// sensors, 16-bit little-endian), then events of two bytes (kind, value): kinds 0 to 3 a
// character (at 19200 baud, two characters a millisecond), 4 a line error (value bits 0-1 pick
// framing, break, overrun, receive-buffer overflow), 5 a silent line for value + 1 milliseconds,
// 6 the clock calibration (value bit 0) and accuracy test (bit 1) on or off, so that line errors
// are the clock's reference pulses.
//
// Checked whenever the thread waits: the receiver within its frame; a published pair of readings
// is that of a good frame that came on the line; each sensor's decision follows its counts unless
// the sensor is at fault; the door state follows the override, the contact or the sensors.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "clock/RtcCalibration.h"
#include "core/AppInterrupts.h"
#include "core/AppVariables.h"
#include "door/DoorSensing.h"
#include "fuzz/door/door_uart.h"
#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/harness/fuzz_pins.h"
#include "synergy_gen/Thread_DoorSw.h"
#include "synergy_gen/hal_data.h"

volatile uint32_t gIsCalibratingClock;
volatile uint32_t gIsClkDisplayAccuracyTestMain;

namespace {

struct Line {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    unsigned half_ms = 0;    // characters since the last whole millisecond
    unsigned ms_in_tick = 0; // milliseconds since the last tick
    uint8_t last7[7] = {};   // the last seven characters, oldest first
    unsigned chars = 0;
    std::set<uint32_t> good; // reading pairs of the good frames that came on the line
};

// No reading yet: a value no frame can carry.
constexpr uint32_t kNothingPublished = 0xFFFFFFFFu;

Line g_line;

// The board's 1 ms interrupt, and the kernel tick every tenth.
void millisecond() {
    MsTimerIsr(nullptr);
    if (++g_line.ms_in_tick == 10) {
        g_line.ms_in_tick = 0;
        tlq::fuzz::advance(1);
    }
}

void receive(uart_event_t event, uint8_t c) {
    uart_callback_args_t args = {9, event, c, nullptr};
    SciUartCallback_9(&args);
}

void character(uint8_t c) {
    receive(UART_EVENT_RX_CHAR, c);
    Line& l = g_line;
    for (int i = 0; i < 6; ++i) {
        l.last7[i] = l.last7[i + 1];
    }
    l.last7[6] = c;
    if (++l.chars >= 7 && l.last7[0] == DOOR_FRAME_START && l.last7[6] == DOOR_FRAME_END &&
        l.last7[5] == static_cast<uint8_t>(0x0D + l.last7[1] + l.last7[2] + l.last7[3] + l.last7[4])) {
        l.good.insert(uint32_t{l.last7[1]} | uint32_t{l.last7[2]} << 8 | uint32_t{l.last7[3]} << 16 |
                      uint32_t{l.last7[4]} << 24);
    }
    if (++l.half_ms == 2) {
        l.half_ms = 0;
        millisecond();
    }
}

void check_state() {
    const S_Config& c = gRamConfig;
    FUZZ_CHECK(mRxCount < DOOR_FRAME_BYTES && mDoorRecvState <= DOOR_RECV_PROTOCOL_GET_REST_OF_MESSAGE);
    FUZZ_CHECK(gIsDoorOpen <= 1u && gIsDoorSensorFault <= 1u && mIsDoorOpen_1 <= 1u && mIsDoorOpen_2 <= 1u);
    if (mDoorSwitchState == DOOR_SWITCH_POWER_ON) {
        return; // no pass has run yet
    }
    if (c.IsOverRideDoorSw == 1u) {
        FUZZ_CHECK(gIsDoorOpen == 0 && gIsDoorSensorFault == 0);
        return;
    }
    const uint32_t contact =
        gHardwareVersion == BOARD_HWVER_1 && tlq::fuzz::pin_level(DOOR_CONTACT_PIN) == IOPORT_LEVEL_LOW ? 1u
                                                                                                        : 0u;
    FUZZ_CHECK(mIsDoorOpenContact == contact);
    if (c.Door_SensorType == DOOR_SENSOR_TYPE_SWITCH) {
        FUZZ_CHECK(gIsDoorOpen == contact && gIsDoorSensorFault == 0);
        return;
    }
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    DoorSensorReadingsGet(&s1, &s2);
    if (s1 == kNothingPublished) {
        FUZZ_CHECK(mIsDoorOpen_1 == 0 && mIsDoorOpen_2 == 0 && gIsDoorOpen == 0);
        return;
    }
    FUZZ_CHECK(g_line.good.count(s1 | s2 << 16) == 1);
    if (gIsDoorSensorFault == 0) {
        FUZZ_CHECK(mIsDoorOpen_1 ==
                   (doorIsOpenByCounts(s1, c.Door_1_ClosedCounts, c.Door_1_AjarCounts) ? 1u : 0u));
        FUZZ_CHECK(mIsDoorOpen_2 ==
                   (c.IsTwoDoors == 1u && doorIsOpenByCounts(s2, c.Door_2_ClosedCounts, c.Door_2_AjarCounts)
                        ? 1u
                        : 0u));
    } else {
        FUZZ_CHECK(mIsDoorOpen_1 == 0 && mIsDoorOpen_2 == 0);
    }
    FUZZ_CHECK(gIsDoorOpen == (mIsDoorOpen_1 == 1u || mIsDoorOpen_2 == 1u ? 1u : 0u));
}

// Runs the line while the thread waits: until the semaphore it waits for is put, or its sleep is
// over; the input's end ends the run.
void world(TX_SEMAPHORE* on, ULONG wait) {
    check_state();
    Line& l = g_line;
    const ULONG start = tlq::fuzz::ticks();
    for (;;) {
        if (on != nullptr ? on->tx_semaphore_count > 0 : tlq::fuzz::ticks() - start >= wait) {
            return;
        }
        if (l.at + 2 > l.size) {
            throw tlq::fuzz::RunEnds{};
        }
        const uint8_t kind = l.data[l.at];
        const uint8_t value = l.data[l.at + 1];
        l.at += 2;
        switch (kind % 8) {
        case 4: {
            static const uart_event_t kErrors[] = {UART_EVENT_ERR_FRAMING, UART_EVENT_BREAK_DETECT,
                                                   UART_EVENT_ERR_OVERFLOW, UART_EVENT_ERR_RXBUF_OVERFLOW};
            receive(kErrors[value & 3u], 0);
            // Outside the clock's use of the line an error drops a partial frame.
            FUZZ_CHECK(gIsCalibratingClock == 1u || gIsClkDisplayAccuracyTestMain == 1u ||
                       (mDoorRecvState == DOOR_RECV_PROTOCOL_GET_START_CHARACTER && mRxCount == 0));
            break;
        }
        case 5:
            for (unsigned ms = 0; ms <= value; ++ms) {
                millisecond();
            }
            break;
        case 6:
            gIsCalibratingClock = value & 1u;
            gIsClkDisplayAccuracyTestMain = (value >> 1) & 1u;
            break;
        case 7:
            break;
        default:
            character(value);
            break;
        }
    }
}

uint32_t u16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

} // namespace

// The clock's side of the line: while calibration or the accuracy test runs, a line error is a
// reference pulse it takes.
bool RtcReferencePulse(void) {
    return gIsCalibratingClock == 1u || gIsClkDisplayAccuracyTestMain == 1u;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kSettings = 10;
    if (size < kSettings) {
        return 0;
    }
    tlq::fuzz::kernel_reset(world);
    tlq::fuzz::pins_reset();
    tlq::fuzz::door_uart_reset();
    g_line = Line{};
    g_line.data = data + kSettings;
    g_line.size = size - kSettings;
    gIsCalibratingClock = 0;
    gIsClkDisplayAccuracyTestMain = 0;

    gRamConfig = S_Config{};
    S_Config& c = gRamConfig;
    c.IsOverRideDoorSw = data[0] & 1u;
    c.IsTwoDoors = (data[0] >> 1) & 1u;
    c.Door_SensorType = (data[0] & 4u) != 0 ? DOOR_SENSOR_TYPE_SWITCH : DOOR_SENSOR_TYPE_MAGNETIC;
    gHardwareVersion = (data[0] & 8u) != 0 ? BOARD_HWVER_1 : BOARD_HWVER_0;
    tlq::fuzz::set_pin(DOOR_CONTACT_PIN, (data[0] & 16u) != 0 ? IOPORT_LEVEL_HIGH : IOPORT_LEVEL_LOW);
    c.Door_1_ClosedCounts = u16(data + 2);
    c.Door_1_AjarCounts = u16(data + 4);
    c.Door_2_ClosedCounts = u16(data + 6);
    c.Door_2_AjarCounts = u16(data + 8);

    // The receiver and the thread as after reset.
    mDoorRecvState = DOOR_RECV_PROTOCOL_GET_START_CHARACTER;
    mRxCount = 0;
    mDoorSwitchState = DOOR_SWITCH_POWER_ON;
    gDoorSwitchAdCts_1 = kNothingPublished;
    gDoorSwitchAdCts_2 = kNothingPublished;
    mIsDoorOpen_1 = 0;
    mIsDoorOpen_2 = 0;
    gIsDoorOpen = 0;
    gIsDoorSensorFault = 0;
    gIsDoorCommunicationsWatchdogAllowed = 0;
    gSer_9_MsSinceLastCharTicks = 0;
    gSer_9_IsComTimeoutError = 0;
    uint8_t stale[DOOR_FRAME_BYTES];
    (void)doorRecvTakeFrame(stale);

    try {
        Thread_DoorSw_entry();
    } catch (const tlq::fuzz::RunEnds&) {
    }
    check_state();
    return 0;
}
