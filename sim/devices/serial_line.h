// A serial line into one of the controller's UART receivers (serial channel 9, the door sensor's
// line), asynchronous 8N1.
//
// Peers on the line (the door sensor unit, a reference-pulse generator) transmit characters at
// their own baud rate; each character arrives one character time (10 bits) after the previous
// one. The receiver has a 16-character FIFO and raises its receive interrupt at the receive level
// while the FIFO holds a character; the interrupt hands every character in the FIFO to the
// driver. A character that arrives while the FIFO is full is lost and raises an overrun at the
// error level. A receiver opened at another baud rate than the sender's sees framing errors, not
// characters; a closed receiver loses what arrives. Line conditions (a framing error, a break)
// reach the driver as error events at the error level.
//
// Cost: one event per character delivered in time (several when the receive interrupt was held
// off), nothing per bit.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

class SerialLine {
  public:
    // Events as the driver reports them.
    static constexpr std::uint32_t kFramingError = 8;
    static constexpr std::uint32_t kBreak = 16;
    static constexpr std::uint32_t kOverrun = 32;
    static constexpr std::uint32_t kRxChar = 128;
    static constexpr unsigned kFifoDepth = 16;

    // Bit time of `baud`, and the time of one 8N1 character.
    static Nanos character_time(std::uint32_t baud) { return baud == 0 ? 0 : 10 * kSecond / baud; }

    // The receiver's driver: called in interrupt context with an event and, for kRxChar, the
    // character.
    using Receiver = void (*)(void* context, std::uint32_t event, std::uint8_t data);
    void open(std::uint32_t baud, std::uint8_t rx_level, std::uint8_t error_level, Receiver receiver,
              void* context);
    void close();
    bool is_open() const { return receiver_ != nullptr; }

    // A peer sends `count` characters at `baud`, after what it is still sending.
    void transmit(const std::uint8_t* bytes, unsigned count, std::uint32_t baud);
    // A peer puts a line condition now (a framing error, a break): the error interrupt follows.
    void line_condition(std::uint32_t event);
    // True while characters of a transmission are still on their way.
    bool busy() const { return tail_ != head_; }
    // Time the last queued character will have arrived.
    Nanos idle_at() const { return last_arrival_; }

    std::uint64_t delivered() const { return delivered_; }
    std::uint64_t lost() const { return lost_; }
    std::uint64_t errors() const { return errors_; }

    void power_on();

  private:
    static constexpr unsigned kQueue = 256; // characters in flight, a power of two
    struct InFlight {
        Nanos arrival;
        std::uint32_t baud;
        std::uint8_t data;
    };

    void purge_arrived();
    void schedule_next();
    void receive_interrupt();
    void raise_error(std::uint32_t event);
    void error_interrupt();

    Receiver receiver_ = nullptr;
    void* context_ = nullptr;
    std::uint32_t baud_ = 0;
    std::uint8_t rx_level_ = 7;
    std::uint8_t error_level_ = 1;
    InFlight queue_[kQueue] = {};
    unsigned head_ = 0; // next character to arrive
    unsigned tail_ = 0; // one past the last queued
    Nanos last_arrival_ = 0;
    int rx_event_ = -1;
    static constexpr unsigned kErrorQueue = 8;
    std::uint32_t errors_pending_[kErrorQueue] = {}; // error events waiting for the error interrupt
    unsigned error_count_ = 0;
    int error_event_ = -1;
    std::uint64_t delivered_ = 0;
    std::uint64_t lost_ = 0;
    std::uint64_t errors_ = 0;
};

} // namespace sim
