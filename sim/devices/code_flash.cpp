/*
 * Backs the code flash with a file opened through NvFile: the first kSize bytes hold the cells and
 * the bytes after them hold one lock byte per block. A second, read-only mapping of the same file
 * serves as the CPU's view. Commands arrive as bytes and halfwords and move through the step_
 * state machine. Erase and program change the cells at once, then report busy until busy_until_,
 * or until forced stop for the never-ready fault block. Protocol violations go through illegal,
 * and errors lock the controller until status clear or forced stop. The power model is consulted
 * before each erase and program.
 */
#include "sim/devices/code_flash.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "sim/core/power.h"

namespace sim {
namespace {

// The file holds the cells, then one page that holds the lock bits at offset kSize.
constexpr std::size_t kFileSize = CodeFlash::kSize + 4096;
constexpr std::uint8_t kCmdErase = 0x20;
constexpr std::uint8_t kCmdProgram = 0xE8;
constexpr std::uint8_t kCmdFinal = 0xD0;
constexpr std::uint8_t kCmdForcedStop = 0xB3;
constexpr std::uint8_t kCmdStatusClear = 0x50;
constexpr std::uint16_t kFentryrKey = 0xAA00;

// One address range for the view, kept for the life of the process.
std::uint8_t* reserve_view() {
    // The static is set once to a PROT_NONE reservation, so every attach maps its file over the
    // same address.
    static std::uint8_t* base = [] {
        void* p =
            mmap(nullptr, CodeFlash::kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }();
    return base;
}

} // namespace

int CodeFlash::block_of(std::uint32_t address) {
    if (address >= kSize) {
        return -1;
    }
    // For example, the small blocks end at 0x10000, so address 0x18000 falls in block 8 + 0x8000 /
    // 0x8000 = 9.
    const std::uint32_t small_end = kSmallBlockCount * kSmallBlockSize;
    if (address < small_end) {
        return static_cast<int>(address / kSmallBlockSize);
    }
    return static_cast<int>(kSmallBlockCount + (address - small_end) / kLargeBlockSize);
}

std::uint32_t CodeFlash::block_start(int block) {
    const auto b = static_cast<std::uint32_t>(block);
    // Takes the block number as given, with no range check.
    return b < kSmallBlockCount
               ? b * kSmallBlockSize
               : kSmallBlockCount * kSmallBlockSize + (b - kSmallBlockCount) * kLargeBlockSize;
}

std::uint32_t CodeFlash::block_size(int block) {
    return static_cast<std::uint32_t>(block) < kSmallBlockCount ? kSmallBlockSize : kLargeBlockSize;
}

void CodeFlash::factory_image(std::uint8_t* out) {
    std::memset(out, kBlank, kSize);
    const std::uint32_t vectors[2] = {0x20080000u, 0x00000401u}; // initial stack, reset handler
    std::memcpy(out, vectors, sizeof(vectors));
    // An xorshift sequence fills the 1.5 MiB after the vector table with the same bytes on every
    // call. The rest stays blank.
    std::uint32_t x = 0x2545F491u;
    constexpr std::uint32_t kProgramBytes = 1536u << 10;
    for (std::uint32_t i = 8; i < kProgramBytes; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<std::uint8_t>(x);
    }
}

bool CodeFlash::attach(const std::string& path) {
    if (!file_.open(path, kFileSize, kBlank)) {
        return false;
    }
    path_ = path;
    // Only a newly created file gets the factory image and cleared lock bits. An existing file
    // keeps its contents.
    if (file_.created()) {
        factory_image(file_.data());
        std::memset(lock_bits(), 0, kBlockCount);
    }
    view_ = reserve_view();
    if (view_ == nullptr) {
        return false;
    }
    // Reattaching closes the previous view descriptor before the new file is mapped over the same
    // range.
    if (view_fd_ >= 0) {
        ::close(view_fd_);
    }
    view_fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // MAP_FIXED replaces the reserved PROT_NONE pages with the file's first kSize bytes, shared
    // and read-only.
    if (view_fd_ < 0 || mmap(view_, kSize, PROT_READ, MAP_SHARED | MAP_FIXED, view_fd_, 0) == MAP_FAILED) {
        return false;
    }
    set_view_protection();
    return true;
}

void CodeFlash::set_view_protection() {
    if (view_ != nullptr) {
        // In code program/erase mode the view has no access at all, so a CPU read through it
        // faults.
        mprotect(view_, kSize, in_code_pe_mode() ? PROT_NONE : PROT_READ);
    }
}

void CodeFlash::set_locked(int block, bool locked) {
    if (block >= 0 && block < static_cast<int>(kBlockCount) && file_.is_open()) {
        lock_bits()[block] = locked ? 1 : 0;
    }
}

bool CodeFlash::locked(int block) const {
    return block >= 0 && block < static_cast<int>(kBlockCount) && file_.is_open() && lock_bits()[block] != 0;
}

void CodeFlash::power_on() {
    fentryr_ = 0;
    fsaddr_ = 0;
    errors_ = 0;
    fpestat_ = 0;
    cmdlk_ = false;
    step_ = Step::Idle;
    count_ = 0;
    filled_ = 0;
    busy_until_ = 0;
    dbfull_until_ = 0;
    pending_block_ = -1;
    stats_ = Stats{};
    // Reapplies the view protection now that fentryr_ is back in read mode.
    set_view_protection();
}

bool CodeFlash::busy() const {
    // A never-ready block keeps the controller busy until forced_stop clears pending_block_.
    return pending_block_ >= 0 || clock().now() < busy_until_;
}

std::uint32_t CodeFlash::read_fstatr() const {
    std::uint32_t value = errors_;
    if (!busy()) {
        value |= kFstatrFrdy;
    }
    if (clock().now() < dbfull_until_) {
        value |= kFstatrDbfull;
    }
    return value;
}

void CodeFlash::write_fentryr(std::uint16_t value) {
    if ((value & 0xFF00u) != kFentryrKey || busy()) {
        return; // without the key, or while a command runs, the mode does not change
    }
    const std::uint16_t mode = value & 0x00FFu;
    // Only the modes 0x0000, 0x0001 and 0x0080 are accepted. Mode 0x0001 is the one
    // in_code_pe_mode tests.
    if (mode != 0x0000 && mode != 0x0001 && mode != 0x0080) {
        return;
    }
    if (mode == 0x0001 && faults_.pe_entry_fails) {
        return;
    }
    // Counts entries into the mode, not repeated writes of the same mode.
    if (mode == 0x0001 && fentryr_ != 0x0001) {
        ++stats_.pe_entries;
    }
    fentryr_ = mode;
    // Any accepted mode write abandons a command sequence in progress.
    step_ = Step::Idle;
    set_view_protection();
}

void CodeFlash::lock(std::uint32_t error_bit, std::uint16_t reason) {
    errors_ |= error_bit;
    fpestat_ = reason;
    cmdlk_ = true;
    step_ = Step::Idle;
}

void CodeFlash::illegal() {
    ++stats_.illegal_commands;
    // Keeps the current FPESTAT reason and adds only ILGLERR.
    lock(kFstatrIlglerr, fpestat_);
}

void CodeFlash::command_byte(std::uint8_t value) {
    if (!in_code_pe_mode()) {
        illegal();
        return;
    }
    // Forced stop is taken even while the controller is busy or locked.
    if (value == kCmdForcedStop) {
        forced_stop();
        return;
    }
    if (busy()) {
        illegal();
        return;
    }
    // 0x50 acts as status clear only at the Idle step. At any other step it falls through to that
    // step's own check.
    if (value == kCmdStatusClear && step_ == Step::Idle) {
        errors_ = 0;
        fpestat_ = 0;
        cmdlk_ = false;
        return;
    }
    if (cmdlk_) {
        return; // a locked controller takes only status clear and forced stop
    }
    switch (step_) {
    case Step::Idle:
        if (value == kCmdErase) {
            step_ = Step::EraseFinal;
        } else if (value == kCmdProgram) {
            step_ = Step::Count;
        } else {
            illegal();
        }
        return;
    case Step::EraseFinal:
        if (value == kCmdFinal) {
            step_ = Step::Idle;
            erase();
        } else {
            illegal();
        }
        return;
    case Step::Count:
        // The count byte must be 0x80, the number of halfwords in one 256-byte unit.
        if (value == kProgramUnit / 2) {
            count_ = value;
            filled_ = 0;
            step_ = Step::Data;
        } else {
            illegal();
        }
        return;
    case Step::Data:
        illegal(); // the data are halfwords
        return;
    case Step::ProgramFinal:
        if (value == kCmdFinal) {
            step_ = Step::Idle;
            program();
        } else {
            illegal();
        }
        return;
    }
}

void CodeFlash::command_halfword(std::uint16_t value) {
    if (!in_code_pe_mode() || busy() || step_ != Step::Data || clock().now() < dbfull_until_) {
        // Data while the buffer is still full is lost on the board: the command is illegal.
        illegal();
        return;
    }
    // filled_ is below count_ here, because step_ leaves Data as soon as filled_ reaches count_.
    buffer_[filled_++] = value;
    // Each halfword holds DBFULL for data_buffer ns. A halfword arriving sooner makes the command
    // illegal.
    dbfull_until_ = clock().now() + timing_.data_buffer;
    if (filled_ == count_) {
        step_ = Step::ProgramFinal;
    }
}

void CodeFlash::erase() {
    // The block is found from FSADDR, and any address inside a block erases the whole block.
    const int block = block_of(fsaddr_);
    if (block < 0) {
        illegal();
        return;
    }
    if (locked(block)) {
        ++stats_.refused_locked;
        lock(kFstatrErserr, kFpestatEraseLocked);
        return;
    }
    std::uint8_t* cells = file_.data() + block_start(block);
    const std::uint32_t size = block_size(block);
    // The power model decides before any cell changes. On Tear, the first half of the block is
    // left erased before the cut.
    switch (power().before(NvDevice::CodeFlash, NvOp::Erase)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
        power().power_cut_now();
    case NvDecision::Tear:
        std::memset(cells, kBlank, size / 2);
        power().power_cut_now();
    }
    ++stats_.erases;
    // The never-ready fault erases half the block and leaves it pending, so busy() stays true
    // until forced stop.
    if (block == faults_.never_ready_block) {
        std::memset(cells, kBlank, size / 2);
        pending_block_ = block;
        return;
    }
    if (block == faults_.erase_fails_block) {
        std::memset(cells, kBlank, size / 2);
        lock(kFstatrErserr, kFpestatEraseFailed);
        return;
    }
    std::memset(cells, kBlank, size);
    // The cells are already erased. busy_until_ only keeps FRDY clear for the erase time.
    busy_until_ =
        clock().now() + (size == kSmallBlockSize ? timing_.erase_small_block : timing_.erase_large_block);
}

void CodeFlash::program() {
    const int block = block_of(fsaddr_);
    // FSADDR must be aligned to 256 bytes: 0x10100 passes, while 0x10180 is illegal.
    if (block < 0 || fsaddr_ % kProgramUnit != 0) {
        illegal();
        return;
    }
    if (locked(block)) {
        ++stats_.refused_locked;
        lock(kFstatrPrgerr, kFpestatProgramLocked);
        return;
    }
    std::uint8_t* cells = file_.data() + fsaddr_;
    // Every byte of the unit must be blank. A single non-blank byte refuses the whole unit.
    for (std::uint32_t i = 0; i < kProgramUnit; ++i) {
        if (cells[i] != kBlank) {
            ++stats_.program_without_erase;
            lock(kFstatrPrgerr, kFpestatProgramFailed);
            return;
        }
    }
    std::uint8_t data[kProgramUnit];
    std::memcpy(data, buffer_, sizeof(data)); // halfwords are stored little-endian
    switch (power().before(NvDevice::CodeFlash, NvOp::Write)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
        power().power_cut_now();
    case NvDecision::Tear:
        std::memcpy(cells, data, kProgramUnit / 2);
        power().power_cut_now();
    }
    // A faulted block gets half the unit written, then the controller locks with a program error.
    if (block == faults_.program_fails_block) {
        std::memcpy(cells, data, kProgramUnit / 2);
        lock(kFstatrPrgerr, kFpestatProgramFailed);
        return;
    }
    // Counted before the never-ready check, so a unit that never completes still counts.
    ++stats_.units_programmed;
    if (block == faults_.never_ready_block) {
        std::memcpy(cells, data, kProgramUnit / 2);
        pending_block_ = block;
        return;
    }
    std::memcpy(cells, data, kProgramUnit);
    // The data are in the cells already. FRDY stays clear for the program time.
    busy_until_ = clock().now() + timing_.program_unit;
}

void CodeFlash::forced_stop() {
    ++stats_.forced_stops;
    // An interrupted erase or program leaves its cells as far as it got.
    pending_block_ = -1;
    step_ = Step::Idle;
    errors_ = 0;
    fpestat_ = 0;
    cmdlk_ = false;
    // Forced stop keeps FRDY clear for its own time.
    busy_until_ = clock().now() + timing_.forced_stop;
}

} // namespace sim
