// The 16 MiB serial NOR flash on the quad-SPI controller: an ISSI IS25LP128 or a Cypress
// S25FL127, told apart by their JEDEC identification, or another chip with a chosen
// identification. Commands arrive one byte at a time while chip select is low and take effect
// when it rises. The array and the non-volatile register bits live in a file of the data folder.
//
// Modelled: status register 1 (write in progress, write-enable latch, the ISSI quad-enable bit 6)
// and the Cypress configuration register (quad bit 1), write enable and disable, status write,
// 64 KiB block erase, page program (bits only go from 1 to 0; the address wraps inside the
// 256-byte page), busy times during which only the status reads are answered, software reset,
// continuous-read (XIP) mode entered and left by the mode byte of a window read and left by a
// 0xFF command, and power cuts at each erase and write.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/boot_harness.h"
#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"

namespace sim {

class QspiNor {
  public:
    enum class Chip : std::uint8_t { Issi, Cypress, Other };

    static constexpr std::uint32_t kSize = 16u << 20;
    static constexpr std::uint32_t kSectorSize = 64u << 10;
    static constexpr std::uint32_t kPageSize = 256u;

    static constexpr std::uint8_t kStatusBusy = 0x01;
    static constexpr std::uint8_t kStatusWriteEnabled = 0x02;
    static constexpr std::uint8_t kIssiQuadEnable = 0x40;
    static constexpr std::uint8_t kCypressQuad = 0x02;

    struct Timing {
        Nanos page_program = 200 * kMicrosecond;
        Nanos sector_erase = 150 * kMillisecond;
        Nanos status_write = 2 * kMillisecond;
    };

    struct Stats {
        std::uint64_t commands = 0;
        std::uint64_t erases = 0;
        std::uint64_t programs = 0;
        std::uint64_t status_writes = 0;
        std::uint64_t resets = 0;
        std::uint64_t ignored_busy = 0;        // commands other than status reads while busy
        std::uint64_t ignored_not_enabled = 0; // erase, program or status write without write enable
        std::uint64_t ignored_continuous = 0;  // commands sent while in continuous-read mode
        std::uint64_t window_reads_without_quad = 0;
    };

    // A worn cell: the bits of `stuck_mask` of the byte at `stuck_address` stay 1 whatever is
    // programmed (an erase still reads back as erased). kNoAddress for none.
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;
    struct Faults {
        std::uint32_t stuck_address = kNoAddress;
        std::uint8_t stuck_mask = 0;
    };
    Faults& faults() { return faults_; }

    // Chooses the fitted chip; sets its identification and typical busy times.
    void set_chip(Chip chip);
    Chip chip() const { return chip_; }
    void set_jedec_id(std::uint8_t manufacturer, std::uint8_t type, std::uint8_t capacity);
    Timing& timing() { return timing_; }
    Stats& stats() { return stats_; }

    // Maps the data folder file (created erased when missing).
    bool attach(const std::string& path);
    bool attached() const { return file_.is_open(); }
    const std::string& path() const { return path_; }

    // Chip select low, one byte each way, chip select high (the command executes).
    void select();
    std::uint8_t transfer(std::uint8_t out);
    void deselect();

    // A read transaction of the controller's memory window: with `mode_byte_sent` the mode byte
    // follows the address, and a mode byte 0xAx keeps the chip in continuous-read mode.
    void window_read(bool mode_byte_sent, std::uint8_t mode_byte);

    std::uint8_t status1() const;
    std::uint8_t configuration() const;
    bool busy() const;
    bool write_enabled() const { return state().wel != 0; }
    bool continuous_read() const { return state().continuous != 0; }
    bool quad_enabled() const;

    std::uint8_t* array() { return file_.data(); }
    const std::uint8_t* array() const { return file_.data(); }

    // Power-on clears the volatile state; a warm reset of the controller leaves the chip as it was
    // (it is not reset with the microcontroller).
    void power_on(ResetKind kind);

  private:
    // Register state kept after the array in the file: non-volatile bits, and the state that
    // lasts as long as the chip has power (kept through the controller's warm resets).
    struct Registers {
        std::uint32_t magic;
        std::uint8_t status_nv;
        std::uint8_t config_nv;
        std::uint8_t wel;
        std::uint8_t continuous;
    };
    static constexpr std::uint32_t kRegistersMagic = 0x514E4F52u;
    static constexpr std::size_t kFileSize = kSize + 4096;

    Registers& state() { return *reinterpret_cast<Registers*>(file_.data() + kSize); }
    const Registers& state() const { return *reinterpret_cast<const Registers*>(file_.data() + kSize); }
    std::uint32_t address() const;
    void execute();
    void erase_sector();
    void program_page();
    void write_status();
    void set_busy(Nanos duration) { busy_until_ = clock().now() + duration; }

    Chip chip_ = Chip::Issi;
    std::uint8_t id_[3] = {0x9D, 0x60, 0x18};
    Timing timing_;
    Stats stats_;
    Faults faults_;
    NvFile file_;
    std::string path_;

    bool selected_ = false;
    bool ignoring_ = false;
    std::uint32_t count_ = 0; // bytes of the current command, command byte included
    std::uint8_t command_ = 0;
    std::uint8_t bytes_[8] = {};
    std::uint8_t page_[kPageSize] = {};
    std::uint32_t page_bytes_ = 0;
    bool reset_enabled_ = false;
    Nanos busy_until_ = 0;
};

} // namespace sim
