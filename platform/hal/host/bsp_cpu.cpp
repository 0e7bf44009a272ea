#include <atomic>

#include "bsp_cpu.h"
#include "platform/kernel/host/tx_sim.h"

void __DMB(void) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
void __DSB(void) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
void __ISB(void) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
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
