// The microcontroller's 4 MiB code flash and its flash controller (FACI): 8 blocks of 8 KiB
// followed by 126 blocks of 32 KiB, read in place through a memory view, erased and programmed
// through the controller's command protocol. Its contents and the blocks' lock bits live in a file
// of the data folder.
//
// Modelled: program/erase mode entry and exit through FENTRYR (key 0xAA), block erase (0x20,
// 0xD0), programming of 256-byte units (0xE8, the count 0x80, 128 halfwords each filling the data
// buffer for a moment (DBFULL), 0xD0), forced stop (0xB3), status clear (0x50), FRDY busy times,
// the command-locked state (CMDLK) with its reason in FPESTAT and the error bits of FSTATR, lock
// bits that refuse erase and programming, and power cuts at each erase and program. Erase comes
// before program: programming a unit that is not erased fails with a program error. While the
// code flash is in program/erase mode it cannot be read (the view faults, as the bus does) and no
// code can run from it: the controller counts commands given while interrupts are enabled.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"

namespace sim {

class CodeFlash {
  public:
    static constexpr std::uint32_t kSize = 4u << 20;
    static constexpr std::uint32_t kSmallBlockSize = 8u << 10;
    static constexpr std::uint32_t kSmallBlockCount = 8;
    static constexpr std::uint32_t kLargeBlockSize = 32u << 10;
    static constexpr std::uint32_t kLargeBlockCount = 126;
    static constexpr std::uint32_t kBlockCount = kSmallBlockCount + kLargeBlockCount;
    static constexpr std::uint32_t kProgramUnit = 256;
    static constexpr std::uint8_t kBlank = 0xFF;

    // Register bits (the same as the platform's FACI header).
    static constexpr std::uint8_t kFastatCmdlk = 0x10;
    static constexpr std::uint32_t kFstatrFrdy = 0x8000;
    static constexpr std::uint32_t kFstatrIlglerr = 0x4000;
    static constexpr std::uint32_t kFstatrErserr = 0x2000;
    static constexpr std::uint32_t kFstatrPrgerr = 0x1000;
    static constexpr std::uint32_t kFstatrDbfull = 0x0400;
    static constexpr std::uint16_t kFpestatProgramLocked = 0x0002;
    static constexpr std::uint16_t kFpestatProgramFailed = 0x0003;
    static constexpr std::uint16_t kFpestatEraseLocked = 0x0012;
    static constexpr std::uint16_t kFpestatEraseFailed = 0x0013;

    struct Timing {
        Nanos erase_small_block = 80 * kMillisecond;
        Nanos erase_large_block = 320 * kMillisecond;
        Nanos program_unit = 1 * kMillisecond; // 256 bytes
        Nanos data_buffer = 200;               // DBFULL after each halfword of data
        Nanos forced_stop = 20 * kMicrosecond;
    };

    struct Faults {
        bool pe_entry_fails = false;  // FENTRYR never shows program/erase mode
        int erase_fails_block = -1;   // an erase of this block ends with an erase error
        int program_fails_block = -1; // programming in this block ends with a program error
        int never_ready_block = -1;   // a command on this block never completes (until a forced stop)
    };

    struct Stats {
        std::uint64_t pe_entries = 0;
        std::uint64_t erases = 0; // blocks erased
        std::uint64_t units_programmed = 0;
        std::uint64_t program_without_erase = 0; // refused: the unit was not erased
        std::uint64_t refused_locked = 0;        // erase or program of a locked block
        std::uint64_t illegal_commands = 0;
        std::uint64_t forced_stops = 0;
        std::uint64_t commands_with_interrupts_enabled = 0;
    };

    // Maps the data folder file; a new file holds the factory image (see factory_image).
    bool attach(const std::string& path);
    bool attached() const { return file_.is_open(); }
    const std::string& path() const { return path_; }

    Timing& timing() { return timing_; }
    Faults& faults() { return faults_; }
    Stats& stats() { return stats_; }

    // The contents as the CPU reads them (null while the code flash is in program/erase mode: the
    // view faults then). `image` gives the model's own access for tests and tools.
    const std::uint8_t* view() const { return view_; }
    std::uint8_t* image() { return file_.data(); }

    // Block of an address, its start and size.
    static int block_of(std::uint32_t address);
    static std::uint32_t block_start(int block);
    static std::uint32_t block_size(int block);

    // Lock bits (non-volatile): a locked block refuses erase and programming.
    void set_locked(int block, bool locked);
    bool locked(int block) const;

    // The image a new unit leaves the factory with: a vector table, a deterministic body standing
    // for the program, erased flash after it.
    static void factory_image(std::uint8_t* out);

    // ----- the flash controller's registers (the platform's host side calls these) -----
    std::uint16_t read_fentryr() const { return fentryr_; }
    void write_fentryr(std::uint16_t value);
    std::uint32_t read_fstatr() const;
    std::uint8_t read_fastat() const { return cmdlk_ ? kFastatCmdlk : 0; }
    std::uint16_t read_fpestat() const { return fpestat_; }
    void write_fsaddr(std::uint32_t value) { fsaddr_ = value; }
    std::uint32_t read_fsaddr() const { return fsaddr_; }
    void command_byte(std::uint8_t value);
    void command_halfword(std::uint16_t value);
    bool in_code_pe_mode() const { return fentryr_ == 0x0001; }

    // Power-on and warm reset: read mode, no command in progress, lock state cleared (the lock
    // bits themselves stay).
    void power_on();

  private:
    enum class Step : std::uint8_t { Idle, EraseFinal, Count, Data, ProgramFinal };

    bool busy() const;
    void lock(std::uint32_t error_bit, std::uint16_t reason);
    void illegal();
    void erase();
    void program();
    void forced_stop();
    void set_view_protection();
    std::uint8_t* lock_bits() { return file_.data() + kSize; }
    const std::uint8_t* lock_bits() const { return file_.data() + kSize; }

    NvFile file_;
    std::string path_;
    std::uint8_t* view_ = nullptr; // the read-only view (PROT_NONE in program/erase mode)
    int view_fd_ = -1;
    Timing timing_;
    Faults faults_;
    Stats stats_;

    std::uint16_t fentryr_ = 0;
    std::uint32_t fsaddr_ = 0;
    std::uint32_t errors_ = 0; // ILGLERR, ERSERR, PRGERR
    std::uint16_t fpestat_ = 0;
    bool cmdlk_ = false;
    Step step_ = Step::Idle;
    std::uint32_t count_ = 0; // halfwords announced
    std::uint32_t filled_ = 0;
    std::uint16_t buffer_[kProgramUnit / 2] = {};
    Nanos busy_until_ = 0;
    Nanos dbfull_until_ = 0;
    int pending_block_ = -1; // the block of a command that never completes
};

} // namespace sim
