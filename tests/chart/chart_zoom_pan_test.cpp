// Zoom and pan of the chart's time window without a screen: the window the chart opens with, the
// plan of the ten actions (possible or not, and the window each gives) and what a press does to
// the window, the level and the following of the newest data. Times are hours and minutes of one
// day (kDay, a midnight); every expected window is worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "chart/ChartZoomPan.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

constexpr std::uint32_t kDay = 301536000u; // 2026-07-23 00:00 UTC, system time

// The sum is worked in 64 bits, so negative hours such as at(-12, 0) give times on the day before
// kDay before the result is cast back to 32 bits.
constexpr std::uint32_t at(int hours, int minutes, int seconds = 0) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(kDay) + hours * 3600 + minutes * 60 +
                                      seconds);
}

// Three window times, either shown or planned. The defaulted == compares all three.
struct Window {
    std::uint32_t lo, centre, hi;
    bool operator==(const Window&) const = default;
};

// Used for gtest failure messages. Hours may be negative, and minutes are made non-negative: -5400
// seconds prints "-1:30", because -5400 % 3600 = -1800, + 3600 = 1800, / 60 = 30.
std::ostream& operator<<(std::ostream& out, const Window& w) {
    const auto hm = [](std::uint32_t t) {
        const long long s = static_cast<long long>(t) - kDay;
        return std::to_string(s / 3600) + ":" + std::to_string((s % 3600 + 3600) % 3600 / 60);
    };
    return out << "(" << hm(w.lo) << ", " << hm(w.centre) << ", " << hm(w.hi) << ")";
}

// The state the plans start from: a level, its window around `centre`, and the data bounds.
void chart(E_ZoomLevel level, std::uint32_t centre, std::uint32_t newest, std::uint32_t oldest) {
    // The level is set before setPixInfo, in the same order as the 24-hour label test.
    mCurrentZoom = level;
    setPixInfo();
    // The window is half the span on each side of the centre. For 12 h (43200 s), lo is centre -
    // 21600 and hi is centre + 21600.
    const std::uint32_t span = graphZoomSpanSeconds(level);
    tlqGr_LoTime = centre - span / 2u;
    tlqGr_CenterTime = centre;
    tlqGr_HiTime = centre + span / 2u;
    // These are the data bounds the plan checks windows against: the newest and the oldest time.
    mGraphJrwTimeStamp_Hi = newest;
    mGraphJrwTimeStamp_Lo = oldest;
}

// The same, with the window ending at the newest data.
void following(E_ZoomLevel level, std::uint32_t newest, std::uint32_t oldest) {
    // The centre is newest - span/2, so hi lands exactly on newest. At 12 h with newest 12:34:56,
    // the window is 0:34:56, 6:34:56, 12:34:56.
    chart(level, newest - graphZoomSpanSeconds(level) / 2u, newest, oldest);
}

// Reads what planZoomPanWindows stored for one action, so it is only meaningful after that call.
Window planned(E_ZoomPanActions action) {
    const S_ZoomPanFunctionStruct& e = tlqGr_ZoomPan[action];
    return {e.NewLoTime, e.NewCenterTime, e.NewHiTime};
}

// Casts the chart's window times to uint32 so they can be compared with Window.
Window shown() {
    return {static_cast<std::uint32_t>(tlqGr_LoTime), static_cast<std::uint32_t>(tlqGr_CenterTime),
            static_cast<std::uint32_t>(tlqGr_HiTime)};
}

// Ten days of older data, so no plan runs into the oldest bound unless a case sets its own.
constexpr std::uint32_t kLongAgo = kDay - 10u * 86400u;
// All zeros marks a case expected to be impossible. Its window is never compared with the plan.
constexpr Window kImpossible = {0, 0, 0};

// Each case starts at 3 h and expects 12 h at 60 s a pixel. The window ends at the newest real
// point when gChartHasRealData is set, and at the clock gSeconds2017 when it is not; the no-data
// case ends at 12:40, not at 11:00.
TEST(ChartOpening, TheChartOpensAtTwelveHoursEndingAtTheNewestData) {
    struct Case {
        const char* name;
        std::uint32_t has_data;
        std::uint32_t newest;
        std::uint32_t clock;
        Window window;
    };
    const Case cases[] = {
        {"the newest real point",
         1,
         at(12, 34, 56),
         at(12, 40),
         {at(0, 34, 56), at(6, 34, 56), at(12, 34, 56)}},
        {"no data: the clock", 0, at(11, 0), at(12, 40), {at(0, 40), at(6, 40), at(12, 40)}},
    };
    for (const Case& c : cases) {
        // A sequence value for which the bounds are read, as the bounds checks at 435-436 require.
        gChartDataSequence = 4;
        gChartHasRealData = c.has_data;
        gChartNewestRealJrwTimeStamp = c.newest;
        gChartLogJrwTimeStamp_Lo = kLongAgo;
        gSeconds2017 = c.clock;
        mCurrentZoom = ZOOM_LEVEL_3_HR;
        // Cleared so that the check at 437 shows openGraphWindow sets it.
        tlqGr_ColorDoorOpen = 0;
        openGraphWindow();
        EXPECT_EQ(c.window, shown()) << c.name;
        EXPECT_EQ(ZOOM_LEVEL_12_HR, mCurrentZoom) << c.name;
        EXPECT_EQ(60u, mSecPerPix) << c.name;
        EXPECT_EQ(c.window.hi, mGraphJrwTimeStamp_Hi) << c.name;
        EXPECT_EQ(kLongAgo, mGraphJrwTimeStamp_Lo) << c.name;
        EXPECT_EQ(static_cast<std::uint32_t>(GX_COLOR_ID_A_KRV_LIGHT_BLUE), tlqGr_ColorDoorOpen) << c.name;
    }
}

// With sequence 7 the read returns false and the earlier bounds stay. With 8 it copies the newest
// real point and the log's oldest time.
TEST(ChartOpening, BoundsAreReadOnlyFromAConsistentChartCache) {
    gChartHasRealData = 1;
    gChartNewestRealJrwTimeStamp = at(12, 0);
    gChartLogJrwTimeStamp_Lo = at(1, 0);
    gChartDataSequence = 7; // being written
    mGraphJrwTimeStamp_Hi = at(9, 0);
    mGraphJrwTimeStamp_Lo = at(2, 0);
    EXPECT_FALSE(graphReadDataBounds());
    EXPECT_EQ(at(9, 0), mGraphJrwTimeStamp_Hi);
    EXPECT_EQ(at(2, 0), mGraphJrwTimeStamp_Lo);
    gChartDataSequence = 8;
    EXPECT_TRUE(graphReadDataBounds());
    EXPECT_EQ(at(12, 0), mGraphJrwTimeStamp_Hi);
    EXPECT_EQ(at(1, 0), mGraphJrwTimeStamp_Lo);
}

// One planned action: the chart state it starts from and the window the action should offer.
struct PlanCase {
    const char* name;
    E_ZoomLevel level;
    // Zero is not a real window centre here, so it can stand for "following".
    std::uint32_t centre; // 0: the window ends at the newest data
    std::uint32_t newest;
    std::uint32_t oldest;
    E_ZoomPanActions action;
    Window window; // kImpossible: not possible
};

// Worked example for "pan right that would pass the newest data": from 0:00 to 12:00, half a span
// right would end at 18:00, past 14:10, so the plan ends at 14:10 instead, giving 2:10 to 14:10.
// With the oldest data at 3:00 that window is not possible. Pan left at 3 h from 13:20 moves hi
// from 14:50 to 13:20, rounded to the half hour as 13:00.
TEST(ChartZoomPanPlan, EachActionIsPlannedWithinTheData) {
    const PlanCase cases[] = {
        // Zoom out: 24 hours ending at the newest whole hour need 24 hours of data before it.
        {"zoom out, 23 h of data before 12:00", ZOOM_LEVEL_12_HR, 0, at(12, 34, 56), at(-11, 0),
         ZOOM_PAN_ACTION_ZOOM_OUT, kImpossible},
        {"zoom out, 24 h of data before 12:00",
         ZOOM_LEVEL_12_HR,
         0,
         at(12, 34, 56),
         at(-12, 0),
         ZOOM_PAN_ACTION_ZOOM_OUT,
         {at(-12, 0), at(0, 0), at(12, 0)}},
        {"zoom out around the centre",
         ZOOM_LEVEL_6_HR,
         at(6, 0),
         at(20, 30),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_OUT,
         {at(0, 0), at(6, 0), at(12, 0)}},
        {"zoom out at 24 h", ZOOM_LEVEL_24_HR, 0, at(12, 0), kLongAgo, ZOOM_PAN_ACTION_ZOOM_OUT, kImpossible},
        // Zoom in by the button: around the centre.
        {"zoom in from 12 h",
         ZOOM_LEVEL_12_HR,
         0,
         at(12, 34, 56),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_BUTTON,
         {at(3, 34, 56), at(6, 34, 56), at(9, 34, 56)}},
        {"zoom in from 3 h",
         ZOOM_LEVEL_3_HR,
         at(8, 10),
         at(12, 0),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_BUTTON,
         {at(7, 40), at(8, 10), at(8, 40)}},
        {"zoom in at 1 h", ZOOM_LEVEL_1_HR, 0, at(12, 0), kLongAgo, ZOOM_PAN_ACTION_ZOOM_IN_BUTTON,
         kImpossible},
        {"zoom in before the oldest data", ZOOM_LEVEL_12_HR, 0, at(12, 0), at(3, 30),
         ZOOM_PAN_ACTION_ZOOM_IN_BUTTON, kImpossible},
        // Areas at 12 h around 06:00: the middles of the six 2-hour sections, 6 hours around each.
        {"area 0 at 12 h",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_0,
         {at(-2, 0), at(1, 0), at(4, 0)}},
        {"area 1 at 12 h",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_1,
         {at(0, 0), at(3, 0), at(6, 0)}},
        {"area 2 at 12 h",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_2,
         {at(2, 0), at(5, 0), at(8, 0)}},
        {"area 3 at 12 h",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_3,
         {at(4, 0), at(7, 0), at(10, 0)}},
        {"area 4 at 12 h",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_4,
         {at(6, 0), at(9, 0), at(12, 0)}},
        {"area 5 at 12 h, up to the newest whole hour",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_5,
         {at(8, 0), at(11, 0), at(14, 0)}},
        {"area 5 at 12 h past the newest whole hour: ends at the newest half hour",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(13, 50),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_5,
         {at(7, 30), at(10, 30), at(13, 30)}},
        {"area 0 at 12 h before the oldest data", ZOOM_LEVEL_12_HR, at(6, 0), at(14, 10), at(0, 0),
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_0, kImpossible},
        {"area 2 at 24 h",
         ZOOM_LEVEL_24_HR,
         at(12, 0),
         at(23, 59),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_2,
         {at(4, 0), at(10, 0), at(16, 0)}},
        // Areas at 1 h move the hour by half hours.
        {"area 0 at 1 h",
         ZOOM_LEVEL_1_HR,
         0,
         at(12, 34, 56),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_0,
         {at(10, 0), at(10, 30), at(11, 0)}},
        {"area 3 at 1 h",
         ZOOM_LEVEL_1_HR,
         0,
         at(12, 34, 56),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_3,
         {at(11, 30), at(12, 0), at(12, 30)}},
        {"area 5 at 1 h",
         ZOOM_LEVEL_1_HR,
         0,
         at(12, 34, 56),
         kLongAgo,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_5,
         {at(11, 30), at(12, 0), at(12, 30)}},
        // Pan left by half the span, to the hour (half hour at 3 h and 1 h).
        {"pan left at 6 h from 13:20",
         ZOOM_LEVEL_6_HR,
         at(13, 20),
         at(20, 0),
         kLongAgo,
         ZOOM_PAN_ACTION_PAN_LEFT,
         {at(7, 0), at(10, 0), at(13, 0)}},
        {"pan left at 3 h from 13:20",
         ZOOM_LEVEL_3_HR,
         at(13, 20),
         at(20, 0),
         kLongAgo,
         ZOOM_PAN_ACTION_PAN_LEFT,
         {at(10, 0), at(11, 30), at(13, 0)}},
        {"pan left before the oldest data", ZOOM_LEVEL_6_HR, at(13, 20), at(20, 0), at(8, 0),
         ZOOM_PAN_ACTION_PAN_LEFT, kImpossible},
        // Pan right: by half the span, or to end exactly at the newest data, never past it.
        {"pan right",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(23, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_PAN_RIGHT,
         {at(6, 0), at(12, 0), at(18, 0)}},
        {"pan right that would pass the newest data",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         at(14, 10),
         kLongAgo,
         ZOOM_PAN_ACTION_PAN_RIGHT,
         {at(2, 10), at(8, 10), at(14, 10)}},
        {"pan right at the newest data", ZOOM_LEVEL_12_HR, 0, at(14, 10), kLongAgo, ZOOM_PAN_ACTION_PAN_RIGHT,
         kImpossible},
        {"pan right to the newest with too little data", ZOOM_LEVEL_12_HR, at(6, 0), at(14, 10), at(3, 0),
         ZOOM_PAN_ACTION_PAN_RIGHT, kImpossible},
    };
    // A centre of 0 selects following(), which ends the window at the newest data.
    for (const PlanCase& c : cases) {
        if (c.centre == 0) {
            following(c.level, c.newest, c.oldest);
        } else {
            chart(c.level, c.centre, c.newest, c.oldest);
        }
        planZoomPanWindows();
        // Only the impossible cases skip the window check, but every entry is checked for its flag
        // and for naming its own action.
        const bool possible = !(c.window == kImpossible);
        EXPECT_EQ(possible ? ZP_IS_POSSIBLE : ZP_NOT_POSSIBLE, tlqGr_ZoomPan[c.action].IsPossible) << c.name;
        EXPECT_EQ(c.action, tlqGr_ZoomPan[c.action].OurAction) << c.name;
        if (possible) {
            EXPECT_EQ(c.window, planned(c.action)) << c.name;
        }
    }
}

// One press: the state before it, the follow flag passed in, and the level, window and follow flag
// expected after it.
struct PressCase {
    const char* name;
    E_ZoomLevel level;
    std::uint32_t centre; // 0: the window ends at the newest data
    bool follow;
    E_ZoomPanActions action;
    E_ZoomLevel new_level;
    Window window;
    bool new_follow;
};

// The follow flag is read and written through its pointer. While following, zooming keeps hi at
// the newest data (6:34:56 to 12:34:56). The plain plan for the same zoom in is centred instead
// (3:34:56 to 9:34:56), as the "after a pan" case shows.
TEST(ChartZoomPanPress, APressAppliesThePlanAndDecidesTheFollowing) {
    constexpr std::uint32_t kNewest = at(12, 34, 56);
    const PressCase cases[] = {
        {"zoom in while following keeps the right edge at the newest data",
         ZOOM_LEVEL_12_HR,
         0,
         true,
         ZOOM_PAN_ACTION_ZOOM_IN_BUTTON,
         ZOOM_LEVEL_6_HR,
         {at(6, 34, 56), at(9, 34, 56), kNewest},
         true},
        {"zoom in after a pan zooms around the centre",
         ZOOM_LEVEL_12_HR,
         0,
         false,
         ZOOM_PAN_ACTION_ZOOM_IN_BUTTON,
         ZOOM_LEVEL_6_HR,
         {at(3, 34, 56), at(6, 34, 56), at(9, 34, 56)},
         false},
        {"zoom out while following",
         ZOOM_LEVEL_6_HR,
         0,
         true,
         ZOOM_PAN_ACTION_ZOOM_OUT,
         ZOOM_LEVEL_12_HR,
         {at(0, 34, 56), at(6, 34, 56), kNewest},
         true},
        {"zoom out after a pan",
         ZOOM_LEVEL_6_HR,
         at(6, 0),
         false,
         ZOOM_PAN_ACTION_ZOOM_OUT,
         ZOOM_LEVEL_12_HR,
         {at(0, 0), at(6, 0), at(12, 0)},
         false},
        {"an area stops the following",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         true,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_1,
         ZOOM_LEVEL_6_HR,
         {at(0, 0), at(3, 0), at(6, 0)},
         false},
        {"an area at 1 h only moves the hour",
         ZOOM_LEVEL_1_HR,
         0,
         true,
         ZOOM_PAN_ACTION_ZOOM_IN_AREA_0,
         ZOOM_LEVEL_1_HR,
         {at(10, 0), at(10, 30), at(11, 0)},
         false},
        {"pan left stops the following",
         ZOOM_LEVEL_12_HR,
         0,
         true,
         ZOOM_PAN_ACTION_PAN_LEFT,
         ZOOM_LEVEL_12_HR,
         {at(-6, 0), at(0, 0), at(6, 0)},
         false},
        {"pan right to the newest data follows it again",
         ZOOM_LEVEL_12_HR,
         at(6, 0),
         false,
         ZOOM_PAN_ACTION_PAN_RIGHT,
         ZOOM_LEVEL_12_HR,
         {at(0, 34, 56), at(6, 34, 56), kNewest},
         true},
        {"pan right short of the newest data",
         ZOOM_LEVEL_6_HR,
         at(3, 0),
         false,
         ZOOM_PAN_ACTION_PAN_RIGHT,
         ZOOM_LEVEL_6_HR,
         {at(3, 0), at(6, 0), at(9, 0)},
         false},
    };
    // Each press comes after a planZoomPanWindows call on the same state, as in every press test
    // here.
    for (const PressCase& c : cases) {
        if (c.centre == 0) {
            following(c.level, kNewest, kLongAgo);
        } else {
            chart(c.level, c.centre, kNewest, kLongAgo);
        }
        planZoomPanWindows();
        bool follow = c.follow;
        // Every action listed here is possible, so each press returns true.
        EXPECT_TRUE(applyZoomPanAction(c.action, &follow)) << c.name;
        EXPECT_EQ(c.new_level, mCurrentZoom) << c.name;
        EXPECT_EQ(c.window, shown()) << c.name;
        EXPECT_EQ(c.new_follow, follow) << c.name;
    }
}

// At 1 h while following, zoom in and pan right are both not possible, and
// ZOOM_PAN_ACTION_MAX_ACTIONS is past the last action. Each returns false and leaves the window,
// the level and the follow flag as they were.
TEST(ChartZoomPanPress, AnImpossibleActionChangesNothing) {
    following(ZOOM_LEVEL_1_HR, at(12, 0), kLongAgo);
    planZoomPanWindows();
    const Window before = shown();
    bool follow = true;
    EXPECT_FALSE(applyZoomPanAction(ZOOM_PAN_ACTION_ZOOM_IN_BUTTON, &follow));
    EXPECT_FALSE(applyZoomPanAction(ZOOM_PAN_ACTION_PAN_RIGHT, &follow));
    EXPECT_FALSE(applyZoomPanAction(ZOOM_PAN_ACTION_MAX_ACTIONS, &follow));
    EXPECT_EQ(before, shown());
    EXPECT_EQ(ZOOM_LEVEL_1_HR, mCurrentZoom);
    EXPECT_TRUE(follow);
}

TEST(ChartZoomPanPress, AnchoringToTheNewestDataKeepsTheSpan) {
    chart(ZOOM_LEVEL_6_HR, at(6, 0), at(20, 0), kLongAgo);
    // 21600 s is 6 h: hi goes to the newest time, 20:00, lo to 14:00 and the centre to 17:00.
    anchorGraphToNewest(21600u);
    EXPECT_EQ((Window{at(14, 0), at(17, 0), at(20, 0)}), shown());
    // A span of 0, or one longer than the newest time itself, leaves the window.
    anchorGraphToNewest(0);
    // A newest time of 3600 is less than the 7200 span, so this is the case where the span is
    // longer than the newest time itself.
    mGraphJrwTimeStamp_Hi = 3600u;
    anchorGraphToNewest(7200u);
    EXPECT_EQ((Window{at(14, 0), at(17, 0), at(20, 0)}), shown());
}

} // namespace
