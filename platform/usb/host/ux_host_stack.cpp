// The USB host stack's system record, classes, controllers, transfers and error handler.
#include <cstring>

#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

namespace {

constexpr ULONG kEnumThreadStackBytes = 4096;

// The stack's host record, reached from outside through _ux_system_host; ux_host_reset zeroes it.
UX_SYSTEM_HOST g_system_host;
UX_SYSTEM g_system;
// Set only by a successful ux_system_initialize and cleared by ux_host_reset;
// ux_host_stack_initialize and ux_host_stack_hcd_register refuse to run while it is false.
bool g_system_ready = false;
unsigned char g_enum_thread_stack[kEnumThreadStackBytes];

// The controller that moves a transfer: its endpoint's device's; NULL when any link is missing.
UX_HCD* controller_of(const UX_TRANSFER* transfer) {
    // Follows the links transfer, then endpoint, then device, then controller, and stops at the
    // first null link.
    if (transfer == nullptr || transfer->ux_transfer_request_endpoint == nullptr ||
        transfer->ux_transfer_request_endpoint->ux_endpoint_device == nullptr) {
        return nullptr;
    }
    UX_HCD* hcd = transfer->ux_transfer_request_endpoint->ux_endpoint_device->ux_device_hcd;
    // A controller record without an entry function counts as missing, so transfer and abort
    // return UX_ENDPOINT_HANDLE_UNKNOWN instead of calling through a null pointer.
    return hcd != nullptr && hcd->ux_hcd_entry_function != nullptr ? hcd : nullptr;
}

} // namespace

UX_SYSTEM_HOST* _ux_system_host = &g_system_host;
UX_SYSTEM* _ux_system = &g_system;

namespace tlq::host {
UX_HOST_CHANGE_FUNCTION ux_host_change_function() {
    return g_system_host.ux_system_host_change_function;
}
unsigned ux_host_hcd_count() {
    return static_cast<unsigned>(g_system_host.ux_system_host_registered_hcd);
}
// With no change callback registered the event is dropped and UX_ERROR is returned.
UINT ux_host_notify(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    UX_HOST_CHANGE_FUNCTION change = g_system_host.ux_system_host_change_function;
    return change != nullptr ? change(event, host_class, instance) : UX_ERROR;
}
// Clears both records, including the counts of classes and controllers, so the start-up calls must
// run again in order before the stack is used.
void ux_host_reset() {
    std::memset(&g_system_host, 0, sizeof(g_system_host));
    std::memset(&g_system, 0, sizeof(g_system));
    g_system_ready = false;
    tlq::usb::storage_reset();
}
} // namespace tlq::host

namespace tlq::usb {

// Slot 0 holds the control transfer and slots 1 to UX_MAX_DEVICE_ENDPOINTS hold the endpoint
// transfers, so every transfer of the device is checked.
void device_transfers_end(UX_DEVICE* device) {
    UX_TRANSFER* transfers[1 + UX_MAX_DEVICE_ENDPOINTS] = {
        &device->ux_device_control_endpoint.ux_endpoint_transfer_request};
    for (ULONG i = 0; i < UX_MAX_DEVICE_ENDPOINTS; ++i) {
        transfers[1 + i] = &device->ux_device_endpoints[i].ux_endpoint_transfer_request;
    }
    for (UX_TRANSFER* t : transfers) {
        // Only a pending transfer has a waiter. The no-answer code is written after the abort so
        // that it replaces the abort's completion code. The semaphore put then wakes the waiter,
        // which sees UX_TRANSFER_NO_ANSWER.
        if (t->ux_transfer_request_status == UX_TRANSFER_STATUS_PENDING) {
            ux_host_stack_transfer_request_abort(t);
            t->ux_transfer_request_completion_code = UX_TRANSFER_NO_ANSWER;
            tx_semaphore_put(&t->ux_transfer_request_semaphore);
        }
    }
}

// Empties the device slot; ux_device_handle becomes 0, so the slot counts as free.
void device_slot_clear(UX_DEVICE* device) {
    // The transfer semaphores stay the same objects: a thread woken from one may still look at it.
    TX_SEMAPHORE control =
        device->ux_device_control_endpoint.ux_endpoint_transfer_request.ux_transfer_request_semaphore;
    TX_SEMAPHORE endpoints[UX_MAX_DEVICE_ENDPOINTS];
    for (ULONG i = 0; i < UX_MAX_DEVICE_ENDPOINTS; ++i) {
        endpoints[i] =
            device->ux_device_endpoints[i].ux_endpoint_transfer_request.ux_transfer_request_semaphore;
    }
    // The saved semaphores are copied back after the memset, so only the rest of the slot is
    // zeroed.
    std::memset(device, 0, sizeof(*device));
    device->ux_device_control_endpoint.ux_endpoint_transfer_request.ux_transfer_request_semaphore = control;
    for (ULONG i = 0; i < UX_MAX_DEVICE_ENDPOINTS; ++i) {
        device->ux_device_endpoints[i].ux_endpoint_transfer_request.ux_transfer_request_semaphore =
            endpoints[i];
    }
}

} // namespace tlq::usb

extern "C" {

// The cache region is ignored, and the regular region is only checked for being non-null and
// non-zero in size, never used.
UINT ux_system_initialize(VOID* regular_memory, ULONG regular_size, VOID* cache_memory, ULONG cache_size) {
    (void)cache_memory;
    (void)cache_size;
    if (regular_memory == nullptr || regular_size == 0) {
        return UX_MEMORY_INSUFFICIENT;
    }
    g_system_ready = true;
    return UX_SUCCESS;
}

UINT ux_host_stack_initialize(UX_HOST_CHANGE_FUNCTION change_function) {
    if (!g_system_ready) {
        return UX_ERROR;
    }
    // The callback is stored before the started-already check, so a second call replaces it and
    // still returns UX_SUCCESS.
    g_system_host.ux_system_host_change_function = change_function;
    TX_SEMAPHORE* enum_semaphore = &g_system_host.ux_system_host_enum_semaphore;
    // A successful info query is taken to mean the semaphore was created by an earlier call, so no
    // second thread is started.
    if (tx_semaphore_info_get(enum_semaphore, nullptr, nullptr, nullptr, nullptr, nullptr) == TX_SUCCESS) {
        return UX_SUCCESS; // started already
    }
    // The semaphore starts at count 0, so the enumeration thread blocks until a controller reports
    // a port change.
    if (tx_semaphore_create(enum_semaphore, "ux_host_enum_semaphore", 0) != TX_SUCCESS ||
        tx_thread_create(&g_system_host.ux_system_host_enum_thread, "ux_host_stack",
                         tlq::usb::enumeration_thread_entry, 0, g_enum_thread_stack,
                         sizeof(g_enum_thread_stack), UX_THREAD_PRIORITY_ENUM, UX_THREAD_PRIORITY_ENUM,
                         TX_NO_TIME_SLICE, TX_AUTO_START) != TX_SUCCESS) {
        return UX_ERROR;
    }
    return UX_SUCCESS;
}

UINT ux_host_stack_class_register(const CHAR* class_name, UINT (*entry)(UX_HOST_CLASS_COMMAND* command)) {
    // Up to 63 characters are allowed, which leaves room for the terminator in the 64-byte name
    // array.
    if (class_name == nullptr || entry == nullptr || std::strlen(class_name) > UX_MAX_CLASS_NAME_LENGTH) {
        return UX_ERROR;
    }
    UX_HOST_CLASS* existing = nullptr;
    // A duplicate name is reported before the capacity check, even when the table is full.
    if (ux_host_stack_class_get(class_name, &existing) == UX_SUCCESS) {
        return UX_HOST_CLASS_ALREADY_INSTALLED;
    }
    if (g_system_host.ux_system_host_registered_class == UX_MAX_CLASSES) {
        return UX_MEMORY_INSUFFICIENT;
    }
    // The count is raised before the query, so ux_host_stack_class_get already finds the class
    // while its entry function runs.
    UX_HOST_CLASS& c =
        g_system_host.ux_system_host_class_array[g_system_host.ux_system_host_registered_class++];
    std::memset(&c, 0, sizeof(c));
    std::strcpy(c.ux_host_class_name, class_name);
    c.ux_host_class_entry_function = entry;
    UX_HOST_CLASS_COMMAND query{};
    query.ux_host_class_command_request = UX_HOST_CLASS_COMMAND_QUERY;
    query.ux_host_class_command_class_ptr = &c;
    // The status returned by the query is ignored, so registration still succeeds if the class
    // reports a failure.
    entry(&query); // the class sets up its media slots
    return UX_SUCCESS;
}

UINT ux_host_stack_class_get(const CHAR* class_name, UX_HOST_CLASS** host_class) {
    if (class_name == nullptr || host_class == nullptr) {
        return UX_ERROR;
    }
    // Classes are searched in registration order, and the first equal name wins.
    for (ULONG i = 0; i < g_system_host.ux_system_host_registered_class; ++i) {
        if (std::strcmp(g_system_host.ux_system_host_class_array[i].ux_host_class_name, class_name) == 0) {
            *host_class = &g_system_host.ux_system_host_class_array[i];
            return UX_SUCCESS;
        }
    }
    return UX_NO_CLASS_MATCH;
}

UINT ux_host_stack_class_instance_verify(const CHAR* class_name, VOID* instance) {
    UX_HOST_CLASS* host_class = nullptr;
    if (instance == nullptr || ux_host_stack_class_get(class_name, &host_class) != UX_SUCCESS) {
        return UX_HOST_CLASS_INSTANCE_UNKNOWN;
    }
    // An instance is live only while some occupied slot (handle non-zero) holds both this class
    // and this exact instance pointer.
    for (const UX_DEVICE& device : g_system_host.ux_system_host_device_array) {
        if (device.ux_device_handle != 0 && device.ux_device_class == host_class &&
            device.ux_device_class_instance == instance) {
            return UX_SUCCESS;
        }
    }
    return UX_HOST_CLASS_INSTANCE_UNKNOWN;
}

UINT ux_host_stack_hcd_register(const CHAR* hcd_name, UINT (*init)(UX_HCD* hcd), ULONG hcd_param1,
                                ULONG hcd_param2) {
    if (hcd_name == nullptr || init == nullptr || !g_system_ready ||
        g_system_host.ux_system_host_registered_hcd == UX_MAX_HCD) {
        return UX_ERROR;
    }
    // The controller's init function receives a zeroed record holding only the name, I/O value and
    // IRQ value. The count rises only when init returns UX_SUCCESS, so a failed slot is reused by
    // the next registration.
    UX_HCD& hcd = g_system_host.ux_system_host_hcd_array[g_system_host.ux_system_host_registered_hcd];
    std::memset(&hcd, 0, sizeof(hcd));
    hcd.ux_hcd_name = hcd_name;
    hcd.ux_hcd_io = hcd_param1;
    hcd.ux_hcd_irq = hcd_param2;
    const UINT status = init(&hcd);
    if (status == UX_SUCCESS) {
        ++g_system_host.ux_system_host_registered_hcd;
    }
    return status;
}

UINT ux_host_stack_transfer_request(UX_TRANSFER* transfer) {
    UX_HCD* hcd = controller_of(transfer);
    if (hcd == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    TX_SEMAPHORE* done = &transfer->ux_transfer_request_semaphore;
    // The request's semaphore is created on first use, with a count of 0.
    if (tx_semaphore_info_get(done, nullptr, nullptr, nullptr, nullptr, nullptr) != TX_SUCCESS) {
        tx_semaphore_create(done, "ux_transfer_request_semaphore", 0);
    }
    // A completion of an earlier, abandoned transfer must not complete this one.
    while (tx_semaphore_get(done, TX_NO_WAIT) == TX_SUCCESS) {
    }
    // The length and code are reset before the controller takes the transfer, because the
    // controller's interrupt writes the real values.
    transfer->ux_transfer_request_actual_length = 0;
    transfer->ux_transfer_request_completion_code = UX_SUCCESS;
    // The return value is the controller's status for starting the transfer, not the transfer's
    // completion.
    return hcd->ux_hcd_entry_function(hcd, UX_HCD_TRANSFER_REQUEST, transfer);
}

UINT ux_host_stack_transfer_request_abort(UX_TRANSFER* transfer) {
    UX_HCD* hcd = controller_of(transfer);
    if (hcd == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    return hcd->ux_hcd_entry_function(hcd, UX_HCD_TRANSFER_ABORT, transfer);
}

UINT ux_host_stack_control_request(UX_DEVICE* device, UINT request_type, UINT request, UINT value, UINT index,
                                   UCHAR* data, ULONG length, ULONG* actual) {
    if (device == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    // Every control request reuses the device's single default-pipe transfer, and the endpoint
    // link is set each time so that controller_of can reach the device.
    UX_TRANSFER* t = &device->ux_device_control_endpoint.ux_endpoint_transfer_request;
    t->ux_transfer_request_endpoint = &device->ux_device_control_endpoint;
    t->ux_transfer_request_type = request_type;
    t->ux_transfer_request_function = request;
    t->ux_transfer_request_value = value;
    t->ux_transfer_request_index = index;
    t->ux_transfer_request_data_pointer = data;
    t->ux_transfer_request_requested_length = length;
    UINT status = ux_host_stack_transfer_request(t);
    if (status == UX_SUCCESS) {
        // On time-out the transfer is aborted and its code becomes UX_TRANSFER_TIMEOUT. On success
        // the caller gets the completion code written by the interrupt.
        if (tx_semaphore_get(&t->ux_transfer_request_semaphore, UX_CONTROL_TRANSFER_TIMEOUT) != TX_SUCCESS) {
            ux_host_stack_transfer_request_abort(t);
            t->ux_transfer_request_completion_code = UX_TRANSFER_TIMEOUT;
        }
        status = t->ux_transfer_request_completion_code;
    }
    if (actual != nullptr) {
        *actual = t->ux_transfer_request_actual_length;
    }
    return status;
}

UINT ux_host_stack_endpoint_reset(UX_ENDPOINT* endpoint) {
    if (endpoint == nullptr || endpoint->ux_endpoint_device == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    // For endpoint address 0x81 the request sent is bmRequestType 0x02, bRequest 1, wValue 0 and
    // wIndex 0x81, with no data stage.
    return ux_host_stack_control_request(
        endpoint->ux_endpoint_device, UX_REQUEST_OUT | UX_REQUEST_TYPE_STANDARD | UX_REQUEST_TARGET_ENDPOINT,
        UX_CLEAR_FEATURE, UX_ENDPOINT_HALT, endpoint->ux_endpoint_address, nullptr, 0, nullptr);
}

// Only port 0 is accepted. Only this controller's devices that have no class and are not
// configured are cleared, while class-bound devices stay in place.
UINT ux_host_stack_rh_device_extraction(UX_HCD* hcd, UINT port_index) {
    if (hcd == nullptr || port_index != 0) {
        return UX_ERROR;
    }
    for (UX_DEVICE& device : g_system_host.ux_system_host_device_array) {
        if (device.ux_device_handle != 0 && device.ux_device_hcd == hcd &&
            device.ux_device_class == nullptr && device.ux_device_state != UX_DEVICE_CONFIGURED) {
            // A device whose enumeration failed: forget it, so that the port is enumerated again.
            tlq::usb::device_transfers_end(&device);
            tlq::usb::device_slot_clear(&device);
            // The check keeps the device count from wrapping below zero.
            if (hcd->ux_hcd_nb_devices > 0) {
                --hcd->ux_hcd_nb_devices;
            }
        }
    }
    return UX_SUCCESS;
}

// Level and context are discarded. The callback gets a null instance and a pointer to a local copy
// of the code, which is valid only during the call.
VOID _ux_system_error_handler(UINT system_level, UINT system_context, UINT error_code) {
    (void)system_level;
    (void)system_context;
    ++g_system.ux_system_error_count;
    g_system.ux_system_last_error = error_code;
    if (g_system.ux_system_error_callback != nullptr) {
        UINT status = error_code;
        g_system.ux_system_error_callback(nullptr, &status);
    }
}

// Passing nullptr turns the callback off; errors are still counted and recorded.
VOID ux_utility_error_callback_register(UX_ERROR_CALLBACK callback) {
    g_system.ux_system_error_callback = callback;
}

} // extern "C"
