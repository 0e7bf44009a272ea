// The file system's start on the host, counted for the start-up tests.
#include "fx_api.h"
#include "platform/fs/host/fx_host.h"

namespace {
unsigned g_initialize_count = 0;
const char* g_initialize_caller = "";
} // namespace

namespace tlq::host {
unsigned fx_system_initialize_count() {
    return g_initialize_count;
}
const char* fx_system_initialize_caller() {
    return g_initialize_caller;
}
void fx_host_reset() {
    g_initialize_count = 0;
    g_initialize_caller = "";
}
} // namespace tlq::host

extern "C" VOID fx_system_initialize(VOID) {
    ++g_initialize_count;
    const TX_THREAD* caller = tx_thread_identify();
    g_initialize_caller = caller != nullptr ? caller->tx_thread_name : "";
}
