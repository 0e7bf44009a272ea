// The log record's bytes as the card and the export see them.
#include <gtest/gtest.h>

#include <cstring>

#include "chamber/AppLogRecord.h"

namespace {

TEST(LogRecord, EventRecordBytes) {
    S_LogRecord r;
    std::memset(&r, 0xA5, sizeof(r));
    AppLogRecordFill(&r, EVNT, 0x01020304u, -1.0f, 0.5f, LOG_SYSTEM_POWER_OFF, 0x21u);
    const std::uint8_t expected[64] = {
        't',  'n',  'v',  'E',  // "Evnt"
        0x04, 0x03, 0x02, 0x01, // time
        0x00, 0x00, 0x80, 0xBF, // -1.0
        0x00, 0x00, 0x00, 0x3F, // 0.5
        0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,    0,   0,   0,   0,
        0,    0,    0,    0,    0, 0, 0, 0, 0x00, 0x00, 0x00, 0x02, // power off
        0x21, 0x00, 0x00, 0x00,                                     // equipment bits as given
        1,    0,    0,    0,    2, 0, 0, 0, 3,    0,    0,    0,    'R', 'd', 'n', 'E', // "EndR"
    };
    EXPECT_EQ(0, std::memcmp(expected, &r, sizeof(expected)));
    AppLogRecordFill(&r, STRT, 0, 0.0f, 0.0f, 0, 0);
    EXPECT_EQ(0, std::memcmp("trtS", &r.Start, 4));
}

// A record's chamber temperature as the chart and the export take it: the measurement when it was
// valid, none (the NaN on the card) when it was not; no NaN or infinity ever reads as a value.
TEST(LogRecord, TemperatureOfARecordAndItsAbsence) {
    struct Case {
        std::uint32_t bits; // ActualTemp on the card
        bool has_value;
    };
    for (const Case c : {Case{0x42140000u, true}, Case{0x00000000u, true}, Case{0xC2200000u, true},
                         Case{LOG_RECORD_NO_TEMPERATURE_BITS, false}, Case{0xFFC00000u, false},
                         Case{0x7F800001u, false}, Case{0x7F800000u, false}, Case{0xFF800000u, false}}) {
        S_LogRecord r;
        AppLogRecordFill(&r, STRT, 0, 37.0f, 0.0f, 0, 0);
        std::memcpy(&r.ActualTemp, &c.bits, 4);
        float celsius = 1234.0f;
        EXPECT_EQ(c.has_value, AppLogRecordActualTemp(&r, &celsius)) << std::hex << c.bits;
        if (c.has_value) {
            EXPECT_EQ(0, std::memcmp(&c.bits, &celsius, 4));
        } else {
            EXPECT_EQ(1234.0f, celsius);
        }
    }
    // What builders put in the field: the temperature while valid, the NaN of the card otherwise.
    S_ChamberTemperature t = {36.5f, 36.5f, 1, 0};
    EXPECT_EQ(36.5f, AppLogRecordTempFor(&t));
    t = S_ChamberTemperature{36.5f, 36.5f, 0, 0x10};
    const float none = AppLogRecordTempFor(&t);
    std::uint32_t bits;
    std::memcpy(&bits, &none, 4);
    EXPECT_EQ(LOG_RECORD_NO_TEMPERATURE_BITS, bits);
}

// Every event bit is a distinct single bit in its place.
TEST(LogRecord, EventBitsAreDistinct) {
    const std::uint32_t bits[] = {
        LOG_SYSTEM_ERROR_UNDER_TEMP,        LOG_SYSTEM_WARNING_UNDER_TEMP,
        LOG_SYSTEM_WARNING_OVER_TEMP,       LOG_SYSTEM_ERROR_OVER_TEMP,
        LOG_SYSTEM_ERROR_UNDER_RH,          LOG_SYSTEM_WARNING_UNDER_RH,
        LOG_SYSTEM_WARNING_OVER_RH,         LOG_SYSTEM_ERROR_OVER_RH,
        LOG_SYSTEM_ERROR_UNDER_CO2,         LOG_SYSTEM_WARNING_UNDER_CO2,
        LOG_SYSTEM_WARNING_OVER_CO2,        LOG_SYSTEM_ERROR_OVER_CO2,
        LOG_SYSTEM_ERROR_UNDER_O2,          LOG_SYSTEM_WARNING_UNDER_O2,
        LOG_SYSTEM_WARNING_OVER_O2,         LOG_SYSTEM_ERROR_OVER_O2,
        LOG_SYSTEM_EVENT_DOOR_OPEN,         LOG_SYSTEM_WARNING_DOOR_OPEN,
        LOG_SYSTEM_ERROR_DOOR_OPEN,         LOG_SYSTEM_ERROR_OUT_OF_CO2,
        LOG_SYSTEM_ERROR_OUT_OF_N2,         LOG_SYSTEM_EVENT_HH_DECON_STARTED,
        LOG_SYSTEM_EVENT_HH_DECON_COMPLETE, LOG_SYSTEM_WARNING_HH_DECON_ABORTED,
        LOG_SYSTEM_WARNING_CALIBRATION,     LOG_SYSTEM_POWER_OFF,
        LOG_SYSTEM_POWER_TURNED_ON,         LOG_SYSTEM_FUTURE_DATA,
    };
    for (unsigned i = 0; i < sizeof(bits) / sizeof(bits[0]); ++i) {
        EXPECT_EQ(1u << i, bits[i]) << i;
    }
}

} // namespace
