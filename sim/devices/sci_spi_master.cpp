/*
 * Runs SPI transfers against virtual time without clocking each bit. start records the buffers and
 * schedules a single clock event at the transfer's computed end. catch_up hands the NV RAM
 * whatever whole bytes the elapsed time has clocked, and end_of_transfer hands over the rest and
 * calls the driver's callback. The channel counts as busy while tx_ is set; close and
 * end_of_transfer clear it, and close cancels the pending event without calling back.
 */
#include "sim/devices/sci_spi_master.h"

namespace sim {

void SciSpiMaster::open(std::uint32_t bitrate, std::uint8_t level, Callback callback, void* context) {
    bitrate_ = bitrate;
    level_ = level;
    callback_ = callback;
    context_ = context;
}

void SciSpiMaster::close() {
    catch_up();
    clock().cancel(event_);
    event_ = -1;
    tx_ = nullptr;
    rx_ = nullptr;
    callback_ = nullptr;
    context_ = nullptr;
}

bool SciSpiMaster::start(const std::uint8_t* tx, std::uint8_t* rx, std::uint32_t count) {
    // Genuine refusals are checked first, so they do not use up a refuse_starts fault.
    if (callback_ == nullptr || busy() || count == 0 || bitrate_ == 0) {
        ++refused_;
        return false;
    }
    if (faults_.refuse_starts > 0) {
        --faults_.refuse_starts;
        ++refused_;
        return false;
    }
    ++transfers_;
    tx_ = tx;
    rx_ = rx;
    count_ = count;
    done_ = 0;
    limit_ = count;
    aborting_ = false;
    started_ = clock().now();
    // No event is scheduled here and event_ is still -1 (every path that clears tx_ also resets
    // it), so catch_up hands nothing over and the channel stays busy until close.
    if (faults_.hang > 0) {
        --faults_.hang;
        return true; // the transfer controller stalls: nothing more happens until close
    }
    if (faults_.abort > 0) {
        --faults_.abort;
        aborting_ = true;
        // Example: a 7-byte transfer clocks only 3 bytes and then reports kAborted.
        limit_ = count / 2;
    }
    stretch_ = faults_.stretch > 1 ? static_cast<Nanos>(faults_.stretch) : 1;
    // Example: 16 bytes at 1 000 000 bit/s with stretch 1 take 16 * 8 s / 1 000 000 = 128 µs.
    const Nanos duration = static_cast<Nanos>(limit_) * 8 * kSecond * stretch_ / bitrate_;
    event_ = clock().schedule(
        started_ + duration, 0, level_,
        [](void* self) { static_cast<SciSpiMaster*>(self)->end_of_transfer(); }, this,
        "SCI7 SPI transfer end");
    return true;
}

void SciSpiMaster::catch_up() {
    if (tx_ == nullptr || event_ < 0) {
        return;
    }
    const Nanos elapsed = clock().now() - started_;
    // Only whole bytes count. Example: 20 µs at 1 MHz with stretch 1 is 2.5 byte times, so 2
    // bytes. The cap keeps an aborted transfer from handing over more than limit_.
    std::uint64_t clocked =
        static_cast<std::uint64_t>(elapsed) * bitrate_ / static_cast<std::uint64_t>(8 * kSecond * stretch_);
    if (clocked > limit_) {
        clocked = limit_;
    }
    if (clocked > done_) {
        // Counted as handed over first: a power cut during the exchange hands nothing twice.
        const std::uint32_t from = done_;
        done_ = static_cast<std::uint32_t>(clocked);
        device_.exchange(tx_ + from, rx_ != nullptr ? rx_ + from : nullptr, done_ - from);
    }
}

void SciSpiMaster::end_of_transfer() {
    catch_up();
    if (done_ < limit_) {
        const std::uint32_t from = done_;
        done_ = limit_;
        device_.exchange(tx_ + from, rx_ != nullptr ? rx_ + from : nullptr, limit_ - from);
    }
    // The transfer state is cleared before the callback, so busy() is false inside it and the
    // callback can start the next transfer.
    event_ = -1;
    tx_ = nullptr;
    rx_ = nullptr;
    if (callback_ != nullptr) {
        callback_(context_, aborting_ ? kAborted : kComplete);
    }
}

void SciSpiMaster::power_on() {
    callback_ = nullptr;
    context_ = nullptr;
    bitrate_ = 0;
    tx_ = nullptr;
    rx_ = nullptr;
    count_ = done_ = limit_ = 0;
    aborting_ = false;
    event_ = -1;
    transfers_ = 0;
    refused_ = 0;
}

} // namespace sim
