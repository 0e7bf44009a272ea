// The periodic "Strt" record of the control pass: exact content, one per whole minute of the
// system time once start-up is complete, also when a pass misses a minute's first second or the
// time is re-synchronised or set back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "chamber/HeaterControl.h"
#include "tests/chamber/control_state.h"
#include "chamber/PeriodicLogRecord.h"
#include "sdcard/SdCardService.h"

namespace {

// 2026-07-23 12:00:00 UTC in seconds since 2017.
constexpr std::uint32_t kMinute = 301579200u;

class PeriodicLog : public ::testing::Test {
  protected:
    void SetUp() override {
        tlq::test::reset_control_state();
        AppConfigBuildFactoryDefaults(&gRamConfig, 0);
        gConfigOperational = true;
        gIsMainTempValid = 1;
        gCurrentMainTemp = 36.5f;
        gPowerOnStatus = POWER_ON_ALL_OK;
        ASSERT_TRUE(tlq::test::empty_log_queue());
    }

    // One control pass at system time `now`, as the control thread makes it.
    static void pass(std::uint32_t now) {
        gSeconds2017 = now;
        heaterControlStep();
        periodicLogRecordPass();
    }
    // Takes every record from the queue, as the SD Card Thread would.
    static std::vector<S_LogRecord> drain() {
        std::vector<S_LogRecord> out;
        S_LogRecord r;
        while (tx_queue_receive(&gSdLogQueue, &r, TX_NO_WAIT) == TX_SUCCESS) {
            out.push_back(r);
        }
        return out;
    }
    static std::vector<std::uint32_t> stamps() {
        std::vector<std::uint32_t> out;
        for (const S_LogRecord& r : drain()) {
            out.push_back(r.JrwTimeStamp);
        }
        return out;
    }
};

TEST_F(PeriodicLog, OneRecordPerWholeMinuteWithExactContent) {
    gRamConfig.MainTemp_SetPoint = 37.5f;
    gCurrentEventFlags = LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN;
    // Start-up completed 20 seconds before a whole minute: the first record is at that minute.
    for (std::uint32_t t = kMinute - 20; t <= kMinute + 150; ++t) {
        gCurrentMainTemp = t == kMinute ? 36.25f : 36.5f;
        pass(t);
    }
    const std::vector<S_LogRecord> records = drain();
    ASSERT_EQ(3u, records.size());
    const std::uint8_t expected[64] = {
        't',  'r',  't',  'S',                                                              // "Strt"
        0xC0, 0xBB, 0xF9, 0x11,                                                             // 301579200
        0x00, 0x00, 0x16, 0x42,                                                             // 37.5
        0x00, 0x00, 0x11, 0x42,                                                             // 36.25
        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // RH, CO2, O2
        0x00, 0x00, 0x03, 0x00,                         // door open and its warning
        0,    0,    0,    0,                            // installed equipment
        1,    0,    0,    0,    2, 0, 0, 0, 3, 0, 0, 0, // spares
        'R',  'd',  'n',  'E',                          // "EndR"
    };
    EXPECT_EQ(0, std::memcmp(expected, &records[0], sizeof(expected)));
    EXPECT_EQ(kMinute + 60, records[1].JrwTimeStamp);
    EXPECT_EQ(kMinute + 120, records[2].JrwTimeStamp);
    EXPECT_EQ(36.5f, records[1].ActualTemp);
    EXPECT_EQ(3u, gSdLogRecordsQueued);
}

// Start-up is complete only with exactly all eight start-up bits and both start-up records.
TEST_F(PeriodicLog, NoRecordBeforeStartupIsComplete) {
    for (std::uint32_t status : {0x000000FFu, 0x400000FFu, 0x800000FFu, 0xC000007Fu, 0xC00001FFu}) {
        SCOPED_TRACE(status);
        gPowerOnStatus = status;
        for (std::uint32_t t = kMinute - 5; t <= kMinute + 125; ++t) {
            pass(t);
        }
        EXPECT_TRUE(drain().empty());
    }
    gPowerOnStatus = POWER_ON_ALL_OK;
    pass(kMinute + 180);
    EXPECT_EQ(std::vector<std::uint32_t>{kMinute + 180}, stamps());
}

// The heater may be inhibited by the configuration or the measurement: the records go on.
TEST_F(PeriodicLog, RecordsContinueWhileTheHeaterIsInhibited) {
    gConfigOperational = false;
    for (std::uint32_t t = kMinute; t < kMinute + 120; ++t) {
        pass(t);
    }
    gConfigOperational = true;
    gIsMainTempValid = 0;
    for (std::uint32_t t = kMinute + 120; t < kMinute + 240; ++t) {
        pass(t);
    }
    EXPECT_EQ(0, gTlqMainHeaterOnTicks);
    gIsMainTempValid = 1;
    pass(kMinute + 240);
    const std::vector<S_LogRecord> records = drain();
    ASSERT_EQ(5u, records.size());
    // Records made without a valid measurement carry no temperature: ActualTemp is the quiet NaN,
    // which the readers' helper refuses; the others carry the measurement.
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kMinute + 60 * i, records[i].JrwTimeStamp);
        float celsius = -1.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &records[i].ActualTemp, sizeof(bits));
        if (i == 2 || i == 3) {
            EXPECT_EQ(LOG_RECORD_NO_TEMPERATURE_BITS, bits);
            EXPECT_FALSE(AppLogRecordActualTemp(&records[i], &celsius));
            EXPECT_EQ(-1.0f, celsius);
        } else {
            EXPECT_TRUE(AppLogRecordActualTemp(&records[i], &celsius));
            EXPECT_EQ(36.5f, celsius);
        }
    }
}

// Each row is the system time at successive control passes (offsets from a whole minute, where
// start-up completes), and the minutes that get a record.
TEST_F(PeriodicLog, EveryWholeMinuteGetsExactlyOneRecord) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> times;
        std::vector<std::uint32_t> minutes;
    };
    const Case cases[] = {
        {"on time", {0, 1, 59, 60, 61, 119, 120}, {0, 60, 120}},
        {"a pass misses the first second, or the time jumps over it",
         {0, 59, 61, 62, 119, 121},
         {0, 60, 120}},
        {"re-synchronised back across the minute", {0, 59, 60, 59, 60, 61, 119, 120, 119, 120}, {0, 60, 120}},
        {"no pass for three minutes", {0, 59, 60, 61, 242, 243, 300}, {0, 60, 240, 300}},
        {"set back less than two minutes",
         {0, 59, 60, 61, 180, 181, 90, 91, 120, 179, 180, 240},
         {0, 60, 180, 240}},
        {"start-up completes within a minute", {30, 59, 61, 120}, {60, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mIsPeriodicLogStarted = false;
        for (std::uint32_t t : c.times) {
            pass(kMinute + t);
        }
        std::vector<std::uint32_t> expected;
        for (std::uint32_t m : c.minutes) {
            expected.push_back(kMinute + m);
        }
        EXPECT_EQ(expected, stamps());
    }
}

// Setting the clock back by more than two minutes (a day, an hour, three minutes) starts the
// minutes afresh: the records go on at the whole minutes of the new time.
TEST_F(PeriodicLog, RecordsContinueAfterTheClockIsSetBack) {
    for (std::uint32_t back : {86400u, 3600u, 181u}) {
        SCOPED_TRACE(back);
        mIsPeriodicLogStarted = false;
        std::vector<std::uint32_t> expected = {kMinute, kMinute + 60};
        for (std::uint32_t t = kMinute; t <= kMinute + 60; ++t) {
            pass(t);
        }
        const std::uint32_t then = kMinute + 60 - back + 1;
        for (std::uint32_t t = then; t < then + 130; ++t) {
            pass(t);
            if (t % 60 == 0) {
                expected.push_back(t);
            }
        }
        EXPECT_EQ(expected, stamps());
        EXPECT_GE(expected.size(), 4u);
    }
}

// Sixteen minutes without the SD Card Thread fill the queue; the seventeenth record is dropped and
// counted, and the control loop goes on.
TEST_F(PeriodicLog, SeventeenthRecordIntoAFullQueueIsDropped) {
    for (std::uint32_t t = kMinute; t < kMinute + 17 * 60; ++t) {
        pass(t);
    }
    EXPECT_EQ(16u, gSdLogRecordsQueued);
    EXPECT_EQ(1u, gSdLogRecordsDropped);
    const std::vector<std::uint32_t> queued = stamps();
    ASSERT_EQ(16u, queued.size());
    EXPECT_EQ(kMinute + 15 * 60, queued.back());
    pass(kMinute + 17 * 60);
    EXPECT_EQ(std::vector<std::uint32_t>{kMinute + 17 * 60}, stamps());
}

} // namespace
