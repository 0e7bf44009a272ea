// Calendar conversion of the system time: Unix seconds to and from broken-down UTC time. The
// conversions never consult a time zone or daylight-saving rule, so they give the same result on
// the board and on any host.
#pragma once

#include <stdint.h>
#include <time.h>

// Unix time of 2017-01-01 00:00:00 UTC, the origin of gSeconds2017.
#define RTC_UNIX_SECONDS_AT_2017 1483228800LL

// Calendar fields of `utc_seconds` in UTC: seconds, minutes, hours, day of month, month 0..11,
// years since 1900, weekday (0 Sunday), day of year (0..365); the daylight-saving flag is 0.
void PopulateTimeDateFromUtc(struct tm* p_time, int64_t utc_seconds);

// Unix time of the calendar fields taken as UTC. Fields out of their range carry over as with
// the C library's conversion (month 12 is January of the next year, day 0 the last day of the
// previous month). The weekday, day of year and daylight-saving flag are ignored.
int64_t RtcCalendarToUtc(const struct tm* p_time);
