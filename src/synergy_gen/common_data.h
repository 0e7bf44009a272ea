// The common platform start and the start-up gate: the first thread through the gate starts the
// file system, the SD card's FAT media, the USB host stack with its mass-storage class, the USB
// host controller and the message framework, once; then it lets the other threads through.
#pragma once

#include <stdint.h>

#include "fx_api.h"
#include "tx_api.h"
#include "ux_api.h"

// ----- the start-up gate -----
extern bool g_ssp_common_initialized;
extern uint32_t g_ssp_common_thread_count;              // threads created that still have to pass
extern TX_SEMAPHORE g_ssp_common_initialized_semaphore; // "SSP Common Init Sem", count 1

// Every thread calls this before its entry.
void tx_startup_common_init(void);
void g_common_init(void);

// A failed creation or open of a generated platform object: the processor stops (see
// SystemFatalErrorHandler); with a debugger attached it goes on after the halt.
void synergy_gen_error_trap(void const* p_instance, uint32_t status);

// ----- file system and the SD card's FAT media -----
#define G_FX_MEDIA_SD_MEMORY_BYTES 512u
extern FX_MEDIA g_fx_media_sd;
void fx_common_init0(void);
// Opens "g_fx_media_sd"; a failure goes to the SD card service's media error callback.
void fx_media_init0(void);
// Error callback of the SD card's FAT media (SD card service): `p_data` points to the status.
void g_fx_media_sd_err_callback(void* p_instance, void* p_data);

// ----- USB host stack -----
#define USB_HOST_STACK_MEMORY_BYTES 63488u
#define UX_HOST_CLASS_STORAGE_NAME "ux_host_class_storage"
#define UX_HCD_HS_NAME "g_sf_el_ux_hcd_hs_0"
extern TX_SEMAPHORE ux_host_storage_semaphore_insertion; // put on every drive insertion
extern UX_HOST_CLASS_STORAGE* g_ux_new_host_storage_instance;
// The committed drive: its FAT media, mass-storage instance and storage media (the USB service
// writes them at commit and clears them when the drive leaves).
extern FX_MEDIA* volatile g_fx_media0_ptr;
extern UX_HOST_CLASS_STORAGE* volatile g_ux_host_class_storage0;
extern UX_HOST_CLASS_STORAGE_MEDIA* volatile g_ux_host_class_storage0_media;
void ux_common_init0(void);
void ux_host_init0(void);
UINT ux_system_host_change_function(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);
UINT ux_system_host_storage_change_function(ULONG event, VOID* instance);
UINT ux_system_host_storage_fx_media_get(UX_HOST_CLASS_STORAGE* instance,
                                         UX_HOST_CLASS_STORAGE_MEDIA** storage_media, FX_MEDIA** fx_media);
// The USB service's plug-event handler and the error callback of the USB host stack's start.
UINT usb_host_plug_event_notification(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);
void ux_v2_err_callback(void* p_instance, void* p_data);
