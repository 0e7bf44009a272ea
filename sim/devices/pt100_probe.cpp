/*
 * Computes PT100 resistance from temperature, and the probe's reading with its faults and chain
 * offset.
 */
#include "sim/devices/pt100_probe.h"

namespace sim {

double pt100_resistance(double t) {
    // At 100 degrees: 100 x (1 + 0.39083 - 0.005775) = 138.5055 ohm.
    double r = 1.0 + kPt100A * t + kPt100B * t * t;
    if (t < 0) {
        r += kPt100C * (t - 100.0) * t * t * t;
    }
    return kPt100R0 * r;
}

double Pt100Probe::resistance() const {
    switch (fault_) {
    case Fault::Open:
        return kOpenOhms;
    case Fault::Shorted:
        return 0.0;
    case Fault::None:
        break;
    }
    return pt100_resistance(temperature() + chain_offset_c_);
}

} // namespace sim
