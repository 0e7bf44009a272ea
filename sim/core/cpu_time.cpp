/*
 * cpu_wait and io_wait call two replaceable function pointers, which by default just move the
 * virtual clock by the duration. set_wait_functions installs others; passing nullptr restores the
 * default.
 */
#include "sim/core/cpu_time.h"

namespace sim {
namespace {

void advance_only(Nanos duration) {
    clock().advance_to(clock().now() + duration);
}

WaitFn g_cpu_wait = &advance_only;
WaitFn g_io_wait = &advance_only;

} // namespace

void cpu_wait(Nanos duration) {
    g_cpu_wait(duration);
}
void io_wait(Nanos duration) {
    g_io_wait(duration);
}

void set_wait_functions(WaitFn cpu, WaitFn io) {
    g_cpu_wait = cpu != nullptr ? cpu : &advance_only;
    g_io_wait = io != nullptr ? io : &advance_only;
}

} // namespace sim
