/*
 * Simulates a serial SRAM whose contents live in a file. set_select_high() tracks chip select and
 * restarts command decoding at each falling edge, and exchange() runs a per-byte state machine
 * from command through address to read or write. The decoding state carries across exchange()
 * calls while chip select stays low. Each write exchange is one burst that first asks the power
 * model how to proceed.
 */
#include "sim/devices/nv_ram.h"

#include "sim/core/power.h"

namespace sim {
namespace {

constexpr std::uint8_t kRead = 0x03;
constexpr std::uint8_t kWrite = 0x02;
constexpr std::uint8_t kReadMode = 0x05;
constexpr std::uint8_t kWriteMode = 0x01;
constexpr std::uint8_t kSequentialMode = 0x40;

} // namespace

bool NvRam::attach(const std::string& path) {
    // The old file is closed first, so after a failed attach the chip is detached and exchange()
    // returns 0xFF.
    file_.close();
    path_.clear();
    // A new chip holds whatever its cells came up with; zeros here.
    if (!file_.open(path, kSize, 0x00)) {
        return false;
    }
    path_ = path;
    return true;
}

void NvRam::set_select_high(bool high) {
    const bool select = !high;
    if (select && !selected_) {
        phase_ = Phase::Command;
    }
    selected_ = select;
}

void NvRam::exchange(const std::uint8_t* mosi, std::uint8_t* miso, unsigned count) {
    unsigned i = 0;
    while (i < count) {
        // While deselected or without a file, the chip drives nothing and the input bytes are not
        // read.
        if (!selected_ || file_.data() == nullptr) {
            if (miso != nullptr) {
                miso[i] = 0xFF;
            }
            ++i;
            continue;
        }
        std::uint8_t out = 0xFF;
        switch (phase_) {
        case Phase::Command:
            command_ = mosi[i];
            ++commands_;
            address_bytes_ = 0;
            address_ = 0;
            // Any other command goes to Ignore, which consumes bytes until chip select rises.
            phase_ = command_ == kRead || command_ == kWrite ? Phase::Address
                     : command_ == kReadMode                 ? Phase::ModeRead
                     : command_ == kWriteMode                ? Phase::ModeWrite
                                                             : Phase::Ignore;
            break;
        case Phase::Address:
            // Three address bytes, most significant first, are masked to the 128 KiB range: 0xFF
            // 0xFF 0xFF gives 0x1FFFF.
            address_ = (address_ << 8 | mosi[i]) & (kSize - 1);
            if (++address_bytes_ == 3) {
                phase_ = command_ == kRead ? Phase::Read : Phase::Write;
            }
            break;
        case Phase::Read:
            out = file_.data()[address_];
            // The address wraps to 0 past the last byte.
            address_ = (address_ + 1) & (kSize - 1);
            break;
        case Phase::Write: {
            // One burst: every data byte of this exchange from here on.
            unsigned n = count - i;
            ++write_bursts_;
            // The power model is asked once per burst, before any byte of the burst is stored.
            switch (power().before(NvDevice::NvRam, NvOp::Write)) {
            case NvDecision::Proceed:
                break;
            case NvDecision::Cut:
                power().power_cut_now();
            case NvDecision::Tear:
                n /= 2;
                for (unsigned k = 0; k < n; ++k) {
                    file_.data()[address_] = mosi[i + k];
                    address_ = (address_ + 1) & (kSize - 1);
                }
                power().power_cut_now();
            }
            for (unsigned k = 0; k < n; ++k) {
                file_.data()[address_] = mosi[i + k];
                address_ = (address_ + 1) & (kSize - 1);
                if (miso != nullptr) {
                    miso[i + k] = 0xFF;
                }
            }
            // This skips the common output store below, because the write bytes already got 0xFF.
            i += n;
            continue;
        }
        case Phase::ModeRead:
            out = kSequentialMode;
            break;
        case Phase::ModeWrite:
        case Phase::Ignore:
            break;
        }
        if (miso != nullptr) {
            miso[i] = out;
        }
        ++i;
    }
}

void NvRam::power_on() {
    selected_ = false;
    phase_ = Phase::Command;
    command_ = 0;
    address_bytes_ = 0;
    address_ = 0;
    write_bursts_ = 0;
    // The counters are cleared along with the decoding state.
    commands_ = 0;
}

} // namespace sim
