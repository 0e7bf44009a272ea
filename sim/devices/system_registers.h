// The system block's register protection (PRCR), the sub-clock oscillator registers it guards,
// and the module-stop register of peripheral group B (the QSPI controller's clock).
#pragma once

#include <cstdint>

#include "sim/devices/qspi_controller.h"
#include "sim/devices/rtc.h"

namespace sim {

class SystemRegisters {
  public:
    static constexpr std::uint32_t kPRCR = 0x00;
    static constexpr std::uint32_t kSOSCCR = 0x82;
    static constexpr std::uint32_t kSOMCR = 0x83;

    SystemRegisters(RealTimeClock& rtc, QspiController& qspi) : rtc_(rtc), qspi_(qspi) {}

    std::uint32_t read_clock(std::uint32_t offset, std::uint32_t stored);
    std::uint32_t write_clock(std::uint32_t offset, std::uint32_t value);
    std::uint32_t read_mstpcrb() const { return mstpcrb_; }
    std::uint32_t write_mstpcrb(std::uint32_t value);

    // Writes to protected registers while their protection bit was closed (they are ignored).
    std::uint64_t refused_writes() const { return refused_; }

    void power_on();

  private:
    RealTimeClock& rtc_;
    QspiController& qspi_;
    std::uint16_t prcr_ = 0;
    std::uint32_t mstpcrb_ = 0xFFFFFFFFu;
    std::uint64_t refused_ = 0;
};

} // namespace sim
