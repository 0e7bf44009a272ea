// The microcontroller's data flash: 64 KiB at 0x40100000 in 64-byte erase blocks, read through a
// memory view, erased and written by the flash driver. Its contents live in a file of the data
// folder. As on the part, a program operation is refused unless every cell it covers is erased
// (reads the blank value): flash cannot be written twice without an erase in between.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"

namespace sim {

class DataFlash {
  public:
    static constexpr std::uint32_t kBaseAddress = 0x40100000u;
    static constexpr std::uint32_t kSize = 64u * 1024u;
    static constexpr std::uint32_t kBlockSize = 64u;
    static constexpr std::uint32_t kBlockCount = kSize / kBlockSize;

    // Status codes of erase and write.
    static constexpr int kOk = 0;
    static constexpr int kErrorAddress = 1;
    static constexpr int kErrorFailed = 2;
    static constexpr int kErrorNotErased = 3;

    struct Faults {
        int fail_erase_block = -1;       // erase of this block fails and changes nothing
        int fail_write_block = -1;       // write into this block fails and changes nothing
        int corrupt_write_block = -1;    // write into this block "succeeds" but flips a bit
        std::uint8_t stuck_low_mask = 0; // bits that never read as 1 in `stuck_block`
        int stuck_block = -1;
        bool open_fails = false;         // the flash driver's open is refused
        bool clock_update_fails = false; // the flash driver's clock update is refused
    };

    struct Timing {
        Nanos erase_per_block = 250 * kMicrosecond;
        Nanos write_per_block = 200 * kMicrosecond;
    };

    // Maps the data folder file (created blank when missing). `blank` is what erased cells read.
    bool attach(const std::string& path);
    bool attached() const { return file_.is_open(); }
    const std::string& path() const { return path_; }
    void set_blank_value(std::uint8_t blank) { blank_ = blank; }
    std::uint8_t blank_value() const { return blank_; }

    Faults& faults() { return faults_; }
    Timing& timing() { return timing_; }

    // The memory view at kBaseAddress.
    const std::uint8_t* memory() const { return file_.data(); }
    std::uint8_t* image() { return file_.data(); }

    // Erases `blocks` blocks from `address` (an absolute address in the data-flash window).
    int erase(std::uint32_t address, std::uint32_t blocks);
    // Writes `bytes` (a multiple of 4) from `source` to `address`; refused (kErrorNotErased,
    // nothing changed) when a cell of the range is not erased.
    int write(const void* source, std::uint32_t address, std::uint32_t bytes);

    std::uint64_t erase_count() const { return erases_; }
    std::uint64_t write_count() const { return writes_; }

    // Back to the power-on state: counters cleared; contents and chosen faults kept.
    void power_on();

  private:
    bool in_range(std::uint32_t address, std::uint32_t bytes) const;
    std::uint32_t offset(std::uint32_t address) const { return address - kBaseAddress; }

    NvFile file_;
    std::string path_;
    std::uint8_t blank_ = 0xFF;
    Faults faults_;
    Timing timing_;
    std::uint64_t erases_ = 0;
    std::uint64_t writes_ = 0;
};

} // namespace sim
