// The battery-backed real-time clock that keeps the system time gSeconds2017 in its binary
// counter: the start or repair at power-on, the robust read, the set from the date/time screen,
// the trim of the sub-clock crystal taken from the configuration, calendar reads, and the file
// system's date and time.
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

// Unix time of the last clock read or set.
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
// Reads the counter (four reads, the first of two equal successive ones); on a stable read
// updates gSeconds2017, gUtcSeconds and gIsClockValid.
void SyncClocks(void);
// Stops, resets and restarts the clock at `seconds_2017` with the configured trim.
void setRtcBinaryCounter(uint32_t seconds_2017);
// Sets the clock from UTC calendar fields; returns 1, or 0 (nothing changed) for a time before
// 2017-01-01 00:00:00 UTC or beyond the counter's range.
uint32_t SetTimeDateIntoRtc(struct tm* p_time);
// Reads the clock and gives its UTC calendar fields.
void GetTimeDateFromRtc(struct tm* p_time);
// Gives the file system the date and time of gSeconds2017; returns the file system's status, or
// RTC_FILEX_CLOCK_NOT_INITIALIZED before the clock has been checked at power-on.
UINT FileXSyncSystemClockFromRtc(void);
