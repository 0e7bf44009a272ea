// Boots of the whole firmware with a scenario: work done in the boot before the kernel starts,
// actions at chosen virtual times (as hardware of the board or a person at the unit would do
// them), an optional extra thread standing in for a job of a thread that is not written yet, and
// a report made at the end of the run.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "synergy_gen/common_data.h"
#include "synergy_gen/hal_data.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/core/boot_harness.h"
#include "tx_api.h"

namespace tlq::test {

struct FirmwareScenario {
    sim::Nanos run_for = sim::kSecond;
    std::function<void()> before_start; // in the boot, after power-on, before the kernel starts
    std::vector<std::pair<sim::Nanos, std::function<void()>>> at; // actions at virtual times
    std::function<void()> extra_thread; // body of an extra thread (priority extra_priority)
    UINT extra_priority = 13;
    std::function<void()> at_end; // in the boot, at the end of the run (report from here)
};

namespace detail {

inline FirmwareScenario*& current_scenario() {
    static FirmwareScenario* s = nullptr;
    return s;
}

inline void extra_entry(ULONG) {
    current_scenario()->extra_thread();
    for (;;) {
        tx_thread_sleep(100);
    }
}

inline void define_with_extra(void* first_unused_memory) {
    tx_application_define(first_unused_memory);
    if (current_scenario()->extra_thread) {
        static TX_THREAD thread;
        static unsigned char stack[4096];
        tx_thread_create(&thread, "Scenario Job", extra_entry, 0, stack, sizeof(stack),
                         current_scenario()->extra_priority, current_scenario()->extra_priority, 1,
                         TX_AUTO_START);
    }
}

} // namespace detail

// Boots the firmware once with `scenario`; returns how the boot ended.
inline sim::BootResult boot_firmware(sim::BootHarness& harness, sim::ResetKind kind,
                                     FirmwareScenario scenario) {
    return harness.boot(kind, [&scenario, kind] {
        detail::current_scenario() = &scenario;
        tx_sim_reset();
        if (!sim::board().power_on(kind)) {
            sim::boot_report(std::string("power-on failed"));
            return;
        }
        if (scenario.before_start) {
            scenario.before_start();
        }
        for (auto& action : scenario.at) {
            sim::clock().schedule_hardware(
                action.first, 0, [](void* fn) { (*static_cast<std::function<void()>*>(fn))(); },
                &action.second, "scenario");
        }
        tx_sim_set_deadline(scenario.run_for);
        // Start-up code that never reaches the scheduler ends the boot at its end time.
        tx_sim_on_deadline_in_code([] {
            if (detail::current_scenario()->at_end) {
                detail::current_scenario()->at_end();
            }
            sim::end_boot(sim::BootEnd::Deadline);
        });
        g_ioport.p_api->init(&g_bsp_pin_cfg);
        tx_interrupt_control(TX_INT_DISABLE);
        tx_sim_kernel_enter(&detail::define_with_extra);
        if (scenario.at_end) {
            scenario.at_end();
        }
    });
}

// An action for FirmwareScenario::at: a PNG screenshot of the display into `file`.
inline std::pair<sim::Nanos, std::function<void()>> screenshot_at(sim::Nanos at, std::string file) {
    return {at, [file] {
                std::string error;
                if (!sim::board().lcd().save_png(file, &error)) {
                    sim::boot_report("screenshot-error " + error + "\n");
                }
            }};
}

// Reports of a boot as "key=value" lines.
inline void report_value(const std::string& key, long long value) {
    sim::boot_report(key + "=" + std::to_string(value) + "\n");
}

inline long long reported(const std::string& report, const std::string& key, long long missing = -999999) {
    const std::string tag = key + "=";
    std::size_t pos = 0;
    while ((pos = report.find(tag, pos)) != std::string::npos) {
        if (pos == 0 || report[pos - 1] == '\n') {
            return std::stoll(report.substr(pos + tag.size()));
        }
        pos += tag.size();
    }
    return missing;
}

} // namespace tlq::test
