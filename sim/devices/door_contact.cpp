/*
 * Drives input P406 from the contact state: high only when the contact is plugged and the door is
 * shut. The setters only store their state until power_on gives the ports and decides the wiring.
 */
#include "sim/devices/door_contact.h"

namespace sim {

void DoorContact::set_plugged(bool plugged) {
    plugged_ = plugged;
    drive();
}

void DoorContact::set_door_open(bool open) {
    door_open_ = open;
    drive();
}

void DoorContact::drive() {
    // On hardware versions other than 1, or before power_on, the state is kept but the pin is left
    // alone.
    if (wired_ && ports_ != nullptr) {
        ports_->set_input(kPinDoorContact, plugged_ && !door_open_);
    }
}

void DoorContact::power_on(IoPorts& ports, unsigned hardware_version, bool door_open) {
    ports_ = &ports;
    wired_ = hardware_version == 1;
    door_open_ = door_open;
    drive();
}

} // namespace sim
