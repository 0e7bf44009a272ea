// Reproducible Gaussian noise for the sensor models: a fixed-seed generator (splitmix64) and
// normal deviates by the Box-Muller transform. The same seed gives the same sequence on every run,
// so a noisy closed loop is as repeatable as a quiet one.
#pragma once

#include <cmath>
#include <cstdint>

namespace sim {

class GaussianNoise {
  public:
    explicit GaussianNoise(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed) {
        state_ = seed;
        have_spare_ = false;
    }
    // A standard normal deviate.
    double next() {
        if (have_spare_) {
            have_spare_ = false;
            return spare_;
        }
        const double u1 = (static_cast<double>(bits() >> 11) + 1.0) * 0x1.0p-53; // (0, 1]
        const double u2 = static_cast<double>(bits() >> 11) * 0x1.0p-53;         // [0, 1)
        const double r = std::sqrt(-2.0 * std::log(u1));
        spare_ = r * std::sin(2.0 * M_PI * u2);
        have_spare_ = true;
        return r * std::cos(2.0 * M_PI * u2);
    }

  private:
    std::uint64_t bits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_ = 1;
    double spare_ = 0;
    bool have_spare_ = false;
};

} // namespace sim
