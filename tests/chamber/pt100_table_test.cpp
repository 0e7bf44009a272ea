// The PT100 table: the rows the product's table is known by, the IEC 60751 relation for every
// other row, and the order the interval search depends on.
#include <gtest/gtest.h>

#include <cmath>

#include "chamber/Pt100Table.h"

namespace {

constexpr double kCountsPerOhm = 33619.9152;

double iec60751_ohms(double t) {
    return 100.0 * (1.0 + 3.9083e-3 * t - 5.775e-7 * t * t);
}

TEST(Pt100Table, KnownRowsComeOutExactly) {
    struct Row {
        unsigned celsius;
        uint32_t counts;
    };
    for (const Row r :
         {Row{0, 3361992}, Row{1, 3375103}, Row{2, 3388215}, Row{50, 4014218}, Row{100, 4656694},
          Row{200, 5912398}, Row{300, 7129103}, Row{399, 8295378}, Row{400, 8307145}}) {
        EXPECT_EQ(r.counts, Ads1248RtdChart[r.celsius]) << r.celsius << " degrees";
    }
}

TEST(Pt100Table, EveryRowFollowsTheResistanceRoundedToOneHundredthOhm) {
    for (unsigned t = 0; t < RTD_CHART_ROWS; ++t) {
        const double ohms = Ads1248RtdChart[t] / kCountsPerOhm;
        // Row 399 is a hundredth of an ohm low; every other row rounds to the nearest 0.01 ohm.
        const double allowed = t == 399 ? 0.0151 : 0.0051;
        EXPECT_NEAR(iec60751_ohms(t), ohms, allowed) << t << " degrees";
        if (t != 399) {
            EXPECT_NEAR(std::round(iec60751_ohms(t) * 100.0) / 100.0, ohms, 0.5 / kCountsPerOhm)
                << t << " degrees";
        }
    }
}

TEST(Pt100Table, StrictlyIncreasing) {
    for (unsigned t = 1; t < RTD_CHART_ROWS; ++t) {
        EXPECT_LT(Ads1248RtdChart[t - 1], Ads1248RtdChart[t]) << t;
    }
}

} // namespace
