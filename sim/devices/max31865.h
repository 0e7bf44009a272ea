// MAX31865 resistance-to-digital converter for a PT100, on an SPI bus (modes 1 and 3).
//
// Registers (address byte first; bit 7 set = write; reads and writes auto-increment):
//   0x00 configuration: bit 7 bias on, bit 5 one-shot (self-clearing), bit 1 fault-status clear
//        (self-clearing), bit 0 50 Hz filter
//   0x01/0x02 RTD value MSB/LSB: a 15-bit ratio R/Rref x 32768 in bits 15..1, bit 0 = fault
//   0x03/0x04 high fault threshold (reset 0xFFFF), 0x05/0x06 low fault threshold (reset 0x0000)
//   0x07 fault status
// A one-shot conversion starts when chip select rises after a write that set the one-shot bit
// with the bias on; it ends 52 ms later (62.5 ms with the 50 Hz filter), then the data-ready
// output (P405) goes low until the RTD registers are read. Without bias the result reads 0.
// Fault detection at the end of a conversion: code >= high threshold sets status bit 7, code <=
// low threshold bit 6 (an open probe reads full scale, a shorted one 0, so with the reset
// thresholds both are faults); any status bit sets the fault bit of the RTD LSB. The status
// stays until it is cleared through the configuration register.
//
// A conversion adds the converter's noise before it rounds the ratio to 15 bits: 0.3 of a step
// root mean square by default (a step is 0.0091 ohm, 0.024 degree).
//
// Reference resistor: 299.49 ohm, the value that puts the firmware's count scale (15-bit ratio x
// 307.279) on the same counts per ohm (33619.915) as the ADS1248 path and its PT100 table.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"
#include "sim/devices/gaussian_noise.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/pt100_probe.h"
#include "sim/devices/spi_device.h"

namespace sim {

class Max31865 : public SpiDevice {
  public:
    static constexpr double kRefOhms = 32768.0 * 307.279 / 33619.915;
    static constexpr Nanos kConversion60Hz = 52 * kMillisecond;
    static constexpr Nanos kConversion50Hz = 62'500 * kMicrosecond;

    struct Faults {
        bool never_ready = false;     // conversions never complete (data-ready stays high)
        std::uint8_t status_bits = 0; // fault-status bits raised by every conversion
    };
    Faults& faults() { return faults_; }
    // Noise of a conversion in steps of the 15-bit ratio, root mean square (0: none).
    void set_noise(double rms_steps) { noise_steps_ = rms_steps; }
    static constexpr double kDefaultNoiseSteps = 0.3;

    // Wires the chip: its probe and the pin of its data-ready output.
    void power_on(IoPorts* ports, std::uint16_t ready_pin, const Pt100Probe* probe);

    // Drops a conversion in progress (the chip is unplugged while running).
    void cancel_pending();

    // Modes 1 and 3: the clock level at select is its idle level; data out on the first edge,
    // taken on the second.
    SpiSlaveMode spi_mode() const override { return SpiSlaveMode{SpiPolarity::FromSelect, true, false}; }
    void select() override;
    std::uint8_t shift_out() override;
    void shift_in(std::uint8_t byte) override;
    void deselect(unsigned partial_bits) override;

    std::uint8_t reg(unsigned address) const { return regs_[address & 7]; }
    std::uint64_t conversions() const { return conversions_; }
    bool ready() const { return ready_; }

  private:
    static void on_conversion_done(void* self);
    void complete_conversion();
    void set_ready(bool ready);
    void write_reg(unsigned address, std::uint8_t value);

    Faults faults_;
    double noise_steps_ = kDefaultNoiseSteps;
    GaussianNoise noise_{0x31865ull};
    IoPorts* ports_ = nullptr;
    std::uint16_t ready_pin_ = 0;
    const Pt100Probe* probe_ = nullptr;
    std::uint8_t regs_[8] = {};
    bool have_address_ = false;
    bool writing_ = false;
    unsigned pointer_ = 0;
    bool start_on_deselect_ = false;
    bool rtd_read_ = false;
    bool ready_ = false;
    int event_ = -1;
    std::uint64_t conversions_ = 0;
};

} // namespace sim
