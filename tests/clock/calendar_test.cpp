// Calendar conversion of the system time against the C library's UTC conversions, under a host
// time zone that is far from UTC and not a whole number of hours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "clock/RtcCalendar.h"

namespace {

class CalendarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "<+0545>-5:45", 1); // as if the host sat at UTC+05:45
        tzset();
    }
};

void expect_same(const std::tm& a, const std::tm& b, std::int64_t t) {
    EXPECT_EQ(a.tm_sec, b.tm_sec) << t;
    EXPECT_EQ(a.tm_min, b.tm_min) << t;
    EXPECT_EQ(a.tm_hour, b.tm_hour) << t;
    EXPECT_EQ(a.tm_mday, b.tm_mday) << t;
    EXPECT_EQ(a.tm_mon, b.tm_mon) << t;
    EXPECT_EQ(a.tm_year, b.tm_year) << t;
    EXPECT_EQ(a.tm_wday, b.tm_wday) << t;
    EXPECT_EQ(a.tm_yday, b.tm_yday) << t;
    EXPECT_EQ(0, b.tm_isdst) << t;
}

// Every day from 2017 to the end of 2100 at three times of day, both directions.
TEST_F(CalendarTest, AgreesWithTheCLibraryUtcConversionsFrom2017To2100) {
    const std::int64_t first = RTC_UNIX_SECONDS_AT_2017;
    std::tm end_tm = {};
    end_tm.tm_year = 2101 - 1900;
    end_tm.tm_mday = 1;
    const std::int64_t end = timegm(&end_tm);
    int days = 0;
    int leap_days = 0;
    for (std::int64_t day = first; day < end; day += 86400) {
        for (const std::int64_t t : {day, day + 12 * 3600 + 34 * 60 + 56, day + 86399}) {
            const time_t tt = static_cast<time_t>(t);
            std::tm want = {};
            ASSERT_NE(nullptr, gmtime_r(&tt, &want));
            std::tm got = {};
            PopulateTimeDateFromUtc(&got, t);
            expect_same(want, got, t);
            ASSERT_EQ(static_cast<std::int64_t>(timegm(&want)), RtcCalendarToUtc(&got)) << t;
            if (HasFailure()) {
                return;
            }
        }
        std::tm d = {};
        PopulateTimeDateFromUtc(&d, day);
        leap_days += d.tm_mon == 1 && d.tm_mday == 29;
        ++days;
    }
    EXPECT_EQ(30680, days);   // 84 years
    EXPECT_EQ(20, leap_days); // 2020 .. 2096; 2100 is not a leap year
}

// The local-time conversion of the host would shift the result by the host's offset; ours does not.
TEST_F(CalendarTest, DoesNotDependOnTheHostTimeZone) {
    std::tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 1;
    EXPECT_EQ(1782864000, RtcCalendarToUtc(&t));
    std::tm local = t;
    EXPECT_NE(1782864000, static_cast<std::int64_t>(mktime(&local)));
}

TEST_F(CalendarTest, OutOfRangeFieldsCarryOverLikeTheCLibrary) {
    struct Case {
        int year, mon, mday, hour, min, sec;
    };
    for (const Case c : {Case{116, 12, 1, 0, 0, 0}, Case{117, -1, 31, 0, 0, 0}, Case{120, 1, 30, 0, 0, 0},
                         Case{117, 0, 0, 0, 0, 0}, Case{117, 0, 1, 24, 60, 60}, Case{117, 0, 1, 0, 0, -1},
                         Case{199, 11, 31, 23, 59, 59}}) {
        std::tm t = {};
        t.tm_year = c.year;
        t.tm_mon = c.mon;
        t.tm_mday = c.mday;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        std::tm copy = t;
        EXPECT_EQ(static_cast<std::int64_t>(timegm(&copy)), RtcCalendarToUtc(&t))
            << c.year << "-" << c.mon << "-" << c.mday << " " << c.hour << ":" << c.min << ":" << c.sec;
    }
}

TEST_F(CalendarTest, KnownInstants) {
    std::tm t = {};
    PopulateTimeDateFromUtc(&t, 1782864000); // the clock's default time
    EXPECT_EQ(126, t.tm_year);
    EXPECT_EQ(6, t.tm_mon);
    EXPECT_EQ(1, t.tm_mday);
    EXPECT_EQ(3, t.tm_wday); // a Wednesday
    EXPECT_EQ(181, t.tm_yday);
    PopulateTimeDateFromUtc(&t, RTC_UNIX_SECONDS_AT_2017 + 301580193); // the build time
    EXPECT_EQ(23, t.tm_mday);
    EXPECT_EQ(12, t.tm_hour);
    EXPECT_EQ(16, t.tm_min);
    EXPECT_EQ(33, t.tm_sec);
    PopulateTimeDateFromUtc(&t, RTC_UNIX_SECONDS_AT_2017 + 0xFFFFFFFFLL); // the last second of the counter
    EXPECT_EQ(2153 - 1900, t.tm_year);
    PopulateTimeDateFromUtc(&t, -1);
    EXPECT_EQ(69, t.tm_year);
    EXPECT_EQ(23, t.tm_hour);
}

} // namespace
