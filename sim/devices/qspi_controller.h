// The quad-SPI controller with its memory window at 0x60000000.
//
// In ROM access mode the window reads the flash array (fast read quad I/O, with the XIP mode
// byte when XIP is enabled). In direct-communication mode each write of the communication port
// sends one byte to the chip and each read clocks one in; writing the mode register again raises
// chip select and ends the command. On the host the window is a mapping of the chip's file: it is
// readable in ROM access mode only; in direct-communication mode a read faults (as the bus does
// on the board) or, if chosen, reads zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/devices/qspi_nor.h"

namespace sim {

class QspiController {
  public:
    enum class DirectModeWindow : std::uint8_t { Fault, Zeros };

    // Register offsets in the block.
    static constexpr std::uint32_t kSFMSMD = 0x000;
    static constexpr std::uint32_t kSFMCOM = 0x010;
    static constexpr std::uint32_t kSFMCMD = 0x014;
    static constexpr std::uint32_t kSFMCST = 0x018;
    static constexpr std::uint32_t kSFMSDC = 0x028;
    static constexpr std::uint32_t kSFMSPC = 0x030;

    struct Stats {
        std::uint64_t mode_switches = 0;
        std::uint64_t window_transactions = 0; // read transactions the firmware issued explicitly
        std::uint64_t window_reads_in_direct_mode = 0;
        std::uint64_t accesses_while_stopped = 0;
    };

    explicit QspiController(QspiNor& chip) : chip_(chip) {}

    // Register accesses of the firmware.
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored);
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    // A read transaction of the window at `offset` (the firmware's explicit bus read).
    std::uint32_t window_read32(std::uint32_t offset);
    // Base of the window mapping (kSize bytes).
    const std::uint8_t* window() const { return window_; }

    bool direct_mode() const { return direct_; }
    bool xip_enabled() const { return (sdc_ & 0x80u) != 0; }
    void set_direct_mode_window(DirectModeWindow w) { direct_window_ = w; }
    // Polls of the communication status register that report busy after each command.
    void set_busy_polls(unsigned polls) { busy_polls_setting_ = polls; }
    // Fault: the XIP status bit reads `value` (0 or 1) whatever happens; -1 for none.
    void set_xip_status_stuck(int value) { xip_status_stuck_ = value; }
    std::uint64_t xip_status_reads() const { return xip_status_reads_; }
    // The module-stop bit: a stopped module ignores writes and reads as zero.
    void set_module_stopped(bool stopped) { stopped_ = stopped; }
    bool module_stopped() const { return stopped_; }
    Stats& stats() { return stats_; }

    // Maps the chip's file into the window.
    bool attach_window(const std::string& path);
    // The call that re-maps the window, mmap's arguments without the offset (0); mmap unless a
    // test gives one that fails. A re-map or protection change that fails stops the simulator:
    // the window would stay readable where the firmware's access must fault, or the reverse.
    using WindowMap = void* (*)(void* at, std::size_t size, int protection, int flags, int fd);
    void set_window_map(WindowMap map) { map_window_ = map; }
    // Power-on and warm reset: ROM access mode, registers at their reset values, module stopped.
    void power_on();

  private:
    void end_command();
    void set_direct(bool direct);
    void apply_window_protection();
    void remap_window(int protection, int flags, int fd, const char* what);
    void protect_window(int protection, const char* what);
    static void* mmap_window(void* at, std::size_t size, int protection, int flags, int fd);

    QspiNor& chip_;
    std::uint8_t* window_ = nullptr;
    int window_fd_ = -1;
    WindowMap map_window_ = &QspiController::mmap_window;
    DirectModeWindow direct_window_ = DirectModeWindow::Fault;
    bool window_zeros_mapped_ = false;
    bool direct_ = false;
    bool selected_ = false;
    bool stopped_ = true;
    std::uint32_t sdc_ = 0;
    std::uint32_t cst_ = 0;
    unsigned busy_polls_setting_ = 0;
    unsigned busy_polls_ = 0;
    int xip_status_stuck_ = -1;
    std::uint64_t xip_status_reads_ = 0;
    Stats stats_;
};

} // namespace sim
