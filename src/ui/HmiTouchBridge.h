// The touch bridge: touch-panel reports travel as touch messages through the message framework
// to the HMI thread's queue, and the HMI thread turns them into the GUI's pen events.
//
// The touch panel framework calls touch_panel_0_callback on its own thread (ten reports a second
// while the panel is touched); the callback only fills and posts a message. The HMI thread pends
// on its queue, converts each touch message with ssp_touch_to_guix and sends the pen event to the
// GUI system thread.
//
// A report can be lost on the way (no message buffer or no room in a queue within the wait). A
// lost pen-up must not leave a button pressed (a held repeat button would go on repeating), so
// the HMI thread keeps the pen state it forwarded: while the pen is down and no report arrives
// for HMI_PEN_UP_GAP_TICKS (five report periods), it sends the pen-up itself, at the last point;
// and a pen-up the GUI's event queue refuses is sent again on the next tick.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "sf_message_api.h"
#include "sf_touch_panel_v2_api.h"
#include "tx_api.h"

#ifndef SF_MESSAGE_EVENT_NEW_DATA
#define SF_MESSAGE_EVENT_NEW_DATA 1u // event code of a touch message
#endif

// Waits of the callback for a message buffer and for the post, in kernel ticks.
#define TOUCH_MESSAGE_WAIT_TICKS 10u
// Silence while the pen is down after which the HMI thread sends the pen-up itself.
#define HMI_PEN_UP_GAP_TICKS 50u

// The message posted to the HMI queue for each touch report.
typedef struct touch_payload_t {
    sf_message_header_t header;
    sf_touch_panel_v2_payload_t payload;
} touch_payload_t;

// Touch panel framework callback (touch panel thread).
void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args);

// Fills `p_gx_event` from a touch message: down gives a pen-down, up a pen-up, hold and move a
// pen-drag, at the report's point; returns false for reports that give no event (invalid, none).
bool ssp_touch_to_guix(const touch_payload_t* p_touch, GX_EVENT* p_gx_event);

// The HMI thread's side of the bridge: waits for the next touch message (or the pen-up gap),
// converts it and sends the pen event to the GUI. Never returns.
void hmiTouchBridgeRun(void);
