// Counts of the 4-20 mA output: the 4 and 20 mA points uncalibrated and calibrated, clamping
// beyond them and to the converter's range, and no undefined conversion for negative or invalid
// temperatures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
             Case{0.0f, 0, 655}, Case{35.0f, 0, 1965}, Case{70.0f, 0, 3276},  // 4 mA, mid, 20 mA
             Case{-5.0f, 0, 655}, Case{-1000.0f, 0, 655}, Case{kNaN, 0, 655}, // never below 4 mA
             Case{80.0f, 0, 3650}, Case{91.0f, 0, 4062},                      // beyond 20 mA
             Case{95.0f, 0, 4095}, Case{1e30f, 0, 4095},                      // the converter's range
             Case{37.0f, 1, 2040}, Case{37.0f, 2, 2040},                      // one point only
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

TEST(CurrentLoopScale, EditValueDuringCalibration) {
    EXPECT_EQ(800, currentLoopCountsForEditValue(800));
    EXPECT_EQ(800, currentLoopCountsForEditValue(0x10000u + 800)); // low 16 bits
    EXPECT_EQ(3575, currentLoopCountsForEditValue(3575));
    EXPECT_EQ(4095, currentLoopCountsForEditValue(5000));
}

} // namespace
