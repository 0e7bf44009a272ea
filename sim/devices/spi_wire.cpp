#include "sim/devices/spi_wire.h"

namespace sim {

void SpiSlaveWire::attach(SpiDevice* device) {
    device_ = device;
    selected_ = false;
    bit_ = 0;
    miso_ = true;
    bytes_ = 0;
}

bool SpiSlaveWire::out_bit() const {
    return spi_wire_bit(out_, out_bit_, mode_.lsb_first);
}

void SpiSlaveWire::select(bool clock_level) {
    if (device_ == nullptr || selected_) {
        return;
    }
    mode_ = device_->spi_mode();
    idle_ = mode_.polarity == SpiPolarity::FromSelect ? clock_level : mode_.polarity == SpiPolarity::IdleHigh;
    selected_ = true;
    bit_ = 0;
    in_ = 0;
    device_->select();
    if (!mode_.cpha) {
        out_ = device_->shift_out();
        out_bit_ = 0;
        miso_ = out_bit();
    } else {
        miso_ = true;
    }
}

void SpiSlaveWire::deselect() {
    if (!selected_) {
        return;
    }
    selected_ = false;
    miso_ = true;
    device_->deselect(bit_);
    bit_ = 0;
}

void SpiSlaveWire::sample(bool level, bool mosi) {
    if (!selected_ || leading(level) == mode_.cpha) {
        return;
    }
    if (mode_.lsb_first) {
        in_ = static_cast<std::uint8_t>(in_ | (mosi ? 1u << bit_ : 0u));
    } else {
        in_ = static_cast<std::uint8_t>(in_ << 1 | (mosi ? 1 : 0));
    }
    if (++bit_ == 8) {
        bit_ = 0;
        ++bytes_;
        device_->shift_in(in_);
        in_ = 0;
    }
}

void SpiSlaveWire::launch(bool level) {
    if (!selected_ || leading(level) != mode_.cpha) {
        return;
    }
    // CPHA 1: the first edge of a bit puts it out; CPHA 0: the second edge of a bit puts out the
    // next one. Either way bit_ is the bit about to be taken.
    if (bit_ == 0) {
        out_ = device_->shift_out();
    }
    out_bit_ = bit_;
    miso_ = out_bit();
}

} // namespace sim
