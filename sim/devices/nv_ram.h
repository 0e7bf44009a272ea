// The NV RAM: a 128 KiB battery-backed serial SRAM on an SPI bus (mode 0, MSB first) with an
// active-low chip select. Commands, each begun by the first byte after chip select falls:
//   0x03 read   + 24-bit address: data out from the address on, sequentially, wrapping at the end
//   0x02 write  + 24-bit address: data in from the address on, sequentially
//   0x05 read mode register (0x40: sequential), 0x01 write mode register (taken, ignored)
// No write enable is needed. While chip select stays low the chip goes on with its command: bytes
// of a transfer that follows without a rising edge continue the previous one. Unknown commands are
// ignored until chip select rises. The contents live in a file of the data folder (the battery
// keeps them without power); each write burst asks the power supply first, so a power cut can
// fall on it, whole or torn.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/nv_file.h"
#include "sim/devices/io_ports.h"

namespace sim {

constexpr std::uint16_t kPinNvRamSelect = pin_id(4, 3); // P403, active low

class NvRam {
  public:
    static constexpr std::uint32_t kSize = 128u * 1024u;

    bool attach(const std::string& path);
    bool attached() const { return file_.is_open(); }
    const std::string& path() const { return path_; }
    std::uint8_t* contents() { return file_.data(); }

    // Chip select level as the pin drives it (true: high, deselected).
    void set_select_high(bool high);
    bool selected() const { return selected_; }
    // Bytes clocked while selected: `mosi` in, `miso` out (0xFF where the chip drives nothing).
    // `miso` may be null.
    void exchange(const std::uint8_t* mosi, std::uint8_t* miso, unsigned count);

    std::uint64_t write_bursts() const { return write_bursts_; }
    std::uint64_t commands() const { return commands_; }

    // Volatile state to its power-on values (the contents stay).
    void power_on();

  private:
    enum class Phase : std::uint8_t { Command, Address, Read, Write, ModeRead, ModeWrite, Ignore };

    NvFile file_;
    std::string path_;
    bool selected_ = false;
    Phase phase_ = Phase::Command;
    std::uint8_t command_ = 0;
    unsigned address_bytes_ = 0;
    std::uint32_t address_ = 0;
    std::uint64_t write_bursts_ = 0;
    std::uint64_t commands_ = 0;
};

} // namespace sim
