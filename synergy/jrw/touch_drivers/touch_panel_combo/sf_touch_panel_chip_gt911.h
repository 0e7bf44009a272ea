// Goodix GT911 reports. Registers have 16-bit addresses, sent most significant byte first:
//   0x8140 product identification, four bytes: "911" and NUL
//   0x814E touch status: bit 7 buffer ready, bits 3..0 number of touches; the host writes 0 to
//          it once it has read a report, and the chip writes no new report before that
//   0x814F first touch point, eight bytes: track id, x low, x high, y low, y high, size low,
//          size high, reserved
// Holding INT low while reset ends selects the address 0x5D.
#pragma once

#include "sf_touch_panel_v2_api.h"

#define GT911_REG_COORD_INFO 0x8140u
#define GT911_REG_TOUCH_INFO 0x814Eu
#define GT911_REG_TOUCH_1 0x814Fu

#define GT911_TOUCH_INFO_BUFFER_READY 0x80u
#define GT911_TOUCH_INFO_TOUCHES 0x0Fu

// Only `payloadGet` and `reset`: the combined driver installs them when it detects a GT911.
extern const sf_touch_panel_chip_api_t g_sf_touch_panel_chip_gt911;

// Waits for the touch interrupt and reads one report: DOWN when a finger lands, HOLD or MOVE
// while it stays, UP at the last position when it lifts, NONE when nothing touches, INVALID
// (previous report kept) when the chip had no report ready.
ssp_err_t gt911_payload_get(sf_touch_panel_chip_ctrl_t* p_ctrl, sf_touch_panel_v2_payload_t* p_payload);
// Reset with INT held low: the chip takes the address 0x5D.
ssp_err_t gt911_reset(sf_touch_panel_chip_ctrl_t* p_ctrl);
