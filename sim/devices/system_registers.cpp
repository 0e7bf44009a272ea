/*
 * Routes system-register accesses: PRCR lives here, the two sub-clock registers are forwarded to
 * the real-time clock, and bit 6 of MSTPCRB stops or starts the QSPI controller. Offsets
 * read_clock does not own return the caller's stored value.
 */
#include "sim/devices/system_registers.h"

namespace sim {

std::uint32_t SystemRegisters::read_clock(std::uint32_t offset, std::uint32_t stored) {
    switch (offset) {
    case kPRCR:
        return prcr_;
    case kSOSCCR:
        return rtc_.sosccr();
    case kSOMCR:
        return rtc_.somcr();
    default:
        return stored;
    }
}

std::uint32_t SystemRegisters::write_clock(std::uint32_t offset, std::uint32_t value) {
    switch (offset) {
    case kPRCR:
        // Only a write with 0xA5 in the upper byte changes PRCR, and it keeps only bits 0, 1 and
        // 3.
        if ((value & 0xFF00u) == 0xA500u) {
            prcr_ = static_cast<std::uint16_t>(value & 0x000Bu);
        }
        return prcr_;
    case kSOSCCR:
    case kSOMCR:
        // With bit 0 clear the write is counted and dropped, and the caller gets the register's
        // current value.
        if ((prcr_ & 0x0001u) == 0) {
            ++refused_;
            return read_clock(offset, 0);
        }
        if (offset == kSOSCCR) {
            rtc_.write_sosccr(static_cast<std::uint8_t>(value));
        } else {
            rtc_.write_somcr(static_cast<std::uint8_t>(value));
        }
        return value;
    default:
        return value;
    }
}

std::uint32_t SystemRegisters::write_mstpcrb(std::uint32_t value) {
    mstpcrb_ = value;
    qspi_.set_module_stopped((value & 0x40u) != 0);
    return value;
}

void SystemRegisters::power_on() {
    prcr_ = 0;
    mstpcrb_ = 0xFFFFFFFFu;
    refused_ = 0;
}

} // namespace sim
