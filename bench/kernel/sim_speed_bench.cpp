// Speed of the simulation: virtual seconds per wall second with the system's eight threads at
// their priorities and sleeps, the 1 ms timer interrupt and the 10 ms control timer that releases
// two one-second loops.
#include <benchmark/benchmark.h>

#include "platform/kernel/host/tx_sim.h"
#include "tx_api.h"

namespace {

// One simulated thread: its name, its priority (used as both priority and preemption threshold),
// and either a sleep period in ticks or 0 for a thread that instead waits on a semaphore released
// once a virtual second.
struct BenchThread {
    const char* name;
    UINT priority;
    ULONG sleep_ticks; // 0: waits on a one-second semaphore
};

constexpr BenchThread kThreads[] = {
    {"HMI Display Thread", 5, 10}, {"Comm Interface PCB RS485", 7, 1},
    {"Control Thread", 6, 0},      {"System Monitor Thread", 8, 0},
    {"Misc Thread", 11, 1},        {"USB Thread", 13, 5},
    {"SD Card Thread", 14, 10},    {"Door Switch Thread", 16, 5},
};
// Eight threads, counted from the table so the arrays below stay the same length.
constexpr unsigned kCount = sizeof(kThreads) / sizeof(kThreads[0]);

TX_THREAD g_threads[kCount];
unsigned char g_stacks[kCount][1024];
TX_SEMAPHORE g_control_sem;
TX_SEMAPHORE g_monitor_sem;
unsigned g_ms_ticks;
unsigned g_control_count;

// index is the thread's position in kThreads, passed in by tx_thread_create; index 2 waits on
// g_control_sem and the other semaphore thread (index 3) on g_monitor_sem.
void entry(ULONG index) {
    for (;;) {
        if (kThreads[index].sleep_ticks != 0) {
            tx_thread_sleep(kThreads[index].sleep_ticks);
        } else {
            tx_semaphore_get(index == 2 ? &g_control_sem : &g_monitor_sem, TX_WAIT_FOREVER);
            tx_thread_sleep(1);
        }
    }
}

// Kernel entry callback: both semaphores are created first, with count 0, so each exists before
// any thread that takes it is started.
void define(void*) {
    tx_semaphore_create(&g_control_sem, "ProcessPidSemaphore", 0);
    tx_semaphore_create(&g_monitor_sem, "SystemMonitorSemaphore", 0);
    for (unsigned i = 0; i < kCount; ++i) {
        tx_thread_create(&g_threads[i], kThreads[i].name, entry, i, g_stacks[i], sizeof(g_stacks[i]),
                         kThreads[i].priority, kThreads[i].priority, 1, TX_AUTO_START);
    }
    sim::clock().schedule(
        sim::kMillisecond, sim::kMillisecond, 1, [](void*) { ++g_ms_ticks; }, nullptr, "1 ms");
    // Fires at 7 ms and then every 10 ms; every 100th firing (one virtual second) releases both
    // loops, and the ceiling of 1 keeps an unconsumed release from stacking a second count.
    sim::clock().schedule(
        7 * sim::kMillisecond, 10 * sim::kMillisecond, 0,
        [](void*) {
            if (++g_control_count % 100 == 0) {
                tx_semaphore_ceiling_put(&g_monitor_sem, 1);
                tx_semaphore_ceiling_put(&g_control_sem, 1);
            }
        },
        nullptr, "control timer");
}

// Each iteration resets the kernel and zeroes the thread and semaphore objects so they can be
// created again; only the kernel run up to the 100-second deadline is timed, and the rate counter
// credits 100 virtual seconds per iteration.
void BM_VirtualSecondsPerWallSecond(benchmark::State& state) {
    const sim::Nanos slice = 100 * sim::kSecond;
    for (auto _ : state) {
        state.PauseTiming();
        tx_sim_reset();
        for (auto& t : g_threads) {
            t = TX_THREAD{};
        }
        g_control_sem = TX_SEMAPHORE{};
        g_monitor_sem = TX_SEMAPHORE{};
        tx_sim_set_deadline(slice);
        state.ResumeTiming();
        tx_sim_kernel_enter(&define);
    }
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VirtualSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
