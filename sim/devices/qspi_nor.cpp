/*
 * Emulates the serial NOR chip one byte at a time. select() opens a command, transfer() records
 * the command byte, the address and the data, and answers reads at once. deselect() then hands the
 * finished command to execute(), which applies write enable, reset, status write, erase or
 * program. The array and a Registers block after it share one mapped file, so the non-volatile
 * bits, the write-enable latch and continuous-read mode last beyond a run. busy_until_ on the
 * virtual clock holds off later commands. window_read() only updates continuous-read mode and a
 * statistic.
 */
#include "sim/devices/qspi_nor.h"

#include <algorithm>
#include <cstring>

#include "sim/core/power.h"

namespace sim {
namespace {

constexpr std::uint8_t kCmdWriteStatus = 0x01;
constexpr std::uint8_t kCmdPageProgram = 0x02;
constexpr std::uint8_t kCmdRead = 0x03;
constexpr std::uint8_t kCmdWriteDisable = 0x04;
constexpr std::uint8_t kCmdReadStatus = 0x05;
constexpr std::uint8_t kCmdWriteEnable = 0x06;
constexpr std::uint8_t kCmdReadConfig = 0x35;
constexpr std::uint8_t kCmdResetEnable = 0x66;
constexpr std::uint8_t kCmdReset = 0x99;
constexpr std::uint8_t kCmdReadId = 0x9F;
constexpr std::uint8_t kCmdBlockErase = 0xD8;
constexpr std::uint8_t kCmdModeReset = 0xFF;

} // namespace

void QspiNor::set_chip(Chip chip) {
    chip_ = chip;
    switch (chip) {
    case Chip::Issi:
        set_jedec_id(0x9D, 0x60, 0x18);
        // Chip::Other below keeps whatever timing was set before.
        timing_ = Timing{200 * kMicrosecond, 150 * kMillisecond, 2 * kMillisecond};
        break;
    case Chip::Cypress:
        set_jedec_id(0x01, 0x20, 0x18);
        timing_ = Timing{250 * kMicrosecond, 130 * kMillisecond, 140 * kMillisecond};
        break;
    case Chip::Other:
        set_jedec_id(0xEF, 0x40, 0x18);
        break;
    }
}

void QspiNor::set_jedec_id(std::uint8_t manufacturer, std::uint8_t type, std::uint8_t capacity) {
    id_[0] = manufacturer;
    id_[1] = type;
    id_[2] = capacity;
}

bool QspiNor::attach(const std::string& path) {
    // The file holds the array plus a 4096-byte tail for Registers.
    if (!file_.open(path, kFileSize, 0xFF)) {
        path_.clear();
        return false;
    }
    path_ = path;
    // A file without the magic word gets zeroed registers: status and config 0, latch off, not in
    // continuous-read mode.
    if (state().magic != kRegistersMagic) {
        std::memset(&state(), 0, sizeof(Registers));
        state().magic = kRegistersMagic;
    }
    return true;
}

bool QspiNor::busy() const {
    return clock().now() < busy_until_;
}

std::uint8_t QspiNor::status1() const {
    // Bits 0 and 1 are not kept in status_nv; they are rebuilt from the latch and from the busy
    // time.
    std::uint8_t s = static_cast<std::uint8_t>(state().status_nv & 0xFC);
    if (state().wel != 0) {
        s |= kStatusWriteEnabled;
    }
    if (busy()) {
        s |= kStatusBusy;
    }
    return s;
}

std::uint8_t QspiNor::configuration() const {
    return chip_ == Chip::Cypress ? state().config_nv : 0xFF;
}

bool QspiNor::quad_enabled() const {
    switch (chip_) {
    case Chip::Issi:
        return (state().status_nv & kIssiQuadEnable) != 0;
    case Chip::Cypress:
        return (state().config_nv & kCypressQuad) != 0;
    case Chip::Other:
        return false;
    }
    return false;
}

void QspiNor::select() {
    selected_ = true;
    ignoring_ = false;
    count_ = 0;
    command_ = 0;
    page_bytes_ = 0;
}

std::uint32_t QspiNor::address() const {
    // The three address bytes are big-endian. For example, 0x12 0x34 0x56 gives 0x123456.
    return (static_cast<std::uint32_t>(bytes_[0]) << 16 | static_cast<std::uint32_t>(bytes_[1]) << 8 |
            bytes_[2]) &
           (kSize - 1);
}

std::uint8_t QspiNor::transfer(std::uint8_t out) {
    if (!selected_) {
        return 0xFF;
    }
    // Index 0 is the command byte, and each later index is one data or address byte.
    const std::uint32_t index = count_++;
    if (index == 0) {
        command_ = out;
        ++stats_.commands;
        if (state().continuous != 0) {
            // In continuous-read mode the first byte is an address byte; only a 0xFF mode reset
            // brings the chip back to taking commands.
            if (out == kCmdModeReset) {
                state().continuous = 0;
            } else {
                ++stats_.ignored_continuous;
            }
            ignoring_ = true;
            return 0xFF;
        }
        // While busy, only status reads, and on Cypress the configuration read, get through; every
        // other command is dropped whole.
        if (busy() && out != kCmdReadStatus && !(chip_ == Chip::Cypress && out == kCmdReadConfig)) {
            ++stats_.ignored_busy;
            ignoring_ = true;
        }
        if (out != kCmdReset) {
            // This runs even for a dropped command. Any command byte other than 0x66 or 0x99
            // clears the latch, so reset works only when 0x66 then 0x99 come back to back.
            reset_enabled_ = reset_enabled_ && out == kCmdResetEnable;
        }
        return 0xFF;
    }
    if (ignoring_) {
        return 0xFF;
    }
    const std::uint32_t data = index - 1;
    switch (command_) {
    case kCmdReadStatus:
        return status1();
    case kCmdReadConfig:
        return configuration();
    case kCmdReadId:
        return data < 3 ? id_[data] : 0xFF;
    case kCmdRead:
        if (data < 3) {
            bytes_[data] = out;
            return 0xFF;
        }
        // Data follows the 3 address bytes and wraps at the end of the array. For example, address
        // 0xFFFFFF and data index 4 read byte 0.
        return file_.data()[(address() + data - 3) & (kSize - 1)];
    case kCmdWriteStatus:
        if (data < 2) {
            bytes_[data] = out;
        }
        return 0xFF;
    case kCmdBlockErase:
        if (data < 3) {
            bytes_[data] = out;
        }
        return 0xFF;
    case kCmdPageProgram:
        if (data < 3) {
            bytes_[data] = out;
            if (data == 2) {
                // The buffer starts erased, so program_page()'s AND leaves the bytes that were not
                // sent unchanged.
                std::memset(page_, 0xFF, sizeof(page_));
            }
        } else {
            // Later bytes overwrite earlier ones once the address wraps inside the page.
            page_[(bytes_[2] + data - 3) & (kPageSize - 1)] = out;
            page_bytes_ = std::min<std::uint32_t>(page_bytes_ + 1, kPageSize);
        }
        return 0xFF;
    default:
        return 0xFF;
    }
}

void QspiNor::deselect() {
    if (!selected_) {
        return;
    }
    selected_ = false;
    // Nothing runs for a select with no bytes or for a command dropped as busy or continuous.
    if (count_ == 0 || ignoring_) {
        return;
    }
    execute();
}

void QspiNor::execute() {
    switch (command_) {
    case kCmdWriteEnable:
        state().wel = 1;
        break;
    case kCmdWriteDisable:
        state().wel = 0;
        break;
    case kCmdResetEnable:
        reset_enabled_ = true;
        break;
    case kCmdReset:
        if (reset_enabled_) {
            ++stats_.resets;
            state().wel = 0;
            state().continuous = 0;
            busy_until_ = 0;
        }
        reset_enabled_ = false;
        break;
    case kCmdWriteStatus:
        // The thresholds count the command byte too. Status write needs 1 data byte, erase needs 3
        // address bytes, and program needs 3 address bytes plus at least one data byte.
        if (count_ >= 2) {
            write_status();
        }
        break;
    case kCmdBlockErase:
        if (count_ >= 4) {
            erase_sector();
        }
        break;
    case kCmdPageProgram:
        if (count_ >= 5) {
            program_page();
        }
        break;
    default:
        break;
    }
}

void QspiNor::write_status() {
    if (state().wel == 0) {
        ++stats_.ignored_not_enabled;
        return;
    }
    switch (power().before(NvDevice::QspiNor, NvOp::Write)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
    case NvDecision::Tear:
        power().power_cut_now();
    }
    ++stats_.status_writes;
    // The two low bits are masked off because busy and write-enable are not stored.
    state().status_nv = static_cast<std::uint8_t>(bytes_[0] & 0xFC);
    // The Cypress configuration register changes only when a second data byte was sent.
    if (chip_ == Chip::Cypress && count_ >= 3) {
        state().config_nv = bytes_[1];
    }
    state().wel = 0;
    set_busy(timing_.status_write);
}

void QspiNor::erase_sector() {
    if (state().wel == 0) {
        ++stats_.ignored_not_enabled;
        return;
    }
    // The address is rounded down to the start of its 64 KiB block.
    std::uint8_t* sector = file_.data() + (address() & ~(kSectorSize - 1));
    switch (power().before(NvDevice::QspiNor, NvOp::Erase)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
        power().power_cut_now();
    case NvDecision::Tear:
        std::memset(sector, 0xFF, kSectorSize / 2);
        power().power_cut_now();
    }
    ++stats_.erases;
    std::memset(sector, 0xFF, kSectorSize);
    state().wel = 0;
    set_busy(timing_.sector_erase);
}

void QspiNor::program_page() {
    if (state().wel == 0) {
        ++stats_.ignored_not_enabled;
        return;
    }
    std::uint8_t* page = file_.data() + (address() & ~(kPageSize - 1));
    std::uint32_t limit = kPageSize;
    switch (power().before(NvDevice::QspiNor, NvOp::Write)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
        power().power_cut_now();
    case NvDecision::Tear:
        limit = kPageSize / 2;
        break;
    }
    for (std::uint32_t i = 0; i < limit; ++i) {
        // The AND models NOR programming, where bits can only go from 1 to 0.
        page[i] &= page_[i];
    }
    const std::uint32_t page_start = static_cast<std::uint32_t>(page - file_.data());
    // The unsigned subtraction also rejects addresses below the page, and kNoAddress never
    // matches. For example, stuck 0x1005 in page 0x1000 gives 5 < 256.
    if (faults_.stuck_address - page_start < limit) {
        page[faults_.stuck_address - page_start] |= faults_.stuck_mask;
    }
    if (limit != kPageSize) {
        power().power_cut_now();
    }
    ++stats_.programs;
    state().wel = 0;
    set_busy(timing_.page_program);
}

void QspiNor::window_read(bool mode_byte_sent, std::uint8_t mode_byte) {
    if (!quad_enabled()) {
        ++stats_.window_reads_without_quad;
    }
    if (mode_byte_sent) {
        // Only a mode byte 0xA0 to 0xAF keeps continuous-read mode; any other mode byte leaves it.
        state().continuous = (mode_byte & 0xF0) == 0xA0 ? 1 : 0;
    }
}

void QspiNor::power_on(ResetKind kind) {
    selected_ = false;
    ignoring_ = false;
    count_ = 0;
    reset_enabled_ = false;
    busy_until_ = 0;
    stats_ = Stats{};
    // A warm reset keeps the latch and continuous-read mode in the file. The busy time and a
    // half-sent command are cleared in both cases.
    if (kind == ResetKind::PowerOn && attached()) {
        state().wel = 0;
        state().continuous = 0;
    }
}

} // namespace sim
