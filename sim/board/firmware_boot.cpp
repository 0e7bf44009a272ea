#include "sim/board/firmware_boot.h"

#include <cstdio>
#include <cstdlib>

#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"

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
    tlq_firmware_main();
    if (run.at_end) {
        run.at_end();
    }
}

} // namespace sim
