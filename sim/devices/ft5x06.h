// FocalTech FT5x06 capacitive touch controller (single finger used), at the fixed I2C address
// 0x38.
//
// Registers (8-bit addresses; the first byte of a write sets the address, reads continue at the
// next one and wrap after 0xFF):
//   0x00 device mode (writable), 0x02 number of touches
//   0x03 first touch point: event in bits 7..6 (0 down, 1 up, 2 contact, 3 no event) and x bits
//        11..8; 0x04 x bits 7..0; 0x05 touch id in bits 7..4 and y bits 11..8; 0x06 y bits 7..0;
//        0x07 weight, 0x08 area. After reset the point reads 0xFF (no event).
//   0x80..0x8F thresholds and scan settings (writable), 0xA3 chip identification 0x55,
//   0xA4 interrupt mode 1 (a pulse for each report; writable), 0xA6 firmware version, 0xA8 vendor
// Everything else reads as stored and ignores writes.
//
// Reports: the registers always hold the latest scan. A scan that sees the finger reports it as
// down when the previous scan did not, else as contact; the first scan without the finger reports
// up at the last position; scans with no finger after that make no report (the registers keep
// the up). Every report pulses INT. The panel is scanned every 12 ms.
#pragma once

#include <array>

#include "sim/devices/touch_controller.h"

namespace sim {

class Ft5x06 : public TouchController {
  public:
    static constexpr std::uint8_t kAddress = 0x38;
    static constexpr std::uint8_t kChipId = 0x55;
    enum Event : std::uint8_t { Down = 0, Up = 1, Contact = 2, NoEvent = 3 };

    Ft5x06();

    std::uint8_t reg(std::uint8_t address) const { return regs_[address]; }

  protected:
    void registers_reset() override;
    void reset_released(bool int_level) override { (void)int_level; }
    bool scan(std::optional<TouchPosition> finger) override;
    std::size_t register_write(const std::uint8_t* data, std::size_t size) override;
    void register_read(std::uint8_t* data, std::size_t size) override;

  private:
    static bool writable(std::uint8_t address);
    void set_point(Event event, TouchPosition position);

    std::array<std::uint8_t, 256> regs_{};
    std::uint8_t pointer_ = 0;
    bool touching_ = false;
    TouchPosition last_{};
};

} // namespace sim
