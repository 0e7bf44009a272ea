/*
 * Converts Unix seconds to broken-down UTC time and back using only integer arithmetic. Both
 * directions share daysFromCivil, which counts days in 400-year eras of 146097 days, and floorDiv,
 * which makes times before 1970 work. Dates are worked out in a year that starts in March, so the
 * leap day comes last.
 */
#include "clock/RtcCalendar.h"

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar), using eras of
// 400 years so that every step is exact integer arithmetic.
static int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // January and February count as part of the previous March-based year, so 2020-02-29 is the
    // last day of 2019.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

static int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // Rounds toward negative infinity: floorDiv(-1, 86400) is -1, so the second before 1970 is day
    // -1 at second 86399.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void PopulateTimeDateFromUtc(struct tm* p_time, int64_t utc_seconds) {
    const int64_t days = floorDiv(utc_seconds, 86400);
    const int64_t secondOfDay = utc_seconds - days * 86400;

    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYearMarch = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthMarch = (5 * dayOfYearMarch + 2) / 153;
    const int64_t day = dayOfYearMarch - (153 * monthMarch + 2) / 5 + 1;
    const int64_t month = monthMarch < 10 ? monthMarch + 3 : monthMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    p_time->tm_sec = (int)(secondOfDay % 60);
    p_time->tm_min = (int)(secondOfDay / 60 % 60);
    p_time->tm_hour = (int)(secondOfDay / 3600);
    p_time->tm_mday = (int)day;
    p_time->tm_mon = (int)(month - 1);
    p_time->tm_year = (int)(year - 1900);
    p_time->tm_wday = (int)(floorDiv(days + 4, 7) * -7 + days + 4); // 1970-01-01 was a Thursday
    // The day of the year is counted from January 1 of the year just computed, giving 0 to 365.
    p_time->tm_yday = (int)(days - daysFromCivil(year, 1, 1));
    p_time->tm_isdst = 0;
}

int64_t RtcCalendarToUtc(const struct tm* p_time) {
    int64_t year = (int64_t)p_time->tm_year + 1900;
    int64_t month = p_time->tm_mon;
    // Any month value carries into the year: tm_mon 12 becomes month 0 of the next year, and -1
    // becomes month 11 of the year before. An out-of-range day carries over through plain
    // addition.
    year += floorDiv(month, 12);
    month -= floorDiv(month, 12) * 12;
    const int64_t days = daysFromCivil(year, month + 1, 1) + (int64_t)p_time->tm_mday - 1;
    return days * 86400 + (int64_t)p_time->tm_hour * 3600 + (int64_t)p_time->tm_min * 60 + p_time->tm_sec;
}
