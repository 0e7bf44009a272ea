#include "ui/HmiTouchBridge.h"

#include <stdint.h>

#include "core/AppGlobalDefs.h"
#include "core/hal_entry.h"
#include "synergy_gen/message_data.h"

GX_EVENT g_gx_event;

namespace {

static_assert(sizeof(touch_payload_t) <= SF_MESSAGE_BUFFER_BYTES, "a touch message fits a message buffer");

// ----- transport of touch messages to the HMI queue -----
// The HMI queue carries one 32-bit word per message: the buffer's distance from the queue's own
// control block (both are static objects of the firmware image, so the distance fits a word on
// the board and on the host). The buffer goes back to the pool when the post fails, so failed
// posts never exhaust the pool.

ULONG messageWord(const sf_message_header_t* buffer) {
    return static_cast<ULONG>(reinterpret_cast<uintptr_t>(buffer) -
                              reinterpret_cast<uintptr_t>(&Thread_HMI_message_queue));
}

sf_message_header_t* messageOf(ULONG word) {
    const intptr_t distance = static_cast<int32_t>(word);
    return reinterpret_cast<sf_message_header_t*>(reinterpret_cast<intptr_t>(&Thread_HMI_message_queue) +
                                                  distance);
}

void touchMessagePost(sf_message_header_t* buffer) {
    const ULONG word = messageWord(buffer);
    if (tx_queue_send(&Thread_HMI_message_queue, &word, TOUCH_MESSAGE_WAIT_TICKS) != TX_SUCCESS) {
        g_sf_message0.p_api->bufferRelease(g_sf_message0.p_ctrl, buffer);
    }
}

UINT touchMessagePend(sf_message_header_t** buffer, ULONG wait_option) {
    ULONG word = 0;
    const UINT status = tx_queue_receive(&Thread_HMI_message_queue, &word, wait_option);
    if (status == TX_SUCCESS) {
        *buffer = messageOf(word);
    }
    return status;
}

// ----- the pen state the HMI thread has forwarded (HMI thread only) -----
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
    mPen.lastPoint = event->gx_event_payload.gx_event_pointdata;
    if (event->gx_event_type == GX_EVENT_PEN_UP) {
        mPen.isDown = false;
        penUpSend();
        return;
    }
    if (mPen.isUpPending) {
        penUpSend();
    }
    mPen.isDown = true;
    gx_system_event_send(event);
}

ULONG pendWait() {
    if (mPen.isUpPending) {
        return 1u;
    }
    return mPen.isDown ? HMI_PEN_UP_GAP_TICKS : TX_WAIT_FOREVER;
}

} // namespace

void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args) {
    sf_message_header_t* buffer = GX_NULL;
    const sf_message_acquire_cfg_t acquire = {false};
    if (g_sf_message0.p_api->bufferAcquire(g_sf_message0.p_ctrl, &buffer, &acquire,
                                           TOUCH_MESSAGE_WAIT_TICKS) != SSP_SUCCESS) {
        return; // no buffer: the report is lost (a lost pen-up is made good by the HMI thread)
    }
    touch_payload_t* message = reinterpret_cast<touch_payload_t*>(buffer);
    message->header.event_class = SF_MESSAGE_EVENT_CLASS_TOUCH;
    message->header.event_class_instance = 0;
    message->header.event_code = SF_MESSAGE_EVENT_NEW_DATA;
    message->payload = p_args->payload;
    touchMessagePost(buffer);
}

bool ssp_touch_to_guix(const touch_payload_t* p_touch, GX_EVENT* p_gx_event) {
    switch (p_touch->payload.event_type) {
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
    p_gx_event->gx_event_payload.gx_event_pointdata.gx_point_x = p_touch->payload.x;
    p_gx_event->gx_event_payload.gx_event_pointdata.gx_point_y = p_touch->payload.y;
    return true;
}

void hmiTouchBridgeRun(void) {
    for (;;) {
        if (mPen.isUpPending) {
            penUpSend();
        }
        sf_message_header_t* message = GX_NULL;
        const UINT status = touchMessagePend(&message, pendWait());
        if (status == TX_QUEUE_EMPTY) {
            if (mPen.isDown) {
                // No report for five report periods while the pen is down: its pen-up was lost.
                mPen.isDown = false;
                penUpSend();
            }
            continue;
        }
        if (status != TX_SUCCESS) {
            SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
        }
        bool send = false;
        if (message->event_class == SF_MESSAGE_EVENT_CLASS_TOUCH &&
            message->event_code == SF_MESSAGE_EVENT_NEW_DATA) {
            send = ssp_touch_to_guix(reinterpret_cast<const touch_payload_t*>(message), &g_gx_event);
        }
        if (g_sf_message0.p_api->bufferRelease(g_sf_message0.p_ctrl, message) != SSP_SUCCESS) {
            SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
        }
        if (send) {
            penEventForward(&g_gx_event);
        }
    }
}
