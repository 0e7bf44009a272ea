// Low-power timers (AGT0, AGT1) behind the timer interface: the count source of each channel is
// chosen by the extension. Channel 1 can count channel 0's underflows.
#pragma once

#include "r_timer_api.h"

typedef enum e_agt_count_source {
    AGT_COUNT_SOURCE_PCLKB = 0,
    AGT_COUNT_SOURCE_SUBCLOCK = 6,
    AGT_COUNT_SOURCE_AGT0_UNDERFLOW = 5,
} agt_count_source_t;

typedef struct st_timer_on_agt_cfg {
    agt_count_source_t count_source;
} timer_on_agt_cfg_t;

extern const timer_api_t g_timer_on_agt;
