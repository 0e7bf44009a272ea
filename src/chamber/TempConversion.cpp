/*
 * Turns raw samples into degrees. getPlainAverageTemp pushes avg->CurrentCounts into a ring whose
 * length depends on the sensor, averages the ring into CurrentAvgCounts and passes the struct to
 * getTemperatureFromCounts. For the converters, that step searches the PT100 table starting at
 * LastRtdIndex, the interval found on the previous call, so a slowly moving temperature costs only
 * a step or two. It also writes the clamped counts back into CurrentAvgCounts.
 */
#include "chamber/TempConversion.h"

#include "chamber/Pt100Table.h"

uint32_t tempAverageWindow(uint8_t sensorType) {
    switch (sensorType) {
    case TEMP_SENSOR_MAX31865:
        return TEMP_AVG_WINDOW_MAX31865;
    case TEMP_SENSOR_LM73:
        return TEMP_AVG_WINDOW_LM73;
    case TEMP_SENSOR_ADS1248:
        return TEMP_AVG_WINDOW_ADS1248;
    default:
        return 1u;
    }
}

void getPlainAverageTemp(uint8_t sensorType, S_RtdPlainAvgStruct* avg) {
    const uint32_t window = tempAverageWindow(sensorType);
    if (avg->IsInitialized == 0u) {
        for (uint32_t i = 0; i < window; ++i) {
            avg->CountSamples[i] = avg->CurrentCounts;
        }
        avg->Index = 0;
        avg->IsInitialized = 1u;
    } else {
        // Index points at the newest sample. With a window of 10, Index 9 becomes 10, wraps to 0
        // and overwrites the oldest sample.
        avg->Index = avg->Index + 1u;
        if (avg->Index >= window) {
            avg->Index = 0;
        }
        avg->CountSamples[avg->Index] = avg->CurrentCounts;
    }
    // LM73 counts are sign-extended int16 values held in uint32, so summing them as int32 keeps
    // negatives right. Samples of -640 (0xFFFFFD80) average to -640, not to a huge unsigned value.
    if (sensorType == TEMP_SENSOR_LM73) {
        int32_t sum = 0;
        for (uint32_t i = 0; i < window; ++i) {
            sum += static_cast<int32_t>(avg->CountSamples[i]);
        }
        avg->CurrentAvgCounts = static_cast<uint32_t>(sum / static_cast<int32_t>(window));
    } else {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < window; ++i) {
            sum += avg->CountSamples[i];
        }
        avg->CurrentAvgCounts = sum / window;
    }
    getTemperatureFromCounts(sensorType, avg);
}

bool isRtdCountPlausible(uint32_t counts) {
    return counts >= RTD_SHORTED_BELOW_COUNTS && counts < Ads1248RtdChart[RTD_CHART_ROWS - 1u];
}

void getTemperatureFromCounts(uint8_t sensorType, S_RtdPlainAvgStruct* avg) {
    if (sensorType == TEMP_SENSOR_LM73) {
        avg->CurrentTemperature = static_cast<float>(static_cast<int32_t>(avg->CurrentAvgCounts)) / 128.0f;
        return;
    }
    const uint32_t* chart = Ads1248RtdChart;
    uint32_t counts = avg->CurrentAvgCounts;
    // Clamping to 399 keeps chart[i + 1] inside the 401 rows whatever LastRtdIndex holds.
    uint32_t i = avg->LastRtdIndex <= RTD_CHART_LAST_INTERVAL ? avg->LastRtdIndex : RTD_CHART_LAST_INTERVAL;
    if (counts > avg->LastRtdIndexCounts) {
        // Upward, one table step per pass, until chart[i + 1] lies above the counts.
        while (counts >= chart[i + 1u]) {
            if (i == RTD_CHART_LAST_INTERVAL) {
                // Counts at or above chart[400] are pinned 2 counts under it. With i = 399 the
                // result is 399 + (step - 2) / step, just under 400.
                counts = chart[RTD_CHART_ROWS - 1u] - 2u;
                break;
            }
            ++i;
        }
    }
    // Downward until chart[i] is at or below the counts (also when the search started below the
    // table, as on the first conversion).
    while (counts < chart[i] && i > 0u) {
        --i;
    }
    avg->LastRtdIndex = i;
    avg->LastRtdIndexCounts = chart[i];
    const float step = static_cast<float>(chart[i + 1u] - chart[i]);
    if (counts < chart[0]) {
        // Below the table: the first interval extended downward.
        if (counts < RTD_SHORTED_BELOW_COUNTS) {
            counts = RTD_SHORTED_BELOW_COUNTS;
        }
        avg->CurrentAvgCounts = counts;
        // Example: counts half a step below chart[0] give -0.5 degrees. The step is that of the
        // first interval, because i is 0 here.
        avg->CurrentTemperature = -static_cast<float>(chart[0] - counts) / step;
        return;
    }
    avg->CurrentAvgCounts = counts;
    // Example: counts a quarter of the way from chart[25] to chart[26] give 25 + 0.25 = 25.25
    // degrees.
    avg->CurrentTemperature = static_cast<float>(i) + static_cast<float>(counts - chart[i]) / step;
}
