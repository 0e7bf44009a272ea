// The battery-backed real-time clock that keeps the system time gSeconds2017 in its binary
// counter: the start or repair at power-on, the robust read, the set from the date/time screen,
// the trim of the sub-clock crystal taken from the configuration, calendar reads, and the file
// system's date and time.
//
// One writer: the Misc thread owns the clock. It starts it, sets it (a set the date/time screen
// asks for with RtcRequestTimeSet) and keeps gSeconds2017 in step with the counter once a second
// (RtcClockService); between its reads the 1 ms interrupt advances gSeconds2017. Every other
// thread reads: gSeconds2017 as one word, the calendar time with GetTimeDateFromRtc, which reads
// the counter itself and writes nothing shared.
#pragma once

#include <stdint.h>
#include <time.h>

#include "tx_api.h"

// The time a stopped, reset or never started clock is started at: 2026-07-01 00:00:00 UTC.
#define RTC_DEFAULT_JRW_SECONDS 299635200u
#define RTC_DEFAULT_UTC_SECONDS 1782864000LL

#define RTC_START_POLL_LIMIT 50000u
#define RTC_RESET_POLL_LIMIT 500000u
// Ticks given the sub-clock oscillator to settle after it was started.
#define RTC_OSCILLATOR_SETTLE_TICKS 100u
// FileXSyncSystemClockFromRtc before the Misc thread has started the clock.
#define RTC_FILEX_CLOCK_NOT_INITIALIZED 151u

// Unix time of the last clock read or set (Misc thread; written with gSeconds2017 under the
// interrupt lock).
extern int64_t gUtcSeconds;
// 1 after a good read or a set; 0 when the clock had to be restarted at the default time.
extern volatile uint32_t gIsClockValid;
// Set by the Misc thread once the clock has been checked at power-on; other threads wait for it.
extern volatile uint32_t gIsClockInitialized;
// Register images built from the configuration's trim (setRtcTimeCalibrationBytes).
extern uint8_t dynamic_RCR2_CONTROL_SETTING;
extern uint8_t dynamic_RADJ_CONTROL_SETTING;

// Builds the register images from the trim words of gRamConfig.
void setRtcTimeCalibrationBytes(void);
// Power-on check: starts the sub-clock and the clock when needed, reads the time, and puts a
// clock that is behind the default time forward to it. A clock that runs with another trim keeps
// its time and takes the configured trim.
void RtcPowerOnCheck(void);
// Reads the counter: four reads, the first of two equal successive ones into `seconds_2017`;
// returns 0 (and leaves it) when no two successive reads agree. Any thread; writes nothing shared.
uint32_t RtcReadCounter(uint32_t* seconds_2017);
// Reads the counter and on a stable read updates gSeconds2017, gUtcSeconds and gIsClockValid
// (Misc thread only).
void SyncClocks(void);
// The Misc thread's pass: serves a requested set, and once a second puts gSeconds2017 in step
// with the counter.
#define RTC_SYNC_PERIOD_MS 1000u
void RtcClockService(void);
// Asks the Misc thread to set the clock to the UTC calendar time `p_time` (the date/time screen):
// returns 0 and asks nothing for a time the clock refuses (before 2017-01-01 00:00:00 UTC or
// beyond the counter's range), else 1; the Misc thread sets it at its next pass. Any thread.
uint32_t RtcRequestTimeSet(const struct tm* p_time);
// A set asked for and not yet done: 1 while pending, with its counter value.
extern volatile uint32_t gIsRtcSetRequested;
extern volatile uint32_t gRtcSetRequestSeconds;
// Stops, resets and restarts the clock at `seconds_2017` with the configured trim.
void setRtcBinaryCounter(uint32_t seconds_2017);
// Sets the clock from UTC calendar fields; returns 1, or 0 (nothing changed) for a time before
// 2017-01-01 00:00:00 UTC or beyond the counter's range (Misc thread only).
uint32_t SetTimeDateIntoRtc(struct tm* p_time);
// Reads the clock and gives its UTC calendar fields (gSeconds2017's when the counter read is not
// stable). Any thread; writes nothing shared.
void GetTimeDateFromRtc(struct tm* p_time);
// Gives the file system the date and time of gSeconds2017; returns the file system's status, or
// RTC_FILEX_CLOCK_NOT_INITIALIZED before the clock has been checked at power-on.
UINT FileXSyncSystemClockFromRtc(void);
