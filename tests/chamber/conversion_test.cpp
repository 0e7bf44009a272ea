// From samples to degrees: the averaging window per sensor, signed LM73 means, the table search
// from the last interval, its clamping at both ends, and the accuracy of the interpolation.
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

TEST_F(Conversion, ClampsAtBothEndsOfTheTable) {
    struct Case {
        uint32_t counts;
        float celsius;
        uint32_t interval;
    };
    // Below the table reads chart[1] - 2 in interval 0; at or above its end, chart[400] - 2.
    const float low = 13109.0f / 13111.0f;
    const float high = 399.0f + 11765.0f / 11767.0f;
    for (const Case c :
         {Case{0, low, 0}, Case{Ads1248RtdChart[0] - 1, low, 0}, Case{0xFFFFFF, high, 399},
          Case{Ads1248RtdChart[400], high, 399}, Case{1000, low, 0}, Case{0x7FFFFF, high, 399}}) {
        EXPECT_FLOAT_EQ(c.celsius, convert(c.counts)) << c.counts;
        EXPECT_EQ(c.interval, avg.LastRtdIndex);
    }
    EXPECT_NEAR(0.99985f, low, 1e-5);
    EXPECT_NEAR(399.99983f, high, 1e-5);
}

TEST_F(Conversion, FirstConversionBelowTheTableAlsoClamps) {
    // Fresh state (interval 0 with entry 0): a shorted probe must not read below the table.
    EXPECT_FLOAT_EQ(13109.0f / 13111.0f, convert(5));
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

TEST(RtdCountInTable, LimitsOfASingleSample) {
    EXPECT_FALSE(isRtdCountInTable(Ads1248RtdChart[0] - 1));
    EXPECT_TRUE(isRtdCountInTable(Ads1248RtdChart[0]));
    EXPECT_TRUE(isRtdCountInTable(Ads1248RtdChart[400] - 1));
    EXPECT_FALSE(isRtdCountInTable(Ads1248RtdChart[400]));
    EXPECT_FALSE(isRtdCountInTable(0xFFFFFF));
}

} // namespace
