#include "sim/core/boot_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// Bounds of the no-init section, provided by the linker when any object uses it.
extern std::uint8_t __start_tlq_noinit[] __attribute__((weak));
extern std::uint8_t __stop_tlq_noinit[] __attribute__((weak));
}

namespace sim {
namespace {

struct SharedState {
    BootEnd end;
    BootEnd previous_end; // how the boot before this one ended
    Nanos end_time;
    std::size_t report_size;
    std::size_t noinit_size;
    std::uint8_t noinit[kNoInitCapacity];
    // The report area follows.
};

SharedState* g_shared = nullptr;
std::size_t g_report_capacity = 0;
bool g_in_boot = false;
ResetKind g_reset_kind = ResetKind::PowerOn;

std::uint8_t* report_area() {
    return reinterpret_cast<std::uint8_t*>(g_shared + 1);
}

std::size_t noinit_size() {
    if (__start_tlq_noinit == nullptr || __stop_tlq_noinit == nullptr) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(__stop_tlq_noinit - __start_tlq_noinit);
    return size < kNoInitCapacity ? size : kNoInitCapacity;
}

void prepare_noinit(ResetKind kind, std::uint32_t seed) {
    const std::size_t size = noinit_size();
    if (size == 0) {
        return;
    }
    if (kind == ResetKind::Warm && g_shared->noinit_size == size) {
        std::memcpy(__start_tlq_noinit, g_shared->noinit, size);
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
    }
    return "?";
}

BootHarness::BootHarness(std::size_t report_capacity) : report_capacity_(report_capacity) {
    shared_.open_anonymous(sizeof(SharedState) + report_capacity, 0);
}

BootResult BootHarness::boot(ResetKind kind, const std::function<void()>& body) {
    auto* shared = reinterpret_cast<SharedState*>(shared_.data());
    shared->previous_end = shared->end;
    shared->end = BootEnd::Running;
    shared->end_time = 0;
    shared->report_size = 0;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        g_shared = shared;
        g_report_capacity = report_capacity_;
        g_in_boot = true;
        g_reset_kind = kind;
        prepare_noinit(kind, cold_seed_);
        body();
        end_boot(BootEnd::Deadline);
    }
    BootResult result;
    if (pid < 0) {
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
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
    return std::string(reinterpret_cast<const char*>(shared + 1), shared->report_size);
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
            const std::size_t size = noinit_size();
            std::memcpy(g_shared->noinit, __start_tlq_noinit, size);
            g_shared->noinit_size = size;
        }
    }
    std::fflush(nullptr);
    _exit(0);
}

} // namespace sim
