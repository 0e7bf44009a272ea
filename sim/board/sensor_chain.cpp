/*
 * Wires the chamber-measurement chips for a hardware version and lets a test unplug and replug the
 * converter while running. power_on resets every chip and empties both buses before attaching the
 * fitted ones, so a second power_on with another version or fit starts clean. connect_converter
 * picks the SPI device that the bridge (version 1) or the port-pin bus (every other version)
 * carries.
 */
#include "sim/board/sensor_chain.h"

namespace sim {
namespace {

double chamber_sensor(void* context) {
    return static_cast<Chamber*>(context)->sensed_temperature();
}

} // namespace

const char* converter_name(ConverterChip chip) {
    switch (chip) {
    case ConverterChip::Max31865:
        return "max31865";
    case ConverterChip::Ads1248:
        return "ads1248";
    case ConverterChip::None:
        break;
    }
    return "none";
}

SpiDevice* SensorChain::connect_converter(bool connected) {
    IoPorts* ports = ports_;
    // The data-ready pin is released high first, which is how it reads when no converter drives
    // it.
    ports->set_input(kPinConverterReady, true);
    const bool max = connected && fit_.converter == ConverterChip::Max31865;
    const bool ads = connected && fit_.converter == ConverterChip::Ads1248;
    // Both chips are reset. Only the fitted one, and only when connected, gets the ports; the
    // other gets none. The returned device is null when none is fitted or the converter is
    // unplugged.
    max31865_.power_on(max ? ports : nullptr, kPinConverterReady, &probe_);
    ads1248_.power_on(ads ? ports : nullptr, kPinConverterReady, kPinConverterStart, &probe_);
    converter_connected_ = connected;
    return max ? static_cast<SpiDevice*>(&max31865_) : ads ? static_cast<SpiDevice*>(&ads1248_) : nullptr;
}

void SensorChain::power_on(unsigned hardware_version, IoPorts& ports, Chamber& chamber) {
    ports_ = &ports;
    hardware_version_ = hardware_version;
    probe_.set_source(&chamber_sensor, &chamber);
    SpiDevice* converter = connect_converter(true);
    loop_dac_.power_on();
    bridge_.power_on();
    i2c_.power_on();
    i2c_.detach_all();
    port_bus_.detach();
    bridge_.set_slave(0, nullptr);
    bridge_.set_slave(1, nullptr);

    if (hardware_version == 1) {
        // A negative address means no LM73; it is attached only on version 1.
        if (fit_.lm73_address >= 0) {
            lm73_.power_on(static_cast<std::uint8_t>(fit_.lm73_address), &chamber_sensor, &chamber);
            i2c_.attach(&lm73_);
        }
        bridge_.set_slave(0, &loop_dac_);
        bridge_.set_slave(1, converter);
        i2c_.attach(&bridge_);
    } else {
        port_bus_.attach(ports, converter, &loop_dac_);
    }
}

void SensorChain::set_chip_noise(bool on) {
    max31865_.set_noise(on ? Max31865::kDefaultNoiseSteps : 0.0);
    ads1248_.set_noise(on ? Ads1248::kDefaultNoiseCounts : 0.0);
    lm73_.set_noise(on ? Lm73::kDefaultNoiseC : 0.0);
}

void SensorChain::set_converter_connected(bool connected) {
    // Does nothing before power_on or when the state is unchanged.
    if (ports_ == nullptr || connected == converter_connected_) {
        return;
    }
    // Conversions in flight are dropped, so a replugged chip starts from its power-on state.
    max31865_.cancel_pending();
    ads1248_.cancel_pending();
    SpiDevice* converter = connect_converter(connected);
    if (hardware_version_ == 1) {
        bridge_.set_slave(1, converter);
    } else {
        port_bus_.attach(*ports_, converter, &loop_dac_);
    }
}

} // namespace sim
