// A CSV trace of the chamber under control, one row per virtual second of every boot: world time,
// the chamber and its sensor node as the model has them, the firmware's published chamber
// temperature and its validity, the set point, the heater duty over that second (time P203 was
// high) and the door.
//
//   world_s,chamber_c,sensor_c,measured_c,measured_valid,set_point_c,heater_duty,door_open
#pragma once

#include <cstdio>
#include <string>

#include "sim/core/virtual_clock.h"

namespace sim {

class ChamberTrace {
  public:
    // In the parent, before the first boot: creates the file with its header line and listens to
    // the heater pin (the boots inherit the hook). False when the file cannot be created.
    bool start(const std::string& path);
    bool active() const { return !path_.empty(); }
    // In a boot, on every whole second: appends the row of the second that just ended.
    void second();

  private:
    static void on_heater(void* self, std::uint16_t pin, bool level);
    Nanos high_time_until(Nanos now) const;

    std::string path_;
    std::FILE* file_ = nullptr; // opened by each boot
    Nanos high_total_ = 0;      // heater time in this boot up to the last edge
    bool high_ = false;         // P203 is high
    Nanos high_since_ = 0;      // rise of the current pulse
    Nanos last_row_ = 0;
    Nanos high_at_last_row_ = 0;
};

} // namespace sim
