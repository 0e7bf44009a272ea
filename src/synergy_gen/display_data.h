// The display: the LCD controller (800 x 480, RGB565 in and out) with its two frame buffers in
// SDRAM, and the GUI layer's adaptation instance `g_sf_el_gx` that draws into them.
#pragma once

#include <stdint.h>

#include "sf_el_gx_api.h"

#define DISPLAY_HSIZE_PIXELS 800u
#define DISPLAY_VSIZE_PIXELS 480u
#define DISPLAY_FRAMEBUFFER_BYTES (DISPLAY_HSIZE_PIXELS * DISPLAY_VSIZE_PIXELS * 2u) // 768000

// The frame buffers, in their own SDRAM section.
extern uint16_t g_display0_fb_background[2][DISPLAY_HSIZE_PIXELS * DISPLAY_VSIZE_PIXELS];

extern const sf_el_gx_instance_t g_sf_el_gx;
