#include "ui/frame/HmiTouchBridge.h"

#include "core/AppGlobalDefs.h"
#include "core/hal_entry.h"
#include "ui/frame/HmiTouchMessages.h"

GX_EVENT g_gx_event;

namespace {

// The pen state the HMI thread has forwarded (HMI thread only).
struct PenState {
    bool isDown;        // a pen-down or drag went out and no pen-up since
    bool isUpPending;   // a pen-up the GUI's event queue has not taken yet
    GX_POINT lastPoint; // where the pen was last reported
};
PenState mPen;

void penUpSend() {
    GX_EVENT up = {};
    up.gx_event_type = GX_EVENT_PEN_UP;
    up.gx_event_payload.gx_event_pointdata = mPen.lastPoint;
    mPen.isUpPending = gx_system_event_send(&up) != GX_SUCCESS;
}

void penEventForward(GX_EVENT* event) {
    if (event->gx_event_type == GX_EVENT_PEN_UP) {
        if (!mPen.isDown) {
            return; // sent already, from the panel's last report
        }
        mPen.lastPoint = event->gx_event_payload.gx_event_pointdata;
        mPen.isDown = false;
        penUpSend();
        return;
    }
    mPen.lastPoint = event->gx_event_payload.gx_event_pointdata;
    if (mPen.isUpPending) {
        penUpSend();
    }
    mPen.isDown = true;
    gx_system_event_send(event);
}

// The queue stayed silent for a report period while the pen is down: the panel's last report
// tells whether the finger is still there.
void penSilenceCheck() {
    hmi_touch_last_report_t last = {};
    HmiTouchLastReportGet(&last);
    if (last.count != 0u && last.payload.event_type == SF_TOUCH_PANEL_V2_EVENT_UP) {
        mPen.lastPoint.gx_point_x = last.payload.x;
        mPen.lastPoint.gx_point_y = last.payload.y;
    } else if (last.count != 0u && tx_time_get() - last.tick < HMI_PEN_UP_GAP_TICKS) {
        return; // still down, its reports dropped
    }
    mPen.isDown = false;
    penUpSend();
}

ULONG pendWait() {
    if (mPen.isUpPending) {
        return 1u;
    }
    return mPen.isDown ? HMI_PEN_CHECK_TICKS : TX_WAIT_FOREVER;
}

} // namespace

bool ssp_touch_to_guix(const sf_touch_panel_v2_payload_t* p_touch, GX_EVENT* p_gx_event) {
    switch (p_touch->event_type) {
    case SF_TOUCH_PANEL_V2_EVENT_DOWN:
        p_gx_event->gx_event_type = GX_EVENT_PEN_DOWN;
        break;
    case SF_TOUCH_PANEL_V2_EVENT_UP:
        p_gx_event->gx_event_type = GX_EVENT_PEN_UP;
        break;
    case SF_TOUCH_PANEL_V2_EVENT_HOLD:
    case SF_TOUCH_PANEL_V2_EVENT_MOVE:
        p_gx_event->gx_event_type = GX_EVENT_PEN_DRAG;
        break;
    default:
        return false;
    }
    p_gx_event->gx_event_sender = 0;
    p_gx_event->gx_event_target = GX_NULL;
    p_gx_event->gx_event_display_handle = 0;
    p_gx_event->gx_event_payload.gx_event_pointdata.gx_point_x = p_touch->x;
    p_gx_event->gx_event_payload.gx_event_pointdata.gx_point_y = p_touch->y;
    return true;
}

void hmiTouchBridgeRun(void) {
    for (;;) {
        if (mPen.isUpPending) {
            penUpSend();
        }
        hmi_touch_message_t message = {};
        const ssp_err_t status = HmiTouchMessagePend(&message, pendWait());
        if (status == SSP_ERR_TIMEOUT) {
            if (mPen.isDown) {
                penSilenceCheck();
            }
            continue;
        }
        if (status != SSP_SUCCESS) {
            SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
        }
        if (message.is_touch && ssp_touch_to_guix(&message.payload, &g_gx_event)) {
            penEventForward(&g_gx_event);
        }
    }
}
