// The Cortex-M system control block's application interrupt and reset control register: a write
// with the key and SYSRESETREQ resets the whole microcontroller.
#pragma once

#include <stdint.h>

#include "tlq_register.h"

#define SCB_AIRCR_VECTKEY 0x05FA0000u
#define SCB_AIRCR_VECTKEY_MASK 0xFFFF0000u
#define SCB_AIRCR_PRIGROUP_MASK 0x00000700u
#define SCB_AIRCR_SYSRESETREQ 0x00000004u

#if defined(TLQ_TARGET)
#define SCB_AIRCR (*(tlq_reg32_t*)0xE000ED0Cu)
#else
extern tlq_reg32_t g_scb_aircr_host;
#define SCB_AIRCR (g_scb_aircr_host)
#endif
