// Goodix GT911 capacitive touch controller (single finger used).
//
// I2C address: latched when reset ends, from the INT line: low gives 0x5D, high gives 0x14. INT
// must stay at that level for 5 ms after reset ends (the address select hold); a change inside
// that window is counted as a timing violation.
//
// Registers (16-bit addresses, most significant byte first; reads continue at the next address):
//   0x8040       command (writable)
//   0x8047..     configuration: version 0x41, x and y output maximum 800 and 480, 5 touches,
//                module switch 0x35 (INT on the falling edge); writable
//   0x8140       product identification "911" and NUL; 0x8144 firmware version 0x1060;
//                0x8146/0x8148 x and y resolution
//   0x814E       touch status: bit 7 buffer ready, bits 3..0 touches; the host writes 0 after
//                reading a report
//   0x814F       first touch point: track id, x low, x high, y low, y high, size low, size high,
//                reserved (four more points follow, always empty here)
// Everything else reads 0 and ignores writes.
//
// Reports: a report is written only into a free buffer (status bit 7 clear): a scan while the
// host has not yet cleared the status makes no report. With a free buffer, a scan that sees a
// finger reports one touch at its position, and the first scan without the finger after a
// reported touch reports zero touches (the lift). Every report pulses INT. The panel is scanned
// every 10 ms.
#pragma once

#include <array>

#include "sim/devices/touch_controller.h"

namespace sim {

class Gt911 : public TouchController {
  public:
    static constexpr std::uint8_t kAddressIntLow = 0x5D;
    static constexpr std::uint8_t kAddressIntHigh = 0x14;
    static constexpr Nanos kAddressSelectHold = 5 * kMillisecond;
    static constexpr std::uint16_t kRegStatus = 0x814E;

    Gt911();

    std::uint8_t status() const { return reg(kRegStatus); }
    std::uint8_t reg(std::uint16_t address) const;

  protected:
    void forget_events() override { hold_event_ = -1; }
    void registers_reset() override;
    void reset_released(bool int_level) override;
    bool scan(std::optional<TouchPosition> finger) override;
    std::size_t register_write(const std::uint8_t* data, std::size_t size) override;
    void register_read(std::uint8_t* data, std::size_t size) override;

  private:
    static constexpr std::uint16_t kBase = 0x8000;
    static bool writable(std::uint16_t address);
    void set(std::uint16_t address, std::uint8_t value);
    void set16(std::uint16_t address, unsigned value);
    void check_address_hold();

    std::array<std::uint8_t, 0x200> regs_{};
    std::uint16_t pointer_ = 0;
    bool touch_reported_ = false;
    bool latched_int_level_ = true;
    int hold_event_ = -1;
};

} // namespace sim
