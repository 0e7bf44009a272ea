// The door sensor's frames on their own: the check and the readings, the open/closed decision
// against the calibrated counts, and the receiver fed character by character as the UART's
// callback is, with line errors and the hand-over of complete frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "clock/RtcCalibration.h"
#include "core/AppVariables.h"
#include "door/DoorSensing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes frame(std::uint16_t sensor_1, std::uint16_t sensor_2) {
    Bytes f = {0x7D,
               static_cast<std::uint8_t>(sensor_1),
               static_cast<std::uint8_t>(sensor_1 >> 8),
               static_cast<std::uint8_t>(sensor_2),
               static_cast<std::uint8_t>(sensor_2 >> 8),
               0,
               0x7E};
    f[5] = static_cast<std::uint8_t>(0x0D + f[1] + f[2] + f[3] + f[4]);
    return f;
}

TEST(DoorFrame, GoodFramesGiveTheirReadingsAndEveryBrokenPartIsRejected) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool good;
        std::uint32_t sensor_1;
        std::uint32_t sensor_2;
    };
    const Case cases[] = {
        {"10000 and 0", {0x7D, 0x10, 0x27, 0x00, 0x00, 0x44, 0x7E}, true, 10000, 0},
        {"checksum one off", {0x7D, 0x10, 0x27, 0x00, 0x00, 0x45, 0x7E}, false, 0, 0},
        {"checksum wraps", frame(0xFFFF, 0xFFFF), true, 0xFFFF, 0xFFFF},
        {"both sensors", frame(180, 12000), true, 180, 12000},
        {"wrong end", {0x7D, 0x10, 0x27, 0x00, 0x00, 0x44, 0x7F}, false, 0, 0},
        {"wrong start", {0x7C, 0x10, 0x27, 0x00, 0x00, 0x44, 0x7E}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t s1 = 0;
        std::uint32_t s2 = 0;
        EXPECT_EQ(c.good, doorFrameDecode(c.bytes.data(), &s1, &s2));
        if (c.good) {
            EXPECT_EQ(c.sensor_1, s1);
            EXPECT_EQ(c.sensor_2, s2);
        }
    }
}

TEST(DoorFrame, OpenIsBeyondTheAjarCountsOnTheSideAwayFromClosed) {
    struct Case {
        std::uint32_t reading;
        std::uint32_t closed;
        std::uint32_t ajar;
        bool open;
    };
    const Case cases[] = {
        {10000, 0, 5000, true},
        {5001, 0, 5000, true},
        {5000, 0, 5000, false},
        {180, 0, 5000, false},
        // Ajar below closed: the comparison turns round.
        {2999, 8000, 3000, true},
        {3000, 8000, 3000, false},
        {9000, 8000, 3000, false},
        // Equal thresholds count as "ajar not above closed".
        {99, 100, 100, true},
        {100, 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading << " closed " << c.closed << " ajar " << c.ajar);
        EXPECT_EQ(c.open, doorIsOpenByCounts(c.reading, c.closed, c.ajar));
    }
}

// The receiver as the UART's interrupt drives it.
class DoorReceiver : public ::testing::Test {
  protected:
    void SetUp() override {
        // The door thread creates the semaphore before the UART runs.
        ASSERT_EQ(TX_SUCCESS,
                  tx_semaphore_create(&g_process_Door_msg_semaphore, "Recv Door Msg semaphore", 0));
        softResetSer_9();
        std::uint8_t f[DOOR_FRAME_BYTES];
        while (doorRecvTakeFrame(f)) {
        }
        gIsCalibratingClock = 0;
        gIsClkDisplayAccuracyTestMain = 0;
    }
    static void feed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) {
            uart_callback_args_t args = {9, UART_EVENT_RX_CHAR, b, nullptr};
            SciUartCallback_9(&args);
        }
    }
    static void line_error(uart_event_t event) {
        uart_callback_args_t args = {9, event, 0, nullptr};
        SciUartCallback_9(&args);
    }
    // Every frame handed over so far, decoded (sensor 1 only; 0xFFFFFFFF for a rejected frame).
    static std::vector<std::uint32_t> taken() {
        std::vector<std::uint32_t> out;
        std::uint8_t f[DOOR_FRAME_BYTES];
        while (doorRecvTakeFrame(f)) {
            std::uint32_t s1 = 0;
            std::uint32_t s2 = 0;
            out.push_back(doorFrameDecode(f, &s1, &s2) ? s1 : 0xFFFFFFFFu);
        }
        return out;
    }
};

TEST_F(DoorReceiver, FramesBackToBackAreEachTakenWhole) {
    // The count starts on each start byte: the second and third frames fill the buffer from its
    // beginning as the first did.
    feed(frame(1111, 0));
    EXPECT_EQ(std::vector<std::uint32_t>{1111}, taken());
    const std::uint32_t overwritten = mDoorFramesOverwritten;
    feed(frame(2222, 0));
    feed(frame(3333, 0));
    // Not taken in between: the newest frame is handed over, the lost one counted.
    EXPECT_EQ(std::vector<std::uint32_t>{3333}, taken());
    EXPECT_EQ(overwritten + 1, mDoorFramesOverwritten);
    EXPECT_EQ(static_cast<std::uint8_t>(DOOR_RECV_PROTOCOL_GET_START_CHARACTER), mDoorRecvState);
}

TEST_F(DoorReceiver, NoiseBeforeTheStartIsSkippedAndAStartByteInsideAFrameIsData) {
    Bytes noise = {0x00, 0x7E, 0x55, 0xFF};
    feed(noise);
    EXPECT_TRUE(taken().empty());
    // 0x7D as the low byte of sensor 1: data, not a new start.
    feed(frame(0x107D, 0x7D7D));
    EXPECT_EQ(std::vector<std::uint32_t>{0x107D}, taken());
}

TEST_F(DoorReceiver, ALineErrorDropsAPartialFrame) {
    const Bytes f = frame(4444, 0);
    feed(Bytes(f.begin(), f.begin() + 4));
    line_error(UART_EVENT_ERR_FRAMING);
    // The rest of the broken frame is not a frame; the next whole one is.
    feed(Bytes(f.begin() + 4, f.end()));
    feed(frame(5555, 0));
    EXPECT_EQ(std::vector<std::uint32_t>{5555}, taken());
    for (uart_event_t e : {UART_EVENT_BREAK_DETECT, UART_EVENT_ERR_OVERFLOW, UART_EVENT_ERR_RXBUF_OVERFLOW}) {
        SCOPED_TRACE(e);
        feed(Bytes(f.begin(), f.begin() + 3));
        line_error(e);
        EXPECT_EQ(static_cast<std::uint8_t>(DOOR_RECV_PROTOCOL_GET_START_CHARACTER), mDoorRecvState);
        EXPECT_EQ(0u, mRxCount);
    }
    // Other events change nothing.
    feed(Bytes(f.begin(), f.begin() + 3));
    line_error(UART_EVENT_TX_COMPLETE);
    feed(Bytes(f.begin() + 3, f.end()));
    EXPECT_EQ(std::vector<std::uint32_t>{4444}, taken());
}

TEST_F(DoorReceiver, ACharacterClearsTheLinkTimeOutAndATimeOutResetOnlyActsOnASilentLine) {
    gSer_9_MsSinceLastCharTicks = 50;
    gSer_9_IsComTimeoutError = 1;
    const Bytes f = frame(7777, 0);
    feed(Bytes(f.begin(), f.begin() + 2));
    EXPECT_EQ(0u, gSer_9_MsSinceLastCharTicks);
    EXPECT_EQ(0u, gSer_9_IsComTimeoutError);
    // The time-out the thread is late to handle: a frame has begun since, and is kept.
    gSer_9_IsComTimeoutError = 1;
    doorRecvTimeoutReset();
    EXPECT_EQ(0u, gSer_9_IsComTimeoutError);
    feed(Bytes(f.begin() + 2, f.end()));
    EXPECT_EQ(std::vector<std::uint32_t>{7777}, taken());
    // On a line silent for the whole time-out the partial frame goes.
    feed(Bytes(f.begin(), f.begin() + 2));
    gSer_9_MsSinceLastCharTicks = 50;
    gSer_9_IsComTimeoutError = 1;
    doorRecvTimeoutReset();
    EXPECT_EQ(0u, mRxCount);
    EXPECT_EQ(static_cast<std::uint8_t>(DOOR_RECV_PROTOCOL_GET_START_CHARACTER), mDoorRecvState);
}

} // namespace
