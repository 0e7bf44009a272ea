// Board support basics shared by every driver interface: status codes, CPU intrinsics, memory
// placement and register blocks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "bsp_cpu.h"
#include "ssp_err.h"
#include "tlq_register.h"

// Variables that keep their contents through a warm reset (watchdog or software reset); after a
// power-on they hold unknown bytes.
#if defined(TLQ_TARGET)
#define TLQ_NOINIT __attribute__((section(".noinit")))
#else
#define TLQ_NOINIT __attribute__((section("tlq_noinit")))
#endif

// Large buffers placed in the external SDRAM.
#if defined(TLQ_TARGET)
#define TLQ_SDRAM __attribute__((section(".sdram_noinit")))
#else
#define TLQ_SDRAM
#endif

// Functions that run from on-chip RAM (placed in a section the start-up copies there): code that
// runs while the code flash is erased or programmed, when nothing can be fetched from it.
#if defined(TLQ_TARGET)
#define TLQ_RAM_FUNC __attribute__((section(".code_in_ram"), noinline, long_call))
#else
#define TLQ_RAM_FUNC __attribute__((noinline))
#endif
