// The mass-storage class: its entry function (query, activate, deactivate), its one drive
// instance and media slot, and the mounting of the slot's FAT media on the stack's thread.
#include <cstring>

#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

namespace {

// Ticks between two attempts to open a volume that would not open.
constexpr ULONG kRemountTicks = 200;
constexpr ULONG kNotReadyTicks = 10;

UX_HOST_CLASS_STORAGE g_storage;
UX_HOST_CLASS_STORAGE_MEDIA g_media[UX_HOST_CLASS_STORAGE_MAX_MEDIA];
UX_HOST_CLASS* g_class = nullptr;
// The instance's command semaphore is created with the first drive and kept for the instance's
// life, as the slot's FAT media record (with its lock, ready word and open generation) is.
bool g_storage_semaphore_created = false;

// A new drive in the instance: every field but the command semaphore.
void reset_instance(UX_HOST_CLASS_STORAGE& s) {
    s.ux_host_class_storage_state = UX_HOST_CLASS_INSTANCE_FREE;
    s.ux_host_class_storage_device = nullptr;
    s.ux_host_class_storage_bulk_in_endpoint = nullptr;
    s.ux_host_class_storage_bulk_out_endpoint = nullptr;
    s.ux_host_class_storage_interface_number = 0;
    std::memset(s.ux_host_class_storage_cbw, 0, sizeof(s.ux_host_class_storage_cbw));
    std::memset(s.ux_host_class_storage_csw, 0, sizeof(s.ux_host_class_storage_csw));
    s.ux_host_class_storage_cbw_tag = 0;
    s.ux_host_class_storage_data_phase_length = 0;
    s.ux_host_class_storage_sense_code = 0;
    s.ux_host_class_storage_sector_size = 0;
    s.ux_host_class_storage_last_sector_number = 0;
    s.ux_host_class_storage_max_lun = 0;
}

// A new drive in the slot: every field but the FAT media record, which lives as long as the slot
// (a thread may still wait on its lock, and file records of the last drive carry its generation).
void reset_slot(UX_HOST_CLASS_STORAGE_MEDIA& slot) {
    slot.ux_host_class_storage_media_storage = nullptr;
    slot.ux_host_class_storage_media_status = UX_HOST_CLASS_STORAGE_MEDIA_FREE;
    slot.ux_host_class_storage_media_mount_attempts = 0;
    slot.ux_host_class_storage_media_open_status = 0;
    slot.ux_host_class_storage_media_retry_tick = 0;
}

UINT activate(UX_HOST_CLASS_COMMAND* command) {
    UX_DEVICE* device = command->ux_host_class_command_device;
    if (device == nullptr || device->ux_device_interface_class != 0x08 ||
        device->ux_device_interface_subclass != 0x06 || device->ux_device_interface_protocol != 0x50) {
        return UX_NO_CLASS_MATCH;
    }
    if (g_storage.ux_host_class_storage_state != UX_HOST_CLASS_INSTANCE_FREE) {
        return UX_MEMORY_INSUFFICIENT; // one drive at a time
    }
    UX_ENDPOINT* in = nullptr;
    UX_ENDPOINT* out = nullptr;
    for (ULONG i = 0; i < device->ux_device_endpoint_count; ++i) {
        UX_ENDPOINT* e = &device->ux_device_endpoints[i];
        if (e->ux_endpoint_type == UX_BULK_ENDPOINT) {
            ((e->ux_endpoint_address & UX_ENDPOINT_IN) != 0 ? in : out) = e;
        }
    }
    if (in == nullptr || out == nullptr) {
        return UX_NO_CLASS_MATCH;
    }
    if (!g_storage_semaphore_created) {
        if (tx_semaphore_create(&g_storage.ux_host_class_storage_semaphore, "ux_host_class_storage_semaphore",
                                1) != TX_SUCCESS) {
            return UX_MEMORY_INSUFFICIENT;
        }
        g_storage_semaphore_created = true;
    }
    reset_instance(g_storage);
    g_storage.ux_host_class_storage_device = device;
    g_storage.ux_host_class_storage_bulk_in_endpoint = in;
    g_storage.ux_host_class_storage_bulk_out_endpoint = out;
    g_storage.ux_host_class_storage_interface_number = device->ux_device_interface_number;
    g_storage.ux_host_class_storage_sector_size = UX_HOST_CLASS_STORAGE_SECTOR_SIZE;
    UCHAR max_lun = 0;
    ULONG actual = 0;
    if (ux_host_stack_control_request(
            device, UX_REQUEST_IN | UX_REQUEST_TYPE_CLASS | UX_REQUEST_TARGET_INTERFACE, 0xFE, 0,
            device->ux_device_interface_number, &max_lun, 1, &actual) == UX_SUCCESS &&
        actual == 1) {
        g_storage.ux_host_class_storage_max_lun = max_lun;
    }
    g_storage.ux_host_class_storage_state = UX_HOST_CLASS_INSTANCE_LIVE;
    UX_HOST_CLASS_STORAGE_MEDIA& slot = g_media[0];
    reset_slot(slot);
    slot.ux_host_class_storage_media_storage = &g_storage;
    slot.ux_host_class_storage_media_status = UX_HOST_CLASS_STORAGE_MEDIA_UNMOUNTED;
    slot.ux_host_class_storage_media.fx_media_driver_info = &g_storage;
    command->ux_host_class_command_instance = &g_storage;
    g_class->ux_host_class_first_instance = &g_storage;
    return UX_SUCCESS;
}

UINT deactivate(UX_HOST_CLASS_COMMAND* command) {
    auto* storage = static_cast<UX_HOST_CLASS_STORAGE*>(command->ux_host_class_command_instance);
    if (storage != &g_storage || storage->ux_host_class_storage_state == UX_HOST_CLASS_INSTANCE_FREE) {
        return UX_HOST_CLASS_INSTANCE_UNKNOWN;
    }
    // From now on every command to the drive fails at once; the service learns of the removal
    // before the media goes.
    storage->ux_host_class_storage_state = UX_HOST_CLASS_INSTANCE_SHUTDOWN;
    UX_HOST_CHANGE_FUNCTION change = _ux_system_host->ux_system_host_change_function;
    if (change != nullptr) {
        change(UX_DEVICE_REMOVAL, g_class, storage);
    }
    for (UX_HOST_CLASS_STORAGE_MEDIA& slot : g_media) {
        if (slot.ux_host_class_storage_media_storage == storage) {
            FX_MEDIA* media = &slot.ux_host_class_storage_media;
            // The drive is gone: a close that cannot write back what the volume still holds (every
            // pull during a write) leaves the media open, and it is abandoned instead.
            if (slot.ux_host_class_storage_media_status == UX_HOST_CLASS_STORAGE_MEDIA_MOUNTED &&
                fx_media_close(media) != FX_SUCCESS && media->fx_media_id == FX_MEDIA_ID) {
                (void)fx_media_abort(media);
            }
            slot.ux_host_class_storage_media_storage = nullptr;
            slot.ux_host_class_storage_media_status = UX_HOST_CLASS_STORAGE_MEDIA_FREE;
        }
    }
    g_class->ux_host_class_first_instance = nullptr;
    storage->ux_host_class_storage_device = nullptr;
    storage->ux_host_class_storage_state = UX_HOST_CLASS_INSTANCE_FREE;
    return UX_SUCCESS;
}

// One attempt to mount the slot's medium; true while it still waits.
bool mount(UX_HOST_CLASS_STORAGE_MEDIA& slot) {
    UX_HOST_CLASS_STORAGE* storage = slot.ux_host_class_storage_media_storage;
    const ULONG now = tx_time_get();
    if (static_cast<LONG>(now - slot.ux_host_class_storage_media_retry_tick) < 0) {
        return true;
    }
    ++slot.ux_host_class_storage_media_mount_attempts;
    if (ux_host_class_storage_unit_ready_test(storage) != UX_SUCCESS ||
        ux_host_class_storage_media_capacity_get(storage) != UX_SUCCESS) {
        slot.ux_host_class_storage_media_retry_tick = now + kNotReadyTicks;
        return storage->ux_host_class_storage_state == UX_HOST_CLASS_INSTANCE_LIVE;
    }
    const UINT status = fx_media_open(
        &slot.ux_host_class_storage_media, "ux_host_class_storage", _ux_host_class_storage_driver_entry,
        storage, slot.ux_host_class_storage_media_memory, sizeof(slot.ux_host_class_storage_media_memory));
    slot.ux_host_class_storage_media_open_status = status;
    if (status != FX_SUCCESS) {
        slot.ux_host_class_storage_media_retry_tick = now + kRemountTicks;
        return storage->ux_host_class_storage_state == UX_HOST_CLASS_INSTANCE_LIVE;
    }
    if (storage->ux_host_class_storage_state != UX_HOST_CLASS_INSTANCE_LIVE) {
        // It left while the volume opened.
        FX_MEDIA* media = &slot.ux_host_class_storage_media;
        if (fx_media_close(media) != FX_SUCCESS && media->fx_media_id == FX_MEDIA_ID) {
            (void)fx_media_abort(media);
        }
        return false;
    }
    slot.ux_host_class_storage_media_status = UX_HOST_CLASS_STORAGE_MEDIA_MOUNTED;
    return false;
}

} // namespace

namespace tlq::host {
UX_HOST_CLASS_STORAGE* ux_host_storage_instance() {
    return &g_storage;
}
UX_HOST_CLASS_STORAGE_MEDIA* ux_host_storage_media_slot() {
    return &g_media[0];
}
} // namespace tlq::host

namespace tlq::usb {

bool storage_media_poll() {
    bool waiting = false;
    for (UX_HOST_CLASS_STORAGE_MEDIA& slot : g_media) {
        if (slot.ux_host_class_storage_media_status == UX_HOST_CLASS_STORAGE_MEDIA_UNMOUNTED &&
            slot.ux_host_class_storage_media_storage != nullptr &&
            slot.ux_host_class_storage_media_storage->ux_host_class_storage_state ==
                UX_HOST_CLASS_INSTANCE_LIVE) {
            waiting = mount(slot) || waiting;
        }
    }
    return waiting;
}

void storage_reset() {
    std::memset(&g_storage, 0, sizeof(g_storage));
    std::memset(g_media, 0, sizeof(g_media));
    g_storage_semaphore_created = false;
    std::memset(&g_ux_host_class_storage_bot_diagnostic, 0, sizeof(g_ux_host_class_storage_bot_diagnostic));
    g_class = nullptr;
}

} // namespace tlq::usb

extern "C" UINT ux_host_class_storage_entry(UX_HOST_CLASS_COMMAND* command) {
    if (command == nullptr) {
        return UX_ERROR;
    }
    switch (command->ux_host_class_command_request) {
    case UX_HOST_CLASS_COMMAND_QUERY:
        g_class = command->ux_host_class_command_class_ptr;
        if (g_class != nullptr) {
            g_class->ux_host_class_media = g_media;
        }
        return UX_SUCCESS;
    case UX_HOST_CLASS_COMMAND_ACTIVATE:
        return g_class != nullptr ? activate(command) : UX_ERROR;
    case UX_HOST_CLASS_COMMAND_DEACTIVATE:
        return g_class != nullptr ? deactivate(command) : UX_ERROR;
    default:
        return UX_ERROR;
    }
}
