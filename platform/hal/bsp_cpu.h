// CPU intrinsics the firmware uses: memory barriers, breakpoint, interrupt masking.
#pragma once

#include <stdint.h>

#if defined(TLQ_TARGET)

static inline void __DMB(void) {
    __asm volatile("dmb 0xF" ::: "memory");
}
static inline void __DSB(void) {
    __asm volatile("dsb 0xF" ::: "memory");
}
static inline void __ISB(void) {
    __asm volatile("isb 0xF" ::: "memory");
}
static inline void __NOP(void) {
    __asm volatile("nop");
}
static inline void __WFI(void) {
    __asm volatile("wfi");
}
#define __BKPT(value) __asm volatile("bkpt " #value)
// Masks every interrupt (PRIMASK); nothing the kernel does unmasks them again.
static inline void __disable_irq(void) {
    __asm volatile("cpsid i" ::: "memory");
}
// Spins for good (call it with interrupts masked): nothing runs until a reset.
static inline void tlq_cpu_spin_forever(void) {
    for (;;) {
        __asm volatile("nop");
    }
}

#else

// On the host every simulated thread runs on one host thread; a barrier orders the compiler's
// accesses the way the target's barrier orders the bus, and is an interrupt point.
void __DMB(void);
void __DSB(void);
void __ISB(void);
void __NOP(void);
// Waits for an interrupt (lets virtual time pass).
void __WFI(void);
// A breakpoint without a debugger stops the CPU: nothing runs until a watchdog resets it.
void tlq_cpu_breakpoint(void);
#define __BKPT(value) tlq_cpu_breakpoint()
// Masks every interrupt; no thread switch or interrupt happens until a reset.
void __disable_irq(void);
// Spins for good with interrupts masked: the simulated CPU stops, and only a hardware event (a
// watchdog) ends it.
void tlq_cpu_spin_forever(void);

#endif
