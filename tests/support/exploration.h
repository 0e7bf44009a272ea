// Scenarios run under the schedule exploration (platform/kernel/host/tx_sim.h): the seeds a test
// runs its scenario under, threads of a fresh kernel in this process, and the slack that times
// measured after firmware code need when that code costs CPU time.
//
// A test that guards a publication between threads runs its scenario once per seed:
//
//     for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
//         SCOPED_TRACE(seed);
//         tlq::test::run_on_threads(seed, 2 * sim::kSecond, [](void*) { ...create the threads... });
//         EXPECT_EQ(0u, torn_reads);
//     }
//
// In the exploration build (scripts/explore.sh) each seed gives its own interleaving of the
// firmware's code; in other builds the scenario runs with the default preemption model.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/host/tx_sim.h"
#include "sim/core/firmware_state.h"
#include "tx_api.h"

namespace tlq::test {

// `count` seeds (TLQ_EXPLORE_SEEDS overrides it in the exploration build), starting at
// TLQ_EXPLORE_SEED (1 when unset), so that a run of the suite under another seed also moves the
// seeds of these scenarios.
inline std::vector<std::uint64_t> exploration_seeds(unsigned count = 8) {
    std::uint64_t first = 1;
    if (const char* text = std::getenv("TLQ_EXPLORE_SEED");
        text != nullptr && std::strcmp(text, "off") != 0) {
        first = std::strtoull(text, nullptr, 0);
    }
    if (!tx_sim_explore_built()) {
        count = 1; // the default model has nothing to explore: one run checks the scenario itself
    } else if (const char* text = std::getenv("TLQ_EXPLORE_SEEDS"); text != nullptr) {
        count = static_cast<unsigned>(std::strtoul(text, nullptr, 0));
    }
    std::vector<std::uint64_t> seeds;
    for (unsigned i = 0; i < count; ++i) {
        seeds.push_back(first + i);
    }
    return seeds;
}

// Runs a scenario in this process: a fresh kernel over the firmware's memory at its reset values,
// exploring with `seed`, the objects and threads of `define`, until `run_for`.
inline void run_on_threads(std::uint64_t seed, sim::Nanos run_for, void (*define)(void*)) {
    tx_sim_reset();
    sim::reset_firmware_state();
    tx_sim_explore(seed);
    tx_sim_set_deadline(run_for);
    tx_sim_kernel_enter(define);
    tx_sim_reset();
    tx_sim_explore_off();
}

// A thread of a scenario, with its stack.
struct ScenarioThread {
    TX_THREAD tcb;
    unsigned char stack[4096];

    UINT start(const char* name, UINT priority, void (*entry)(ULONG), ULONG input = 0) {
        tcb = TX_THREAD{};
        return tx_thread_create(&tcb, name, entry, input, stack, sizeof(stack), priority, priority, 1,
                                TX_AUTO_START);
    }
};

// CPU time a loop of test code spends between its calls of firmware code, so that virtual time
// moves in the default model, where only interrupt points let it; the exploration build lets the
// firmware's own code spend it.
inline void spend_loop_time() {
    if (!tx_sim_explore_built()) {
        tx_sim_busy(sim::kMicrosecond);
    }
}

// How late a time measured after firmware code ran may be when exploring, where the code costs CPU
// time; nothing otherwise.
inline sim::Nanos code_time_slack() {
    return tx_sim_explore_built() ? sim::kMillisecond : 0;
}

} // namespace tlq::test
