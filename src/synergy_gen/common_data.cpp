/*
 * Holds the start-up gate and the platform start it guards. The first thread to take the gate
 * semaphore runs g_hal_init: FileX, the SD card's media, the USBX host with its mass-storage
 * class, the host controller and the message framework. That thread then releases the semaphore
 * once for each remaining thread. The file also keeps USB drive state. The host stack's change
 * callback routes storage events here, an insertion stores the instance and posts a semaphore, and
 * the media lookup maps a storage instance to its FileX media.
 */
#include "synergy_gen/common_data.h"

#include <string.h>

#include "bsp_api.h"
#include "sf_block_media_sdmmc.h"
#include "sf_el_fx.h"
#include "synergy_gen/hal_data.h"
#include "core/hal_entry.h"
#include "synergy_gen/message_data.h"

bool g_ssp_common_initialized;
uint32_t g_ssp_common_thread_count;
TX_SEMAPHORE g_ssp_common_initialized_semaphore;

FX_MEDIA g_fx_media_sd;
TX_SEMAPHORE ux_host_storage_semaphore_insertion;
UX_HOST_CLASS_STORAGE* g_ux_new_host_storage_instance;
FX_MEDIA* volatile g_fx_media0_ptr;
UX_HOST_CLASS_STORAGE* volatile g_ux_host_class_storage0;
UX_HOST_CLASS_STORAGE_MEDIA* volatile g_ux_host_class_storage0_media;

namespace {
uint8_t g_media_memory_g_fx_media_sd[G_FX_MEDIA_SD_MEMORY_BYTES] __attribute__((aligned(4)));
uint8_t g_ux_pool_memory[USB_HOST_STACK_MEMORY_BYTES] __attribute__((aligned(4)));
} // namespace

// Worked count: tx_application_define creates eight threads, so the counter reads 8. The first
// thread through drops it to 7 for itself and puts the semaphore seven times, ending at 0. Each
// later thread takes one of those puts, finds the flag set and returns. The first thread never
// returns its own token, so the semaphore ends at zero.
void tx_startup_common_init(void) {
    UINT err = tx_semaphore_get(&g_ssp_common_initialized_semaphore, TX_WAIT_FOREVER);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&g_ssp_common_initialized_semaphore, err);
    }
    // The semaphore's initial count of 1 lets only one thread test this at a time, so only the
    // first sees false.
    if (g_ssp_common_initialized) {
        return;
    }
    g_ssp_common_initialized = true;
    g_hal_init();
    g_ssp_common_thread_count = g_ssp_common_thread_count - 1u;
    // One release for each other thread; they take it and do not put it back.
    while (g_ssp_common_thread_count > 0) {
        err = tx_semaphore_put(&g_ssp_common_initialized_semaphore);
        if (err != TX_SUCCESS) {
            synergy_gen_error_trap(&g_ssp_common_initialized_semaphore, err);
        }
        g_ssp_common_thread_count = g_ssp_common_thread_count - 1u;
    }
}

// FileX must be initialized before a media is opened, and the USBX system before its host stack.
// The message framework opens last.
void g_common_init(void) {
    fx_common_init0();
    fx_media_init0();
    ux_common_init0();
    ux_host_init0();
    sf_message_init();
}

void fx_common_init0(void) {
    fx_system_initialize();
}

void fx_media_init0(void) {
    // The SD card's FAT media, over the SD card's block media.
    UINT status = fx_media_open(&g_fx_media_sd, "g_fx_media_sd", SF_EL_FX_BlockDriver,
                                const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc),
                                g_media_memory_g_fx_media_sd, sizeof(g_media_memory_g_fx_media_sd));
    // A failed open goes to the SD card callback instead of the trap, so start-up continues
    // without a usable card.
    if (status != FX_SUCCESS) {
        g_fx_media_sd_err_callback(&g_fx_media_sd, &status);
    }
}

void ux_common_init0(void) {
    UINT status = ux_system_initialize(g_ux_pool_memory, sizeof(g_ux_pool_memory), nullptr, 0);
    if (status != UX_SUCCESS) {
        ux_v2_err_callback(nullptr, &status);
    }
    // After this, USBX also reports its internal errors to the callback used for the direct status
    // checks.
    ux_utility_error_callback_register(ux_v2_err_callback);
    status = ux_host_stack_initialize(ux_system_host_change_function);
    if (status != UX_SUCCESS) {
        ux_v2_err_callback(nullptr, &status);
    }
    status = ux_host_stack_class_register(UX_HOST_CLASS_STORAGE_NAME, ux_host_class_storage_entry);
    if (status != UX_SUCCESS) {
        ux_v2_err_callback(nullptr, &status);
    }
    // The insertion semaphore is created once.
    if (tx_semaphore_info_get(&ux_host_storage_semaphore_insertion, nullptr, nullptr, nullptr, nullptr,
                              nullptr) != TX_SUCCESS) {
        // tx_semaphore_info_get fails while the semaphore is uncreated, which tells the two cases
        // apart. The count starts at 0, so a waiter blocks until an insertion is posted.
        status = tx_semaphore_create(&ux_host_storage_semaphore_insertion,
                                     "ux_host_storage_semaphore_insertion", 0);
        if (status != TX_SUCCESS) {
            synergy_gen_error_trap(&ux_host_storage_semaphore_insertion, status);
        }
    }
}

void ux_host_init0(void) {
    // Unlike the other USBX calls, a failed controller registration stops at the error trap.
    const UINT status = ux_host_stack_hcd_register(UX_HCD_HS_NAME, ux_hcd_synergy_initialize, 0, 0);
    if (status != UX_SUCCESS) {
        synergy_gen_error_trap(nullptr, status);
    }
}

// The USB service's handler sees every event first. The storage handler runs only when that call
// succeeded and the class is mass storage. host_class is checked for null before strcmp.
UINT ux_system_host_change_function(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    const UINT status = usb_host_plug_event_notification(event, host_class, instance);
    if (status == UX_SUCCESS && host_class != nullptr &&
        strcmp(host_class->ux_host_class_name, UX_HOST_CLASS_STORAGE_NAME) == 0) {
        return ux_system_host_storage_change_function(event, instance);
    }
    return status;
}

// Events other than insertion and removal are ignored, and the result is always UX_SUCCESS. A
// removal clears the pointer but takes nothing from the semaphore, so an unconsumed insertion post
// stays counted.
UINT ux_system_host_storage_change_function(ULONG event, VOID* instance) {
    if (event == UX_DEVICE_INSERTION) {
        g_ux_new_host_storage_instance = static_cast<UX_HOST_CLASS_STORAGE*>(instance);
        tx_semaphore_put(&ux_host_storage_semaphore_insertion);
    } else if (event == UX_DEVICE_REMOVAL) {
        g_ux_new_host_storage_instance = nullptr;
    }
    return UX_SUCCESS;
}

// Scans the storage class's media slots for the one whose storage pointer is `instance`. On a
// match it sets both outputs (the FileX media is embedded in the slot) and returns success. If
// there is no match, the class is unregistered or it has no media array, the outputs stay
// untouched and UX_HOST_CLASS_INSTANCE_UNKNOWN is returned.
UINT ux_system_host_storage_fx_media_get(UX_HOST_CLASS_STORAGE* instance,
                                         UX_HOST_CLASS_STORAGE_MEDIA** storage_media, FX_MEDIA** fx_media) {
    UX_HOST_CLASS* storage_class = nullptr;
    if (ux_host_stack_class_get(UX_HOST_CLASS_STORAGE_NAME, &storage_class) != UX_SUCCESS ||
        storage_class->ux_host_class_media == nullptr) {
        return UX_HOST_CLASS_INSTANCE_UNKNOWN;
    }
    auto* slots = static_cast<UX_HOST_CLASS_STORAGE_MEDIA*>(storage_class->ux_host_class_media);
    for (uint32_t i = 0; i < UX_HOST_CLASS_STORAGE_MAX_MEDIA; ++i) {
        if (slots[i].ux_host_class_storage_media_storage == instance) {
            *storage_media = &slots[i];
            *fx_media = &slots[i].ux_host_class_storage_media;
            return UX_SUCCESS;
        }
    }
    return UX_HOST_CLASS_INSTANCE_UNKNOWN;
}

// Both arguments are ignored. The system is prepared for stop, then a breakpoint instruction is
// executed.
void synergy_gen_error_trap(void const* p_instance, uint32_t status) {
    (void)p_instance;
    (void)status;
    SystemPrepareForProcessorStop();
    __BKPT(0);
}
