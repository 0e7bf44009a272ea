#include "sim/devices/port_spi_bus.h"

namespace sim {

void PortSpiBus::attach(IoPorts& ports, SpiDevice* converter, SpiDevice* loop_dac) {
    detach();
    ports_ = &ports;
    mosi_ = false;
    converter_ = Slot{};
    converter_.device = converter;
    dac_ = Slot{};
    dac_.device = loop_dac;
    for (std::uint16_t pin : {kPinConverterSelect, kPinLoopDacSelect, kPinSerialClock, kPinSerialOut}) {
        ports.on_change(pin, &PortSpiBus::on_pin, this);
    }
    ports.set_input(kPinSerialIn, true);
}

void PortSpiBus::detach() {
    if (ports_ != nullptr) {
        ports_->remove_hooks(this);
        ports_ = nullptr;
    }
}

void PortSpiBus::on_pin(void* self, std::uint16_t pin, bool level) {
    static_cast<PortSpiBus*>(self)->pin_changed(pin, level);
}

void PortSpiBus::select(Slot& slot, bool selected) {
    if (slot.device == nullptr || slot.selected == selected) {
        return;
    }
    slot.selected = selected;
    if (selected) {
        slot.bit = 0;
        slot.in = 0;
        slot.out = 0xFF;
        slot.device->select();
    } else {
        slot.device->deselect(slot.bit);
        slot.bit = 0;
    }
}

void PortSpiBus::finish_bit(Slot& slot) {
    slot.in = static_cast<std::uint8_t>(slot.in << 1 | (mosi_ ? 1 : 0));
    if (++slot.bit == 8) {
        slot.bit = 0;
        ++slot.bytes;
        slot.device->shift_in(slot.in);
        slot.in = 0;
    }
}

void PortSpiBus::drive_miso() {
    bool level = true;
    if (converter_.selected) {
        level = ((converter_.out >> (7 - converter_.bit)) & 1) != 0;
    }
    ports_->set_input(kPinSerialIn, level);
}

void PortSpiBus::pin_changed(std::uint16_t pin, bool level) {
    if (pin == kPinSerialOut) {
        mosi_ = level;
    } else if (pin == kPinConverterSelect) {
        select(converter_, !level);
        drive_miso();
    } else if (pin == kPinLoopDacSelect) {
        select(dac_, !level);
    } else if (pin == kPinSerialClock) {
        if (level) {
            // Rising edge: the converter presents its next bit, the 4-20 mA converter takes one.
            if (converter_.selected) {
                if (converter_.bit == 0) {
                    converter_.out = converter_.device->shift_out();
                }
                drive_miso();
            }
            if (dac_.selected) {
                finish_bit(dac_);
            }
        } else if (converter_.selected) {
            finish_bit(converter_);
        }
    }
}

} // namespace sim
