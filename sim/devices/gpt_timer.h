// A general-purpose timer channel in periodic mode: an interrupt at a chosen level every period.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

class GptTimer {
  public:
    explicit GptTimer(const char* name) : name_(name) {}

    struct Faults {
        bool open_fails = false;
    };
    Faults& faults() { return faults_; }

    // 0 on success.
    int open(Nanos period, std::uint8_t level, EventFn callback, void* context);
    int close();
    int start();
    int stop();
    bool running() const { return event_ >= 0; }
    Nanos period() const { return period_; }
    // First interrupt offset after start (the phase against other timers); 0 means one period.
    void set_start_phase(Nanos phase) { phase_ = phase; }
    std::uint64_t overruns() const;

    void power_on();

  private:
    const char* name_;
    Faults faults_;
    bool open_ = false;
    Nanos period_ = 0;
    Nanos phase_ = 0;
    std::uint8_t level_ = 0;
    EventFn callback_ = nullptr;
    void* context_ = nullptr;
    int event_ = -1;
};

} // namespace sim
