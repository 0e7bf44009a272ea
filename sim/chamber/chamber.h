// The incubator chamber as a thermal plant, for closed-loop runs of the firmware: a benchtop
// incubator of about 55 litres with the heater on its inner liner (docs/chamber-plant.md gives
// the parameters and how they were estimated).
//
// Model: three nodes. The heater and wall node W (inner liner with the heater foil, shelves, inner
// glass door, the inner layer of insulation) takes the heater's power; the air node A is heated by
// the wall only; the temperature sensor S (a sheathed probe, or the digital sensor) follows the air
// with a first-order lag:
//
//   C_w dW/dt = P_h h(t) - G_wa (W - A) - G_w (W - T_amb)
//   C_a dA/dt = G_wa (W - A) - (G_a + d(t) G_door) (A - T_amb)
//   dS/dt     = (A - S) / tau_s
//
// h(t) is the heater output P203 (1 while high), d(t) the door (1 while open): an open door
// exchanges the light air with the room within seconds, and once it closes the walls warm the air
// back. Between two changes of the heater, the door or a parameter the inputs are constant and
// the linear system is solved exactly (a 4 x 4 matrix exponential), so the model does no work per
// millisecond: it advances only when something reads it or an input changes.
//
// What the sensor chips measure (sensed_temperature) is the sensor node plus a small fluctuation
// of the air around the probe: a reproducible Ornstein-Uhlenbeck process (root-mean-square
// sensor_noise_c, correlation time sensor_noise_s). The converters add their own noise and
// quantisation (sim/devices).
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
#include "sim/devices/gaussian_noise.h"
#include "sim/devices/io_ports.h"

namespace sim {

struct ChamberParams {
    double ambient_c = 22.0;
    double heater_w = 250.0;                    // while P203 is high
    double wall_heat_capacity_j_per_k = 7000.0; // C_w
    double air_heat_capacity_j_per_k = 80.0;    // C_a
    double wall_to_air_w_per_k = 8.0;           // G_wa, convection at the inner surfaces
    double wall_loss_w_per_k = 2.0;             // G_w, through the insulation and its bridges
    double air_loss_w_per_k = 0.3;              // G_a, door seal and vent
    double door_exchange_w_per_k = 15.0;        // G_door, air exchange through the open door
    double sensor_lag_s = 40.0;                 // tau_s
    double sensor_noise_c = 0.01;               // fluctuation at the probe, root mean square
    double sensor_noise_s = 20.0;               // its correlation time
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

    // Puts the wall and the air at `air_c` and the sensor at `sensor_c` now. Before a boot (in the
    // test process) this also gives the chamber a state record shared with the boots, so boots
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

    double wall_temperature();
    double air_temperature();
    // The sensor node, without the fluctuation.
    double sensor_temperature();
    // What a sensor chip measures now: the sensor node and the fluctuation around the probe.
    double sensed_temperature();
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
        double wall_c;
        double air_c;
        double sensor_c;
        double heater_energy_j;
        std::uint8_t heater_on;
        std::uint8_t door_open;
        std::uint8_t reserved[6];
    };
    static constexpr std::uint32_t kMagic = 0x4D414843u; // "CHAM"
    static constexpr std::uint32_t kVersion = 2;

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
    // The fluctuation at the probe and when it was last drawn.
    GaussianNoise noise_{0x5EED0C4A3BE7ull};
    double fluctuation_c_ = 0;
    Nanos fluctuation_at_ = 0;
    bool have_fluctuation_ = false;
};

} // namespace sim
