// Validity of the chamber temperature: what makes it invalid, what makes it valid again, and
// the age of the last reading across a wrap of the tick counter.
#include <gtest/gtest.h>

#include "core/AppGlobalDefs.h"
#include "chamber/MainTempHealth.h"

namespace {

TEST(MainTempHealth, InvalidUntilTheFirstGoodReading) {
    S_MainTempHealth h;
    mainTempHealthReset(&h);
    EXPECT_EQ(MAIN_TEMP_FAULT_NO_READING, mainTempHealthFaults(&h, 0));
    mainTempHealthGoodReading(&h, 5);
    EXPECT_TRUE(mainTempHealthIsValid(&h, 5));
}

TEST(MainTempHealth, StaleAfterThreeSecondsAcrossTheTickWrap) {
    S_MainTempHealth h;
    mainTempHealthReset(&h);
    const uint32_t t0 = 0xFFFFFF00u;
    mainTempHealthGoodReading(&h, t0);
    EXPECT_TRUE(mainTempHealthIsValid(&h, t0 + MAIN_TEMP_STALE_TICKS - 1));
    EXPECT_EQ(MAIN_TEMP_FAULT_NO_READING, mainTempHealthFaults(&h, t0 + MAIN_TEMP_STALE_TICKS));
}

TEST(MainTempHealth, BadReadingsAndBusErrors) {
    struct Case {
        int bus_errors;
        uint32_t bad;
        uint32_t faults;
    };
    for (const Case c :
         {Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, MAIN_TEMP_FAULT_BUS}, Case{10, 0, MAIN_TEMP_FAULT_BUS},
          Case{0, MAIN_TEMP_FAULT_RANGE, MAIN_TEMP_FAULT_RANGE},
          Case{1, MAIN_TEMP_FAULT_CONVERTER, MAIN_TEMP_FAULT_CONVERTER}}) {
        S_MainTempHealth h;
        mainTempHealthReset(&h);
        mainTempHealthGoodReading(&h, 100);
        for (int i = 0; i < c.bus_errors; ++i) {
            mainTempHealthBusError(&h);
        }
        if (c.bad != 0) {
            mainTempHealthBadReading(&h, c.bad);
        }
        EXPECT_EQ(c.faults, mainTempHealthFaults(&h, 110)) << c.bus_errors << " " << c.bad;
        // One good reading clears every reason.
        mainTempHealthGoodReading(&h, 120);
        EXPECT_TRUE(mainTempHealthIsValid(&h, 120));
        EXPECT_EQ(0u, h.BusErrorsInRow);
    }
}

} // namespace
