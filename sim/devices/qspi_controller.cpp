#include "sim/devices/qspi_controller.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// One address range per process for the window, so that the pointer the firmware gets stays
// valid across boots.
std::uint8_t* reserve_window() {
    static std::uint8_t* base = [] {
        void* p =
            mmap(nullptr, QspiNor::kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }();
    return base;
}

// A window left as it was would read where the bus faults, or fault where it reads: the run would
// go on as no board does, so it stops here.
[[noreturn]] void window_failed(const char* what) {
    std::fprintf(stderr, "tlq-sim: the QSPI memory window could not be %s (%s); the simulation stops\n", what,
                 std::strerror(errno));
    std::abort();
}

} // namespace

bool QspiController::attach_window(const std::string& path) {
    window_ = reserve_window();
    if (window_ == nullptr) {
        return false;
    }
    if (window_fd_ >= 0) {
        ::close(window_fd_);
    }
    window_fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (window_fd_ < 0) {
        return false;
    }
    window_zeros_mapped_ = true; // force the file mapping below
    apply_window_protection();
    return true;
}

void QspiController::apply_window_protection() {
    if (window_ == nullptr || window_fd_ < 0) {
        return;
    }
    if (!direct_) {
        if (window_zeros_mapped_) {
            remap_window(PROT_READ, MAP_SHARED | MAP_FIXED, window_fd_,
                         "mapped readable for ROM access mode");
            window_zeros_mapped_ = false;
        } else {
            protect_window(PROT_READ, "made readable for ROM access mode");
        }
        return;
    }
    if (direct_window_ == DirectModeWindow::Zeros) {
        remap_window(PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1,
                     "mapped to zeros for direct-communication mode");
        window_zeros_mapped_ = true;
    } else {
        // A fresh inaccessible mapping of the file rather than a protection change: it drops the
        // pages the firmware read through the window, so that the protection changes to come
        // (the firmware switches modes around every command) only touch the pages read in
        // between, not every page ever read.
        remap_window(PROT_NONE, MAP_SHARED | MAP_FIXED, window_fd_,
                     "mapped inaccessible for direct-communication mode");
        window_zeros_mapped_ = false;
    }
}

void* QspiController::mmap_window(void* at, std::size_t size, int protection, int flags, int fd) {
    return mmap(at, size, protection, flags, fd, 0);
}

void QspiController::remap_window(int protection, int flags, int fd, const char* what) {
    if (map_window_(window_, QspiNor::kSize, protection, flags, fd) == MAP_FAILED) {
        window_failed(what);
    }
}

void QspiController::protect_window(int protection, const char* what) {
    if (mprotect(window_, QspiNor::kSize, protection) != 0) {
        window_failed(what);
    }
}

void QspiController::set_direct(bool direct) {
    if (direct == direct_) {
        return;
    }
    direct_ = direct;
    ++stats_.mode_switches;
    apply_window_protection();
}

void QspiController::end_command() {
    if (selected_) {
        chip_.deselect();
        selected_ = false;
        busy_polls_ = busy_polls_setting_;
    }
}

std::uint32_t QspiController::read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
    (void)bytes;
    if (stopped_) {
        ++stats_.accesses_while_stopped;
        return 0;
    }
    switch (offset) {
    case kSFMCOM:
        if (!direct_) {
            return 0;
        }
        if (!selected_) {
            chip_.select();
            selected_ = true;
        }
        return chip_.transfer(0xFF);
    case kSFMCMD:
        return direct_ ? 1u : 0u;
    case kSFMCST:
        if (busy_polls_ > 0) {
            --busy_polls_;
            return cst_ | 1u;
        }
        return cst_;
    case kSFMSDC: {
        ++xip_status_reads_;
        const bool status =
            xip_status_stuck_ >= 0 ? xip_status_stuck_ != 0 : xip_enabled() && chip_.continuous_read();
        return (sdc_ & ~0x40u) | (status ? 0x40u : 0u);
    }
    default:
        return stored;
    }
}

std::uint32_t QspiController::write(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    (void)bytes;
    if (stopped_) {
        ++stats_.accesses_while_stopped;
        return 0;
    }
    switch (offset) {
    case kSFMCOM:
        if (direct_) {
            if (!selected_) {
                chip_.select();
                selected_ = true;
            }
            chip_.transfer(static_cast<std::uint8_t>(value));
        }
        return value & 0xFFu;
    case kSFMCMD:
        end_command();
        set_direct((value & 1u) != 0);
        return value & 1u;
    case kSFMCST:
        if ((value & 0x80u) == 0) { // the ROM access error flag is cleared by writing 0
            cst_ &= ~0x80u;
        }
        return cst_;
    case kSFMSDC:
        sdc_ = value & 0xFFCFu;
        return sdc_;
    default:
        return value;
    }
}

std::uint32_t QspiController::window_read32(std::uint32_t offset) {
    if (stopped_) {
        ++stats_.accesses_while_stopped;
        return 0;
    }
    ++stats_.window_transactions;
    if (direct_) {
        ++stats_.window_reads_in_direct_mode;
        cst_ |= 0x80u; // ROM access error
        return 0;
    }
    chip_.window_read(xip_enabled(), static_cast<std::uint8_t>(sdc_ >> 8));
    std::uint32_t v = 0;
    std::memcpy(&v, chip_.array() + (offset & (QspiNor::kSize - 4)), sizeof(v));
    return v;
}

void QspiController::power_on() {
    selected_ = false;
    stopped_ = true;
    sdc_ = 0;
    cst_ = 0;
    busy_polls_ = 0;
    stats_ = Stats{};
    direct_ = true;
    set_direct(false);
    stats_.mode_switches = 0;
}

} // namespace sim
