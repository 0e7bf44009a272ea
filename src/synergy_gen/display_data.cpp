#include "synergy_gen/display_data.h"

// Large frame buffers live in the external SDRAM (a named section the board's linker places
// there); on the host they are ordinary memory.
#if defined(TLQ_TARGET)
#define DISPLAY_FRAMEBUFFER_PLACEMENT __attribute__((section(".tlq_display_fb"), aligned(64)))
#else
#define DISPLAY_FRAMEBUFFER_PLACEMENT __attribute__((aligned(64)))
#endif

uint16_t g_display0_fb_background[2]
                                 [DISPLAY_HSIZE_PIXELS * DISPLAY_VSIZE_PIXELS] DISPLAY_FRAMEBUFFER_PLACEMENT;

namespace {
sf_el_gx_ctrl_t g_sf_el_gx_ctrl;
const sf_el_gx_cfg_t g_sf_el_gx_cfg = {DISPLAY_HSIZE_PIXELS,        DISPLAY_VSIZE_PIXELS,
                                       GX_COLOR_FORMAT_565RGB,      g_display0_fb_background[0],
                                       g_display0_fb_background[1], DISPLAY_FRAMEBUFFER_BYTES};
} // namespace

const sf_el_gx_instance_t g_sf_el_gx = {&g_sf_el_gx_ctrl, &g_sf_el_gx_cfg, &g_sf_el_gx_on_sf_el_gx};
