#include "sim/devices/sc18is606.h"

#include <cstring>

namespace sim {

void Sc18is606::power_on() {
    std::memset(buffer_, 0, sizeof(buffer_));
    config_ = 0;
    stretch_ = 0;
    transfers_ = 0;
    for (auto& t : transfers_to_) {
        t = 0;
    }
}

std::uint32_t Sc18is606::spi_clock_hz() const {
    static constexpr std::uint32_t kRates[4] = {1'843'000, 461'000, 115'000, 58'000};
    return kRates[config_ & 3];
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
        SpiDevice* selected[3] = {};
        for (unsigned i = 0; i < 3; ++i) {
            if ((function >> i) & 1) {
                selected[i] = slaves_[i];
                ++transfers_to_[i];
            }
        }
        for (SpiDevice* d : selected) {
            if (d != nullptr) {
                d->select();
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            std::uint8_t miso = 0xFF; // pulled up
            for (SpiDevice* d : selected) {
                if (d != nullptr) {
                    miso = static_cast<std::uint8_t>(miso & d->shift_out());
                }
            }
            for (SpiDevice* d : selected) {
                if (d != nullptr) {
                    d->shift_in(data[1 + k]);
                }
            }
            buffer_[k] = miso;
        }
        for (SpiDevice* d : selected) {
            if (d != nullptr) {
                d->deselect(0);
            }
        }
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
