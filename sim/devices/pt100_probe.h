// The platinum resistance thermometer (PT100) in the chamber, with its leads, as the converters
// see it.
//
// Resistance follows IEC 60751 (Callendar-Van Dusen): R(T) = R0 (1 + A T + B T^2) for T >= 0 and
// R0 (1 + A T + B T^2 + C (T - 100) T^3) below 0, R0 = 100 ohm.
//
// Chain offset: the firmware subtracts a fixed 2.4 degrees from every converter reading. The
// simulated probe chain therefore reads high by exactly that amount: the element is evaluated at
// (sensed temperature + `chain_offset_c`), so that a unit with a measurement offset of 0 reads the
// chamber's temperature. The offset is applied as a temperature, not as a lead resistance, so it
// is the same 2.4 degrees over the whole range.
#pragma once

namespace sim {

constexpr double kPt100R0 = 100.0;
constexpr double kPt100A = 3.9083e-3;
constexpr double kPt100B = -5.775e-7;
constexpr double kPt100C = -4.183e-12;

double pt100_resistance(double celsius);

class Pt100Probe {
  public:
    enum class Fault { None, Open, Shorted };

    static constexpr double kDefaultChainOffset = 2.4;
    static constexpr double kOpenOhms = 1e9;

    // Where the probe's temperature comes from (the chamber's sensor node); a fixed value when
    // no source is given.
    using Source = double (*)(void* context);
    void set_source(Source source, void* context) {
        source_ = source;
        context_ = context;
    }
    void set_fixed_temperature(double celsius) {
        source_ = nullptr;
        fixed_c_ = celsius;
    }

    void set_fault(Fault fault) { fault_ = fault; }
    Fault fault() const { return fault_; }
    void set_chain_offset(double celsius) { chain_offset_c_ = celsius; }
    double chain_offset() const { return chain_offset_c_; }

    double temperature() const { return source_ != nullptr ? source_(context_) : fixed_c_; }
    // What the converter measures now, in ohms (kOpenOhms when open, 0 when shorted).
    double resistance() const;

  private:
    Source source_ = nullptr;
    void* context_ = nullptr;
    double fixed_c_ = 22.0;
    double chain_offset_c_ = kDefaultChainOffset;
    Fault fault_ = Fault::None;
};

} // namespace sim
