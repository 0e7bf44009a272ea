/*
 * Models the SDRAM controller's registers and the memory behind it. write() checks each step
 * against the flags set by earlier steps and records any step out of order as a problem, but still
 * carries it out; each step sets the status bits and a count of busy reads. read() counts those
 * reads down on the status register. The memory is a single host mapping, reserved once with no
 * access: enabling access makes it readable and writable, and power_on() replaces it with fresh
 * zero pages.
 */
#include "sim/devices/sdram_controller.h"

#include <sys/mman.h>

namespace sim {
namespace {

// Status bits naming the step the controller is busy with.
constexpr std::uint8_t kStatusModeSet = 0x01;
constexpr std::uint8_t kStatusInitialising = 0x08;
constexpr std::uint8_t kStatusSetup = 0x10;

// Reserved once per process by the static initialiser; MAP_NORESERVE keeps the 32 MiB from being
// committed up front. If the mapping fails, every memory operation is skipped.
std::uint8_t* reserve_sdram() {
    static std::uint8_t* base = [] {
        void* p = mmap(nullptr, SdramController::kSize, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }();
    return base;
}

} // namespace

// Only the status register is computed; other offsets return the value the caller holds. With the
// default of 3 busy reads, the first three status reads after a step return its bits and the
// fourth returns 0.
std::uint32_t SdramController::read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
    (void)bytes;
    if (offset != kSDSR) {
        return stored;
    }
    if (busy_left_ == 0) {
        return 0;
    }
    --busy_left_;
    return status_;
}

std::uint32_t SdramController::write(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    (void)bytes;
    // Recorded before the switch, so the step still takes effect and restarts the busy count.
    if ((offset == kSDIR || offset == kSDICR || offset == kSDMOD) && is_busy()) {
        problem("initialisation step started while the controller is busy");
    }
    switch (offset) {
    case kSDIR:
        if (initialised_) {
            problem("initialisation register written after the initialisation sequence");
        }
        init_ = static_cast<std::uint16_t>(value);
        busy(kStatusSetup);
        break;
    case kSDICR:
        // Only the start bit matters; the sequence counts as done at once, and the busy count
        // stands in for its duration.
        if ((value & 1u) != 0) {
            if (enabled_) {
                problem("initialisation sequence started while access is enabled");
            }
            initialised_ = true;
            busy(kStatusInitialising);
        }
        return 0; // the start bit clears itself
    case kSDMOD:
        if (!initialised_) {
            problem("mode register set before the initialisation sequence");
        }
        if (enabled_) {
            problem("mode register set while access is enabled");
        }
        mode_ = static_cast<std::uint16_t>(value);
        mode_set_ = true;
        busy(kStatusModeSet);
        break;
    case kSDCCR:
        if ((value & 1u) != 0 && is_busy()) {
            problem("access enabled while the controller is busy");
        }
        control_ = static_cast<std::uint8_t>(value);
        // Only a change of the enable bit acts: enabling checks the earlier steps and opens the
        // mapping, and disabling closes it again so host accesses fault.
        if ((value & 1u) != 0 && !enabled_) {
            if (!initialised_ || !mode_set_ || !refresh_enabled_) {
                problem("access enabled before the device was initialised and refreshed");
            }
            enabled_ = true;
            if (memory_ != nullptr) {
                mprotect(memory_, kSize, PROT_READ | PROT_WRITE);
            }
        } else if ((value & 1u) == 0 && enabled_) {
            enabled_ = false;
            if (memory_ != nullptr) {
                mprotect(memory_, kSize, PROT_NONE);
            }
        }
        // Any control write that leaves access disabled counts as a set-up step; enabling starts
        // no busy period.
        if (!enabled_) {
            busy(kStatusSetup);
        }
        break;
    case kSDCMOD:
    // The values of these registers are not kept; a write only starts a busy period.
    case kSDAMOD:
        if (enabled_) {
            problem("bus set-up changed while access is enabled");
        }
        busy(kStatusSetup);
        break;
    case kSDTR:
        timing_ = value;
        break;
    case kSDADR:
        address_multiplex_ = static_cast<std::uint8_t>(value);
        break;
    case kSDRFCR:
        refresh_ = static_cast<std::uint16_t>(value);
        break;
    // Refresh must be on before access can be enabled without a problem being recorded.
    case kSDRFEN:
        refresh_enabled_ = (value & 1u) != 0;
        break;
    default:
        break;
    }
    return value;
}

// Mapping again at the same address with MAP_FIXED drops the old pages, so the contents read as
// zero once enabled while memory() keeps the same pointer. The busy read count is kept; everything
// else returns to its reset state.
void SdramController::power_on() {
    memory_ = reserve_sdram();
    if (memory_ != nullptr) {
        // A fresh mapping: what the SDRAM held before power-on is gone.
        mmap(memory_, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
    }
    busy_left_ = 0;
    status_ = 0;
    enabled_ = false;
    initialised_ = false;
    mode_set_ = false;
    refresh_enabled_ = false;
    control_ = 0;
    mode_ = 0;
    timing_ = 0;
    refresh_ = 0;
    init_ = 0;
    address_multiplex_ = 0;
    problems_.clear();
}

} // namespace sim
