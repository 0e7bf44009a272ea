/*
 * Keeps the host port and the one drive object in step: insert and remove change what the port
 * sees, and power_on replays the plug plan so that a drive stays in across boots.
 */
#include "sim/devices/usb_socket.h"

#include <cstdio>

namespace sim {

bool UsbSocket::insert(const std::string& image) {
    // Unplugging first means a failed open leaves the socket empty.
    port_.unplug();
    if (!drive_.open(image)) {
        std::fprintf(stderr, "usb: cannot use drive image %s\n", image.c_str());
        return false;
    }
    // Whenever the drive reports being pulled, the port is emptied too.
    drive_.on_pulled() = [this] { port_.unplug(); };
    port_.plug(&drive_);
    return true;
}

void UsbSocket::remove() {
    port_.unplug();
    drive_.close();
}

// Static so that it can be handed to the schedule, with the socket passed back as the opaque
// context.
void UsbSocket::apply(void* socket, const PlugAction& action) {
    auto* s = static_cast<UsbSocket*>(socket);
    if (action.image.empty()) {
        s->remove();
    } else {
        s->insert(action.image);
    }
}

void UsbSocket::power_on(const std::vector<UsbPlugAction>& plan, Nanos world_at_power_on) {
    port_.power_on();
    const PlugAction* current =
        schedule_.power_on(plan, world_at_power_on, &UsbSocket::apply, this, "USB drive plug");
    if (current == nullptr) {
        return;
    }
    if (current->image.empty()) {
        remove();
    } else if (!occupied() || drive_.image() != current->image) {
        insert(current->image);
    }
}

} // namespace sim
