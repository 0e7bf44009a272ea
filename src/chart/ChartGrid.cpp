/*
 * Works out the vertical scale's dashed label rows and formats the time and date labels under the
 * chart. graphYLabelPitch and graphYMajorRows share one table keyed by label count.
 * fill_X_GridLabelTextArray turns the label times that populateNewGraphData writes into text, so
 * it must run after that build.
 */
#include "chart/ChartGrid.h"

#include <stdio.h>
#include <time.h>

#include "chart/ChartColumns.h"
#include "clock/RtcCalendar.h"
#include "ui/screens/entry/DateTimePickerScreen.h"

char tlqGr_X_GridLabelText[5][GRAPH_X_TIME_CHARS];
char tlqGr_X_GridLabelDateText[5][GRAPH_X_DATE_CHARS];
char tlqGr_X_NewestTimeText[GRAPH_X_TIME_CHARS];

namespace {

// The rows of the labels between the top label (row 51) and the bottom one (the axis).
constexpr int16_t kRows3[] = {Y_GRID_LINE_125};
constexpr int16_t kRows4[] = {Y_GRID_LINE_83, Y_GRID_LINE_167};
constexpr int16_t kRows5[] = {Y_GRID_LINE_63, Y_GRID_LINE_125, Y_GRID_LINE_188};
constexpr int16_t kRows6[] = {Y_GRID_LINE_50, Y_GRID_LINE_100, Y_GRID_LINE_150, Y_GRID_LINE_200};
constexpr int16_t kRows7[] = {Y_GRID_LINE_42, Y_GRID_LINE_83, Y_GRID_LINE_125, Y_GRID_LINE_167,
                              Y_GRID_LINE_208};

struct LabelRows {
    uint32_t pitch;
    const int16_t* rows;
    uint32_t count;
};

// The pitch is 250 pixels over the gaps between labels, rounded: 5 labels give 250 / 4 = 62.5, so
// 63. The rows are the labels between the top and the axis, two fewer than the labels. Any other
// count gives 0 and no rows.
LabelRows labelRows(uint32_t labels) {
    switch (labels) {
    case 3:
        return {125, kRows3, 1};
    case 4:
        return {83, kRows4, 2};
    case 5:
        return {63, kRows5, 3};
    case 6:
        return {50, kRows6, 4};
    case 7:
        return {42, kRows7, 5};
    default:
        return {0, nullptr, 0};
    }
}

void formatTime(char* text, uint32_t seconds_2017, struct tm* fields) {
    // Label times count seconds since 2017; the offset turns them into Unix time for the calendar.
    PopulateTimeDateFromUtc(fields, static_cast<int64_t>(seconds_2017) + RTC_UNIX_SECONDS_AT_2017);
    // Hour and minute are kept below 100, so the text has at most five characters and fits
    // GRAPH_X_TIME_CHARS.
    snprintf(text, GRAPH_X_TIME_CHARS, "%2u:%02u", static_cast<unsigned>(fields->tm_hour) % 100u,
             static_cast<unsigned>(fields->tm_min) % 100u);
}

} // namespace

uint32_t graphYLabelPitch(uint32_t labels) {
    return labelRows(labels).pitch;
}

uint32_t graphYMajorRows(uint32_t labels, const int16_t** rows) {
    const LabelRows r = labelRows(labels);
    *rows = r.rows;
    return r.count;
}

void fill_X_GridLabelTextArray(void) {
    tlqGr_X_NumberOfGridLabels = GRAPH_X_LABELS;
    int previous_day = 0;
    for (uint32_t k = 0; k < GRAPH_X_LABELS; ++k) {
        struct tm fields = {};
        formatTime(tlqGr_X_GridLabelText[k], tlqGr_X_GridLabelValues[k], &fields);
        // The first label always carries a date; a later one carries it only when its day differs
        // from the label before it.
        if (k > 0 && fields.tm_mday == previous_day) {
            tlqGr_X_GridLabelDateText[k][0] = '\0';
        } else {
            // A month outside 0 to 11 takes the first name.
            snprintf(tlqGr_X_GridLabelDateText[k], GRAPH_X_DATE_CHARS, "%2u %.3s",
                     static_cast<unsigned>(fields.tm_mday) % 100u,
                     monthStrings[fields.tm_mon >= 0 && fields.tm_mon < 12 ? fields.tm_mon : 0]);
        }
        previous_day = fields.tm_mday;
    }
    struct tm edge = {};
    // The right edge's time uses the low 32 bits of tlqGr_HiTime.
    formatTime(tlqGr_X_NewestTimeText, static_cast<uint32_t>(tlqGr_HiTime), &edge);
}
