/*
 * Runs each boot in a forked child and passes results back through one anonymous shared mapping,
 * laid out as a SharedState header, then noinit_capacity bytes of saved no-init RAM, then the
 * report. The parent refuses when its firmware memory is not pristine, when a kernel run is held,
 * or when the no-init section does not fit. Otherwise it resets the header, forks and waits. The
 * child restores or fills its no-init section, runs the body and always leaves through end_boot.
 * end_boot records the reason and the clock time, saves the no-init RAM when a warm reset ends the
 * boot, and exits. The parent turns a child still marked Running, a signal or a nonzero exit into
 * Crashed.
 */
#include "sim/core/boot_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/core/firmware_state.h"

extern "C" {
// Bounds of the no-init section, provided by the linker when any object uses it.
extern std::uint8_t __start_tlq_noinit[] __attribute__((weak));
// Weak declarations: when no object uses the section, both bounds are null and the section size
// reads as zero.
extern std::uint8_t __stop_tlq_noinit[] __attribute__((weak));
}

namespace sim {
namespace {

// The area shared with the children: this header, the no-init RAM kept across a warm reset,
// then the report.
struct SharedState {
    BootEnd end;
    BootEnd previous_end; // how the boot before this one ended
    Nanos end_time;
    std::size_t report_size;
    std::size_t noinit_size;
    std::size_t noinit_capacity;
};

// Set only in the child after the fork. In the parent `g_shared` stays null, so boot_report does
// nothing there and previous_boot_end gives Running.
SharedState* g_shared = nullptr;
std::size_t g_report_capacity = 0;
bool g_in_boot = false;
bool g_kernel_in_use = false;
ResetKind g_reset_kind = ResetKind::PowerOn;

std::uint8_t* noinit_area(SharedState* shared) {
    return reinterpret_cast<std::uint8_t*>(shared + 1);
}

std::uint8_t* report_area() {
    return noinit_area(g_shared) + g_shared->noinit_capacity;
}

// A warm reset restores the saved bytes only when their size matches the section. Otherwise, as on
// power-on or when nothing was saved, the section is filled from a 32-bit xorshift. Seed 0 becomes
// 1 because the xorshift would stay at zero. A given seed gives the same bytes on every cold boot.
void prepare_noinit(ResetKind kind, std::uint32_t seed) {
    const std::size_t size = noinit_section_size();
    if (size == 0) {
        return;
    }
    if (kind == ResetKind::Warm && g_shared->noinit_size == size) {
        std::memcpy(__start_tlq_noinit, noinit_area(g_shared), size);
        return;
    }
    std::uint32_t x = seed ? seed : 1u;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        __start_tlq_noinit[i] = static_cast<std::uint8_t>(x);
    }
}

} // namespace

std::size_t noinit_section_size() {
    if (__start_tlq_noinit == nullptr || __stop_tlq_noinit == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(__stop_tlq_noinit - __start_tlq_noinit);
}

void note_kernel_in_use(bool in_use) {
    g_kernel_in_use = in_use;
}

const char* parent_not_clean_reason() {
    if (!firmware_state_pristine()) {
        return "this process has run firmware code, so its firmware memory is not at reset "
               "(reset it with sim::reset_firmware_state, or run the code inside a boot)";
    }
    if (g_kernel_in_use) {
        return "this process holds a kernel run (tx_sim_reset ends it)";
    }
    return nullptr;
}

const char* boot_end_name(BootEnd end) {
    switch (end) {
    case BootEnd::Running:
        return "running";
    case BootEnd::Deadline:
        return "deadline";
    case BootEnd::PowerCut:
        return "power cut";
    case BootEnd::WatchdogReset:
        return "watchdog reset";
    case BootEnd::SoftwareReset:
        return "software reset";
    case BootEnd::Crashed:
        return "crashed";
    case BootEnd::Refused:
        return "refused";
    }
    return "?";
}

BootHarness::BootHarness(std::size_t report_capacity, std::size_t noinit_capacity)
    : report_capacity_(report_capacity), noinit_capacity_(noinit_capacity) {
    // The capacity is written into the header so the child can find where the report begins.
    shared_.open_anonymous(sizeof(SharedState) + noinit_capacity + report_capacity, 0);
    reinterpret_cast<SharedState*>(shared_.data())->noinit_capacity = noinit_capacity;
}

BootResult BootHarness::boot(ResetKind kind, const std::function<void()>& body) {
    auto* shared = reinterpret_cast<SharedState*>(shared_.data());
    if (const char* why = parent_not_clean_reason()) {
        std::fprintf(stderr, "boot harness: boot refused: %s\n", why);
        return BootResult{BootEnd::Refused};
    }
    if (noinit_section_size() > noinit_capacity_) {
        std::fprintf(
            stderr,
            "boot harness: boot refused: the no-init section holds %zu bytes, the harness keeps %zu\n",
            noinit_section_size(), noinit_capacity_);
        return BootResult{BootEnd::Refused};
    }
    // The last child's end moves to `previous_end`, where the next child reads it through
    // previous_boot_end.
    shared->previous_end = shared->end;
    shared->end = BootEnd::Running;
    shared->end_time = 0;
    shared->report_size = 0;
    // Flushing before the fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        g_shared = shared;
        g_report_capacity = report_capacity_;
        g_in_boot = true;
        g_reset_kind = kind;
        prepare_noinit(kind, cold_seed_);
        // end_boot never returns, so the child never reaches the parent's code below.
        body();
        end_boot(BootEnd::Deadline);
    }
    BootResult result;
    // A failed fork returns the default result: Crashed, exit status -1.
    if (pid < 0) {
        return result;
    }
    int status = 0;
    // Retries until waitpid succeeds.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child still marked Running left without calling end_boot.
    result.end = shared->end == BootEnd::Running ? BootEnd::Crashed : shared->end;
    result.virtual_time = shared->end_time;
    result.signaled = WIFSIGNALED(status);
    result.exit_status = result.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    if (result.signaled || result.exit_status != 0) {
        result.end = BootEnd::Crashed;
    }
    return result;
}

std::string BootHarness::report() const {
    const auto* shared = reinterpret_cast<const SharedState*>(shared_.data());
    const char* area = reinterpret_cast<const char*>(shared + 1) + shared->noinit_capacity;
    return std::string(area, shared->report_size);
}

bool in_boot() {
    return g_in_boot;
}
ResetKind boot_reset_kind() {
    return g_reset_kind;
}
BootEnd previous_boot_end() {
    return g_shared != nullptr ? g_shared->previous_end : BootEnd::Running;
}

// Truncates to the room left and drops the rest. With 10 bytes left and 100 passed, 10 are copied.
void boot_report(const void* data, std::size_t size) {
    if (g_shared == nullptr) {
        return;
    }
    const std::size_t room = g_report_capacity - g_shared->report_size;
    const std::size_t n = size < room ? size : room;
    std::memcpy(report_area() + g_shared->report_size, data, n);
    g_shared->report_size += n;
}

void boot_report(const std::string& text) {
    boot_report(text.data(), text.size());
}

// Other ends keep the earlier saved copy, and prepare_noinit uses the copy only for a warm reset.
// _exit skips exit handlers and static destructors, and it does not flush stdio, so the streams
// are flushed first.
void end_boot(BootEnd why) {
    if (!g_in_boot) {
        std::fprintf(stderr, "board: %s outside a boot; boots that can end early must run in BootHarness\n",
                     boot_end_name(why));
        std::abort();
    }
    if (g_shared != nullptr) {
        g_shared->end = why;
        g_shared->end_time = clock().now();
        if (why == BootEnd::WatchdogReset || why == BootEnd::SoftwareReset) {
            const std::size_t size = noinit_section_size();
            std::memcpy(noinit_area(g_shared), __start_tlq_noinit, size);
            g_shared->noinit_size = size;
        }
    }
    std::fflush(nullptr);
    _exit(0);
}

} // namespace sim
