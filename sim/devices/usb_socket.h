// The board's USB host socket: the host controller's port and the USB drive a person plugs into
// it. Drives are image files; a plan of insertions and removals at world times carries the
// drive across boots (a drive inserted before a power-on is in the socket at that power-on).
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/plug_plan.h"
#include "sim/devices/usb_drive.h"
#include "sim/devices/usb_host_port.h"

namespace sim {

// A drive inserted (its image) or removed (empty image) at a world time.
using UsbPlugAction = PlugAction;

class UsbSocket {
  public:
    UsbHostPort& port() { return port_; }
    UsbDrive& drive() { return drive_; }

    // Inserts a drive with the medium `image` now (a drive already in is pulled first).
    bool insert(const std::string& image);
    void remove();
    bool occupied() const { return port_.device() == &drive_; }

    // Board power-on: the port at reset; the drive the plan has in the socket at
    // `world_at_power_on` is plugged in, and later actions are scheduled on this boot's clock.
    void power_on(const std::vector<UsbPlugAction>& plan, Nanos world_at_power_on);

  private:
    static void apply(void* socket, const PlugAction& action);

    UsbHostPort port_;
    UsbDrive drive_;
    PlugSchedule schedule_;
};

} // namespace sim
