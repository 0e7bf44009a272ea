// From samples to degrees: the averaging window per sensor, signed LM73 means, the table search
// from the last interval, below and above the table, and the accuracy of the interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chamber/Pt100Table.h"
#include "chamber/TempConversion.h"

namespace {

class Conversion : public ::testing::Test {
  protected:
    void SetUp() override { std::memset(&avg, 0, sizeof(avg)); }
    float convert(uint32_t counts) {
        avg.CurrentAvgCounts = counts;
        getTemperatureFromCounts(TEMP_SENSOR_ADS1248, &avg);
        return avg.CurrentTemperature;
    }
    float sample(uint8_t type, uint32_t counts) {
        avg.CurrentCounts = counts;
        getPlainAverageTemp(type, &avg);
        return avg.CurrentTemperature;
    }
    S_RtdPlainAvgStruct avg;
};

TEST_F(Conversion, TableSearchAndInterpolation) {
    EXPECT_EQ(37.0f, convert(Ads1248RtdChart[37]));
    EXPECT_EQ(37u, avg.LastRtdIndex);
    EXPECT_EQ(Ads1248RtdChart[37], avg.LastRtdIndexCounts);
    // The top of an interval stays in it.
    const float below_38 = convert(Ads1248RtdChart[38] - 1);
    EXPECT_EQ(37u, avg.LastRtdIndex);
    EXPECT_GT(below_38, 37.999f);
    EXPECT_LT(below_38, 38.0f);
    // Equal to the last interval's entry: kept.
    EXPECT_EQ(38.0f, convert(Ads1248RtdChart[38]));
    EXPECT_EQ(38.0f, convert(Ads1248RtdChart[38]));
    // A jump of hundreds of degrees resolves in one call, both ways.
    EXPECT_EQ(300.0f, convert(Ads1248RtdChart[300]));
    EXPECT_NEAR(20.5f, convert((Ads1248RtdChart[20] + Ads1248RtdChart[21]) / 2), 1e-4);
}

TEST_F(Conversion, BelowTheTableExtendsTheFirstIntervalAboveItClamps) {
    struct Case {
        uint32_t counts;
        float celsius;
        uint32_t interval;
    };
    // Below the table the first interval goes on downward (13111 counts per degree) as far as the
    // shorted-probe bound; at or above the table's end, chart[400] - 2.
    const float high = 399.0f + 11765.0f / 11767.0f;
    const float at_bound = -static_cast<float>(Ads1248RtdChart[0] - RTD_SHORTED_BELOW_COUNTS) / 13111.0f;
    for (const Case c :
         {Case{Ads1248RtdChart[0] - 1, -1.0f / 13111.0f, 0}, Case{Ads1248RtdChart[0] - 131110, -10.0f, 0},
          Case{RTD_SHORTED_BELOW_COUNTS, at_bound, 0}, Case{0, at_bound, 0}, Case{0xFFFFFF, high, 399},
          Case{Ads1248RtdChart[400], high, 399}, Case{0x7FFFFF, high, 399}}) {
        EXPECT_FLOAT_EQ(c.celsius, convert(c.counts)) << c.counts;
        EXPECT_EQ(c.interval, avg.LastRtdIndex);
    }
    EXPECT_NEAR(-102.57f, at_bound, 0.01f);
    EXPECT_NEAR(399.99983f, high, 1e-5);
}

// A chamber below 0 degrees on the table (a unit switched on in the cold) reads its temperature:
// the PT100 at -20 degrees (92.16 ohm) within 0.2 degree, also as the first conversion.
TEST_F(Conversion, ColdChamberBelowTheTable) {
    const uint32_t counts = static_cast<uint32_t>(std::lround(92.1603 * 33619.9152));
    EXPECT_NEAR(-20.0f, convert(counts), 0.2f);
    EXPECT_NEAR(37.0f, convert(Ads1248RtdChart[37]), 1e-5f);
    EXPECT_NEAR(-20.0f, convert(counts), 0.2f);
}

TEST_F(Conversion, InterpolationFollowsTheResistanceWithinOneHundredthDegree) {
    constexpr double kCountsPerOhm = 33619.9152;
    for (double t = 0.0; t <= 399.9; t += 0.37) {
        const double ohms = 100.0 * (1.0 + 3.9083e-3 * t - 5.775e-7 * t * t);
        const uint32_t counts = static_cast<uint32_t>(std::lround(ohms * kCountsPerOhm));
        const double allowed = t > 398.0 ? 0.04 : 0.014; // row 399 is a hundredth of an ohm low
        EXPECT_NEAR(t, convert(counts), allowed) << t;
    }
}

TEST_F(Conversion, WindowPerSensorFirstSampleFillsIt) {
    struct Case {
        uint8_t type;
        uint32_t window;
    };
    for (const Case c : {Case{TEMP_SENSOR_MAX31865, 20}, Case{TEMP_SENSOR_ADS1248, 10},
                         Case{TEMP_SENSOR_LM73, 20}, Case{TEMP_SENSOR_UNKNOWN, 1}}) {
        std::memset(&avg, 0, sizeof(avg));
        const uint32_t base = c.type == TEMP_SENSOR_LM73 ? 4000 : Ads1248RtdChart[30];
        sample(c.type, base);
        EXPECT_EQ(base, avg.CurrentAvgCounts);
        EXPECT_EQ(0u, avg.Index);
        // One sample 100 * window higher moves the mean by exactly 100.
        sample(c.type, base + 100 * c.window);
        EXPECT_EQ(base + 100, avg.CurrentAvgCounts) << int(c.type);
        EXPECT_EQ(c.window == 1 ? 0u : 1u, avg.Index);
        // After a whole window of the new value, the old one is gone.
        for (uint32_t i = 1; i < c.window; ++i) {
            sample(c.type, base + 100 * c.window);
        }
        EXPECT_EQ(base + 100 * c.window, avg.CurrentAvgCounts) << int(c.type);
        EXPECT_EQ(0u, avg.Index);
    }
}

TEST_F(Conversion, ConverterMeanIsTruncated) {
    sample(TEMP_SENSOR_ADS1248, Ads1248RtdChart[30]);
    sample(TEMP_SENSOR_ADS1248, Ads1248RtdChart[30] + 9); // 9 / 10 more
    EXPECT_EQ(Ads1248RtdChart[30], avg.CurrentAvgCounts);
    EXPECT_EQ(30.0f, avg.CurrentTemperature);
}

TEST_F(Conversion, Lm73MeansAreSigned) {
    const auto raw = [](int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); };
    EXPECT_EQ(-1.0f, sample(TEMP_SENSOR_LM73, raw(static_cast<int16_t>(0xFF80))));
    // Ten samples at -1.0 and ten at +0.5: the mean is -0.25 degrees.
    for (int i = 0; i < 10; ++i) {
        sample(TEMP_SENSOR_LM73, raw(64));
    }
    EXPECT_EQ(-0.25f, avg.CurrentTemperature);
    // A truncated negative mean rounds toward zero: 19 x -1 count and one 0 -> -19/20 -> 0.
    std::memset(&avg, 0, sizeof(avg));
    sample(TEMP_SENSOR_LM73, raw(-1));
    sample(TEMP_SENSOR_LM73, raw(0));
    EXPECT_EQ(0.0f, avg.CurrentTemperature);
}

// A single sample is a probe reading from the shorted-probe bound (60 ohm) to the end of the
// table: a cold chamber is one, a short or an open probe is not.
TEST(RtdCountPlausible, LimitsOfASingleSample) {
    EXPECT_FALSE(isRtdCountPlausible(0));
    EXPECT_FALSE(isRtdCountPlausible(RTD_SHORTED_BELOW_COUNTS - 1));
    EXPECT_TRUE(isRtdCountPlausible(RTD_SHORTED_BELOW_COUNTS));
    EXPECT_TRUE(isRtdCountPlausible(Ads1248RtdChart[0] - 1));
    EXPECT_TRUE(isRtdCountPlausible(Ads1248RtdChart[400] - 1));
    EXPECT_FALSE(isRtdCountPlausible(Ads1248RtdChart[400]));
    EXPECT_FALSE(isRtdCountPlausible(0xFFFFFF));
    EXPECT_NEAR(60.0, RTD_SHORTED_BELOW_COUNTS / 33619.9152, 1e-4);
}

} // namespace
