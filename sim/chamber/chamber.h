// The incubator chamber as a thermal plant, for closed-loop runs of the firmware.
//
// Model: one lumped node for the chamber (air, shelves and inner walls) and one for the
// temperature sensor, which follows the chamber with a first-order lag:
//
//   C dT/dt = P_h h(t) - (G + d(t) G_door) (T - T_amb)
//   dS/dt   = (T - S) / tau_s
//
// h(t) is the heater output P203 (1 while high), d(t) the door (1 while open). Between two
// changes of the heater, the door or a parameter, the inputs are constant and both equations are
// solved exactly, so the model does no work per millisecond: it advances only when something
// reads it or an input changes (each P203 edge, a door change).
//
// Default parameters (all settable from tests and the simulator's command line):
//   ambient T_amb                22.0 degC
//   heater power P_h             200 W while P203 is high
//   loss to ambient G            2.76 W/K with the door closed; P_h / G = 72.5 K, so holding
//                                37 degC in 22 degC needs 207 ms of heater per second, near the
//                                factory integral limits (about 13.8 ms/s per K above ambient)
//   extra loss with door open    30 W/K (time constant about 5 minutes while open)
//   heat capacity C              9936 J/K, a time constant C / G of one hour with the door closed
//   sensor lag tau_s             30 s (a probe in its sheath in moving air)
//
// The state survives reboots of the controller: it lives in a small shared record (a data-folder
// file, or an anonymous mapping that a test sets up), stamped with the world time. While the
// controller is off the heater is off and the chamber drifts toward ambient. The record is as
// recent as the last reading of a sensor or change of the heater (a fraction of a second while
// the firmware runs), which is where a power cut finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/io_ports.h"

namespace sim {

struct ChamberParams {
    double ambient_c = 22.0;
    double heater_w = 200.0;
    double loss_w_per_k = 2.76;
    double door_loss_w_per_k = 30.0;
    double heat_capacity_j_per_k = 9936.0;
    double sensor_lag_s = 30.0;
};

// A door opening in world time: open from `from` until `to` (kNever: stays open).
struct DoorOpening {
    Nanos from = 0;
    Nanos to = kNever;
};

class Chamber {
  public:
    ChamberParams& params() { return params_; }
    const ChamberParams& params() const { return params_; }
    // Changes the parameters while running: the chamber first advances to now with the old ones.
    void set_params(const ChamberParams& params);
    void set_ambient(double celsius);

    // Puts the chamber and its sensor at the given temperatures now. Before a boot (in the test
    // process) this also gives the chamber a state record shared with the boots, so boots
    // continue from it.
    void reset(double air_c, double sensor_c);
    void reset(double celsius) { reset(celsius, celsius); }

    // The door. Openings in world time can be planned before a boot (the simulator's options).
    void set_door_open(bool open);
    bool door_open() const { return state_ != nullptr && state_->door_open != 0; }
    std::vector<DoorOpening>& door_plan() { return door_plan_; }
    // The door's sensors (a contact, a magnetic sensor unit) learn of each change of the door.
    using DoorListener = void (*)(void* context, bool open);
    void set_door_listener(DoorListener listener, void* context) {
        door_listener_ = listener;
        door_listener_context_ = context;
    }

    double air_temperature();
    double sensor_temperature();
    bool heater_on() const { return state_ != nullptr && state_->heater_on != 0; }
    // Heat delivered by the heater since the state record was made, in joules.
    double heater_energy_j();

    // Board power-on: attaches the state record (the data-folder file `path` unless a record is
    // already shared from the test process), lets the chamber cool over the time the board was
    // off, listens to the heater pin and arms the planned door changes.
    bool power_on(IoPorts& ports, Nanos world_time_at_power_on, const std::string& path);
    bool attached() const { return state_ != nullptr; }

  private:
    struct State {
        std::uint32_t magic;
        std::uint32_t version;
        std::uint64_t world_ns; // time of the values below
        double air_c;
        double sensor_c;
        double heater_energy_j;
        std::uint8_t heater_on;
        std::uint8_t door_open;
        std::uint8_t reserved[6];
    };
    static constexpr std::uint32_t kMagic = 0x4D414843u; // "CHAM"
    static constexpr std::uint32_t kVersion = 1;

    Nanos world_now() const;
    void advance();
    void advance_state(double seconds);
    bool map_record(const std::string& path);
    void init_record(Nanos world, double air_c, double sensor_c);
    void arm_door_plan();
    static void on_heater(void* self, std::uint16_t pin, bool level);
    static void on_door_event(void* self);

    ChamberParams params_;
    std::vector<DoorOpening> door_plan_;
    DoorListener door_listener_ = nullptr;
    void* door_listener_context_ = nullptr;
    NvFile file_;
    State* state_ = nullptr;
    IoPorts* ports_ = nullptr;
    Nanos world_at_power_on_ = 0;
};

} // namespace sim
