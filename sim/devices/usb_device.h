// A device on the simulated USB bus, as the host controller's port sees it: control transfers on
// the default pipe and bulk transfers on its endpoints. Each answer says how the device shook
// hands and how long the transfer took on the device's side; a device that does not answer at
// all leaves the host's transfer pending until the host gives it up.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

// The 8-byte setup packet of a control transfer.
struct UsbSetup {
    std::uint8_t request_type = 0; // bit 7: device to host
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

enum class UsbHandshake : std::uint8_t {
    Ack,      // done; `actual` bytes moved (fewer than asked is a short packet)
    Stall,    // the endpoint is halted, or the request is not supported
    NoAnswer, // the device never answers: the transfer stays pending
};

struct UsbReply {
    UsbHandshake handshake = UsbHandshake::Ack;
    std::uint32_t actual = 0;
    Nanos device_time = 0; // time the device needs beyond the bus time
};

class UsbDevice {
  public:
    virtual ~UsbDevice() = default;
    // The port's reset signalling: default address, not configured.
    virtual void bus_reset() = 0;
    // Power of the port switched on (after being off or unplugged): the device starts afresh.
    virtual void power_up() = 0;
    // `data` holds setup.length bytes: filled by the device for an IN request, read for an OUT one.
    virtual UsbReply control(const UsbSetup& setup, std::uint8_t* data) = 0;
    virtual UsbReply bulk_out(std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual UsbReply bulk_in(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length) = 0;
};

// Standard requests and descriptor values both sides use.
constexpr std::uint8_t kUsbRequestGetStatus = 0x00;
constexpr std::uint8_t kUsbRequestClearFeature = 0x01;
constexpr std::uint8_t kUsbRequestSetAddress = 0x05;
constexpr std::uint8_t kUsbRequestGetDescriptor = 0x06;
constexpr std::uint8_t kUsbRequestSetConfiguration = 0x09;
constexpr std::uint16_t kUsbFeatureEndpointHalt = 0;
constexpr std::uint8_t kUsbDescriptorDevice = 1;
constexpr std::uint8_t kUsbDescriptorConfiguration = 2;
constexpr std::uint8_t kUsbDescriptorInterface = 4;
constexpr std::uint8_t kUsbDescriptorEndpoint = 5;

} // namespace sim
