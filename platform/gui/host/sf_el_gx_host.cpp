// The GUI layer's display adaptation on the simulated board: the LCD controller model scans out
// one frame buffer while the GUI layer draws into the other. A presentation hands the drawn
// buffer to the controller, waits for the frame start at which the controller switches to it
// (the controller's vertical blanking interrupt), never drawing into the buffer the controller
// scans, then copies the area just drawn into the other
// buffer, which becomes the one to draw into.
#include <string.h>

#include "gx_api.h"
#include "platform/kernel/host/tx_sim.h"
#include "sf_el_gx_api.h"
#include "sim/board/board.h"

namespace {

// Frame starts come every 16.7 ms; a presentation waits at most this many kernel ticks for one.
constexpr ULONG kVsyncWaitTicks = 5;

sf_el_gx_ctrl_t* g_opened;
TX_SEMAPHORE g_vsync;

void on_vsync(void*) {
    tx_semaphore_ceiling_put(&g_vsync, 1);
}

uint16_t* frame_buffer(const sf_el_gx_ctrl_t* ctrl, uint32_t index) {
    return index == 0 ? ctrl->p_cfg->p_framebuffer_0 : ctrl->p_cfg->p_framebuffer_1;
}

void buffer_toggle(GX_CANVAS* canvas, const GX_RECTANGLE* dirty) {
    auto* ctrl =
        static_cast<sf_el_gx_ctrl_t*>(canvas->gx_canvas_display->gx_display_driver.gx_display_driver_data);
    if (ctrl == nullptr || ctrl->opened == 0) {
        return;
    }
    sim::LcdController& lcd = sim::board().lcd();
    uint16_t* drawn = frame_buffer(ctrl, ctrl->drawing_index);
    uint16_t* other = frame_buffer(ctrl, ctrl->drawing_index ^ 1u);
    lcd.set_next_frame(drawn);
    if (tx_sim_in_thread()) {
        // The other buffer is drawn into next, so the controller must have left it: a frame start
        // not seen in time is counted, and the wait goes on.
        while (lcd.running() && lcd.shown() != drawn) {
            if (tx_semaphore_get(&g_vsync, kVsyncWaitTicks) != TX_SUCCESS) {
                ctrl->vsync_timeouts++;
            }
        }
    }
    // The other buffer catches up with what was just drawn.
    const int width = ctrl->p_cfg->hsize_pixels;
    const int height = ctrl->p_cfg->vsize_pixels;
    int left = dirty->gx_rectangle_left < 0 ? 0 : dirty->gx_rectangle_left;
    int top = dirty->gx_rectangle_top < 0 ? 0 : dirty->gx_rectangle_top;
    int right = dirty->gx_rectangle_right >= width ? width - 1 : dirty->gx_rectangle_right;
    int bottom = dirty->gx_rectangle_bottom >= height ? height - 1 : dirty->gx_rectangle_bottom;
    for (int y = top; y <= bottom && left <= right; ++y) {
        memcpy(other + y * width + left, drawn + y * width + left,
               (size_t)(right - left + 1) * sizeof(uint16_t));
    }
    ctrl->drawing_index ^= 1u;
    ctrl->frames_shown++;
    gx_canvas_memory_define(canvas, other, ctrl->p_cfg->framebuffer_bytes);
}

ssp_err_t el_open(sf_el_gx_ctrl_t* p_ctrl, sf_el_gx_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr || p_cfg->p_framebuffer_0 == nullptr ||
        p_cfg->p_framebuffer_1 == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != 0) {
        return SSP_ERR_ALREADY_OPEN;
    }
    if (p_cfg->hsize_pixels != sim::LcdController::kWidth ||
        p_cfg->vsize_pixels != sim::LcdController::kHeight || p_cfg->color_format != GX_COLOR_FORMAT_565RGB ||
        p_cfg->framebuffer_bytes < (uint32_t)p_cfg->hsize_pixels * p_cfg->vsize_pixels * 2u) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    memset(&g_vsync, 0, sizeof(g_vsync));
    if (tx_semaphore_create(&g_vsync, (CHAR*)"LCD frame start", 0) != TX_SUCCESS) {
        return SSP_ERR_ASSERTION;
    }
    memset(p_ctrl, 0, sizeof(*p_ctrl));
    p_ctrl->p_cfg = p_cfg;
    p_ctrl->opened = 1;
    // The controller shows the first buffer; drawing starts in the second.
    p_ctrl->drawing_index = 1;
    sim::LcdController& lcd = sim::board().lcd();
    lcd.set_vsync_handler(&on_vsync, nullptr);
    lcd.start(p_cfg->p_framebuffer_0);
    g_opened = p_ctrl;
    return SSP_SUCCESS;
}

ssp_err_t el_close(sf_el_gx_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr || p_ctrl->opened == 0) {
        return SSP_ERR_NOT_OPEN;
    }
    sim::board().lcd().stop();
    p_ctrl->opened = 0;
    if (g_opened == p_ctrl) {
        g_opened = nullptr;
    }
    return SSP_SUCCESS;
}

UINT el_setup(GX_DISPLAY* p_display) {
    if (p_display == nullptr || g_opened == nullptr || g_opened->opened == 0) {
        return GX_FAILURE;
    }
    p_display->gx_display_driver.gx_display_driver_buffer_toggle = &buffer_toggle;
    p_display->gx_display_driver.gx_display_driver_data = g_opened;
    p_display->gx_display_driver.gx_display_driver_dark =
        sim::board().config().display_drawn ? GX_FALSE : GX_TRUE;
    g_opened->p_display = p_display;
    return GX_SUCCESS;
}

ssp_err_t el_canvas_init(sf_el_gx_ctrl_t* p_ctrl, GX_WINDOW_ROOT* p_window_root) {
    if (p_ctrl == nullptr || p_ctrl->opened == 0) {
        return SSP_ERR_NOT_OPEN;
    }
    if (p_window_root == nullptr || p_window_root->gx_window_root_canvas == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    GX_CANVAS* canvas = p_window_root->gx_window_root_canvas;
    if (gx_canvas_memory_define(canvas, frame_buffer(p_ctrl, p_ctrl->drawing_index),
                                p_ctrl->p_cfg->framebuffer_bytes) != GX_SUCCESS) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    p_ctrl->p_canvas = canvas;
    return SSP_SUCCESS;
}

} // namespace

const sf_el_gx_api_t g_sf_el_gx_on_sf_el_gx = {el_open, el_close, el_setup, el_canvas_init};
