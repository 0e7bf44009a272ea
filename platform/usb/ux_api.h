// USB host stack interface: the system and host-stack start, classes, host controllers, the
// devices on the bus with their endpoints and transfer requests, the change callback and the
// error handler. The mass-storage class is in ux_host_class_storage.h, the high-speed host
// controller in ux_hcd_synergy.h (both included here).
//
// The stack runs its own thread on the kernel ("ux_host_stack", priority UX_THREAD_PRIORITY_ENUM):
// it enumerates a device the controller reports attached, activates the class of its interface,
// mounts mass-storage media and reports each change through the change callback, always from that
// thread. Transfers are asynchronous: a transfer request is started with
// ux_host_stack_transfer_request and completes in the controller's interrupt, which puts the
// request's semaphore; the caller waits on it with its own time-out.
#pragma once

#include <stdint.h>

#include "fx_api.h"
#include "tx_api.h"

// ----- status values -----
#define UX_SUCCESS ((UINT)0x00)
#define UX_MEMORY_INSUFFICIENT ((UINT)0x12)
#define UX_TRANSFER_STALLED ((UINT)0x21)
#define UX_TRANSFER_NO_ANSWER ((UINT)0x22) // the device left while the transfer was pending
#define UX_TRANSFER_ERROR ((UINT)0x23)
#define UX_TRANSFER_STATUS_ABORT ((UINT)0x24)
#define UX_DEVICE_ENUMERATION_FAILURE ((UINT)0x44)
#define UX_ENDPOINT_HANDLE_UNKNOWN ((UINT)0x53)
#define UX_NO_CLASS_MATCH ((UINT)0x57)
#define UX_HOST_CLASS_ALREADY_INSTALLED ((UINT)0x58)
#define UX_HOST_CLASS_INSTANCE_UNKNOWN ((UINT)0x5B)
#define UX_TRANSFER_TIMEOUT ((UINT)0x5C)
#define UX_ERROR ((UINT)0xFF)

// ----- events given to the host stack's change callback -----
#define UX_DEVICE_INSERTION ((ULONG)0x01)
#define UX_DEVICE_REMOVAL ((ULONG)0x02)
#define UX_DEVICE_CONNECTION ((ULONG)0x81)    // a device without a class (or whose enumeration failed)
#define UX_DEVICE_DISCONNECTION ((ULONG)0x82) // such a device left

#define UX_MAX_CLASS_NAME_LENGTH 63u
#define UX_MAX_CLASSES 4u
#define UX_MAX_HCD 2u
#define UX_MAX_DEVICES 8u
#define UX_MAX_DEVICE_ENDPOINTS 4u
#define UX_THREAD_PRIORITY_ENUM 12u
// Time-out of a control transfer, in ticks.
#define UX_CONTROL_TRANSFER_TIMEOUT 1000u

// Device states.
#define UX_DEVICE_RESET 0u
#define UX_DEVICE_ATTACHED 1u
#define UX_DEVICE_ADDRESSED 2u
#define UX_DEVICE_CONFIGURED 3u
#define UX_HIGH_SPEED_DEVICE 2u

// Endpoint and request attributes.
#define UX_ENDPOINT_IN 0x80u
#define UX_CONTROL_ENDPOINT 0u
#define UX_BULK_ENDPOINT 2u
#define UX_REQUEST_IN 0x80u
#define UX_REQUEST_OUT 0x00u
#define UX_REQUEST_TYPE_STANDARD 0x00u
#define UX_REQUEST_TYPE_CLASS 0x20u
#define UX_REQUEST_TARGET_DEVICE 0x00u
#define UX_REQUEST_TARGET_INTERFACE 0x01u
#define UX_REQUEST_TARGET_ENDPOINT 0x02u
#define UX_GET_STATUS 0x00u
#define UX_CLEAR_FEATURE 0x01u
#define UX_SET_ADDRESS 0x05u
#define UX_GET_DESCRIPTOR 0x06u
#define UX_SET_CONFIGURATION 0x09u
#define UX_ENDPOINT_HALT 0x00u

struct UX_DEVICE_STRUCT;
struct UX_HCD_STRUCT;
struct UX_HOST_CLASS_COMMAND_STRUCT;

// One transfer on an endpoint. The completion code and actual length are written by the
// controller's interrupt, which then puts the semaphore.
typedef struct UX_TRANSFER_STRUCT {
    struct UX_ENDPOINT_STRUCT* ux_transfer_request_endpoint;
    UCHAR* ux_transfer_request_data_pointer;
    ULONG ux_transfer_request_requested_length;
    ULONG ux_transfer_request_actual_length;
    // Control transfers: bmRequestType, bRequest, wValue, wIndex.
    UINT ux_transfer_request_type;
    UINT ux_transfer_request_function;
    UINT ux_transfer_request_value;
    UINT ux_transfer_request_index;
    UINT ux_transfer_request_completion_code;
    UINT ux_transfer_request_status; // UX_TRANSFER_STATUS_PENDING while the controller holds it
    ULONG ux_transfer_request_timeout_value;
    TX_SEMAPHORE ux_transfer_request_semaphore;
    LONG ux_transfer_request_hcd_handle; // the controller's handle of the transfer in progress
} UX_TRANSFER;

#define UX_TRANSFER_STATUS_NOT_PENDING 0u
#define UX_TRANSFER_STATUS_PENDING 1u
#define UX_TRANSFER_STATUS_COMPLETED 2u

typedef struct UX_ENDPOINT_STRUCT {
    ULONG ux_endpoint_address; // bEndpointAddress: number, bit 7 for IN
    ULONG ux_endpoint_type;    // UX_CONTROL_ENDPOINT or UX_BULK_ENDPOINT
    ULONG ux_endpoint_max_packet_size;
    VOID* ux_endpoint_ed; // the controller's descriptor of the pipe; NULL when none
    struct UX_DEVICE_STRUCT* ux_endpoint_device;
    UX_TRANSFER ux_endpoint_transfer_request;
} UX_ENDPOINT;

typedef struct UX_HOST_CLASS_STRUCT {
    CHAR ux_host_class_name[UX_MAX_CLASS_NAME_LENGTH + 1];
    UINT (*ux_host_class_entry_function)(struct UX_HOST_CLASS_COMMAND_STRUCT* command);
    VOID* ux_host_class_media; // the class's media slots (mass storage)
    VOID* ux_host_class_first_instance;
} UX_HOST_CLASS;

typedef struct UX_DEVICE_STRUCT {
    ULONG ux_device_handle; // non-zero while the slot holds a device
    ULONG ux_device_state;  // UX_DEVICE_RESET .. UX_DEVICE_CONFIGURED
    ULONG ux_device_address;
    ULONG ux_device_speed;
    ULONG ux_device_port_location;
    struct UX_HCD_STRUCT* ux_device_hcd;
    UX_ENDPOINT ux_device_control_endpoint;
    UCHAR ux_device_descriptor[18];
    // The interface the stack chose and its endpoints.
    ULONG ux_device_interface_class;
    ULONG ux_device_interface_subclass;
    ULONG ux_device_interface_protocol;
    ULONG ux_device_interface_number;
    ULONG ux_device_endpoint_count;
    UX_ENDPOINT ux_device_endpoints[UX_MAX_DEVICE_ENDPOINTS];
    UX_HOST_CLASS* ux_device_class;
    VOID* ux_device_class_instance;
} UX_DEVICE;

// Requests of the stack to a class's entry function.
#define UX_HOST_CLASS_COMMAND_QUERY 1u
#define UX_HOST_CLASS_COMMAND_ACTIVATE 2u
#define UX_HOST_CLASS_COMMAND_DEACTIVATE 3u

typedef struct UX_HOST_CLASS_COMMAND_STRUCT {
    UINT ux_host_class_command_request;
    VOID* ux_host_class_command_instance; // the class instance (deactivate) or the device
    UX_HOST_CLASS* ux_host_class_command_class_ptr;
    UX_DEVICE* ux_host_class_command_device;
} UX_HOST_CLASS_COMMAND;

// Requests of the stack to a host controller's entry function.
#define UX_HCD_TRANSFER_REQUEST 1u
#define UX_HCD_TRANSFER_ABORT 2u
#define UX_HCD_RESET_PORT 3u
#define UX_HCD_GET_PORT_STATUS 4u
#define UX_HCD_ENABLE_PORT_POWER 5u
#define UX_HCD_DISABLE_PORT_POWER 6u

#define UX_HCD_STATUS_HALTED 0u
#define UX_HCD_STATUS_OPERATIONAL 1u
#define UX_PS_CCS 0x01u // port status: a device is connected

typedef struct UX_HCD_STRUCT {
    const CHAR* ux_hcd_name;
    ULONG ux_hcd_io;
    ULONG ux_hcd_irq;
    ULONG ux_hcd_status;
    ULONG ux_hcd_nb_root_hubs;
    // Port changes noticed by the interrupt and not yet handled by the stack's thread.
    ULONG ux_hcd_root_hub_signal[1];
    ULONG ux_hcd_rh_device_connection; // bit 0: a device is on port 0
    ULONG ux_hcd_nb_devices;
    ULONG ux_hcd_thread_signal;
    UINT (*ux_hcd_entry_function)(struct UX_HCD_STRUCT* hcd, UINT function, VOID* parameter);
    VOID* ux_hcd_controller_hardware; // the controller's own record
} UX_HCD;

typedef UINT (*UX_HOST_CHANGE_FUNCTION)(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);
typedef VOID (*UX_ERROR_CALLBACK)(VOID* instance, VOID* status);

// The host stack's state that a debugger and the USB service read.
typedef struct UX_SYSTEM_HOST_STRUCT {
    UX_HOST_CLASS ux_system_host_class_array[UX_MAX_CLASSES];
    ULONG ux_system_host_registered_class;
    UX_HCD ux_system_host_hcd_array[UX_MAX_HCD];
    ULONG ux_system_host_registered_hcd;
    UX_DEVICE ux_system_host_device_array[UX_MAX_DEVICES];
    TX_SEMAPHORE ux_system_host_enum_semaphore; // put by a controller on each port change
    TX_THREAD ux_system_host_enum_thread;
    UX_HOST_CHANGE_FUNCTION ux_system_host_change_function;
} UX_SYSTEM_HOST;

typedef struct UX_SYSTEM_STRUCT {
    ULONG ux_system_error_count;
    UINT ux_system_last_error;
    UX_ERROR_CALLBACK ux_system_error_callback;
} UX_SYSTEM;

extern UX_SYSTEM_HOST* _ux_system_host;
extern UX_SYSTEM* _ux_system;

// Levels and contexts of the error handler.
#define UX_SYSTEM_LEVEL_THREAD 2u
#define UX_SYSTEM_CONTEXT_HCD 1u
#define UX_SYSTEM_CONTEXT_ENUMERATOR 3u
#define UX_SYSTEM_CONTEXT_CLASS 4u

#ifdef __cplusplus
extern "C" {
#endif

UINT ux_system_initialize(VOID* regular_memory, ULONG regular_size, VOID* cache_memory, ULONG cache_size);
// Starts the host stack and its thread; `change_function` is told of every device change.
UINT ux_host_stack_initialize(UX_HOST_CHANGE_FUNCTION change_function);
UINT ux_host_stack_class_register(const CHAR* class_name, UINT (*entry)(UX_HOST_CLASS_COMMAND* command));
UINT ux_host_stack_class_get(const CHAR* class_name, UX_HOST_CLASS** host_class);
// UX_SUCCESS when `instance` is a live instance of `host_class`.
UINT ux_host_stack_class_instance_verify(const CHAR* class_name, VOID* instance);
UINT ux_host_stack_hcd_register(const CHAR* hcd_name, UINT (*init)(UX_HCD* hcd), ULONG hcd_param1,
                                ULONG hcd_param2);
// Starts a transfer; it completes through the request's semaphore.
UINT ux_host_stack_transfer_request(UX_TRANSFER* transfer);
// Ends a pending transfer without completion (completion code UX_TRANSFER_STATUS_ABORT).
UINT ux_host_stack_transfer_request_abort(UX_TRANSFER* transfer);
// A control transfer on the device's default pipe, waited for up to UX_CONTROL_TRANSFER_TIMEOUT.
UINT ux_host_stack_control_request(UX_DEVICE* device, UINT request_type, UINT request, UINT value, UINT index,
                                   UCHAR* data, ULONG length, ULONG* actual);
// CLEAR_FEATURE(ENDPOINT_HALT) on the endpoint.
UINT ux_host_stack_endpoint_reset(UX_ENDPOINT* endpoint);
// Extracts the device on a root-hub port (the enumeration then sees the port afresh).
UINT ux_host_stack_rh_device_extraction(UX_HCD* hcd, UINT port_index);
// Records an error of the stack (count, last error) and calls the registered error callback.
VOID _ux_system_error_handler(UINT system_level, UINT system_context, UINT error_code);
VOID ux_utility_error_callback_register(UX_ERROR_CALLBACK callback);

// The mass-storage class and the high-speed host controller.
UINT ux_host_class_storage_entry(UX_HOST_CLASS_COMMAND* command);
UINT ux_hcd_synergy_initialize(UX_HCD* hcd);

#ifdef __cplusplus
}
#endif

#include "ux_hcd_synergy.h"
#include "ux_host_class_storage.h"
