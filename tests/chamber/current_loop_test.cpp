// Counts of the 4-20 mA output: the 4 and 20 mA points uncalibrated and calibrated, clamping
// beyond them and to the converter's range, no undefined conversion for negative or invalid
// temperatures, and the fault current below 3.6 mA on either scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "chamber/CurrentLoopCalibration.h"
#include "chamber/CurrentLoopScale.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CurrentLoopScale, UncalibratedScale) {
    struct Case {
        float celsius;
        uint32_t calibrated;
        uint16_t counts;
    };
    for (const Case c : {
             Case{0.0f, 0, 655}, Case{35.0f, 0, 1965}, Case{70.0f, 0, 3276},   // 4 mA, mid, 20 mA
             Case{-5.0f, 0, 655}, Case{-1000.0f, 0, 655}, Case{kNaN, 0, 655},  // never below 4 mA
             Case{70.1f, 0, 3276}, Case{91.0f, 0, 3276}, Case{1e30f, 0, 3276}, // held at 20 mA
             Case{37.0f, 1, 2040}, Case{37.0f, 2, 2040},                       // one point only
         }) {
        EXPECT_EQ(c.counts, currentLoopCountsForTemperature(c.celsius, c.calibrated, 700, 3300))
            << c.celsius << " calibrated " << c.calibrated;
    }
}

TEST(CurrentLoopScale, CalibratedScaleHeldWithinItsEndPoints) {
    struct Case {
        float celsius;
        uint32_t counts4, counts20;
        uint16_t counts;
    };
    for (const Case c : {
             Case{0.0f, 700, 3300, 700},
             Case{70.0f, 700, 3300, 3300},
             Case{35.0f, 700, 3300, 2000},
             Case{-5.0f, 700, 3300, 700},
             Case{80.0f, 700, 3300, 3300},
             Case{kNaN, 700, 3300, 700},
             // An inverted calibration is held within its end points too.
             Case{0.0f, 3300, 700, 3300},
             Case{70.0f, 3300, 700, 700},
             Case{-5.0f, 3300, 700, 3300},
             Case{100.0f, 3300, 700, 700},
             // End points beyond the converter's range are held to it.
             Case{70.0f, 700, 5000, 4095},
             Case{0.0f, 5000, 6000, 4095},
         }) {
        EXPECT_EQ(c.counts, currentLoopCountsForTemperature(c.celsius, 3, c.counts4, c.counts20))
            << c.celsius << " " << c.counts4 << ".." << c.counts20;
    }
}

TEST(CurrentLoopScale, CalibratedArithmeticInsideTheRange) {
    // Span in single precision times T in single precision, / 70 and + counts4 in double,
    // truncated.
    for (float t = 0.0f; t <= 70.0f; t += 0.7f) {
        const double expected = 655.0 + static_cast<double>(static_cast<float>(3276u - 655u) * t) / 70.0;
        EXPECT_EQ(static_cast<uint16_t>(expected), currentLoopCountsForTemperature(t, 3, 655, 3276)) << t;
    }
}

// The fault current: half a milliampere of the scale below its 4 mA point, 3.5 mA on the
// converter (25 mA full scale), always below the 3.6 mA a receiver takes as a failure and below
// any reading.
TEST(CurrentLoopScale, FaultCurrentBelowEveryReading) {
    struct Case {
        uint32_t calibrated;
        uint32_t counts4, counts20;
        uint16_t counts;
    };
    for (const Case c :
         {Case{0, 0, 0, 573}, Case{1, 700, 3300, 573}, Case{3, 655, 3276, 573}, Case{3, 700, 3300, 618},
          Case{3, 400, 2975, 319}, Case{3, 900, 3575, 816}, Case{3, 3300, 700, 573}, Case{3, 10, 3300, 0}}) {
        SCOPED_TRACE(testing::Message() << c.calibrated << " " << c.counts4 << ".." << c.counts20);
        const uint16_t fault = currentLoopFaultCounts(c.calibrated, c.counts4, c.counts20);
        EXPECT_EQ(c.counts, fault);
        const uint16_t lowest = currentLoopCountsForTemperature(-50.0f, c.calibrated, c.counts4, c.counts20);
        if (c.counts4 < c.counts20 || c.calibrated != 3) {
            EXPECT_LT(fault, lowest);
        }
    }
    // On the uncalibrated scale: 3.498 mA.
    EXPECT_NEAR(3.5, 573 * 25.0 / 4095.0, 0.005);
    EXPECT_LT(573 * 25.0 / 4095.0, 3.6);
}

TEST(CurrentLoopScale, EditValueDuringCalibration) {
    EXPECT_EQ(800, currentLoopCountsForEditValue(800));
    EXPECT_EQ(800, currentLoopCountsForEditValue(0x10000u + 800)); // low 16 bits
    EXPECT_EQ(3575, currentLoopCountsForEditValue(3575));
    EXPECT_EQ(4095, currentLoopCountsForEditValue(5000));
}

// The loop calibration request ends when the screen ends it, or at the latest 300 s after the
// sensor thread first saw it; every Begin starts the limit again.
TEST(CurrentLoopCalibration, RequestEndsWithItsScreenOrAtTheTimeLimit) {
    constexpr uint32_t kLimit = CURRENT_LOOP_CAL_LIMIT_SECONDS * 100u; // ticks
    mCurrentLoopCalSeenKey = 0;
    gCalibratingCurrentLoopKey = 0;
    gCurrentLoopCalExpired = 0;
    const uint32_t t0 = 0xFFFFF000u; // across the wrap of the tick count
    EXPECT_FALSE(currentLoopCalibrationInForce(t0));

    CurrentLoopCalibrationBegin(CURRENT_LOOP_CAL_4MA_REQUEST);
    EXPECT_TRUE(currentLoopCalibrationInForce(t0));
    EXPECT_TRUE(currentLoopCalibrationInForce(t0 + kLimit - 1));
    EXPECT_FALSE(currentLoopCalibrationInForce(t0 + kLimit));
    EXPECT_EQ(0u, gCalibratingCurrentLoopKey);
    EXPECT_EQ(1u, gCurrentLoopCalExpired);
    EXPECT_FALSE(currentLoopCalibrationInForce(t0 + kLimit + 1));

    // Opened again with the same request just before the limit: a new limit from then.
    const uint32_t t1 = t0 + 2 * kLimit;
    CurrentLoopCalibrationBegin(CURRENT_LOOP_CAL_20MA_REQUEST);
    EXPECT_TRUE(currentLoopCalibrationInForce(t1));
    CurrentLoopCalibrationBegin(CURRENT_LOOP_CAL_20MA_REQUEST);
    EXPECT_TRUE(currentLoopCalibrationInForce(t1 + kLimit - 10));
    EXPECT_TRUE(currentLoopCalibrationInForce(t1 + kLimit + 10));
    // A request word written directly (without Begin) is timed from when it is first seen.
    gCalibratingCurrentLoopKey = CURRENT_LOOP_CAL_4MA_REQUEST;
    EXPECT_TRUE(currentLoopCalibrationInForce(t1 + kLimit + 20));
    EXPECT_TRUE(currentLoopCalibrationInForce(t1 + 2 * kLimit + 19));
    EXPECT_FALSE(currentLoopCalibrationInForce(t1 + 2 * kLimit + 20));
    EXPECT_EQ(2u, gCurrentLoopCalExpired);

    // The screen ends it: at once, and the limit does not count it.
    CurrentLoopCalibrationBegin(CURRENT_LOOP_CAL_4MA_REQUEST);
    EXPECT_TRUE(currentLoopCalibrationInForce(t1 + 3 * kLimit));
    CurrentLoopCalibrationEnd();
    EXPECT_FALSE(currentLoopCalibrationInForce(t1 + 3 * kLimit + 1));
    EXPECT_EQ(2u, gCurrentLoopCalExpired);
    // Any other value is no request, and is left as it is.
    gCalibratingCurrentLoopKey = 0x12345678u;
    EXPECT_FALSE(currentLoopCalibrationInForce(t1 + 5 * kLimit));
    EXPECT_EQ(0x12345678u, gCalibratingCurrentLoopKey);
    CurrentLoopCalibrationBegin(0x12345678u);
    EXPECT_EQ(0u, gCalibratingCurrentLoopKey);
}

} // namespace
