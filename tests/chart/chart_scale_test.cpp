// The chart's vertical scale: the scale chosen for the values of the columns (labels, minor grid
// lines, label texts), the rounding to gradations, the label prompts of each label count, and the
// pixel rows of set points and temperatures. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/ChartColumns.h"
#include "chart/ChartScale.h"

namespace {

// Non-finite readings; the cases below expect both to count as no value, the same as a set point
// of 5.0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Every column without a value, then the given set points and temperatures in the first columns.
void columns(const std::vector<std::pair<float, float>>& target_actual) {
    // tlqGr_PixelCol is global and shared by every case, so each column is reset first; otherwise
    // values from an earlier case would still widen the scale. Column c is placed at x 80 + c, so
    // column 0 sits at x 80, which the plot test checks is left alone.
    for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        tlqGr_PixelCol[c] = S_GraphColumn{};
        tlqGr_PixelCol[c].TargetPoint.gx_point_x = static_cast<GX_VALUE>(80 + c);
    }
    // Only the first target_actual.size() columns get values, so an empty list leaves every column
    // as the reset made it.
    for (std::size_t c = 0; c < target_actual.size(); ++c) {
        tlqGr_PixelCol[c].TargetVal = target_actual[c].first;
        tlqGr_PixelCol[c].ActualVal = target_actual[c].second;
    }
}

// Reads only the first tlqGr_Y_NumberOfGridLabels texts, top to bottom, so old texts past the
// current count are never compared.
std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (std::uint32_t j = 0; j < tlqGr_Y_NumberOfGridLabels; ++j) {
        out.emplace_back(tlqGr_Y_GridLabelText[j]);
    }
    return out;
}

// One expected result of calculateGraphTempRange: the values put in the first columns and the
// label count, minor grid count and label texts that should follow from them.
struct RangeCase {
    const char* name;
    std::vector<std::pair<float, float>> values; // set point, temperature
    std::uint32_t labels;
    std::uint32_t minor_grids;
    std::vector<std::string> texts; // top to bottom
};

// Worked example for "25.0 to 37.0": at five degrees a label, 37.0 goes up to 40 and 25.0 stays at
// 25. Labels 40, 35, 30 and 25 give a count of 4.
TEST(ChartScale, TheScaleFitsTheValuesShown) {
    const RangeCase cases[] = {
        {"no value at all: 0 to 99.9, whose top label is 100",
         {},
         6,
         3,
         {"100.0", "80.0", "60.0", "40.0", "20.0", "0.0"}},
        {"37.0 to 37.4: half degrees, one below", {{37.0f, 37.4f}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"36.6 to 37.4", {{0.0f, 36.6f}, {0.0f, 37.4f}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"one set point alone", {{37.0f, 0.0f}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"36.2 to 37.8: two degrees", {{36.2f, 37.8f}}, 5, 1, {"38.0", "37.5", "37.0", "36.5", "36.0"}},
        {"35.1 to 37.9: three degrees",
         {{35.1f, 37.9f}},
         7,
         1,
         {"38.0", "37.5", "37.0", "36.5", "36.0", "35.5", "35.0"}},
        {"34.2 to 37.9: whole degrees", {{34.2f, 37.9f}}, 5, 1, {"38.0", "37.0", "36.0", "35.0", "34.0"}},
        {"33.0 to 37.9", {{33.0f, 37.9f}}, 6, 1, {"38.0", "37.0", "36.0", "35.0", "34.0", "33.0"}},
        {"32.0 to 37.9", {{32.0f, 37.9f}}, 7, 1, {"38.0", "37.0", "36.0", "35.0", "34.0", "33.0", "32.0"}},
        {"30.0 to 37.5: two degrees a label",
         {{30.0f, 37.5f}},
         5,
         1,
         {"38.0", "36.0", "34.0", "32.0", "30.0"}},
        {"25.0 to 37.0: five degrees", {{25.0f, 37.0f}}, 4, 4, {"40.0", "35.0", "30.0", "25.0"}},
        {"20.0 to 37.0", {{20.0f, 37.0f}}, 5, 4, {"40.0", "35.0", "30.0", "25.0", "20.0"}},
        {"5.01 is a value: ten degrees from 0",
         {{5.01f, 37.0f}},
         5,
         1,
         {"40.0", "30.0", "20.0", "10.0", "0.0"}},
        {"5.0 is no value", {{5.0f, 37.0f}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"a reading without a temperature is no value", {{37.0f, kNaN}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"an infinite reading is no value", {{37.0f, kInfinity}}, 3, 4, {"37.5", "37.0", "36.5"}},
        {"an over-temperature of 110: each label its own value",
         {{37.0f, 110.0f}},
         6,
         3,
         {"120.0", "100.0", "80.0", "60.0", "40.0", "20.0"}},
    };
    // columns() runs before each case, so no case sees the values of the one before it.
    for (const RangeCase& c : cases) {
        columns(c.values);
        calculateGraphTempRange();
        EXPECT_EQ(c.labels, tlqGr_Y_NumberOfGridLabels) << c.name;
        EXPECT_EQ(c.minor_grids, tlqGr_Y_NumberOfMinorGrids) << c.name;
        EXPECT_EQ(c.texts, labels()) << c.name;
    }
}

// Column 719 lies right of the plot window and is never drawn: a value there alone must not
// change the scale of the 719 columns that are.
TEST(ChartScale, TheScaleComesFromTheDrawnColumnsOnly) {
    // Index 719 is the 720th column. Columns 0 to 718 at 37.0/37.2 alone give three half-degree
    // labels, and each case puts a value in column 719 that would widen the scale if it were
    // counted.
    const struct {
        const char* name;
        float last_target, last_actual; // of column 719
    } cases[] = {
        {"a low reading in the last column", 37.0f, 30.0f},
        {"a high reading in the last column", 37.0f, 60.0f},
        {"a set point far off in the last column", 20.0f, 37.1f},
    };
    for (const auto& c : cases) {
        columns({});
        for (std::uint32_t col = 0; col < 719u; ++col) {
            tlqGr_PixelCol[col].TargetVal = 37.0f;
            tlqGr_PixelCol[col].ActualVal = 37.2f;
        }
        tlqGr_PixelCol[719].TargetVal = c.last_target;
        tlqGr_PixelCol[719].ActualVal = c.last_actual;
        calculateGraphTempRange();
        // The same three labels as the case "37.0 to 37.4" in the test above.
        EXPECT_EQ(3u, tlqGr_Y_NumberOfGridLabels) << c.name;
        EXPECT_EQ((std::vector<std::string>{"37.5", "37.0", "36.5"}), labels()) << c.name;
    }
}

// The cases show that the value above is the next multiple strictly above value + 0.0005, so 38 on
// a gradation of 2 gives 40. The value below is one gradation under that, and it becomes 0 when
// that would be one gradation or less; 20 on a gradation of 20 goes up to 40, and 20 then becomes
// 0.
TEST(ChartScale, ValuesRoundToGradationsAsWholeNumbers) {
    struct Case {
        int gradation;
        float value;
        float above;
        float below;
    };
    const Case cases[] = {
        {2, 37.5f, 38.0f, 36.0f},       {2, 38.0f, 40.0f, 38.0f}, {2, 31.9f, 32.0f, 30.0f},
        {5, 37.0f, 40.0f, 35.0f},       {5, 4.9f, 5.0f, 0.0f},    {20, 99.9f, 100.0f, 80.0f},
        {20, 100.0f, 120.0f, 100.0f},   {20, 20.0f, 40.0f, 0.0f}, // at most one gradation: 0
        {1, 36.9996f, 38.0f, 37.0f},                              // 0.0005 makes it 37
        {2, -3.0f, 0.0f, 0.0f},                                   // negative: the zeroth multiple
        {1, 1.0e12f, 9999.0f, 9998.0f},                           // counted up to 9999 gradations
    };
    // Both functions get the same gradation and value, so each row checks a matching pair.
    for (const Case& c : cases) {
        EXPECT_EQ(c.above, findGradAboveValue(c.gradation, c.value)) << c.gradation << " " << c.value;
        EXPECT_EQ(c.below, findGradBelowValue(c.gradation, c.value)) << c.gradation << " " << c.value;
    }
}

// One decimal and no leading padding, with nothing capped at 100: 1000.0 prints in full inside a
// GRAPH_Y_LABEL_CHARS buffer.
TEST(ChartScale, LabelsPrintTheirRealValue) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{36.5f, "36.5"},   {0.0f, "0.0"},     {99.9f, "99.9"},
                          {100.0f, "100.0"}, {120.0f, "120.0"}, {1000.0f, "1000.0"}};
    for (const Case& c : cases) {
        char text[GRAPH_Y_LABEL_CHARS];
        fill_Y_LegendText(text, c.value);
        EXPECT_STREQ(c.text, text) << c.value;
    }
}

// Y_TICK_0 holds the top label and Y_TICK_250 the bottom one. With gradation 1 from 30.0 and five
// labels, Y_TICK_0 reads "34.0".
TEST(ChartScale, EachLabelCountUsesItsPrompts) {
    struct Case {
        E_NumberOfLegends labels;
        std::vector<E_GraphYTick> ticks;
    };
    const Case cases[] = {
        {THREE_LEGENDS, {Y_TICK_0, Y_TICK_125, Y_TICK_250}},
        {FOUR_LEGENDS, {Y_TICK_0, Y_TICK_83, Y_TICK_167, Y_TICK_250}},
        {FIVE_LEGENDS, {Y_TICK_0, Y_TICK_63, Y_TICK_125, Y_TICK_188, Y_TICK_250}},
        {SIX_LEGENDS, {Y_TICK_0, Y_TICK_50, Y_TICK_100, Y_TICK_150, Y_TICK_200, Y_TICK_250}},
        {SEVEN_LEGENDS, {Y_TICK_0, Y_TICK_42, Y_TICK_83, Y_TICK_125, Y_TICK_167, Y_TICK_208, Y_TICK_250}},
    };
    // With empty columns, populateAxisValues_Y only computes rows for columns that have no value.
    columns({});
    // A scale with every prompt in use first, so that prompts a smaller scale does not use must be
    // emptied.
    populateAxisValues_Y(SEVEN_LEGENDS, ONE_MINOR_GRID, 1.0f, 30.0f);
    for (const Case& c : cases) {
        // Arguments: label count, minor grid count, degrees per label and the bottom value.
        populateAxisValues_Y(c.labels, ONE_MINOR_GRID, 1.0f, 30.0f);
        std::vector<E_GraphYTick> used;
        for (std::uint32_t t = 0; t < Y_TICK_COUNT; ++t) {
            // A prompt counts as used only when its text is non-empty.
            if (tlqGr_Y_TickText[t][0] != '\0') {
                used.push_back(static_cast<E_GraphYTick>(t));
            }
        }
        EXPECT_EQ(c.ticks, used) << c.labels;
        EXPECT_STREQ("30.0", tlqGr_Y_TickText[Y_TICK_250]) << c.labels;
        // The expected top text assumes each E_NumberOfLegends value equals its label count; for
        // example, FIVE_LEGENDS gives 30 + 5 - 1 = 34.
        EXPECT_EQ(std::to_string(30 + c.labels - 1) + ".0", tlqGr_Y_TickText[Y_TICK_0]) << c.labels;
    }
}

// The expected numbers show pixels as whole pixels above the bottom and rows as 300 minus the
// pixel. The minus and plus points are one row below and one row above the centre point. For 37.0:
// 7 x 31.25 = 218.75 gives pixel 218 and row 82. A temperature under two pixels is raised to 2,
// and pixels near the top are held at 248 (set point) and 249 (temperature).
TEST(ChartScale, ValuesBecomeRowsOfThePlot) {
    struct Case {
        const char* name;
        float target;
        float actual;
        std::uint32_t target_pixel;
        int target_rows[3]; // minus, centre, plus
        std::uint32_t actual_pixel;
        int actual_row;
    };
    // 5 labels of 2 degrees from 30: 31.25 pixels a degree.
    const Case cases[] = {
        {"37.0 and 36.1", 37.0f, 36.1f, 218, {83, 82, 81}, 190, 110},
        {"below the bottom: set point one pixel up, temperature on the axis",
         29.0f,
         29.0f,
         1,
         {300, 299, 298},
         0,
         300},
        {"on the bottom label: the temperature just above the axis, drawn",
         37.0f,
         30.0f,
         218,
         {83, 82, 81},
         2,
         298},
        {"less than two pixels above the bottom label: drawn there too",
         37.0f,
         30.03f,
         218,
         {83, 82, 81},
         2,
         298},
        {"two pixels above the bottom label", 37.0f, 30.07f, 218, {83, 82, 81}, 2, 298},
        {"three pixels above the bottom label", 37.0f, 30.1f, 218, {83, 82, 81}, 3, 297},
        {"above the top: held", 45.0f, 45.0f, 248, {53, 52, 51}, 249, 51},
        {"on the top label", 38.0f, 38.0f, 248, {53, 52, 51}, 249, 51},
        {"no value", 5.0f, 0.0f, 0, {299, 299, 299}, 0, 299},
        {"no temperature", 37.0f, kNaN, 218, {83, 82, 81}, 0, 299},
        {"not finite", kInfinity, -kInfinity, 0, {299, 299, 299}, 0, 299},
    };
    // Each case fills only column 0. Its x of 80 from columns() must come through
    // populateAxisValues_Y unchanged.
    for (const Case& c : cases) {
        columns({{c.target, c.actual}});
        populateAxisValues_Y(FIVE_LEGENDS, ONE_MINOR_GRID, 2.0f, 30.0f);
        const S_GraphColumn& col = tlqGr_PixelCol[0];
        EXPECT_EQ(c.target_pixel, col.TargetPixel) << c.name;
        EXPECT_EQ(c.target_rows[0], col.TargetPointMinus.gx_point_y) << c.name;
        EXPECT_EQ(c.target_rows[1], col.TargetPoint.gx_point_y) << c.name;
        EXPECT_EQ(c.target_rows[2], col.TargetPointPlus.gx_point_y) << c.name;
        EXPECT_EQ(c.actual_pixel, col.ActualPixel) << c.name;
        EXPECT_EQ(c.actual_row, col.ActualPoint.gx_point_y) << c.name;
        EXPECT_EQ(80, col.TargetPoint.gx_point_x) << c.name << ": the column stays";
    }
    // 5.01 is plotted: 6 labels of 20 from 0 give 2.5 pixels a degree, 12 pixels up.
    columns({{0.0f, 5.01f}});
    populateAxisValues_Y(SIX_LEGENDS, THREE_MINOR_GRIDS, 20.0f, 0.0f);
    EXPECT_EQ(12u, tlqGr_PixelCol[0].ActualPixel);
    // Row 300 - 12.
    EXPECT_EQ(288, tlqGr_PixelCol[0].ActualPoint.gx_point_y);
}

} // namespace
