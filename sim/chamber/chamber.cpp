/*
 * Keeps a three-node thermal model (wall, air, sensor) in a mapped record and moves it forward
 * only when something reads it or an input changes, solving the linear system exactly over the
 * elapsed interval with a 4 x 4 matrix exponential. Every reader and setter first calls advance(),
 * which integrates from the record's stamp to now with the parameters, heater and door that were
 * in force, so a change takes effect only from now on. The exponentials come from scaling and
 * squaring, kept in a small round-robin cache. power_on attaches or validates the record, lets the
 * chamber drift over the off time with the heater off, hooks the heater pin and arms the door
 * plan, which re-arms itself through clock events.
 */
#include "sim/chamber/chamber.h"

#include <cmath>
#include <cstring>

namespace sim {
namespace {

// The clock counts nanoseconds, while the parameters use seconds.
constexpr double kSecondsPerNano = 1e-9;

// 4 x 4 matrices for the exact solution: the state (wall, air, sensor, 1) with the constant
// inputs in its last column.
struct Mat4 {
    double m[4][4] = {};
};

// Zero entries of `a` are skipped; the matrices from advance_state are sparse (row 3 is all zero,
// and row 2 too without a sensor lag).
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double aik = a.m[i][k];
            if (aik == 0.0) {
                continue;
            }
            for (int j = 0; j < 4; ++j) {
                r.m[i][j] += aik * b.m[k][j];
            }
        }
    }
    return r;
}

// exp(a) by scaling and squaring: a Taylor series of 12 terms for a / 2^s with a norm of at most
// 1/2, then s squarings (relative error below 1e-15).
Mat4 exponential(const Mat4& a) {
    // The norm is the largest absolute row sum. With the default parameters, a 10 s step with the
    // door closed gives 2.86 on the air row, so three halvings bring it to 0.358 and the result is
    // squared three times.
    double norm = 0;
    for (const auto& row : a.m) {
        norm = std::fmax(norm, std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]) + std::fabs(row[3]));
    }
    int squarings = 0;
    double scale = 1.0;
    while (norm * scale > 0.5) {
        scale *= 0.5;
        ++squarings;
    }
    Mat4 b;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            b.m[i][j] = a.m[i][j] * scale;
        }
    }
    Mat4 sum;
    Mat4 term;
    for (int i = 0; i < 4; ++i) {
        sum.m[i][i] = 1.0;
        term.m[i][i] = 1.0;
    }
    // `term` holds b^k / k! by dividing by k at each step, and `sum` accumulates the series.
    for (int k = 1; k <= 12; ++k) {
        term = multiply(term, b);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                term.m[i][j] /= k;
                sum.m[i][j] += term.m[i][j];
            }
        }
    }
    // Each squaring doubles the step, since exp(b)^2 = exp(2b); s squarings undo the scale of
    // 2^-s.
    for (int s = 0; s < squarings; ++s) {
        sum = multiply(sum, sum);
    }
    return sum;
}

// The last few exponentials with their matrices: the heater's pulses and the sensor's reads come
// at steady intervals, so the same step recurs. A hit gives the very values a new computation would.
class ExponentialCache {
  public:
    // Matches on the exact bytes of the matrix. A miss overwrites the slot at `next_`, so the
    // oldest of the eight entries goes first. The returned reference stays valid until a later
    // miss reuses that slot.
    const Mat4& of(const Mat4& a) {
        for (const Entry& e : entries_) {
            if (e.used && std::memcmp(&e.a, &a, sizeof(Mat4)) == 0) {
                return e.exp;
            }
        }
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        e.a = a;
        e.exp = exponential(a);
        e.used = true;
        return e.exp;
    }

  private:
    struct Entry {
        Mat4 a;
        Mat4 exp;
        bool used = false;
    };
    static constexpr unsigned kEntries = 8;
    Entry entries_[kEntries];
    unsigned next_ = 0;
};

ExponentialCache g_exponentials;

// Turns zero, negative or NaN heat capacities into a tiny positive value, so the divisions in
// advance_state stay finite.
double positive(double value) {
    return value > 0 ? value : 1e-9;
}

} // namespace

// Clock time counts from this boot's power-on, so world time adds the world time stamped then.
Nanos Chamber::world_now() const {
    return world_at_power_on_ + clock().now();
}

// An empty path gives an anonymous mapping, which forked boots share with the test process. The
// contents are not checked here; power_on checks the magic and version.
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
    state_->wall_c = air_c;
    state_->air_c = air_c;
    state_->sensor_c = sensor_c;
}

// Reads the door and heater flags before init_record zeroes them, so a reset changes only the
// temperatures and restarts the heater energy.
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

// Advancing first means the interval up to now uses the old parameters.
void Chamber::set_params(const ChamberParams& params) {
    advance();
    params_ = params;
}

void Chamber::set_ambient(double celsius) {
    ChamberParams p = params_;
    p.ambient_c = celsius;
    set_params(p);
}

// The listener is told even without a record and even when the door does not change.
void Chamber::set_door_open(bool open) {
    advance();
    if (state_ != nullptr) {
        state_->door_open = open ? 1 : 0;
    }
    if (door_listener_ != nullptr) {
        door_listener_(door_listener_context_, open);
    }
}

double Chamber::wall_temperature() {
    advance();
    return state_ != nullptr ? state_->wall_c : params_.ambient_c;
}

double Chamber::air_temperature() {
    advance();
    return state_ != nullptr ? state_->air_c : params_.ambient_c;
}

double Chamber::sensor_temperature() {
    advance();
    return state_ != nullptr ? state_->sensor_c : params_.ambient_c;
}

// With noise switched off the node is returned as it is. The first draw, or a zero correlation
// time, takes an independent sample. Otherwise the weights rho and sqrt(1 - rho^2) keep the spread
// steady: 1 s after the last draw with sensor_noise_s = 20, rho = exp(-0.05) ≈ 0.951 and the new
// sample weighs ≈ 0.309. A second read at the same instant returns the same value.
double Chamber::sensed_temperature() {
    const double node = sensor_temperature();
    const ChamberParams& p = params_;
    if (p.sensor_noise_c <= 0) {
        return node;
    }
    const Nanos now = world_now();
    if (!have_fluctuation_ || p.sensor_noise_s <= 0) {
        fluctuation_c_ = p.sensor_noise_c * noise_.next();
        have_fluctuation_ = true;
    } else if (now > fluctuation_at_) {
        // Exact update of the Ornstein-Uhlenbeck process over the time since the last draw.
        const double rho =
            std::exp(-static_cast<double>(now - fluctuation_at_) * kSecondsPerNano / p.sensor_noise_s);
        fluctuation_c_ = rho * fluctuation_c_ + p.sensor_noise_c * std::sqrt(1.0 - rho * rho) * noise_.next();
    }
    fluctuation_at_ = now;
    return node + fluctuation_c_;
}

double Chamber::heater_energy_j() {
    advance();
    return state_ != nullptr ? state_->heater_energy_j : 0.0;
}

// Returns without a record, and when the stamp is not before now, as for a second read at the same
// instant. Moving the stamp to now integrates each interval once.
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
    const double cw = positive(p.wall_heat_capacity_j_per_k);
    const double ca = positive(p.air_heat_capacity_j_per_k);
    const double g_air = p.air_loss_w_per_k + (state_->door_open != 0 ? p.door_exchange_w_per_k : 0.0);
    const bool lag = p.sensor_lag_s > 0;
    state_->heater_energy_j += power * t;

    Mat4 a;
    a.m[0][0] = -(p.wall_to_air_w_per_k + p.wall_loss_w_per_k) / cw * t;
    a.m[0][1] = p.wall_to_air_w_per_k / cw * t;
    // The wall's constant input is the heater's power plus its loss toward ambient.
    a.m[0][3] = (power + p.wall_loss_w_per_k * p.ambient_c) / cw * t;
    a.m[1][0] = p.wall_to_air_w_per_k / ca * t;
    a.m[1][1] = -(p.wall_to_air_w_per_k + g_air) / ca * t;
    a.m[1][3] = g_air * p.ambient_c / ca * t;
    if (lag) {
        a.m[2][1] = t / p.sensor_lag_s;
        a.m[2][2] = -t / p.sensor_lag_s;
    }
    const Mat4& e = g_exponentials.of(a);
    const double x[4] = {state_->wall_c, state_->air_c, state_->sensor_c, 1.0};
    double y[3];
    for (int i = 0; i < 3; ++i) {
        y[i] = e.m[i][0] * x[0] + e.m[i][1] * x[1] + e.m[i][2] * x[2] + e.m[i][3] * x[3];
    }
    state_->wall_c = y[0];
    state_->air_c = y[1];
    // Without a lag the sensor follows the air at once.
    state_->sensor_c = lag ? y[2] : y[1];
}

// Advancing before storing the level integrates the interval before this edge with the previous
// heater state.
void Chamber::on_heater(void* self, std::uint16_t pin, bool level) {
    (void)pin;
    auto* chamber = static_cast<Chamber*>(self);
    chamber->advance();
    if (chamber->state_ != nullptr) {
        chamber->state_->heater_on = level ? 1 : 0;
    }
}

// The door is open if now falls inside any window [from, to). `next` is the earliest future start
// or end. For a window from 10 s to 20 s and a power-on at world time 5 s, the door stays closed
// and an event is set at clock time 5 s. An empty plan leaves the door alone and schedules
// nothing. Each event schedules only the next one.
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

// Clearing the fluctuation makes the first sensed reading after a boot take a fresh sample. A
// record already mapped in the test process is kept rather than opening `path`. A record with the
// wrong magic or version starts fresh at ambient.
bool Chamber::power_on(IoPorts& ports, Nanos world_time_at_power_on, const std::string& path) {
    world_at_power_on_ = world_time_at_power_on;
    have_fluctuation_ = false;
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
    // Because the heater is cleared first, the off time is integrated as cooling toward ambient.
    advance();
    // Dropping the previous ports' hooks keeps a second power-on in the same process from
    // attaching the heater hook twice.
    if (ports_ != nullptr) {
        ports_->remove_hooks(this);
    }
    ports_ = &ports;
    ports.on_change(kPinHeater, &Chamber::on_heater, this);
    arm_door_plan();
    return true;
}

} // namespace sim
