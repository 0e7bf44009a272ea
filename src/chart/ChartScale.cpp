#include "chart/ChartScale.h"

#include <cmath>
#include <stdio.h>
#include <string.h>

#include "chart/ChartColumns.h"

uint32_t tlqGr_Y_NumberOfGridLabels = SIX_LEGENDS;
uint32_t tlqGr_Y_NumberOfMinorGrids = THREE_MINOR_GRIDS;
char tlqGr_Y_GridLabelText[GRAPH_Y_LABELS_MAX][GRAPH_Y_LABEL_CHARS];
char tlqGr_Y_TickText[Y_TICK_COUNT][GRAPH_Y_LABEL_CHARS];

namespace {

// Multiples of a gradation are counted up to this factor.
constexpr int64_t kMaxGradationFactor = 9999;
// Beyond this a value cannot come from the chamber; it is held here before it becomes an integer.
constexpr double kWholeValueLimit = 1.0e9;

bool hasValue(float value) {
    return std::isfinite(value) && value > GRAPH_NO_VALUE_LIMIT;
}

// The value plus 0.0005, truncated toward zero to a whole number.
int64_t wholeOf(float value) {
    double v = static_cast<double>(value) + 0.0005;
    if (!(v > -kWholeValueLimit)) {
        v = -kWholeValueLimit; // NaN too
    } else if (v > kWholeValueLimit) {
        v = kWholeValueLimit;
    }
    return static_cast<int64_t>(v);
}

// The smallest multiple gradation x k (k = 0 to 9999) above `whole`, else gradation x 9999.
int64_t multipleAbove(int64_t gradation, int64_t whole) {
    int64_t k = whole < 0 ? 0 : whole / gradation + 1;
    if (k > kMaxGradationFactor) {
        k = kMaxGradationFactor;
    }
    return gradation * k;
}

// How a row of the scale table measures the data range, and where its bottom label sits.
enum class Span : uint8_t { Halves, Wholes, Grad2, Grad5, Grad10, Grad20 };
enum class Bottom : uint8_t { HalfBelowHalfMin, HalfMin, WholeMin, GradBelow };

struct ScaleRow {
    Span span;
    double limit; // the row holds while the span is at most this
    E_NumberOfLegends labels;
    E_NumberOfMinorGrids minor_grids;
    float degrees_per_label;
    Bottom bottom;
};

// The first row that holds wins; the last one always does.
constexpr ScaleRow kScaleRows[] = {
    {Span::Halves, 0.51, THREE_LEGENDS, FOUR_MINOR_GRIDS, 0.5f, Bottom::HalfBelowHalfMin},
    {Span::Halves, 1.01, THREE_LEGENDS, FOUR_MINOR_GRIDS, 0.5f, Bottom::HalfMin},
    {Span::Halves, 2.01, FIVE_LEGENDS, ONE_MINOR_GRID, 0.5f, Bottom::HalfMin},
    {Span::Halves, 3.01, SEVEN_LEGENDS, ONE_MINOR_GRID, 0.5f, Bottom::HalfMin},
    {Span::Wholes, 4.01, FIVE_LEGENDS, ONE_MINOR_GRID, 1.0f, Bottom::WholeMin},
    {Span::Wholes, 5.01, SIX_LEGENDS, ONE_MINOR_GRID, 1.0f, Bottom::WholeMin},
    {Span::Wholes, 6.01, SEVEN_LEGENDS, ONE_MINOR_GRID, 1.0f, Bottom::WholeMin},
    {Span::Grad2, 8.0, FIVE_LEGENDS, ONE_MINOR_GRID, 2.0f, Bottom::GradBelow},
    {Span::Grad2, 10.0, SIX_LEGENDS, ONE_MINOR_GRID, 2.0f, Bottom::GradBelow},
    {Span::Grad2, 12.0, SEVEN_LEGENDS, ONE_MINOR_GRID, 2.0f, Bottom::GradBelow},
    {Span::Grad5, 15.0, FOUR_LEGENDS, FOUR_MINOR_GRIDS, 5.0f, Bottom::GradBelow},
    {Span::Grad5, 20.0, FIVE_LEGENDS, FOUR_MINOR_GRIDS, 5.0f, Bottom::GradBelow},
    {Span::Grad5, 25.0, SIX_LEGENDS, ONE_MINOR_GRID, 5.0f, Bottom::GradBelow},
    {Span::Grad5, 30.0, SEVEN_LEGENDS, ONE_MINOR_GRID, 5.0f, Bottom::GradBelow},
    {Span::Grad10, 40.0, FIVE_LEGENDS, ONE_MINOR_GRID, 10.0f, Bottom::GradBelow},
    {Span::Grad10, 50.0, SIX_LEGENDS, ONE_MINOR_GRID, 10.0f, Bottom::GradBelow},
    {Span::Grad10, 60.0, SEVEN_LEGENDS, ONE_MINOR_GRID, 10.0f, Bottom::GradBelow},
    {Span::Grad20, 80.0, FIVE_LEGENDS, THREE_MINOR_GRIDS, 20.0f, Bottom::GradBelow},
    {Span::Grad20, INFINITY, SIX_LEGENDS, THREE_MINOR_GRIDS, 20.0f, Bottom::GradBelow},
};

int gradationOf(Span span) {
    switch (span) {
    case Span::Grad2:
        return 2;
    case Span::Grad5:
        return 5;
    case Span::Grad10:
        return 10;
    default:
        return 20;
    }
}

// The prompts of each label count, top to bottom.
constexpr E_GraphYTick kTicks3[] = {Y_TICK_0, Y_TICK_125, Y_TICK_250};
constexpr E_GraphYTick kTicks4[] = {Y_TICK_0, Y_TICK_83, Y_TICK_167, Y_TICK_250};
constexpr E_GraphYTick kTicks5[] = {Y_TICK_0, Y_TICK_63, Y_TICK_125, Y_TICK_188, Y_TICK_250};
constexpr E_GraphYTick kTicks6[] = {Y_TICK_0, Y_TICK_50, Y_TICK_100, Y_TICK_150, Y_TICK_200, Y_TICK_250};
constexpr E_GraphYTick kTicks7[] = {Y_TICK_0,   Y_TICK_42,  Y_TICK_83, Y_TICK_125,
                                    Y_TICK_167, Y_TICK_208, Y_TICK_250};

// Height in pixels above the bottom row of `value` on the scale, truncated, at most `highest`.
uint32_t pixelHeight(float value, float bottom_value, float pixels_per_degree, uint32_t highest) {
    const float product = (value - bottom_value) * pixels_per_degree;
    if (!(product > 0.0f)) {
        return 0; // below the bottom label
    }
    if (product >= static_cast<float>(highest + 1u)) {
        return highest;
    }
    return static_cast<uint32_t>(product);
}

GX_VALUE rowAbove(uint32_t pixels, int offset) {
    return static_cast<GX_VALUE>(GRAPH_PLOT_BOTTOM_ROW + offset - static_cast<int>(pixels));
}

} // namespace

float findGradAboveValue(int gradation, float value) {
    if (gradation <= 0) {
        return 0.0f;
    }
    return static_cast<float>(multipleAbove(gradation, wholeOf(value)));
}

float findGradBelowValue(int gradation, float value) {
    if (gradation <= 0) {
        return 0.0f;
    }
    const int64_t whole = wholeOf(value);
    if (whole <= gradation) {
        return 0.0f;
    }
    return static_cast<float>(multipleAbove(gradation, whole) - gradation);
}

void fill_Y_LegendText(char* text, float value) {
    // The value as it is, also from 100 on ("100.0", "120.0"): the labels of a scale that reaches
    // past 99.9 must not all read the same.
    snprintf(text, GRAPH_Y_LABEL_CHARS, "%2.1f", static_cast<double>(value));
}

uint32_t graphYTicksForLabels(uint32_t labels, const E_GraphYTick** ticks) {
    switch (labels) {
    case 3:
        *ticks = kTicks3;
        return 3;
    case 4:
        *ticks = kTicks4;
        return 4;
    case 5:
        *ticks = kTicks5;
        return 5;
    case 6:
        *ticks = kTicks6;
        return 6;
    case 7:
        *ticks = kTicks7;
        return 7;
    default:
        *ticks = nullptr;
        return 0;
    }
}

void calculateGraphTempRange(void) {
    float min = 9999.9f;
    float max = 0.0f;
    // Only the drawn columns: a value in the clipped last column would widen the scale for a
    // reading nobody sees.
    for (uint32_t c = 0; c < GRAPH_DRAWN_COLUMNS; ++c) {
        const float values[2] = {tlqGr_PixelCol[c].TargetVal, tlqGr_PixelCol[c].ActualVal};
        for (const float value : values) {
            if (!hasValue(value)) {
                continue;
            }
            if (value < min) {
                min = value;
            }
            if (value > max) {
                max = value;
            }
        }
    }
    if (min >= 9999.0f) {
        min = 0.0f;
    }
    if (max < GRAPH_NO_VALUE_LIMIT) {
        max = 99.9f; // no value at all: 0.0 to 99.9
    }

    const int64_t whole_min = wholeOf(min);
    const float half_min = min > static_cast<float>(whole_min) + 0.5f ? static_cast<float>(whole_min) + 0.5f
                                                                      : static_cast<float>(whole_min);
    const int64_t whole_max = wholeOf(max) + 1;
    const float half_max = max < static_cast<float>(whole_max) - 0.5f ? static_cast<float>(whole_max) - 0.5f
                                                                      : static_cast<float>(whole_max);

    for (const ScaleRow& row : kScaleRows) {
        double span = 0.0;
        float gradation_below = 0.0f;
        switch (row.span) {
        case Span::Halves:
            span = static_cast<double>(half_max - half_min);
            break;
        case Span::Wholes:
            span = static_cast<double>(whole_max - whole_min);
            break;
        default: {
            const int g = gradationOf(row.span);
            gradation_below = findGradBelowValue(g, min);
            span = static_cast<double>(findGradAboveValue(g, max) - gradation_below);
            break;
        }
        }
        if (!(span <= row.limit)) {
            continue;
        }
        float bottom = 0.0f;
        switch (row.bottom) {
        case Bottom::HalfBelowHalfMin:
            bottom = half_min - 0.5f;
            break;
        case Bottom::HalfMin:
            bottom = half_min;
            break;
        case Bottom::WholeMin:
            bottom = static_cast<float>(whole_min);
            break;
        case Bottom::GradBelow:
            bottom = gradation_below;
            break;
        }
        populateAxisValues_Y(row.labels, row.minor_grids, row.degrees_per_label, bottom);
        return;
    }
}

void populateAxisValues_Y(E_NumberOfLegends labels, E_NumberOfMinorGrids minor_grids, float degrees_per_label,
                          float bottom_value) {
    const E_GraphYTick* ticks = nullptr;
    const uint32_t count = graphYTicksForLabels(labels, &ticks);
    if (count == 0 || !(degrees_per_label > 0.0f)) {
        return; // not a scale this chart draws
    }
    tlqGr_Y_NumberOfGridLabels = count;
    tlqGr_Y_NumberOfMinorGrids = minor_grids;
    memset(tlqGr_Y_TickText, 0, sizeof(tlqGr_Y_TickText));
    memset(tlqGr_Y_GridLabelText, 0, sizeof(tlqGr_Y_GridLabelText));

    // The label values from the bottom up, by repeated addition.
    float values[GRAPH_Y_LABELS_MAX];
    values[0] = bottom_value;
    for (uint32_t i = 1; i < count; ++i) {
        values[i] = values[i - 1] + degrees_per_label;
    }
    for (uint32_t j = 0; j < count; ++j) {
        fill_Y_LegendText(tlqGr_Y_GridLabelText[j], values[count - 1u - j]);
        memcpy(tlqGr_Y_TickText[ticks[j]], tlqGr_Y_GridLabelText[j], GRAPH_Y_LABEL_CHARS);
    }

    const float pixels_per_degree =
        static_cast<float>(GRAPH_PLOT_HEIGHT) / (static_cast<float>(count - 1u) * degrees_per_label);
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        S_GraphColumn& col = tlqGr_PixelCol[c];
        if (!hasValue(col.TargetVal)) {
            col.TargetPixel = 0;
            col.TargetPointMinus.gx_point_y = GRAPH_NO_VALUE_ROW;
            col.TargetPoint.gx_point_y = GRAPH_NO_VALUE_ROW;
            col.TargetPointPlus.gx_point_y = GRAPH_NO_VALUE_ROW;
        } else {
            uint32_t p = pixelHeight(col.TargetVal, bottom_value, pixels_per_degree, GRAPH_TARGET_PIXEL_MAX);
            if (p == 0) {
                p = 1; // a set point below the scale sits one pixel above the bottom
            }
            col.TargetPixel = p;
            col.TargetPointMinus.gx_point_y = rowAbove(p, 1);
            col.TargetPoint.gx_point_y = rowAbove(p, 0);
            col.TargetPointPlus.gx_point_y = rowAbove(p, -1);
        }
        if (!hasValue(col.ActualVal)) {
            col.ActualPixel = 0;
            col.ActualPoint.gx_point_y = GRAPH_NO_VALUE_ROW;
        } else {
            uint32_t p = pixelHeight(col.ActualVal, bottom_value, pixels_per_degree, GRAPH_ACTUAL_PIXEL_MAX);
            if (col.ActualVal >= bottom_value && p < GRAPH_ACTUAL_PIXEL_MIN) {
                // On the bottom label (or less than two pixels above it): drawn just above the
                // axis rather than on it, where no point is drawn. Below the scale stays undrawn.
                p = GRAPH_ACTUAL_PIXEL_MIN;
            }
            col.ActualPixel = p;
            col.ActualPoint.gx_point_y = rowAbove(p, 0);
        }
    }
}
