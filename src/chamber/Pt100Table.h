// The PT100 table of the resistance-thermometer converters: entry i is the converter count of
// the probe at i degrees Celsius (0..400), strictly increasing. Both converters report on this
// count scale (33619.9 counts per ohm).
#pragma once

#include <stdint.h>

#define RTD_CHART_ROWS 401u
#define RTD_CHART_LAST_INTERVAL 399u

extern const uint32_t Ads1248RtdChart[RTD_CHART_ROWS];
