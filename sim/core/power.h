// Power cuts of the simulated board: at a virtual instant, or at the k-th erase or write of a
// chosen non-volatile device, optionally tearing that operation.
//
// A device asks before every change of its non-volatile contents; the answer says whether to do
// it, to skip it, or to do only part of it. When the cut happens the boot ends at once, exactly
// as the process running the firmware would lose its power: nothing after it runs.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

enum class NvDevice : std::uint8_t { DataFlash, QspiNor, SdCard, NvRam, CodeFlash, UsbDrive, Count };
enum class NvOp : std::uint8_t { Write, Erase };

struct PowerCutPlan {
    bool armed = false;
    NvDevice device = NvDevice::DataFlash;
    bool count_writes = true;
    bool count_erases = true;
    // The counted operation of this boot at which power fails, from 1. The operation itself
    // does not happen, unless `tear` says it happens in part.
    std::uint64_t at_operation = 0;
    bool tear = false;
    // Or a virtual instant since power-on (kNever for none).
    Nanos at_time = kNever;
};

enum class NvDecision : std::uint8_t {
    Proceed,
    Cut,  // power fails before the operation: call power_cut_now() without changing anything
    Tear, // change part of what the operation covers, then call power_cut_now()
};

class PowerSupply {
  public:
    void set_plan(const PowerCutPlan& plan) { plan_ = plan; }
    const PowerCutPlan& plan() const { return plan_; }

    // Asked by a device before each non-volatile erase or write.
    NvDecision before(NvDevice device, NvOp op);
    std::uint64_t operations(NvDevice device, NvOp op) const {
        return counts_[static_cast<int>(device)][static_cast<int>(op)];
    }

    // Starts this boot's counting and arms a timed cut.
    void power_on();
    // Ends the boot here, as a loss of power. Devices with an operation in progress (a transfer
    // half clocked out) finish the part done until now first, through their cut hooks.
    [[noreturn]] void power_cut_now();
    using CutHook = void (*)(void* context);
    // Hooks live for the boot: power_on() forgets them.
    void add_cut_hook(CutHook hook, void* context);

  private:
    static constexpr int kMaxHooks = 4;
    struct Hook {
        CutHook fn;
        void* context;
    };
    Hook hooks_[kMaxHooks] = {};
    int hook_count_ = 0;
    bool cutting_ = false;
    PowerCutPlan plan_;
    std::uint64_t counted_ = 0;
    std::uint64_t counts_[static_cast<int>(NvDevice::Count)][2] = {};
};

PowerSupply& power();

} // namespace sim
