#include <atomic>

#include "bsp_cpu.h"
#include "platform/kernel/host/tx_sim.h"

// A barrier is an interrupt point: the board takes a pending interrupt at any instruction, so the
// order a barrier establishes is also where another thread may run.
void __DMB(void) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    tx_sim_explore_point();
}
void __DSB(void) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    tx_sim_explore_point();
}
void __ISB(void) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tx_sim_explore_point();
}
void __NOP(void) {}
void __WFI(void) {
    tx_sim_busy(sim::kMillisecond);
}
void tlq_cpu_breakpoint(void) {
    tx_sim_halt_cpu();
}
void __disable_irq(void) {
    (void)tx_interrupt_control(TX_INT_DISABLE);
}
void tlq_cpu_spin_forever(void) {
    for (;;) {
        tx_sim_halt_cpu();
    }
}
