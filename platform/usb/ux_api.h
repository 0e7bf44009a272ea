// USB host stack interface with the mass-storage class. For now the system and host-stack start,
// class and host-controller registration, class lookup and the change callback; transfers and
// drives come with the USB host service.
#pragma once

#include <stdint.h>

#include "fx_api.h"
#include "tx_api.h"

#define UX_SUCCESS ((UINT)0x00)
#define UX_ERROR ((UINT)0xFF)
#define UX_MEMORY_INSUFFICIENT ((UINT)0x12)
#define UX_HOST_CLASS_ALREADY_INSTALLED ((UINT)0x58)
#define UX_HOST_CLASS_INSTANCE_UNKNOWN ((UINT)0x5B)
#define UX_NO_CLASS_MATCH ((UINT)0x57)

// Events given to the host stack's change callback.
#define UX_DEVICE_INSERTION ((ULONG)0x01)
#define UX_DEVICE_REMOVAL ((ULONG)0x02)
#define UX_DEVICE_CONNECTION ((ULONG)0x81)
#define UX_DEVICE_DISCONNECTION ((ULONG)0x82)

#define UX_MAX_CLASS_NAME_LENGTH 63u
#define UX_HOST_CLASS_STORAGE_MAX_MEDIA 1u

struct UX_HOST_CLASS_COMMAND_STRUCT;

typedef struct UX_HOST_CLASS_STRUCT {
    CHAR ux_host_class_name[UX_MAX_CLASS_NAME_LENGTH + 1];
    UINT (*ux_host_class_entry_function)(struct UX_HOST_CLASS_COMMAND_STRUCT* command);
    VOID* ux_host_class_media; // the class's media slots (mass storage)
} UX_HOST_CLASS;

typedef struct UX_HOST_CLASS_COMMAND_STRUCT {
    UINT ux_host_class_command_request;
    VOID* ux_host_class_command_instance;
    UX_HOST_CLASS* ux_host_class_command_class_ptr;
} UX_HOST_CLASS_COMMAND;

// One mass-storage device.
typedef struct UX_HOST_CLASS_STORAGE_STRUCT {
    ULONG ux_host_class_storage_state;
} UX_HOST_CLASS_STORAGE;

// A media slot of the mass-storage class: its FAT media record comes first, so the slot is also
// the FAT media of the drive it serves.
typedef struct UX_HOST_CLASS_STORAGE_MEDIA_STRUCT {
    FX_MEDIA ux_host_class_storage_media;
    UX_HOST_CLASS_STORAGE* ux_host_class_storage_media_storage;
} UX_HOST_CLASS_STORAGE_MEDIA;

typedef struct UX_HCD_STRUCT {
    const CHAR* ux_hcd_name;
    ULONG ux_hcd_io;
    ULONG ux_hcd_irq;
} UX_HCD;

typedef UINT (*UX_HOST_CHANGE_FUNCTION)(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);

#ifdef __cplusplus
extern "C" {
#endif

UINT ux_system_initialize(VOID* regular_memory, ULONG regular_size, VOID* cache_memory, ULONG cache_size);
UINT ux_host_stack_initialize(UX_HOST_CHANGE_FUNCTION change_function);
UINT ux_host_stack_class_register(const CHAR* class_name, UINT (*entry)(UX_HOST_CLASS_COMMAND* command));
UINT ux_host_stack_class_get(const CHAR* class_name, UX_HOST_CLASS** host_class);
UINT ux_host_stack_hcd_register(const CHAR* hcd_name, UINT (*init)(UX_HCD* hcd), ULONG hcd_param1,
                                ULONG hcd_param2);
// The mass-storage class and the high-speed host controller.
UINT ux_host_class_storage_entry(UX_HOST_CLASS_COMMAND* command);
UINT ux_hcd_synergy_initialize(UX_HCD* hcd);

#ifdef __cplusplus
}
#endif
