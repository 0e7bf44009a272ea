// Reset status flags of the system block: which reset started the current run. A flag reads 1
// after its reset until the firmware writes 0 to it; a power-on clears them all.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg16_t RSTSR1; // bit 0 independent watchdog, bit 1 watchdog, bit 2 software reset
} R_RESET_STATUS_Type;

#define R_RSTSR1_IWDTRF 0x0001u
#define R_RSTSR1_WDTRF 0x0002u
#define R_RSTSR1_SWRF 0x0004u

#if defined(TLQ_TARGET)
#define R_RESET_STATUS ((R_RESET_STATUS_Type*)0x4001E0C0u)
#else
extern R_RESET_STATUS_Type g_R_RESET_STATUS_host;
#define R_RESET_STATUS (&g_R_RESET_STATUS_host)
#endif
