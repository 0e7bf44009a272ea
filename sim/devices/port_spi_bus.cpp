/*
 * Turns controller pin changes into SPI wire events. Hooks on the select, clock and data-out pins
 * feed pin_changed(), which updates both SpiSlaveWire instances and then recomputes the data-in
 * pin from their outputs.
 */
#include "sim/devices/port_spi_bus.h"

namespace sim {

void PortSpiBus::attach(IoPorts& ports, SpiDevice* converter, SpiDevice* loop_dac) {
    // Detaching first removes the hooks from any earlier ports.
    detach();
    ports_ = &ports;
    mosi_ = false;
    clock_ = false;
    converter_.attach(converter);
    dac_.attach(loop_dac);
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

void PortSpiBus::drive_miso() {
    // Outputs of the selected chips, wired together over the pull-up.
    ports_->set_input(kPinSerialIn, converter_.miso() && dac_.miso());
}

void PortSpiBus::pin_changed(std::uint16_t pin, bool level) {
    if (pin == kPinSerialOut) {
        // A data-out change alone does not change a chip's output, so the data-in pin is not
        // recomputed.
        mosi_ = level;
        return;
    }
    if (pin == kPinConverterSelect || pin == kPinLoopDacSelect) {
        SpiSlaveWire& wire = pin == kPinConverterSelect ? converter_ : dac_;
        if (level) {
            wire.deselect();
        } else {
            wire.select(clock_);
        }
    } else if (pin == kPinSerialClock) {
        clock_ = level;
        // Both wires sample before either launches, so on a shared edge the bit is taken before
        // the next one is put out.
        converter_.sample(level, mosi_);
        dac_.sample(level, mosi_);
        converter_.launch(level);
        dac_.launch(level);
    }
    drive_miso();
}

} // namespace sim
