#include "sim/devices/usb_socket.h"

#include <algorithm>
#include <cstdio>

namespace sim {

bool UsbSocket::insert(const std::string& image) {
    port_.unplug();
    if (!drive_.open(image)) {
        std::fprintf(stderr, "usb: cannot use drive image %s\n", image.c_str());
        return false;
    }
    drive_.on_pulled() = [this] { port_.unplug(); };
    port_.plug(&drive_);
    return true;
}

void UsbSocket::remove() {
    port_.unplug();
    drive_.close();
}

void UsbSocket::apply(void* scheduled) {
    auto* s = static_cast<Scheduled*>(scheduled);
    if (s->action.image.empty()) {
        s->socket->remove();
    } else {
        s->socket->insert(s->action.image);
    }
}

void UsbSocket::power_on(const std::vector<UsbPlugAction>& plan, Nanos world_at_power_on) {
    port_.power_on();
    std::vector<UsbPlugAction> ordered = plan;
    std::stable_sort(ordered.begin(), ordered.end(), [](const UsbPlugAction& a, const UsbPlugAction& b) {
        return a.world_time < b.world_time;
    });
    const UsbPlugAction* current = nullptr;
    scheduled_.clear();
    for (const UsbPlugAction& a : ordered) {
        if (a.world_time <= world_at_power_on) {
            current = &a;
        } else {
            scheduled_.push_back(Scheduled{this, a});
        }
    }
    if (current != nullptr) {
        if (current->image.empty()) {
            remove();
        } else if (!occupied() || drive_.image() != current->image) {
            insert(current->image);
        }
    }
    for (Scheduled& s : scheduled_) {
        clock().schedule_hardware(s.action.world_time - world_at_power_on, 0, &UsbSocket::apply, &s,
                                  "USB drive plug");
    }
}

} // namespace sim
