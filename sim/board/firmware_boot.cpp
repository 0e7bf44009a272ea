#include "sim/board/firmware_boot.h"

#include <cstdio>
#include <cstdlib>

#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/core/boot_harness.h"

// The firmware's main, renamed when built for the host.
int tlq_firmware_main();

namespace sim {

void run_firmware(ResetKind kind, const FirmwareRun& run) {
    tx_sim_reset();
    if (!board().power_on(kind)) {
        std::fprintf(stderr, "board: cannot use data folder %s\n", board().config().data_dir.c_str());
        std::exit(2);
    }
    if (run.at_power_on) {
        run.at_power_on();
    }
    static std::function<void()> each_second;
    each_second = run.each_second;
    if (each_second) {
        clock().schedule_hardware(
            kSecond, kSecond, [](void*) { each_second(); }, nullptr, "each second");
    }
    tx_sim_set_deadline(run.run_for);
    // Start-up code that never reaches the scheduler (a wait that never ends before the watchdog
    // runs) ends the boot at its end time, as a boot that reached it.
    static const FirmwareRun* current_run;
    current_run = &run;
    if (in_boot()) {
        tx_sim_on_deadline_in_code([] {
            if (current_run->at_end) {
                current_run->at_end();
            }
            end_boot(BootEnd::Deadline);
        });
    }
    tlq_firmware_main();
    if (run.at_end) {
        run.at_end();
    }
}

} // namespace sim
