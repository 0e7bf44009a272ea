// ADS1248 24-bit delta-sigma converter measuring a PT100 ratiometrically (excitation current
// through the probe and a reference resistor), on an SPI bus (mode 1).
//
// Commands: WAKEUP 00/01, SLEEP 02/03, SYNC 04/05, RESET 06/07, RDATA 12/13, RDATAC 14/15,
// SDATAC 16/17, RREG 2r nn, WREG 4r nn d..., calibrations 60-62 (no effect), NOP FF.
// Registers 0x00-0x0E: MUX0, VBIAS, MUX1, SYS0 (gain bits 6..4, data rate bits 3..0), OFC0-2,
// FSC0-2, IDAC0 (bits 7..4 are the read-only device id 9, bits 2..0 the excitation current, 0 =
// off), IDAC1, GPIOCFG, GPIODIR, GPIODAT.
// Conversions: a rising edge of START (P511) begins one (data-ready returns high); it ends one data period
// later (1/data rate; 50 ms at 20 samples per second) and data-ready (P405) goes low. While START stays high
// the converter keeps converting. SLEEP stops it. Reading: in read-continuous mode (the state after RESET,
// and after RDATAC), a frame that starts while a new result waits shifts the 24-bit result out, most
// significant byte first, on its first three bytes; data-ready returns high on the first of them. RDATA
// shifts it out on the three bytes after the command. The register bytes of an RREG take precedence over
// result bytes (the converter is lenient: RREG and WREG work in either mode). Otherwise the output idles
// high.
//
// Result: code = R x gain x 2^23 / Rref plus the converter's noise, rounded, two's complement,
// clamped to the 24-bit range; Rref = 998.05 ohm, so that with the firmware's gain of 4 one ohm is
// 33619.915 counts, the scale of its PT100 table. The noise is 15 counts root mean square by
// default (0.45 uV at the input, about what the part gives at 20 samples per second and gain 4;
// 0.001 degree). An open probe reads positive full scale, a shorted one 0.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"
#include "sim/devices/gaussian_noise.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/pt100_probe.h"
#include "sim/devices/spi_device.h"

namespace sim {

class Ads1248 : public SpiDevice {
  public:
    static constexpr double kRefOhms = 4.0 * 8388608.0 / 33619.915;
    static constexpr std::uint8_t kIdNibble = 0x90;

    struct Faults {
        bool never_ready = false;      // conversions never complete
        std::uint8_t readback_xor = 0; // XORed into every register byte an RREG returns
        int frozen_code = -1;          // >= 0: every conversion returns this 24-bit code
    };
    Faults& faults() { return faults_; }
    // Noise of a conversion in counts, root mean square (0: none).
    void set_noise(double rms_counts) { noise_counts_ = rms_counts; }
    static constexpr double kDefaultNoiseCounts = 15.0;

    void power_on(IoPorts* ports, std::uint16_t ready_pin, std::uint16_t start_pin, const Pt100Probe* probe);

    // Drops a conversion in progress (the chip is unplugged while running).
    void cancel_pending();

    SpiSlaveMode spi_mode() const override { return SpiSlaveMode{SpiPolarity::IdleLow, true, false}; }
    void select() override;
    std::uint8_t shift_out() override;
    void shift_in(std::uint8_t byte) override;
    void deselect(unsigned partial_bits) override;

    std::uint8_t reg(unsigned address) const { return address < kRegisters ? regs_[address] : 0; }
    std::uint64_t conversions() const { return conversions_; }
    std::uint32_t last_code() const { return result_; }
    bool asleep() const { return asleep_; }
    bool read_continuous() const { return continuous_; }
    // Nominal conversion time at the current data rate.
    Nanos conversion_time() const;

  private:
    static constexpr unsigned kRegisters = 15;

    static void on_start_pin(void* self, std::uint16_t pin, bool level);
    static void on_conversion_done(void* self);
    void reset_registers();
    void start_conversion();
    void cancel_conversion();
    void complete_conversion();
    void set_ready(bool ready);
    void queue_result();
    void command(std::uint8_t byte);

    Faults faults_;
    double noise_counts_ = kDefaultNoiseCounts;
    GaussianNoise noise_{0xAD51248ull};
    IoPorts* ports_ = nullptr;
    std::uint16_t ready_pin_ = 0;
    std::uint16_t start_pin_ = 0;
    const Pt100Probe* probe_ = nullptr;
    std::uint8_t regs_[kRegisters] = {};
    bool start_high_ = false; // level the controller drives on START
    bool continuous_ = true;
    bool asleep_ = false;
    bool ready_ = false;
    std::uint32_t result_ = 0;
    int event_ = -1;
    std::uint64_t conversions_ = 0;

    // Command decoding across bytes.
    enum class Phase : std::uint8_t { Command, RregCount, WregCount, WregData };
    Phase phase_ = Phase::Command;
    unsigned reg_pointer_ = 0;
    unsigned reg_left_ = 0;
    // Bytes waiting to be shifted out.
    std::uint8_t out_[16] = {};
    unsigned out_len_ = 0;
    unsigned out_pos_ = 0;
};

} // namespace sim
