// Whether the chamber temperature may be trusted. The measurement is valid only after a good
// reading, while the latest readings were good and the last good one is recent: a converter
// fault, a reading no probe or sensor gives (shorted, open, out of range), repeated bus errors, a converter
// that does not answer its reset, or no good reading for MAIN_TEMP_STALE_TICKS make it invalid
// at once; the next good reading makes it valid again.
#pragma once

#include <stdint.h>

// No good reading for 3 seconds (the readings come every 110 to 160 ms).
#define MAIN_TEMP_STALE_TICKS 300u
// Bus errors in a row that make the measurement invalid (a single one only drops its reading).
#define MAIN_TEMP_BUS_ERROR_LIMIT 3u

// Times are kernel ticks (tx_time_get); their differences are taken modulo 2^32.
typedef struct S_MainTempHealth {
    uint32_t HasGoodReading;
    uint32_t LastGoodTick;
    uint32_t BusErrorsInRow;
    uint32_t Faults; // MAIN_TEMP_FAULT_ bits of the readings since the last good one
} S_MainTempHealth;

void mainTempHealthReset(S_MainTempHealth* health);
void mainTempHealthGoodReading(S_MainTempHealth* health, uint32_t now);
// A reading that must not be used, for the reason `fault` (a MAIN_TEMP_FAULT_ bit).
void mainTempHealthBadReading(S_MainTempHealth* health, uint32_t fault);
void mainTempHealthBusError(S_MainTempHealth* health);
// MAIN_TEMP_FAULT_ bits that make the measurement invalid at tick `now` (0 when valid).
uint32_t mainTempHealthFaults(const S_MainTempHealth* health, uint32_t now);
bool mainTempHealthIsValid(const S_MainTempHealth* health, uint32_t now);
