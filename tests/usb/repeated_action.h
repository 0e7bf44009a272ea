// A scenario action repeated at a fixed period for the rest of a run, as one periodic hardware
// event (the virtual clock's event table is small: hundreds of single actions would fill it).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "tests/support/firmware_scenario.h"

namespace tlq::test {

inline void repeat_every(FirmwareScenario& s, sim::Nanos first, sim::Nanos period, std::function<void()> fn) {
    auto action = std::make_shared<std::function<void()>>(std::move(fn));
    s.at.push_back({first, [action, period] {
                        (*action)();
                        sim::clock().schedule_hardware(
                            sim::clock().now() + period, period,
                            [](void* f) { (*static_cast<std::function<void()>*>(f))(); }, action.get(),
                            "repeat");
                    }});
}

} // namespace tlq::test
