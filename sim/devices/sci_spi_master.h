// A serial channel as simple SPI master with its transfers run by the data-transfer controller
// (serial channel 7, the NV RAM's bus). A transfer clocks its bytes out at the bit rate, one byte
// every 8 bit times; the device on the bus sees each byte as it is clocked (bytes are handed over
// whenever the chip select changes, power fails or the transfer ends). The end raises the
// driver's interrupt at its level with "complete" or "aborted".
//
// Faults for tests: starts refused (the driver answers busy), transfers that never end (a stalled
// transfer controller: the channel stays busy until closed), transfers that end aborted halfway
// and transfers stretched to a multiple of their time (a transfer controller held up by other bus
// masters: the bytes still go out in order, only later).
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"
#include "sim/devices/nv_ram.h"

namespace sim {

class SciSpiMaster {
  public:
    static constexpr std::uint32_t kComplete = 1;
    static constexpr std::uint32_t kAborted = 2;

    struct Faults {
        unsigned refuse_starts = 0; // the next n starts are refused
        unsigned hang = 0;          // the next n transfers never end
        unsigned abort = 0;         // the next n transfers end aborted after half their bytes
        unsigned stretch = 1;       // every transfer takes this many times its bit time
    };

    explicit SciSpiMaster(NvRam& device) : device_(device) {}

    using Callback = void (*)(void* context, std::uint32_t event);
    void open(std::uint32_t bitrate, std::uint8_t level, Callback callback, void* context);
    // Ends a running transfer without its interrupt.
    void close();
    bool is_open() const { return callback_ != nullptr; }

    // Starts a transfer of `count` bytes; `rx` may be null (write only). False when refused.
    bool start(const std::uint8_t* tx, std::uint8_t* rx, std::uint32_t count);
    bool busy() const { return tx_ != nullptr; }

    // Hands the device the bytes clocked until now (called before the chip select changes and at a
    // power cut).
    void catch_up();

    Faults& faults() { return faults_; }
    std::uint64_t transfers() const { return transfers_; }
    std::uint64_t refused() const { return refused_; }

    // Volatile state to power-on values (faults stay set).
    void power_on();

  private:
    void end_of_transfer();

    NvRam& device_;
    Callback callback_ = nullptr;
    void* context_ = nullptr;
    std::uint32_t bitrate_ = 0;
    std::uint8_t level_ = 5;
    const std::uint8_t* tx_ = nullptr;
    std::uint8_t* rx_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t done_ = 0;  // bytes handed to the device
    std::uint32_t limit_ = 0; // bytes this transfer will clock
    Nanos started_ = 0;
    Nanos stretch_ = 1; // the running transfer's
    bool aborting_ = false;
    int event_ = -1;
    Faults faults_;
    std::uint64_t transfers_ = 0;
    std::uint64_t refused_ = 0;
};

} // namespace sim
