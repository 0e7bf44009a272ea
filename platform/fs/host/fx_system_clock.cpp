// The file system's date and time (stamped on the files it writes), kept as FileX keeps them.
#include "fx_api.h"
#include "platform/fs/host/fx_system_clock_host.h"

namespace {

// The clock reads 1 January 1980, 00:00:00 until a date or time is set.
UINT g_year = 1980;
UINT g_month = 1;
UINT g_day = 1;
UINT g_hour = 0;
UINT g_minute = 0;
UINT g_second = 0;
// While set, every date set is refused with FX_INVALID_YEAR before any check, and the stored date
// stays as it was.
bool g_date_set_fails = false;

// 2024 and 2000 are leap years, 1900 is not.
bool leap(UINT year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

UINT days_in(UINT year, UINT month) {
    static const UINT days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12, which fx_system_date_set checks first: (2023, 2) gives 28 and (2024,
    // 2) gives 29.
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

} // namespace

UINT fx_system_date_set(UINT year, UINT month, UINT day) {
    if (g_date_set_fails) {
        return FX_INVALID_YEAR;
    }
    if (year < FX_BASE_YEAR || year > FX_MAXIMUM_YEAR) {
        return FX_INVALID_YEAR;
    }
    if (month < 1 || month > 12) {
        return FX_INVALID_MONTH;
    }
    // 30 February or 31 April gives FX_INVALID_DAY; no field is stored unless all three pass, so
    // the date changes whole or not at all.
    if (day < 1 || day > days_in(year, month)) {
        return FX_INVALID_DAY;
    }
    g_year = year;
    g_month = month;
    g_day = day;
    return FX_SUCCESS;
}

UINT fx_system_time_set(UINT hour, UINT minute, UINT second) {
    // The first field out of range decides the error, and the time is stored only when all three
    // pass.
    if (hour > 23) {
        return FX_INVALID_HOUR;
    }
    if (minute > 59) {
        return FX_INVALID_MINUTE;
    }
    if (second > 59) {
        return FX_INVALID_SECOND;
    }
    g_hour = hour;
    g_minute = minute;
    g_second = second;
    return FX_SUCCESS;
}

UINT fx_system_date_get(UINT* year, UINT* month, UINT* day) {
    if (year == nullptr || month == nullptr || day == nullptr) {
        return FX_PTR_ERROR;
    }
    *year = g_year;
    *month = g_month;
    *day = g_day;
    return FX_SUCCESS;
}

UINT fx_system_time_get(UINT* hour, UINT* minute, UINT* second) {
    if (hour == nullptr || minute == nullptr || second == nullptr) {
        return FX_PTR_ERROR;
    }
    *hour = g_hour;
    *minute = g_minute;
    *second = g_second;
    return FX_SUCCESS;
}

namespace tlq::host {
void fx_set_date_fails(bool fails) {
    g_date_set_fails = fails;
}
} // namespace tlq::host
