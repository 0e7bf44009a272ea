// The chart's 720 columns built from a chart window filled by hand: which slots count, which slot
// gives a column its values and which its events and colour, the right edge, and the refusal of a
// window that is being written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/ChartColumns.h"
#include "sdcard/SdCardStatus.h"
#include "tests/sdcard/chart_fixture.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kNow = kChartNow;
constexpr std::uint32_t kToday = kChartToday;
constexpr std::uint32_t kStart = kChartStart;

// Every test starts from a blank window with no card, shown at 12 h zoom and ending at kNow.
class ChartColumns : public ::testing::Test {
  protected:
    void SetUp() override {
        blank_window_without_card();
        show(ZOOM_LEVEL_12_HR, kNow);
    }

    // The window of `level` ending at `high`.
    static void show(E_ZoomLevel level, std::uint32_t high) {
        // setPixInfo must run after the zoom is set, because it derives mSecPerPix from
        // mCurrentZoom. At 12 h zoom the span is 720 × 60 = 43200 s, so the low time is high −
        // 43200, computed in 64 bits so that it cannot wrap.
        mCurrentZoom = level;
        setPixInfo();
        tlqGr_HiTime = high;
        tlqGr_LoTime = static_cast<std::int64_t>(high) - graphZoomSpanSeconds(level);
        tlqGr_CenterTime = tlqGr_LoTime + graphZoomSpanSeconds(level) / 2;
    }
    // A slot written with its own time, as a placed record is; the bounds follow.
    static void put(std::uint32_t time, std::uint32_t flags, float actual,
                    std::uint32_t index = 0xFFFFFFFFu) {
        // The all-ones default means the index is derived from the time, one slot every 5 s from
        // kStart. For example, kStart + 600 gives index 120.
        if (index == 0xFFFFFFFFu) {
            index = (time - kStart) / 5u;
        }
        saveFullChartRecord(index, time, flags, FILL, 37.0f, actual);
        // The bounds are recomputed after each write, so the newest index and time include this
        // slot.
        recalculateChartBounds(kStart, kNow);
    }
    static const S_GraphColumn& column(std::uint32_t time) {
        // The column is the offset from the window's low time divided by the seconds per column.
        // For example, at 24 h zoom (120 s), low + 250 falls in column 2. This only holds for
        // times inside the window.
        return tlqGr_PixelCol[(time - static_cast<std::uint32_t>(tlqGr_LoTime)) / mSecPerPix];
    }
};

TEST_F(ChartColumns, ZoomLevelsSetSecondsPerColumnAndSection) {
    // Each row gives the seconds per column and per grid section for one level. The span is 720
    // columns times that, for example 720 × 120 = 86400 s for level 0.
    const std::uint32_t expected[ZOOM_LEVEL_MAX_LEVEL][2] = {
        {120, 14400}, {60, 7200}, {30, 3600}, {15, 1800}, {5, 600}};
    for (std::uint32_t level = 0; level < ZOOM_LEVEL_MAX_LEVEL; ++level) {
        mCurrentZoom = static_cast<E_ZoomLevel>(level);
        setPixInfo();
        EXPECT_EQ(expected[level][0], mSecPerPix) << level;
        EXPECT_EQ(expected[level][1], mSecPerXSection) << level;
        EXPECT_EQ(720u * mSecPerPix, graphZoomSpanSeconds(static_cast<E_ZoomLevel>(level)));
    }
}

TEST_F(ChartColumns, AWindowWithoutDataGivesBlankBlackColumnsOnTheNoValueRow) {
    ASSERT_TRUE(populateNewGraphData());
    // At 12 h zoom each column starts 60 s after the previous one, from kNow − 43200. All four
    // points sit at x 80 + c on row 299, the row used when there is no value.
    const std::uint32_t low = kNow - 43200u;
    for (std::uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        const S_GraphColumn& col = tlqGr_PixelCol[c];
        ASSERT_EQ(BLNK, col.EventType) << c;
        EXPECT_EQ(low + 60u * c, col.Timestamp);
        EXPECT_EQ(static_cast<std::uint32_t>(GX_COLOR_ID_A_KRV_BLACK), col.BackgroundColor);
        EXPECT_EQ(0.0f, col.ActualVal);
        EXPECT_EQ(0.0f, col.TargetVal);
        for (const GX_POINT& p :
             {col.TargetPointMinus, col.TargetPoint, col.TargetPointPlus, col.ActualPoint}) {
            EXPECT_EQ(80 + static_cast<int>(c), p.gx_point_x);
            EXPECT_EQ(299, p.gx_point_y);
        }
    }
    // There are five grid labels, one every 7200 s, the first one section after the low time.
    for (std::uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(low + (k + 1u) * 7200u, tlqGr_X_GridLabelValues[k]);
    }
}

TEST_F(ChartColumns, TheEarliestSlotGivesTheValuesTheMostImportantEventTheFlags) {
    // At 24 h zoom a column covers 120 s. The slots at +0, +60 and +100 share the first column,
    // and those at +120 to +160 share the next.
    show(ZOOM_LEVEL_24_HR, kNow);
    const std::uint32_t ten = kToday + 10u * 3600u;
    put(ten, LOG_SYSTEM_EVENT_DOOR_OPEN, 30.0f);
    put(ten + 60u, 0, 31.0f);
    put(ten + 100u, LOG_SYSTEM_ERROR_OVER_TEMP, 32.0f);
    put(ten + 120u, LOG_SYSTEM_EVENT_DOOR_OPEN, 33.0f);
    put(ten + 140u, LOG_SYSTEM_WARNING_OVER_TEMP, 34.0f);
    put(ten + 160u, LOG_SYSTEM_WARNING_DOOR_OPEN, 35.0f);
    ASSERT_TRUE(populateNewGraphData());
    const S_GraphColumn& first = column(ten);
    EXPECT_EQ(30.0f, first.ActualVal) << "the values of 10:00";
    EXPECT_EQ(LOG_SYSTEM_ERROR_OVER_TEMP, first.EventFlags) << "the error of 10:01:40 outranks the door";
    EXPECT_EQ(static_cast<std::uint32_t>(GX_COLOR_ID_A_KRV_RED), first.BackgroundColor);
    const S_GraphColumn& second = column(ten + 120u);
    EXPECT_EQ(33.0f, second.ActualVal);
    EXPECT_EQ(LOG_SYSTEM_WARNING_OVER_TEMP, second.EventFlags) << "of two warnings the earlier stays";
    EXPECT_EQ(static_cast<std::uint32_t>(GX_COLOR_ID_A_KRV_YELLOW), second.BackgroundColor);
}

TEST_F(ChartColumns, ColumnColoursFollowTheEventPriority) {
    struct Case {
        std::uint32_t flags;
        std::uint32_t priority;
        std::uint32_t colour;
        bool zeroed;
    };
    // Priority 0 is no event, 1 a door event, 2 power off or on (which zeroes both values, even
    // with a door event), 3 a warning and 4 an error, which outranks power off.
    const Case cases[] = {
        {0, 0, GX_COLOR_ID_A_KRV_BLACK, false},
        {LOG_SYSTEM_EVENT_DOOR_OPEN, 1, GX_COLOR_ID_A_KRV_LIGHT_BLUE, false},
        {LOG_SYSTEM_POWER_OFF, 2, GX_COLOR_ID_A_KRV_DARK_GREY, true},
        {LOG_SYSTEM_POWER_TURNED_ON | LOG_SYSTEM_EVENT_DOOR_OPEN, 2, GX_COLOR_ID_A_KRV_DARK_GREY, true},
        {LOG_SYSTEM_WARNING_CALIBRATION, 3, GX_COLOR_ID_A_KRV_YELLOW, false},
        {LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_POWER_OFF, 4, GX_COLOR_ID_A_KRV_RED, false},
    };
    std::uint32_t t = kToday + 3600u;
    for (const Case& c : cases) {
        EXPECT_EQ(c.priority, graphEventPriority(c.flags));
        put(t, c.flags, 30.0f);
        ASSERT_TRUE(populateNewGraphData());
        const S_GraphColumn& col = column(t);
        EXPECT_EQ(c.colour, col.BackgroundColor) << c.flags;
        EXPECT_EQ(c.zeroed ? 0.0f : 30.0f, col.ActualVal) << c.flags;
        EXPECT_EQ(c.zeroed ? 0.0f : 37.0f, col.TargetVal) << c.flags;
        // Slots 600 s apart fall ten columns apart at 60 s a column. The earlier slots are never
        // cleared but stay out of the column checked.
        t += 600u;
    }
}

TEST_F(ChartColumns, TheRightEdgeBelongsToTheLastColumn) {
    // (kNow − low) / 60 is 720, one past the last column, yet this slot must fill column 719.
    put(kNow, 0, 30.0f);
    ASSERT_TRUE(populateNewGraphData());
    EXPECT_EQ(FILL, tlqGr_PixelCol[719].EventType);
    EXPECT_EQ(30.0f, tlqGr_PixelCol[719].ActualVal);

    // A slot one second after the edge (the next slot, holding its record's own time) is ignored.
    powerOnInitChartRecords();
    // The index is the one after kNow's slot, but the record carries kNow + 1 as its time.
    put(kNow + 1u, 0, 31.0f, (kNow - kStart) / 5u + 1u);
    ASSERT_TRUE(populateNewGraphData());
    EXPECT_EQ(BLNK, tlqGr_PixelCol[719].EventType);
}

TEST_F(ChartColumns, OnlyRealSlotsUpToTheNewestCount) {
    const std::uint32_t t = kToday + 7200u;
    // A slot flagged as future data still counts as real, and keeps its flags in the column.
    put(t, LOG_SYSTEM_FUTURE_DATA | LOG_SYSTEM_EVENT_DOOR_OPEN, 30.0f); // data after all
    put(t + 600u, 0, 31.0f);
    EXPECT_TRUE(chartDataIndexIsReal((t - kStart) / 5u));
    EXPECT_FALSE(chartDataIndexIsReal((t - kStart) / 5u + 1u)) << "a blank slot";
    // A slot beyond the newest index, and one whose time is after the newest time, never count.
    saveFullChartRecord((t - kStart) / 5u + 240u, t + 1200u, 0, FILL, 37.0f, 32.0f);
    saveFullChartRecord((t - kStart) / 5u + 60u, t + 900u, 0, FILL, 37.0f, 33.0f);
    EXPECT_FALSE(chartDataIndexIsReal((t - kStart) / 5u + 240u));
    EXPECT_FALSE(chartDataIndexIsReal((t - kStart) / 5u + 60u));
    ASSERT_TRUE(populateNewGraphData());
    EXPECT_EQ(LOG_SYSTEM_FUTURE_DATA | LOG_SYSTEM_EVENT_DOOR_OPEN, column(t).EventFlags);
    EXPECT_EQ(BLNK, column(t + 1200u).EventType);
    EXPECT_EQ(BLNK, column(t + 900u).EventType);
}

TEST_F(ChartColumns, AColumnFromASlotWithoutATemperatureHasNoValue) {
    // A NaN temperature stays NaN in the column, while the set point is still taken from the slot.
    put(kToday + 3600u, 0, std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(populateNewGraphData());
    EXPECT_TRUE(std::isnan(column(kToday + 3600u).ActualVal));
    EXPECT_EQ(37.0f, column(kToday + 3600u).TargetVal);
}

TEST_F(ChartColumns, AWindowBeingWrittenIsRefusedAndTheColumnsStay) {
    put(kToday + 3600u, 0, 30.0f);
    ASSERT_TRUE(populateNewGraphData());
    const S_GraphColumn before = column(kToday + 3600u);
    // While the publication is open the rebuild must fail and leave the columns byte for byte as
    // they were. The owner flag returned here must be passed back to endChartCachePublication.
    const bool owner = beginChartCachePublication();
    put(kToday + 3600u, LOG_SYSTEM_ERROR_OVER_TEMP, 39.0f);
    EXPECT_FALSE(populateNewGraphData());
    EXPECT_EQ(0, std::memcmp(&before, &column(kToday + 3600u), sizeof(before)));
    endChartCachePublication(owner);
    // Once the publication has ended, the rebuild succeeds and picks up the slot written
    // meanwhile.
    ASSERT_TRUE(populateNewGraphData());
    EXPECT_EQ(39.0f, column(kToday + 3600u).ActualVal);
}

} // namespace
} // namespace tlq::test
