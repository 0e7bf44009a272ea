#include "chamber/CurrentLoopScale.h"

namespace {

// Clamps a count computed in double precision into [low, high] before it is truncated to an
// integer, so that no out-of-range or negative value is ever converted (a value that is not a
// number goes to `low`).
uint32_t clampedCounts(double value, uint32_t low, uint32_t high) {
    if (!(value >= static_cast<double>(low))) {
        return low;
    }
    if (value >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<uint32_t>(value);
}

uint32_t atMostFullScale(uint32_t counts) {
    return counts < CURRENT_LOOP_DAC_MAX_COUNTS ? counts : CURRENT_LOOP_DAC_MAX_COUNTS;
}

} // namespace

uint16_t currentLoopCountsForTemperature(float temperature, uint32_t isCalibrated, uint32_t counts4,
                                         uint32_t counts20) {
    if (isCalibrated == CURRENT_LOOP_BOTH_POINTS_CALIBRATED) {
        // The span in single precision, scaled by T in single precision, then divided by 70 and
        // added in double precision.
        const int64_t span = static_cast<int64_t>(counts20) - static_cast<int64_t>(counts4);
        const float scaled = static_cast<float>(span) * temperature;
        const double value =
            static_cast<double>(counts4) + static_cast<double>(scaled) / CURRENT_LOOP_SPAN_DEGREES;
        const uint32_t high = atMostFullScale(counts4 < counts20 ? counts20 : counts4);
        uint32_t low = counts4 < counts20 ? counts4 : counts20;
        low = low < high ? low : high;
        // A temperature that is not a number reads as the 4 mA point.
        if (temperature != temperature) {
            return static_cast<uint16_t>(atMostFullScale(counts4));
        }
        return static_cast<uint16_t>(clampedCounts(value, low, high));
    }
    const double above4mA =
        static_cast<double>(temperature) * CURRENT_LOOP_UNCAL_SPAN_COUNTS / CURRENT_LOOP_SPAN_DEGREES;
    const uint32_t span =
        clampedCounts(above4mA, 0u, CURRENT_LOOP_UNCAL_20MA_COUNTS - CURRENT_LOOP_UNCAL_4MA_COUNTS);
    return static_cast<uint16_t>(CURRENT_LOOP_UNCAL_4MA_COUNTS + span);
}

uint16_t currentLoopFaultCounts(uint32_t isCalibrated, uint32_t counts4, uint32_t counts20) {
    if (isCalibrated != CURRENT_LOOP_BOTH_POINTS_CALIBRATED || counts20 <= counts4) {
        return static_cast<uint16_t>(CURRENT_LOOP_UNCAL_FAULT_COUNTS);
    }
    const double per_ma = static_cast<double>(counts20 - counts4) / 16.0;
    const double fault = static_cast<double>(counts4) - CURRENT_LOOP_FAULT_BELOW_4MA * per_ma;
    return static_cast<uint16_t>(clampedCounts(fault, 0u, atMostFullScale(counts4)));
}

uint16_t currentLoopCountsForEditValue(uint32_t editValue) {
    return static_cast<uint16_t>(atMostFullScale(editValue & 0xFFFFu));
}
