// The touch bridge's last step: the HMI thread takes the touch reports off its queue (see
// ui/HmiTouchMessages.h for how they get there) and turns them into the GUI's pen events.
//
// A pen-up must reach the GUI, or a held repeat button would go on repeating; and a pen-up must not
// reach it while the finger is still on the panel, or a held button would let go mid-press. The
// callback drops any report that finds no message buffer or no room in the queue, so the HMI thread
// keeps the pen state it forwarded and, while the pen is down and the queue stays silent for a
// report period, looks at the panel's last report (ui/HmiTouchMessages.h):
// - an UP there is a pen-up whose message was dropped: it sends the pen-up, at that point;
// - a DOWN, HOLD or MOVE less than HMI_PEN_UP_GAP_TICKS old is a finger still down whose reports
//   were dropped: the pen stays down;
// - no report for HMI_PEN_UP_GAP_TICKS (five report periods, as when the panel's bus fails at the
//   lift): it sends the pen-up itself, at the last point.
// An UP message while the pen is up is one the HMI thread already sent. A pen-up
// the GUI's event queue refuses is sent again on the next tick.
#pragma once

#include <stdbool.h>

#include "gx_api.h"
#include "sf_touch_panel_v2_api.h"

// Silence of the touch panel while the pen is down after which the HMI thread sends the pen-up
// itself.
#define HMI_PEN_UP_GAP_TICKS 50u
// Silence of the queue while the pen is down after which the HMI thread looks at the panel's last
// report (one report period).
#define HMI_PEN_CHECK_TICKS 10u

// The event record the HMI thread fills for each report (HMI thread only).
extern GX_EVENT g_gx_event;

// Fills `p_gx_event` from a touch report: down gives a pen-down, up a pen-up, hold and move a
// pen-drag, at the report's point; returns false for reports that give no event (invalid, none).
bool ssp_touch_to_guix(const sf_touch_panel_v2_payload_t* p_touch, GX_EVENT* p_gx_event);

// The HMI thread's loop: waits for the next touch report (or, while the pen is down, a report
// period), converts it and sends the pen event to the GUI. Never returns.
void hmiTouchBridgeRun(void);
