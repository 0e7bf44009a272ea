// The GUI system: its thread, the event queue that other threads post into, and the dispatch of
// each event to the widget it is meant for.
#include <string.h>

#include "gx_internal.h"

namespace gx {

System g_system;

namespace {

// The take runs on the GUI system thread, the senders on any thread. The interrupt lock keeps a
// sender from adding an event between the take's reads and writes of the count and the head. Today
// none can, and removing the lock goes unnoticed: the thread has the kernel's highest priority, so
// no sending thread preempts it, and no interrupt handler sends. The lock stays for a sender that
// could preempt it; this check breaks the build when the thread's priority changes, so that the
// take is looked at again.
static_assert(GX_SYSTEM_THREAD_PRIORITY == 0u, "no thread preempts the GUI system thread's take of an event");

bool queue_take(GX_EVENT* event) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    bool taken = false;
    if (g_system.queue_count > 0) {
        *event = g_system.queue[g_system.queue_head];
        g_system.queue_head = (g_system.queue_head + 1u) % kEventQueueSize;
        g_system.queue_count--;
        taken = true;
    }
    tx_interrupt_control(posture);
    return taken;
}

bool queue_empty() {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool empty = g_system.queue_count == 0;
    tx_interrupt_control(posture);
    return empty;
}

// Timer ticks that fell due, each in turn (a late thread catches up).
void run_due_ticks() {
    while (timers_running()) {
        const ULONG now = tx_time_get();
        if ((LONG)(now - g_system.next_tick) < 0) {
            return;
        }
        g_system.next_tick += GX_SYSTEM_TIMER_TICKS;
        timers_tick();
    }
}

// The topmost shown, enabled widget under the point, searching children from the top (last)
// down; widgets that are not enabled let the pen through to what lies below them.
GX_WIDGET* hit_test(GX_WIDGET* widget, GX_VALUE x, GX_VALUE y, const GX_RECTANGLE& clip) {
    GX_RECTANGLE area;
    if (!rect_intersect(widget->gx_widget_size, clip, &area) || !rect_contains(area, x, y)) {
        return nullptr;
    }
    for (GX_WIDGET* child = widget->gx_widget_last_child; child != nullptr;
         child = child->gx_widget_previous) {
        if ((child->gx_widget_status & GX_STATUS_VISIBLE) != 0) {
            GX_WIDGET* found = hit_test(child, x, y, area);
            if (found != nullptr) {
                return found;
            }
        }
    }
    return enabled(widget) ? widget : nullptr;
}

void route_pen(GX_EVENT* event) {
    if (event->gx_event_type == GX_EVENT_PEN_DOWN && g_system.pen_owner != nullptr) {
        // A new touch while a button still holds the pen: its release was lost.
        button_cancel(g_system.pen_owner);
    }
    GX_WIDGET* target = g_system.pen_owner;
    if (target == nullptr) {
        GX_WINDOW_ROOT* root = g_system.root;
        if (root == nullptr || !widget_visible(W(root))) {
            return;
        }
        const GX_POINT p = event->gx_event_payload.gx_event_pointdata;
        GX_RECTANGLE screen = {0, 0, (GX_VALUE)(g_system.display->gx_display_width - 1),
                               (GX_VALUE)(g_system.display->gx_display_height - 1)};
        target = hit_test(W(root), p.gx_point_x, p.gx_point_y, screen);
        if (target == W(root)) {
            return;
        }
    }
    if (target != nullptr) {
        deliver(target, event);
    }
}

void system_thread_entry(ULONG) {
    for (;;) {
        GX_EVENT event;
        while (queue_take(&event)) {
            dispatch(&event);
            run_due_ticks();
        }
        run_due_ticks();
        if (dirty_pending() && queue_empty()) {
            refresh();
        }
        if (!queue_empty()) {
            continue;
        }
        ULONG wait = TX_WAIT_FOREVER;
        if (timers_running()) {
            const LONG left = (LONG)(g_system.next_tick - tx_time_get());
            if (left <= 0) {
                continue;
            }
            wait = (ULONG)left;
        }
        tx_semaphore_get(&g_system.wake, wait);
    }
}

} // namespace

void dispatch(GX_EVENT* event) {
    const ULONG type = event->gx_event_type;
    if (event->gx_event_target != nullptr) {
        if (valid(event->gx_event_target)) {
            deliver(event->gx_event_target, event);
        }
    } else if (type == GX_EVENT_PEN_DOWN || type == GX_EVENT_PEN_UP || type == GX_EVENT_PEN_DRAG) {
        route_pen(event);
    } else if (g_system.focus_owner != nullptr) {
        deliver(g_system.focus_owner, event);
    } else if (g_system.root != nullptr) {
        deliver(g_system.root, event);
    }
}

UINT deliver(GX_WIDGET* widget, GX_EVENT* event) {
    if (!valid(widget) || widget->gx_widget_event_process_function == nullptr) {
        return GX_INVALID_WIDGET;
    }
    if (g_system.event_nesting == GX_MAX_EVENT_NESTING) {
        return GX_FAILURE; // the stack holds this many deliveries inside one another, no more
    }
    g_system.event_nesting++;
    const UINT status = widget->gx_widget_event_process_function(widget, event);
    g_system.event_nesting--;
    return status;
}

void pen_capture(GX_WIDGET* widget) {
    g_system.pen_owner = widget;
}

void pen_release(GX_WIDGET* widget) {
    if (g_system.pen_owner == widget) {
        g_system.pen_owner = nullptr;
    }
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_system_initialize(VOID) {
    memset(&g_system.queue, 0, sizeof(g_system.queue));
    g_system.queue_head = 0;
    g_system.queue_count = 0;
    g_system.started = false;
    g_system.display = nullptr;
    g_system.root = nullptr;
    g_system.focus_owner = nullptr;
    g_system.pen_owner = nullptr;
    g_system.dirty_count = 0;
    g_system.in_refresh = false;
    g_system.context_depth = 0;
    g_system.event_nesting = 0;
    memset(&g_system.statistics, 0, sizeof(g_system.statistics));
    pixelmap_facts_reset();
    timers_reset();
    // A fresh start: the system thread of an earlier start is gone with its kernel.
    memset(&g_system.wake, 0, sizeof(g_system.wake));
    if (tx_semaphore_create(&g_system.wake, (CHAR*)"GUI system wake", 0) != TX_SUCCESS) {
        return GX_FAILURE;
    }
    g_system.initialized = true;
    return GX_SUCCESS;
}

UINT gx_system_start(VOID) {
    if (!g_system.initialized) {
        return GX_NOT_STARTED;
    }
    if (g_system.started) {
        return GX_ALREADY_CREATED;
    }
    memset(&g_system.thread, 0, sizeof(g_system.thread));
    if (tx_thread_create(&g_system.thread, (CHAR*)"GUI System Thread", system_thread_entry, 0, g_system.stack,
                         kSystemThreadStackBytes, GX_SYSTEM_THREAD_PRIORITY, GX_SYSTEM_THREAD_PRIORITY,
                         TX_NO_TIME_SLICE, TX_AUTO_START) != TX_SUCCESS) {
        return GX_FAILURE;
    }
    g_system.started = true;
    return GX_SUCCESS;
}

UINT gx_system_event_send(GX_EVENT* event) {
    if (event == nullptr) {
        return GX_PTR_ERROR;
    }
    if (!g_system.initialized) {
        return GX_NOT_STARTED;
    }
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (g_system.queue_count == kEventQueueSize) {
        tx_interrupt_control(posture);
        return GX_SYSTEM_EVENT_QUEUE_FULL;
    }
    g_system.queue[(g_system.queue_head + g_system.queue_count) % kEventQueueSize] = *event;
    g_system.queue_count++;
    tx_interrupt_control(posture);
    tx_semaphore_ceiling_put(&g_system.wake, 1);
    return GX_SUCCESS;
}

UINT gx_system_canvas_refresh(VOID) {
    refresh();
    return GX_SUCCESS;
}

UINT gx_system_focus_claim(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    if (!widget_visible(widget)) {
        return GX_INVALID_WIDGET;
    }
    if (g_system.focus_owner == widget) {
        return GX_SUCCESS;
    }
    if (g_system.focus_owner != nullptr) {
        g_system.focus_owner->gx_widget_status &= ~GX_STATUS_HAS_FOCUS;
    }
    g_system.focus_owner = widget;
    widget->gx_widget_status |= GX_STATUS_HAS_FOCUS;
    GX_EVENT event = {};
    event.gx_event_type = GX_EVENT_FOCUS_GAINED;
    event.gx_event_target = widget;
    deliver(widget, &event);
    return GX_SUCCESS;
}

UINT gx_system_focus_owner_get(GX_WIDGET** owner) {
    if (owner == nullptr) {
        return GX_PTR_ERROR;
    }
    *owner = g_system.focus_owner;
    return GX_SUCCESS;
}

UINT gx_system_string_get(GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text) {
    if (text == nullptr) {
        return GX_PTR_ERROR;
    }
    if (g_system.display == nullptr || string_id >= g_system.display->gx_display_string_table_size) {
        *text = nullptr;
        return GX_INVALID_RESOURCE_ID;
    }
    unsigned length = 0;
    *text = string(string_id, &length);
    return GX_SUCCESS;
}

UINT gx_system_draw_statistics_get(GX_DRAW_STATISTICS* statistics) {
    if (statistics == nullptr) {
        return GX_PTR_ERROR;
    }
    *statistics = g_system.statistics;
    return GX_SUCCESS;
}

} // extern "C"
