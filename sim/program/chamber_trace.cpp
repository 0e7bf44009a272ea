/*
 * Writes a per-second CSV row of the chamber model, the firmware's own readings and the heater
 * duty. start writes the header and registers on_heater for the heater pin. on_heater adds up the
 * heater's high time from its edges. second reopens the file for append in each boot and turns the
 * high time gained since the previous row into a duty fraction.
 */
#include "sim/program/chamber_trace.h"

#include <cmath>
#include <cstdlib>

#include "sim/board/board.h"
#include "sim/program/symbols.h"

namespace sim {
namespace {

// A published firmware value as a number (NaN when it cannot be read).
double firmware_value(const char* spec) {
    std::string value;
    std::string error;
    // A failed read becomes NaN, which prints as nan in the row instead of stopping the trace.
    return read_symbol(spec, value, error) ? std::strtod(value.c_str(), nullptr) : std::nan("");
}

} // namespace

bool ChamberTrace::start(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        return false;
    }
    // The file is closed again at once; second() reopens it for append when it first runs in a
    // boot.
    std::fputs("world_s,chamber_c,sensor_c,measured_c,measured_valid,set_point_c,heater_duty,door_open\n", f);
    std::fclose(f);
    path_ = path;
    board().ports().on_change(kPinHeater, &ChamberTrace::on_heater, this);
    return true;
}

void ChamberTrace::on_heater(void* self, std::uint16_t pin, bool level) {
    (void)pin;
    auto* t = static_cast<ChamberTrace*>(self);
    const Nanos now = clock().now();
    if (level && !t->high_) {
        t->high_ = true;
        t->high_since_ = now;
    } else if (!level && t->high_) {
        t->high_ = false;
        // Time is added only at a falling edge. A pulse that is still running is counted by
        // high_time_until.
        t->high_total_ += now - t->high_since_;
    }
}

Nanos ChamberTrace::high_time_until(Nanos now) const {
    return high_total_ + (high_ ? now - high_since_ : 0);
}

void ChamberTrace::second() {
    if (path_.empty()) {
        return;
    }
    if (file_ == nullptr) {
        file_ = std::fopen(path_.c_str(), "a");
        if (file_ == nullptr) {
            // If the file cannot be reopened, clearing the path turns the trace off from then on.
            path_.clear();
            return;
        }
    }
    const Nanos now = clock().now();
    const Nanos high = high_time_until(now);
    // Duty is the high time gained since the last row divided by the time elapsed: 300 ms high
    // over a 1 s interval gives 0.300. When no time has passed, the duty is 0.
    const double duty =
        now > last_row_ ? static_cast<double>(high - high_at_last_row_) / static_cast<double>(now - last_row_)
                        : 0.0;
    last_row_ = now;
    high_at_last_row_ = high;
    Chamber& chamber = board().chamber();
    std::fprintf(file_, "%.0f,%.4f,%.4f,%.4f,%.0f,%.2f,%.3f,%d\n",
                 static_cast<double>(board().world_time()) / 1e9, chamber.air_temperature(),
                 chamber.sensor_temperature(), firmware_value("gCurrentMainTemp"),
                 firmware_value("gIsMainTempValid"), firmware_value("gRamConfig+332:f32"), duty,
                 chamber.door_open() ? 1 : 0);
    std::fflush(file_);
}

} // namespace sim
