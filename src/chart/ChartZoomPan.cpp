#include "chart/ChartZoomPan.h"

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/tables/TLQ_Gui_resources.h"

S_ZoomPanFunctionStruct tlqGr_ZoomPan[ZOOM_PAN_ACTION_MAX_ACTIONS + 1];
uint32_t mGraphJrwTimeStamp_Lo;

namespace {

constexpr uint32_t kHour = 3600u;
constexpr uint32_t kHalfHour = 1800u;

// Seconds of one zoom area (a 120-column section, as the planning counts it) and the span of the
// window a zoom into it opens, by level.
struct AreaZoom {
    uint32_t area_seconds;
    uint32_t new_span;
};
constexpr AreaZoom kAreaZoom[ZOOM_LEVEL_MAX_LEVEL] = {
    {14400u, 43200u}, {7200u, 21600u}, {3600u, 10800u}, {1800u, 3600u}, {1800u, 3600u},
};

E_ZoomLevel currentLevel(void) {
    return mCurrentZoom < ZOOM_LEVEL_MAX_LEVEL ? mCurrentZoom : ZOOM_LEVEL_12_HR;
}

// Whole hours at the three widest levels, half hours at the two narrowest.
uint32_t roundForLevel(E_ZoomLevel level, uint32_t t) {
    return level <= ZOOM_LEVEL_6_HR ? makeEvenHour(t) : makeEvenHalfHour(t);
}

uint32_t low32(int64_t t) {
    return static_cast<uint32_t>(t);
}

void proposeAround(E_ZoomPanActions action, uint32_t centre, uint32_t span) {
    considerAndPopulateAnyNewTime(action, centre - span / 2u, centre, centre + span / 2u);
}

void proposeEndingAt(E_ZoomPanActions action, uint32_t end, uint32_t span) {
    considerAndPopulateAnyNewTime(action, end - span, end - span / 2u, end);
}

void refuse(E_ZoomPanActions action) {
    populateAction(action, ZP_NOT_POSSIBLE, 0, 0, 0);
}

void setWindow(uint32_t lo, uint32_t centre, uint32_t hi) {
    tlqGr_LoTime = lo;
    tlqGr_CenterTime = centre;
    tlqGr_HiTime = hi;
}

} // namespace

uint32_t makeEvenHour(uint32_t t) {
    return t - t % kHour;
}

uint32_t makeEvenHalfHour(uint32_t t) {
    return t - t % kHalfHour;
}

void populateAction(E_ZoomPanActions action, uint32_t is_possible, uint32_t lo, uint32_t centre,
                    uint32_t hi) {
    if (action >= ZOOM_PAN_ACTION_MAX_ACTIONS) {
        return;
    }
    S_ZoomPanFunctionStruct& entry = tlqGr_ZoomPan[action];
    entry.OurAction = action;
    entry.IsPossible = is_possible;
    entry.NewLoTime = lo;
    entry.NewCenterTime = centre;
    entry.NewHiTime = hi;
}

void considerAndPopulateAnyNewTime(E_ZoomPanActions action, uint32_t lo, uint32_t centre, uint32_t hi) {
    const bool inside = lo >= mGraphJrwTimeStamp_Lo && hi <= mGraphJrwTimeStamp_Hi;
    populateAction(action, inside ? ZP_IS_POSSIBLE : ZP_NOT_POSSIBLE, lo, centre, hi);
}

void populateNewestAnchoredAction(E_ZoomPanActions action, uint32_t span) {
    const uint32_t newest = mGraphJrwTimeStamp_Hi;
    if (span != 0 && newest >= span && newest - span >= mGraphJrwTimeStamp_Lo) {
        populateAction(action, ZP_IS_POSSIBLE, newest - span, newest - span + span / 2u, newest);
    } else {
        refuse(action);
    }
}

void anchorGraphToNewest(uint32_t span) {
    const uint32_t newest = mGraphJrwTimeStamp_Hi;
    if (span == 0 || span > newest) {
        return;
    }
    setWindow(newest - span, newest - span + span / 2u, newest);
}

bool graphReadDataBounds(void) {
    uint32_t sequence = 0;
    if (!ChartCacheReadBegin(&sequence)) {
        return false;
    }
    const bool has_data = gChartHasRealData != 0;
    const uint32_t newest = has_data ? gChartNewestRealJrwTimeStamp : gSeconds2017;
    const uint32_t oldest = gChartLogJrwTimeStamp_Lo;
    if (!ChartCacheReadValid(sequence)) {
        return false;
    }
    mGraphJrwTimeStamp_Hi = newest;
    mGraphJrwTimeStamp_Lo = oldest;
    return true;
}

void openGraphWindow(void) {
    tlqGr_ColorBackground = GX_COLOR_ID_A_KRV_BLACK;
    tlqGr_ColorDoorOpen = GX_COLOR_ID_A_KRV_LIGHT_BLUE;
    tlqGr_ColorWarning = GX_COLOR_ID_A_KRV_YELLOW;
    tlqGr_ColorError = GX_COLOR_ID_A_KRV_RED;
    tlqGr_ColorPowerFail = GX_COLOR_ID_A_KRV_DARK_GREY;
    mCurrentZoom = ZOOM_LEVEL_12_HR;
    setPixInfo();
    if (!graphReadDataBounds()) {
        // The cache is being written: the clock until the next refresh reads it.
        mGraphJrwTimeStamp_Hi = gSeconds2017;
    }
    // The earlier release does not anchor the first view at the newest record: it opens on the
    // chart window's high bound (its newest record and the two hours the window keeps ahead).
    const uint32_t window_high = gChartLogJrwTimeStamp_Hi;
    const int64_t newest = kAppEarlierRelease && window_high != 0u ? window_high : mGraphJrwTimeStamp_Hi;
    tlqGr_HiTime = newest;
    tlqGr_CenterTime = newest - 21600;
    tlqGr_LoTime = newest - 43200;
}

void planZoomPanWindows(void) {
    const E_ZoomLevel level = currentLevel();
    const uint32_t centre = low32(tlqGr_CenterTime);
    const uint32_t even_hour = makeEvenHour(mGraphJrwTimeStamp_Hi);
    const uint32_t even_half_hour = makeEvenHalfHour(mGraphJrwTimeStamp_Hi);
    const uint32_t span = graphZoomSpanSeconds(level);

    // Zoom out: around the centre, or the wider window ending at the newest whole hour.
    if (level == ZOOM_LEVEL_24_HR) {
        refuse(ZOOM_PAN_ACTION_ZOOM_OUT);
    } else {
        const uint32_t wider = graphZoomSpanSeconds(static_cast<E_ZoomLevel>(level - 1));
        if (even_hour >= centre + wider / 2u) {
            proposeAround(ZOOM_PAN_ACTION_ZOOM_OUT, centre, wider);
        } else {
            proposeEndingAt(ZOOM_PAN_ACTION_ZOOM_OUT, even_hour, wider);
        }
    }

    // Zoom in by the button: around the centre.
    if (level == ZOOM_LEVEL_1_HR) {
        refuse(ZOOM_PAN_ACTION_ZOOM_IN_BUTTON);
    } else {
        proposeAround(ZOOM_PAN_ACTION_ZOOM_IN_BUTTON, centre,
                      graphZoomSpanSeconds(static_cast<E_ZoomLevel>(level + 1)));
    }

    // Zoom in on area k: around the middle of the area, rounded, or the window ending at the
    // newest half hour when that would pass the newest data.
    const AreaZoom zoom = kAreaZoom[level];
    const uint32_t limit = level <= ZOOM_LEVEL_6_HR ? even_hour : even_half_hour;
    for (uint32_t k = 0; k < GRAPH_ZOOM_AREAS; ++k) {
        const auto action = static_cast<E_ZoomPanActions>(ZOOM_PAN_ACTION_ZOOM_IN_AREA_0 + k);
        const uint32_t middle =
            centre + zoom.area_seconds / 2u + k * zoom.area_seconds - 3u * zoom.area_seconds;
        const uint32_t target = roundForLevel(level, middle);
        if (limit >= target + zoom.new_span / 2u) {
            proposeAround(action, target, zoom.new_span);
        } else {
            proposeEndingAt(action, even_half_hour, zoom.new_span);
        }
    }

    // Pan left by half the span, to a whole hour or half hour.
    proposeAround(ZOOM_PAN_ACTION_PAN_LEFT, roundForLevel(level, centre - span / 2u), span);

    // Pan right by half the span; not past the newest data, where it ends exactly at it.
    const uint32_t right = roundForLevel(level, centre + span / 2u + 5u);
    if (low32(tlqGr_HiTime) >= mGraphJrwTimeStamp_Hi) {
        refuse(ZOOM_PAN_ACTION_PAN_RIGHT);
    } else if (mGraphJrwTimeStamp_Hi > right + span / 2u) {
        proposeAround(ZOOM_PAN_ACTION_PAN_RIGHT, right, span);
    } else {
        populateNewestAnchoredAction(ZOOM_PAN_ACTION_PAN_RIGHT, span);
    }
}

bool applyZoomPanAction(E_ZoomPanActions action, bool* follow_newest) {
    if (action >= ZOOM_PAN_ACTION_MAX_ACTIONS || tlqGr_ZoomPan[action].IsPossible != ZP_IS_POSSIBLE) {
        return false;
    }
    const bool was_following = *follow_newest;
    const S_ZoomPanFunctionStruct& entry = tlqGr_ZoomPan[action];
    setWindow(entry.NewLoTime, entry.NewCenterTime, entry.NewHiTime);

    const E_ZoomLevel level = currentLevel();
    if (action == ZOOM_PAN_ACTION_ZOOM_OUT) {
        if (level > ZOOM_LEVEL_24_HR) {
            mCurrentZoom = static_cast<E_ZoomLevel>(level - 1);
        }
    } else if (action <= ZOOM_PAN_ACTION_ZOOM_IN_AREA_5) {
        if (level < ZOOM_LEVEL_1_HR) {
            mCurrentZoom = static_cast<E_ZoomLevel>(level + 1); // at 1 h an area only moves the window
        }
    }

    switch (action) {
    case ZOOM_PAN_ACTION_PAN_RIGHT:
        *follow_newest = entry.NewHiTime == mGraphJrwTimeStamp_Hi;
        break;
    case ZOOM_PAN_ACTION_ZOOM_OUT:
    case ZOOM_PAN_ACTION_ZOOM_IN_BUTTON:
        *follow_newest = was_following;
        if (was_following) {
            anchorGraphToNewest(graphZoomSpanSeconds(currentLevel()));
        }
        break;
    default: // pan left and the six areas
        *follow_newest = false;
        break;
    }
    return true;
}
