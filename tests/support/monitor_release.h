// For tests that stop the control timer to drive an output themselves: the control timer also
// releases the System Monitor once a second, and without it the monitor stops refreshing the
// watchdog, which then resets the unit. A timer interrupt of the test takes over that release.
#pragma once

#include "core/AppVariables.h"
#include "sim/core/virtual_clock.h"
#include "tx_api.h"

namespace tlq::test {

// From the next whole second of the boot on, once a second.
inline void release_monitor_each_second() {
    const sim::Nanos next = (sim::clock().now() / sim::kSecond + 1) * sim::kSecond;
    sim::clock().schedule(
        next, sim::kSecond, 0, [](void*) { tx_semaphore_ceiling_put(&g_system_monitor_semaphore, 1); },
        nullptr, "test monitor release");
}

} // namespace tlq::test
