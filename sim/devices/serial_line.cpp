/*
 * Models characters in flight on a serial line as a ring of arrival times. transmit() appends
 * characters one character time apart, and one clock event at the head's arrival runs
 * receive_interrupt(), which hands over what has arrived, up to the FIFO depth, and schedules the
 * next event. Line errors are queued and delivered by a separate event at the error level. While
 * the receiver is closed, arrived characters are dropped and counted as lost.
 */
#include "sim/devices/serial_line.h"

namespace sim {

// Characters that have already arrived are dropped as lost; any still on their way get a receive
// event.
void SerialLine::open(std::uint32_t baud, std::uint8_t rx_level, std::uint8_t error_level, Receiver receiver,
                      void* context) {
    baud_ = baud;
    rx_level_ = rx_level;
    error_level_ = error_level;
    receiver_ = receiver;
    context_ = context;
    // What arrived while the receiver was closed is gone.
    purge_arrived();
    schedule_next();
}

// Pending errors are discarded; queued characters stay and are dropped once they arrive. Counters
// are kept.
void SerialLine::close() {
    receiver_ = nullptr;
    context_ = nullptr;
    clock().cancel(rx_event_);
    rx_event_ = -1;
    clock().cancel(error_event_);
    error_event_ = -1;
    error_count_ = 0;
}

void SerialLine::purge_arrived() {
    const Nanos now = clock().now();
    // The mask wraps the index because kQueue is a power of two.
    while (head_ != tail_ && queue_[head_].arrival <= now) {
        head_ = (head_ + 1) & (kQueue - 1);
        ++lost_;
    }
}

// With the receiver closed, arrived characters are dropped first, freeing ring slots.
void SerialLine::transmit(const std::uint8_t* bytes, unsigned count, std::uint32_t baud) {
    if (receiver_ == nullptr) {
        purge_arrived();
    }
    const Nanos now = clock().now();
    // A transmission starts after the last queued character. At 9600 baud one character takes
    // 1,041,666 ns, so three characters sent on an idle line arrive at about 1.04, 2.08 and 3.13
    // ms.
    Nanos t = last_arrival_ > now ? last_arrival_ : now;
    const bool was_idle = head_ == tail_;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned next = (tail_ + 1) & (kQueue - 1);
        // One slot stays empty to tell a full ring from an empty one, so at most 255 characters
        // are in flight.
        if (next == head_) {
            lost_ += count - i; // more than the line can hold in flight: the peer's buffer overflowed
            break;
        }
        t += character_time(baud);
        queue_[tail_] = InFlight{t, baud, bytes[i]};
        tail_ = next;
    }
    last_arrival_ = t;
    // Only an empty queue needs a new event; otherwise the head already has one or the receive
    // interrupt schedules the next.
    if (was_idle && receiver_ != nullptr) {
        schedule_next();
    }
}

void SerialLine::schedule_next() {
    // The active check keeps a second event from being scheduled for the same head.
    if (receiver_ == nullptr || head_ == tail_ || clock().active(rx_event_)) {
        return;
    }
    rx_event_ = clock().schedule(
        queue_[head_].arrival, 0, rx_level_,
        [](void* self) { static_cast<SerialLine*>(self)->receive_interrupt(); }, this, "SCI9 receive");
}

void SerialLine::receive_interrupt() {
    rx_event_ = -1;
    const Nanos now = clock().now();
    // Everything that arrived since the FIFO was last emptied is in it, up to its depth.
    unsigned in_fifo = 0;
    bool overrun = false;
    // Drains every arrived character, stopping if the driver closes during a callback. Twenty
    // characters held off give 16 handled, 4 lost and a single overrun.
    while (head_ != tail_ && queue_[head_].arrival <= now && receiver_ != nullptr) {
        const InFlight c = queue_[head_];
        head_ = (head_ + 1) & (kQueue - 1);
        if (in_fifo == kFifoDepth) {
            ++lost_;
            overrun = true;
            continue;
        }
        ++in_fifo;
        // A character at the wrong rate takes a FIFO slot but becomes a framing error.
        if (c.baud != baud_) {
            raise_error(kFramingError); // the wrong rate: no stop bit where the receiver expects it
            continue;
        }
        ++delivered_;
        receiver_(context_, kRxChar, c.data);
    }
    if (overrun) {
        raise_error(kOverrun);
    }
    schedule_next();
}

void SerialLine::line_condition(std::uint32_t event) {
    raise_error(event);
}

// Counted even while closed; at most 8 events wait for delivery and further ones are dropped. One
// event delivers all of them.
void SerialLine::raise_error(std::uint32_t event) {
    ++errors_;
    if (receiver_ == nullptr) {
        return;
    }
    if (error_count_ < kErrorQueue) {
        errors_pending_[error_count_++] = event;
    }
    if (!clock().active(error_event_)) {
        error_event_ = clock().schedule_after(
            0, error_level_, [](void* self) { static_cast<SerialLine*>(self)->error_interrupt(); }, this,
            "SCI9 line error");
    }
}

void SerialLine::error_interrupt() {
    error_event_ = -1;
    unsigned i = 0;
    // Stops if the driver closes during a callback; the remaining events are discarded.
    while (i < error_count_ && receiver_ != nullptr) {
        receiver_(context_, errors_pending_[i], 0);
        ++i;
    }
    error_count_ = 0;
}

// Unlike close(), this also clears the queue and the counters.
void SerialLine::power_on() {
    receiver_ = nullptr;
    context_ = nullptr;
    baud_ = 0;
    head_ = tail_ = 0;
    last_arrival_ = 0;
    rx_event_ = -1;
    error_event_ = -1;
    error_count_ = 0;
    delivered_ = lost_ = errors_ = 0;
}

} // namespace sim
