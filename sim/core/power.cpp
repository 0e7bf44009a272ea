/*
 * Counts every non-volatile erase and write per device and picks, from the armed plan, the counted
 * operation at which power fails. power_on() starts each boot's counts and hooks and schedules a
 * timed cut as a hardware event; power_cut_now() runs the hooks, then ends the boot.
 */
#include "sim/core/power.h"

#include "sim/core/boot_harness.h"

namespace sim {

PowerSupply& power() {
    static PowerSupply instance;
    return instance;
}

NvDecision PowerSupply::before(NvDevice device, NvOp op) {
    ++counts_[static_cast<int>(device)][static_cast<int>(op)];
    if (!plan_.armed || plan_.at_operation == 0 || device != plan_.device) {
        return NvDecision::Proceed;
    }
    const bool counts = op == NvOp::Write ? plan_.count_writes : plan_.count_erases;
    // counted_ advances only for the planned device and kind: with at_operation 3 and only writes
    // counted, the third write of that device is cut.
    if (!counts || ++counted_ != plan_.at_operation) {
        return NvDecision::Proceed;
    }
    return plan_.tear ? NvDecision::Tear : NvDecision::Cut;
}

void PowerSupply::add_cut_hook(CutHook hook, void* context) {
    if (hook_count_ < kMaxHooks) {
        hooks_[hook_count_++] = Hook{hook, context};
    }
}

void PowerSupply::power_on() {
    hook_count_ = 0;
    cutting_ = false;
    counted_ = 0;
    for (auto& device : counts_) {
        device[0] = device[1] = 0;
    }
    if (plan_.armed && plan_.at_time != kNever) {
        clock().schedule_hardware(
            plan_.at_time, 0, [](void*) { power().power_cut_now(); }, nullptr, "power cut");
    }
}

void PowerSupply::power_cut_now() {
    // A hook may itself reach a device that asks before a change: that change is not made.
    if (!cutting_) {
        // cutting_ stays set until the next power_on(), so a nested cut from a hook skips the
        // hooks and goes straight to end_boot.
        cutting_ = true;
        for (int i = 0; i < hook_count_; ++i) {
            hooks_[i].fn(hooks_[i].context);
        }
    }
    end_boot(BootEnd::PowerCut);
}

} // namespace sim
