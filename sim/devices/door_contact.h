// The door contact of the switch-type door sensor: a switch closed by the shut door that pulls the
// contact input P406 high; an open door lets the input fall low. Only boards of hardware version
// 1 wire the contact to P406 (on the others that pin is the data input of the port-pin serial
// bus). The contact can be unplugged: the input then reads low, as an open door.
#pragma once

#include "sim/devices/io_ports.h"

namespace sim {

constexpr std::uint16_t kPinDoorContact = pin_id(4, 6); // P406

class DoorContact {
  public:
    void set_plugged(bool plugged);
    bool plugged() const { return plugged_; }
    // Follows the door.
    void set_door_open(bool open);

    // Board power-on: wires the contact to P406 on hardware version 1 only.
    void power_on(IoPorts& ports, unsigned hardware_version, bool door_open);

  private:
    void drive();

    IoPorts* ports_ = nullptr;
    bool wired_ = false;
    bool plugged_ = true;
    bool door_open_ = false;
};

} // namespace sim
