// Smallest boot that exercises the kernel: the eight application threads with their priorities,
// each sleeping in a loop.
#include "tx_api.h"

namespace {

struct BootThread {
    const char* name;
    UINT priority;
    ULONG sleep_ticks;
};

constexpr BootThread kThreads[] = {
    {"HMI Display Thread", 5, 10},     {"Comm Interface PCB RS485", 7, 1}, {"Control Thread", 6, 100},
    {"System Monitor Thread", 8, 100}, {"Misc Thread", 11, 1},             {"USB Thread", 13, 5},
    {"SD Card Thread", 14, 10},        {"Door Switch Thread", 16, 5},
};
constexpr unsigned kThreadCount = sizeof(kThreads) / sizeof(kThreads[0]);

TX_THREAD gBootThreads[kThreadCount];
unsigned char gBootStacks[kThreadCount][1024];

void bootThreadEntry(ULONG index) {
    for (;;) {
        tx_thread_sleep(kThreads[index].sleep_ticks);
    }
}

}  // namespace

int main(void) {
    tx_kernel_enter();
    return 0;
}

void tx_application_define(void* first_unused_memory) {
    (void)first_unused_memory;
    for (unsigned i = 0; i < kThreadCount; ++i) {
        tx_thread_create(&gBootThreads[i], kThreads[i].name, bootThreadEntry, i, gBootStacks[i],
                         sizeof(gBootStacks[i]), kThreads[i].priority, kThreads[i].priority, 1, TX_AUTO_START);
    }
}
