#include "sim/chamber/chamber.h"

#include <cmath>
#include <cstring>

namespace sim {
namespace {

constexpr double kSecondsPerNano = 1e-9;

// Exponential decay factor, exact for large arguments as well.
double decay(double rate, double t) {
    return std::exp(-rate * t);
}

} // namespace

Nanos Chamber::world_now() const {
    return world_at_power_on_ + clock().now();
}

bool Chamber::map_record(const std::string& path) {
    const bool ok =
        path.empty() ? file_.open_anonymous(sizeof(State), 0) : file_.open(path, sizeof(State), 0);
    if (!ok) {
        return false;
    }
    state_ = reinterpret_cast<State*>(file_.data());
    return true;
}

void Chamber::init_record(Nanos world, double air_c, double sensor_c) {
    std::memset(state_, 0, sizeof(State));
    state_->magic = kMagic;
    state_->version = kVersion;
    state_->world_ns = world;
    state_->air_c = air_c;
    state_->sensor_c = sensor_c;
}

void Chamber::reset(double air_c, double sensor_c) {
    if (state_ == nullptr && !map_record("")) {
        return;
    }
    const bool door = door_open();
    const bool heater = heater_on();
    init_record(world_now(), air_c, sensor_c);
    state_->door_open = door ? 1 : 0;
    state_->heater_on = heater ? 1 : 0;
}

void Chamber::set_params(const ChamberParams& params) {
    advance();
    params_ = params;
}

void Chamber::set_ambient(double celsius) {
    ChamberParams p = params_;
    p.ambient_c = celsius;
    set_params(p);
}

void Chamber::set_door_open(bool open) {
    advance();
    if (state_ != nullptr) {
        state_->door_open = open ? 1 : 0;
    }
    if (door_listener_ != nullptr) {
        door_listener_(door_listener_context_, open);
    }
}

double Chamber::air_temperature() {
    advance();
    return state_ != nullptr ? state_->air_c : params_.ambient_c;
}

double Chamber::sensor_temperature() {
    advance();
    return state_ != nullptr ? state_->sensor_c : params_.ambient_c;
}

double Chamber::heater_energy_j() {
    advance();
    return state_ != nullptr ? state_->heater_energy_j : 0.0;
}

void Chamber::advance() {
    if (state_ == nullptr) {
        return;
    }
    const Nanos now = world_now();
    if (now <= state_->world_ns) {
        return;
    }
    advance_state(static_cast<double>(now - state_->world_ns) * kSecondsPerNano);
    state_->world_ns = now;
}

// Exact solution over `t` seconds with constant inputs.
void Chamber::advance_state(double t) {
    const ChamberParams& p = params_;
    const double power = state_->heater_on != 0 ? p.heater_w : 0.0;
    const double g = p.loss_w_per_k + (state_->door_open != 0 ? p.door_loss_w_per_k : 0.0);
    const double c = p.heat_capacity_j_per_k > 0 ? p.heat_capacity_j_per_k : 1.0;
    const double air0 = state_->air_c;
    const double sensor0 = state_->sensor_c;
    state_->heater_energy_j += power * t;

    if (g <= 0) {
        // No loss: the chamber warms linearly at r = P / C.
        const double r = power / c;
        state_->air_c = air0 + r * t;
        if (p.sensor_lag_s <= 0) {
            state_->sensor_c = state_->air_c;
            return;
        }
        const double b = 1.0 / p.sensor_lag_s;
        state_->sensor_c = state_->air_c - r / b + (sensor0 - air0 + r / b) * decay(b, t);
        return;
    }

    const double target = p.ambient_c + power / g;
    const double a = g / c;
    const double amp = air0 - target;
    state_->air_c = target + amp * decay(a, t);
    if (p.sensor_lag_s <= 0) {
        state_->sensor_c = state_->air_c;
        return;
    }
    const double b = 1.0 / p.sensor_lag_s;
    const double u0 = sensor0 - target;
    double u;
    if (std::fabs(b - a) > 1e-9 * b) {
        u = u0 * decay(b, t) + amp * b / (b - a) * (decay(a, t) - decay(b, t));
    } else {
        u = (u0 + amp * b * t) * decay(b, t);
    }
    state_->sensor_c = target + u;
}

void Chamber::on_heater(void* self, std::uint16_t pin, bool level) {
    (void)pin;
    auto* chamber = static_cast<Chamber*>(self);
    chamber->advance();
    if (chamber->state_ != nullptr) {
        chamber->state_->heater_on = level ? 1 : 0;
    }
}

void Chamber::arm_door_plan() {
    const Nanos now = world_now();
    Nanos next = kNever;
    bool open = false;
    for (const DoorOpening& d : door_plan_) {
        if (d.from <= now && now < d.to) {
            open = true;
        }
        if (d.from > now && d.from < next) {
            next = d.from;
        }
        if (d.to > now && d.to < next) {
            next = d.to;
        }
    }
    if (door_plan_.empty()) {
        return;
    }
    set_door_open(open);
    if (next != kNever) {
        clock().schedule_hardware(next - world_at_power_on_, 0, &Chamber::on_door_event, this,
                                  "chamber door");
    }
}

void Chamber::on_door_event(void* self) {
    static_cast<Chamber*>(self)->arm_door_plan();
}

bool Chamber::power_on(IoPorts& ports, Nanos world_time_at_power_on, const std::string& path) {
    world_at_power_on_ = world_time_at_power_on;
    if (state_ == nullptr && !map_record(path)) {
        return false;
    }
    if (state_->magic != kMagic || state_->version != kVersion) {
        init_record(world_time_at_power_on, params_.ambient_c, params_.ambient_c);
    }
    // A record stamped later than this power-on comes from a run without a continuing world time
    // (a test booting again from time 0): continue from it as it is.
    if (state_->world_ns > world_time_at_power_on) {
        state_->world_ns = world_time_at_power_on;
    }
    // The board was off: no heating until the controller drives P203 again.
    state_->heater_on = 0;
    advance();
    if (ports_ != nullptr) {
        ports_->remove_hooks(this);
    }
    ports_ = &ports;
    ports.on_change(kPinHeater, &Chamber::on_heater, this);
    arm_door_plan();
    return true;
}

} // namespace sim
