// The SDRAM controller of the external bus and the SDRAM behind it (32 MiB at 0x90000000).
//
// The controller accepts the initialisation sequence; its status register reports busy for a few
// reads after an initialisation step, a mode-register write or a set-up change. Steps taken out of
// order (a write while busy, the mode register before the initialisation sequence, access enabled
// before the device is initialised and refreshed) are recorded as problems. The SDRAM is
// accessible only once enabled: before that the host mapping faults. Its contents are lost at
// every power-on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class SdramController {
  public:
    static constexpr std::uint32_t kSize = 32u << 20;

    static constexpr std::uint32_t kSDCCR = 0x00;
    static constexpr std::uint32_t kSDCMOD = 0x01;
    static constexpr std::uint32_t kSDAMOD = 0x02;
    static constexpr std::uint32_t kSDRFCR = 0x14;
    static constexpr std::uint32_t kSDRFEN = 0x16;
    static constexpr std::uint32_t kSDICR = 0x20;
    static constexpr std::uint32_t kSDIR = 0x24;
    static constexpr std::uint32_t kSDADR = 0x40;
    static constexpr std::uint32_t kSDTR = 0x44;
    static constexpr std::uint32_t kSDMOD = 0x48;
    static constexpr std::uint32_t kSDSR = 0x50;

    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored);
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    // Reads of the status register that report busy after each step.
    void set_busy_reads(unsigned reads) { busy_reads_ = reads; }

    bool enabled() const { return enabled_; }
    bool initialised() const { return initialised_; }
    bool refresh_enabled() const { return refresh_enabled_; }
    std::uint16_t mode_register() const { return mode_; }
    std::uint32_t timing() const { return timing_; }
    std::uint16_t refresh() const { return refresh_; }
    std::uint16_t init_register() const { return init_; }
    std::uint8_t address_multiplex() const { return address_multiplex_; }
    std::uint8_t control() const { return control_; }
    const std::vector<std::string>& problems() const { return problems_; }

    std::uint8_t* memory() { return memory_; }

    void power_on();

  private:
    void busy(std::uint8_t bits) {
        status_ = bits;
        busy_left_ = busy_reads_;
    }
    bool is_busy() const { return busy_left_ > 0; }
    void problem(const char* text) { problems_.emplace_back(text); }

    std::uint8_t* memory_ = nullptr;
    unsigned busy_reads_ = 3;
    unsigned busy_left_ = 0;
    std::uint8_t status_ = 0;
    bool enabled_ = false;
    bool initialised_ = false;
    bool mode_set_ = false;
    bool refresh_enabled_ = false;
    std::uint8_t control_ = 0;
    std::uint16_t mode_ = 0;
    std::uint32_t timing_ = 0;
    std::uint16_t refresh_ = 0;
    std::uint16_t init_ = 0;
    std::uint8_t address_multiplex_ = 0;
    std::vector<std::string> problems_;
};

} // namespace sim
