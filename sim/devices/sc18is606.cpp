#include "sim/devices/sc18is606.h"

#include <cstring>

namespace sim {

void Sc18is606::power_on() {
    std::memset(buffer_, 0, sizeof(buffer_));
    config_ = 0;
    stretch_ = 0;
    transfers_ = 0;
    mosi_ = false;
    for (auto& t : transfers_to_) {
        t = 0;
    }
}

std::uint32_t Sc18is606::spi_clock_hz() const {
    static constexpr std::uint32_t kRates[4] = {1'843'000, 461'000, 115'000, 58'000};
    return kRates[config_ & 3];
}

// One clock edge to `level`: the bridge and the chips first take their inputs as the lines stood,
// then put out their next bits.
void Sc18is606::clock_edge(bool level, bool master_samples, bool master_launches, std::uint8_t next_bit) {
    if (master_samples) {
        bool miso = true; // pulled up; the selected chips' outputs are wired together
        for (const SpiSlaveWire& w : slaves_) {
            miso = miso && (!w.selected() || w.miso());
        }
        miso_seen_ = miso;
    }
    for (SpiSlaveWire& w : slaves_) {
        w.sample(level, mosi_);
    }
    for (SpiSlaveWire& w : slaves_) {
        w.launch(level);
    }
    if (master_launches) {
        mosi_ = next_bit != 0;
    }
}

void Sc18is606::transfer(std::uint8_t selects, const std::uint8_t* data, std::size_t n) {
    const bool cpol = (spi_mode() & 2u) != 0;
    const bool cpha = (spi_mode() & 1u) != 0;
    const bool lsb = lsb_first();
    for (unsigned i = 0; i < 3; ++i) {
        if ((selects >> i) & 1u) {
            slaves_[i].select(cpol);
            ++transfers_to_[i];
        }
    }
    const std::size_t bits = n * 8;
    const auto bit_at = [&](std::size_t k) -> std::uint8_t {
        return spi_wire_bit(data[k / 8], static_cast<unsigned>(k % 8), lsb) ? 1 : 0;
    };
    if (!cpha && bits > 0) {
        mosi_ = bit_at(0) != 0; // mode 0 and 2: the first bit is out before the first edge
    }
    std::uint8_t in = 0;
    for (std::size_t k = 0; k < bits; ++k) {
        // The first edge of the bit: mode 0/2 take it, mode 1/3 put it out.
        clock_edge(!cpol, !cpha, cpha, bit_at(k));
        if (!cpha) {
            in = static_cast<std::uint8_t>(lsb ? in | (miso_seen_ ? 1u << (k % 8) : 0u)
                                               : in << 1 | miso_seen_);
        }
        // The second edge: mode 1/3 take it, mode 0/2 put the next one out.
        const bool more = k + 1 < bits;
        clock_edge(cpol, cpha, !cpha && more, more ? bit_at(k + 1) : 0);
        if (cpha) {
            in = static_cast<std::uint8_t>(lsb ? in | (miso_seen_ ? 1u << (k % 8) : 0u)
                                               : in << 1 | miso_seen_);
        }
        if (k % 8 == 7) {
            buffer_[k / 8] = in;
            in = 0;
        }
    }
    for (unsigned i = 0; i < 3; ++i) {
        if ((selects >> i) & 1u) {
            slaves_[i].deselect();
        }
    }
}

std::size_t Sc18is606::write(const std::uint8_t* data, std::size_t size) {
    stretch_ = 0;
    if (size == 0) {
        return 0;
    }
    const std::uint8_t function = data[0];
    if (function >= 0x01 && function <= 0x07) {
        const std::size_t n = size - 1 > kBufferSize ? kBufferSize : size - 1;
        if (faults_.skip_transfers) {
            return 1 + n;
        }
        ++transfers_;
        transfer(function, data + 1, n);
        stretch_ = static_cast<Nanos>(n) * 8 * kSecond / spi_clock_hz();
        return 1 + n;
    }
    if (function == 0xF0 && size >= 2) {
        config_ = data[1];
    }
    return size;
}

void Sc18is606::read(std::uint8_t* data, std::size_t size) {
    stretch_ = 0;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>((i < kBufferSize ? buffer_[i] : 0xFF) ^ faults_.read_xor);
    }
}

} // namespace sim
