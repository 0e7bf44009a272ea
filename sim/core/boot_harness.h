// Boots of the simulated board. Each boot runs in a child process forked from a parent that never
// ran the firmware, so the firmware's globals start as they do after a reset: zero or their
// initial values. Non-volatile device contents live in files of the data folder (shared
// mappings), so they survive the child; a small no-init RAM survives a warm reset only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"

namespace sim {

enum class BootEnd : std::uint8_t {
    Running = 0,
    Deadline,      // the run reached its end time
    PowerCut,      // power failed
    WatchdogReset, // the watchdog expired: warm reset
    SoftwareReset, // the firmware reset the controller: warm reset
    Crashed,       // the process died otherwise (a host fault)
    Refused,       // never started: the parent was not clean or the no-init RAM does not fit
};

enum class ResetKind : std::uint8_t { PowerOn, Warm };

const char* boot_end_name(BootEnd end);

struct BootResult {
    BootEnd end = BootEnd::Crashed;
    Nanos virtual_time = 0; // time since power-on when the boot ended
    int exit_status = -1;   // the child's exit code, or the signal number when it was killed
    bool signaled = false;
};

// Variables placed in this section survive warm resets (see TLQ_NOINIT in the platform). A
// section larger than the harness keeps is an error: the boot is refused.
constexpr std::size_t kNoInitCapacity = 16 * 1024;

class BootHarness {
  public:
    explicit BootHarness(std::size_t report_capacity = 4u << 20,
                         std::size_t noinit_capacity = kNoInitCapacity);

    // Forks a child, prepares its no-init RAM for `kind`, runs `body` in it and ends the boot when
    // `body` returns (BootEnd::Deadline) or earlier (power cut, reset). Returns how it ended.
    //
    // The parent must be clean: its firmware memory at its reset values and no kernel run left in
    // it, so that the child starts as the controller does after a reset. Otherwise, or when the
    // no-init section does not fit, the boot is refused (BootEnd::Refused, the reason on stderr).
    BootResult boot(ResetKind kind, const std::function<void()>& body);

    // What the last child passed to boot_report().
    std::string report() const;

    // Cold boots fill the no-init RAM with bytes derived from this seed (the RAM's contents after
    // power-up are unknown; tests choose them).
    void set_cold_noinit_seed(std::uint32_t seed) { cold_seed_ = seed; }

  private:
    NvFile shared_;
    std::size_t report_capacity_;
    std::size_t noinit_capacity_;
    std::uint32_t cold_seed_ = 0x5EED1234u;
};

// Why a boot forked from this process would not start from a reset state, or nullptr when it
// would: the firmware's memory was changed, or a kernel run was left in the process.
const char* parent_not_clean_reason();
// Kept by the kernel: true from a kernel entry until the kernel is reset.
void note_kernel_in_use(bool in_use);
// Size of the firmware's no-init section.
std::size_t noinit_section_size();

// ----- inside a boot (the child) -----

bool in_boot();
ResetKind boot_reset_kind();
// How the previous boot of this harness ended (Running before the first): with a warm reset, the
// reason of the reset.
BootEnd previous_boot_end();
// Appends bytes to what the parent can read after the boot.
void boot_report(const void* data, std::size_t size);
void boot_report(const std::string& text);
// Ends the boot now: records the reason and the time, keeps the no-init RAM for a warm reset,
// and leaves the process without running anything else.
[[noreturn]] void end_boot(BootEnd why);

} // namespace sim
