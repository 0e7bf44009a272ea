// Watchdog timer registers. Writing the control register once starts the counter; writing 0x00
// then 0xFF to the refresh register restarts it; the status register shows the counter.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg8_t WDTRR; // refresh: 0x00 then 0xFF
    uint8_t reserved0;
    tlq_reg16_t WDTCR; // control: time-out and clock division; starts the counter
    tlq_reg16_t WDTSR; // status: counter value in bits 13..0
    tlq_reg8_t WDTRCR; // reset control
    uint8_t reserved1;
    tlq_reg8_t WDTCSTPR; // count stop control
} R_WDT_Type;

static_assert(offsetof(R_WDT_Type, WDTCR) == 2 && offsetof(R_WDT_Type, WDTSR) == 4 &&
                  offsetof(R_WDT_Type, WDTRCR) == 6 && offsetof(R_WDT_Type, WDTCSTPR) == 8,
              "watchdog register layout");

#define WDT_REFRESH_FIRST ((uint8_t)0x00)
#define WDT_REFRESH_SECOND ((uint8_t)0xFF)

#if defined(TLQ_TARGET)
#define R_WDT ((R_WDT_Type*)0x40044200u)
#else
extern R_WDT_Type g_R_WDT_host;
#define R_WDT (&g_R_WDT_host)
#endif
