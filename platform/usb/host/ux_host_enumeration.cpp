// The host stack's thread: port changes signalled by the controllers (enumeration of a new
// device, removal of one that left) and the mounting of mass-storage media.
#include <cstring>

#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

namespace {

// Ticks between two looks at a drive that is not ready yet.
constexpr ULONG kMediaPollTicks = 10;
// Ticks the port's reset signalling and the device's recovery take.
constexpr ULONG kPortResetTicks = 5;

// A nonzero handle marks a used slot. Only the first device found on this controller is returned,
// so one device per controller is tracked.
UX_DEVICE* device_on_port(UX_HCD* hcd) {
    for (UX_DEVICE& device : _ux_system_host->ux_system_host_device_array) {
        if (device.ux_device_handle != 0 && device.ux_device_hcd == hcd) {
            return &device;
        }
    }
    return nullptr;
}

// Takes the first free slot. Its handle is index plus 1, so 0 keeps meaning free; slot 0 gets
// handle 1, which enumerate also uses as the bus address.
UX_DEVICE* new_device(UX_HCD* hcd) {
    for (ULONG i = 0; i < UX_MAX_DEVICES; ++i) {
        UX_DEVICE& device = _ux_system_host->ux_system_host_device_array[i];
        if (device.ux_device_handle == 0) {
            tlq::usb::device_slot_clear(&device);
            device.ux_device_handle = i + 1;
            device.ux_device_hcd = hcd;
            device.ux_device_state = UX_DEVICE_ATTACHED;
            // Starts at high speed with a 64-byte control packet size; nothing later in this file
            // changes either value.
            device.ux_device_speed = UX_HIGH_SPEED_DEVICE;
            device.ux_device_control_endpoint.ux_endpoint_device = &device;
            device.ux_device_control_endpoint.ux_endpoint_type = UX_CONTROL_ENDPOINT;
            device.ux_device_control_endpoint.ux_endpoint_max_packet_size = 64;
            ++hcd->ux_hcd_nb_devices;
            return &device;
        }
    }
    return nullptr;
}

// Standard GET_DESCRIPTOR with the type in the high byte of wValue and index 0. An answer of any
// other length than asked counts as an enumeration failure, so callers must ask for exact lengths.
UINT get_descriptor(UX_DEVICE* device, UINT kind, UCHAR* out, ULONG length) {
    ULONG actual = 0;
    const UINT status = ux_host_stack_control_request(
        device, UX_REQUEST_IN | UX_REQUEST_TYPE_STANDARD | UX_REQUEST_TARGET_DEVICE, UX_GET_DESCRIPTOR,
        kind << 8, 0, out, length, &actual);
    return status == UX_SUCCESS && actual != length ? UX_DEVICE_ENUMERATION_FAILURE : status;
}

// Picks the first interface and its bulk endpoints from the configuration descriptor.
void parse_configuration(UX_DEVICE* device, const UCHAR* bytes, ULONG length) {
    bool interface_seen = false;
    // Walks descriptors by their length byte. A length below 2 stops the walk because it could
    // never advance, and a descriptor running past the end stops it too.
    for (ULONG pos = 0; pos + 2 <= length && bytes[pos] >= 2; pos += bytes[pos]) {
        const UCHAR* d = bytes + pos;
        if (pos + d[0] > length) {
            break;
        }
        // Type 4 with at least 9 bytes is an interface descriptor; its class, subclass and
        // protocol sit at bytes 5–7.
        if (d[1] == 4 && d[0] >= 9 && !interface_seen) {
            interface_seen = true;
            device->ux_device_interface_number = d[2];
            device->ux_device_interface_class = d[5];
            device->ux_device_interface_subclass = d[6];
            device->ux_device_interface_protocol = d[7];
        } else if (d[1] == 5 && d[0] >= 7 && interface_seen &&
                   device->ux_device_endpoint_count < UX_MAX_DEVICE_ENDPOINTS) {
            // Type 5 with at least 7 bytes is an endpoint descriptor. Endpoints are taken only
            // after an interface was seen and while the device's array has room.
            UX_ENDPOINT& e = device->ux_device_endpoints[device->ux_device_endpoint_count++];
            e.ux_endpoint_address = d[2];
            // The low two bits of bmAttributes give the transfer type, and bytes 4–5 give the
            // little-endian max packet size.
            e.ux_endpoint_type = d[3] & 0x03u;
            e.ux_endpoint_max_packet_size = static_cast<ULONG>(d[4] | d[5] << 8);
            e.ux_endpoint_device = device;
        }
    }
}

UINT enumerate(UX_HCD* hcd, UX_DEVICE* device) {
    hcd->ux_hcd_entry_function(hcd, UX_HCD_RESET_PORT, nullptr);
    tx_thread_sleep(kPortResetTicks);
    UCHAR descriptor[64] = {};
    // The first 8 bytes of the device descriptor are read before the device has been given an
    // address.
    if (get_descriptor(device, 1, descriptor, 8) != UX_SUCCESS) {
        return UX_DEVICE_ENUMERATION_FAILURE;
    }
    const ULONG address = device->ux_device_handle;
    if (ux_host_stack_control_request(device,
                                      UX_REQUEST_OUT | UX_REQUEST_TYPE_STANDARD | UX_REQUEST_TARGET_DEVICE,
                                      UX_SET_ADDRESS, address, 0, nullptr, 0, nullptr) != UX_SUCCESS) {
        return UX_DEVICE_ENUMERATION_FAILURE;
    }
    device->ux_device_address = address;
    device->ux_device_state = UX_DEVICE_ADDRESSED;
    if (get_descriptor(device, 1, device->ux_device_descriptor, sizeof(device->ux_device_descriptor)) !=
            UX_SUCCESS ||
        get_descriptor(device, 2, descriptor, 9) != UX_SUCCESS) {
        return UX_DEVICE_ENUMERATION_FAILURE;
    }
    // Bytes 2–3 of the configuration header give its total length, capped at the 64-byte buffer. A
    // 32-byte total is read whole; a 100-byte total is read only as its first 64 bytes.
    ULONG total = static_cast<ULONG>(descriptor[2] | descriptor[3] << 8);
    total = total < sizeof(descriptor) ? total : sizeof(descriptor);
    if (get_descriptor(device, 2, descriptor, total) != UX_SUCCESS) {
        return UX_DEVICE_ENUMERATION_FAILURE;
    }
    parse_configuration(device, descriptor, total);
    // descriptor[5] is the configuration value from the header, sent as SET_CONFIGURATION's value.
    if (ux_host_stack_control_request(
            device, UX_REQUEST_OUT | UX_REQUEST_TYPE_STANDARD | UX_REQUEST_TARGET_DEVICE,
            UX_SET_CONFIGURATION, descriptor[5], 0, nullptr, 0, nullptr) != UX_SUCCESS) {
        return UX_DEVICE_ENUMERATION_FAILURE;
    }
    device->ux_device_state = UX_DEVICE_CONFIGURED;
    return UX_SUCCESS;
}

// Offers the device to each class; the first that activates an instance owns it.
void bind_class(UX_DEVICE* device) {
    // Classes are offered in registration order, and the loop stops at the first that accepts.
    for (ULONG i = 0; i < _ux_system_host->ux_system_host_registered_class; ++i) {
        UX_HOST_CLASS* host_class = &_ux_system_host->ux_system_host_class_array[i];
        UX_HOST_CLASS_COMMAND command{};
        command.ux_host_class_command_request = UX_HOST_CLASS_COMMAND_ACTIVATE;
        command.ux_host_class_command_class_ptr = host_class;
        command.ux_host_class_command_device = device;
        if (host_class->ux_host_class_entry_function(&command) == UX_SUCCESS) {
            device->ux_device_class = host_class;
            device->ux_device_class_instance = command.ux_host_class_command_instance;
            return;
        }
    }
}

void notify(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    // The change callback is optional; with none set, events are dropped.
    UX_HOST_CHANGE_FUNCTION change = _ux_system_host->ux_system_host_change_function;
    if (change != nullptr) {
        change(event, host_class, instance);
    }
}

void device_attached(UX_HCD* hcd) {
    UX_DEVICE* device = new_device(hcd);
    if (device == nullptr) {
        _ux_system_error_handler(UX_SYSTEM_LEVEL_THREAD, UX_SYSTEM_CONTEXT_ENUMERATOR,
                                 UX_MEMORY_INSUFFICIENT);
        return;
    }
    // A device that fails enumeration is reported as a connection with no class, and the device
    // itself is passed as the instance.
    if (enumerate(hcd, device) != UX_SUCCESS) {
        _ux_system_error_handler(UX_SYSTEM_LEVEL_THREAD, UX_SYSTEM_CONTEXT_ENUMERATOR,
                                 UX_DEVICE_ENUMERATION_FAILURE);
        notify(UX_DEVICE_CONNECTION, nullptr, device);
        return;
    }
    bind_class(device);
    if (device->ux_device_class != nullptr) {
        notify(UX_DEVICE_INSERTION, device->ux_device_class, device->ux_device_class_instance);
    } else {
        notify(UX_DEVICE_CONNECTION, nullptr, device);
    }
}

void device_removed(UX_HCD* hcd, UX_DEVICE* device) {
    // Outstanding transfers end before the class deactivation runs, and the slot is cleared only
    // after it.
    tlq::usb::device_transfers_end(device);
    if (device->ux_device_class != nullptr) {
        UX_HOST_CLASS_COMMAND command{};
        command.ux_host_class_command_request = UX_HOST_CLASS_COMMAND_DEACTIVATE;
        command.ux_host_class_command_class_ptr = device->ux_device_class;
        command.ux_host_class_command_instance = device->ux_device_class_instance;
        command.ux_host_class_command_device = device;
        device->ux_device_class->ux_host_class_entry_function(&command);
    } else {
        notify(UX_DEVICE_DISCONNECTION, nullptr, device);
    }
    tlq::usb::device_slot_clear(device);
    // Keeps the device count from going below 0.
    if (hcd->ux_hcd_nb_devices > 0) {
        --hcd->ux_hcd_nb_devices;
    }
}

// One port change of a controller: compare what the port has with the device the stack knows.
void port_change(UX_HCD* hcd) {
    ULONG port_status = 0;
    hcd->ux_hcd_entry_function(hcd, UX_HCD_GET_PORT_STATUS, &port_status);
    UX_DEVICE* device = device_on_port(hcd);
    // A disconnected port with a known device removes it, and a connected port with none attaches
    // one. A connected port with a known device changes nothing.
    const bool connected = (port_status & UX_PS_CCS) != 0;
    if (device != nullptr && !connected) {
        device_removed(hcd, device);
        device = nullptr;
    }
    if (connected && device == nullptr) {
        device_attached(hcd);
    }
}

bool take_signal(UX_HCD* hcd) {
    // Interrupts are off while the counter is read and decremented, so a signal the controller
    // adds at that moment is not lost. Each call consumes one signal.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool signalled = hcd->ux_hcd_root_hub_signal[0] != 0;
    if (signalled) {
        --hcd->ux_hcd_root_hub_signal[0];
    }
    tx_interrupt_control(posture);
    return signalled;
}

} // namespace

namespace tlq::usb {

bool enumeration_pass() {
    for (ULONG i = 0; i < _ux_system_host->ux_system_host_registered_hcd; ++i) {
        UX_HCD* hcd = &_ux_system_host->ux_system_host_hcd_array[i];
        // Drains every pending signal of each controller before the media poll.
        while (take_signal(hcd)) {
            port_change(hcd);
        }
    }
    // The result decides whether the thread next waits on a timer or only for a signal.
    return storage_media_poll();
}

void enumeration_thread_entry(ULONG) {
    bool polling = false;
    for (;;) {
        // While media polling is pending, the wait ends after kMediaPollTicks even without a
        // signal. Its status is ignored, so a time-out also runs a pass.
        tx_semaphore_get(&_ux_system_host->ux_system_host_enum_semaphore,
                         polling ? kMediaPollTicks : TX_WAIT_FOREVER);
        polling = enumeration_pass();
    }
}

} // namespace tlq::usb
