/*
 * Connects the host stack's plug notifications to the drive committed on the USB Thread.
 * usb_host_plug_event_notification counts every event. For a mass-storage insertion it calls
 * driveInserted, which makes the instance pending; for a removal it calls driveRemoved, which
 * clears the pending and committed pointers and counts the unplug. serviceUsbMediaHandoff later
 * looks up the pending instance's FAT media and commits it only when all four acceptance bits hold
 * and the instance is still pending and live; a commit advances the session generation.
 * usbSessionRevalidate drops a committed drive whose media is no longer open and makes its
 * instance pending again, so the hand-off can retry.
 */
#include "usb/UsbDriveSession.h"

#include <string.h>

#include <type_traits>

#include "core/AppRelease.h"
#include "core/InterruptLock.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "synergy_gen/common_data.h"
#include "usb/UsbService.h"

S_UsbApplicationSessionDiagnostic gUsbApplicationSessionDiagnostic;
S_UsbHostEventDiagnostic gUsbHostEventDiagnostic;
S_UsbMediaHandoffDiagnostic gUsbMediaHandoffDiagnostic;
// Volatile because the notification writes it on the host stack's thread while the hand-off reads
// it on the USB Thread.
UX_HOST_CLASS_STORAGE* volatile gUsbPendingStorageInstance;

namespace {

// The debugger records hold addresses as 32-bit words.
uint32_t address_word(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Compares only the name's characters without the terminator, so any class name that begins with
// the storage name matches.
bool isStorageClass(const UX_HOST_CLASS* host_class) {
    return strncmp(host_class->ux_host_class_name, UX_HOST_CLASS_STORAGE_NAME,
                   sizeof(UX_HOST_CLASS_STORAGE_NAME) - 1u) == 0;
}

// The drive's Bulk-Only session, which the program's change to the host stack's mass-storage class
// keeps: activated at insertion, detached at removal, and a quarantined one is never committed. The
// earlier release's stack has none of the program's changes, so its drives have no session.
struct BotSession {
    static void activate(UX_HOST_CLASS_STORAGE* instance) {
        (void)_ux_host_class_storage_bot_session_activate(instance);
    }
    static void detach(UX_HOST_CLASS_STORAGE* instance) {
        _ux_host_class_storage_bot_session_detach(instance);
    }
    static bool isQuarantined(UX_HOST_CLASS_STORAGE* instance) {
        return _ux_host_class_storage_bot_session_is_quarantined(instance) != 0;
    }
};
struct NoBotSession {
    static void activate(UX_HOST_CLASS_STORAGE*) {}
    static void detach(UX_HOST_CLASS_STORAGE*) {}
    static bool isQuarantined(UX_HOST_CLASS_STORAGE*) { return false; }
};
using DriveBotSession = std::conditional_t<kAppEarlierRelease, NoBotSession, BotSession>;

// Result of one media look-up: both pointers are null when the look-up failed, and mask holds the
// acceptance bits that held.
struct MediaCandidate {
    UX_HOST_CLASS_STORAGE_MEDIA* storage_media;
    FX_MEDIA* fx_media;
    uint32_t mask;
};

// Looks the instance's media up and fills the hand-off record with what was found.
MediaCandidate lookUpMedia(UX_HOST_CLASS_STORAGE* instance) {
    MediaCandidate c = {nullptr, nullptr, 0};
    const UINT status = ux_system_host_storage_fx_media_get(instance, &c.storage_media, &c.fx_media);
    // The pointers are cleared on failure so nothing the call left in them is checked or recorded.
    if (status != UX_SUCCESS) {
        c.storage_media = nullptr;
        c.fx_media = nullptr;
    }
    if (status == UX_SUCCESS) {
        c.mask |= USB_MEDIA_ACCEPT_LOOKUP_OK;
    }
    if (c.fx_media != nullptr) {
        c.mask |= USB_MEDIA_ACCEPT_MEDIA;
        if (c.fx_media->fx_media_id == FX_MEDIA_ID) {
            c.mask |= USB_MEDIA_ACCEPT_OPEN;
        }
        // The driver information must be this instance, so media that belongs to another drive is
        // not accepted.
        if (c.fx_media->fx_media_driver_info == instance) {
            c.mask |= USB_MEDIA_ACCEPT_DRIVER_INFO;
        }
    }
    S_UsbMediaHandoffDiagnostic& d = gUsbMediaHandoffDiagnostic;
    d.Magic = USB_MEDIA_HANDOFF_DIAGNOSTIC_MAGIC;
    d.Status = status;
    d.CandidateMedia = address_word(c.fx_media);
    d.CandidateMediaId = c.fx_media != nullptr ? c.fx_media->fx_media_id : 0u;
    d.CandidateDriverInfo = c.fx_media != nullptr ? address_word(c.fx_media->fx_media_driver_info) : 0u;
    d.CallbackInstance = address_word(instance);
    d.StorageMedia = address_word(c.storage_media);
    d.AcceptanceMask = c.mask;
    // Written on every look-up, from the notification as well as from the hand-off.
    gUsbMediaEventLastStatus = status;
    return c;
}

void noteDevice(const VOID* instance) {
    // Called only for connection and disconnection events with a non-null instance, which is then
    // read as a UX_DEVICE.
    const auto* device = static_cast<const UX_DEVICE*>(instance);
    gUsbHostEventDiagnostic.LastDeviceHandle = device->ux_device_handle;
    gUsbHostEventDiagnostic.LastDeviceState = device->ux_device_state;
    gUsbHostEventDiagnostic.LastDeviceAddress = device->ux_device_address;
    gUsbHostEventDiagnostic.LastDeviceSpeed = device->ux_device_speed;
}

// The look-up here only fills the hand-off record. Naming the drive pending and clearing the
// mounted flag happen in one locked step, so the hand-off never sees the new pending drive
// together with the old mounted flag.
void driveInserted(UX_HOST_CLASS_STORAGE* instance) {
    DriveBotSession::activate(instance);
    (void)lookUpMedia(instance);
    InterruptLock lock;
    gUsbPendingStorageInstance = instance;
    gIsUsbStickMounted = 0;
}

void driveRemoved(UX_HOST_CLASS_STORAGE* instance) {
    // Detaches the session outside the lock, then clears the mounted flag, every committed pointer
    // and the pending drive in one locked step. A hand-off that already looked this drive up then
    // finds it no longer pending and does not commit it. powerCycle watches the unplug count
    // raised here.
    DriveBotSession::detach(instance);
    InterruptLock lock;
    usbSessionRecord(USB_APPLICATION_SESSION_DETACHED, 0, g_fx_media0_ptr);
    gIsUsbStickMounted = 0;
    if constexpr (!kAppEarlierRelease) {
        jrwSdqUsbEvidenceDriveRemoved(); // the earlier release records no evidence
    }
    g_fx_media0_ptr = nullptr;
    g_ux_host_class_storage0_media = nullptr;
    g_ux_host_class_storage0 = nullptr;
    gUsbPendingStorageInstance = nullptr;
    gUsbMediaEventLastStatus = 0;
    gUnPlugEventCount = gUnPlugEventCount + 1u;
}

} // namespace

bool usbIsLiveStorageInstance(UX_HOST_CLASS_STORAGE* instance) {
    // Null is rejected before the host stack is asked whether the instance is still a registered
    // storage instance.
    return instance != nullptr &&
           ux_host_stack_class_instance_verify(UX_HOST_CLASS_STORAGE_NAME, instance) == UX_SUCCESS;
}

void usbSessionRecord(uint32_t state, uint32_t status, const FX_MEDIA* session_media) {
    S_UsbApplicationSessionDiagnostic& d = gUsbApplicationSessionDiagnostic;
    d.Magic = USB_APPLICATION_SESSION_DIAGNOSTIC_MAGIC;
    d.Version = USB_APPLICATION_SESSION_DIAGNOSTIC_VERSION;
    d.State = state;
    d.Status = status;
    d.Media = address_word(session_media);
    d.MediaId = session_media != nullptr ? session_media->fx_media_id : 0u;
    // Copies the current generation, so a record written after a commit carries that commit's
    // number.
    d.Generation = gUsbMediaSessionGeneration;
}

UINT usb_host_plug_event_notification(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    S_UsbHostEventDiagnostic& d = gUsbHostEventDiagnostic;
    d.Magic = USB_HOST_EVENT_DIAGNOSTIC_MAGIC;
    d.Version = USB_HOST_EVENT_DIAGNOSTIC_VERSION;
    d.NotificationCount = d.NotificationCount + 1u;
    d.LastEvent = event;
    d.LastHostClass = address_word(host_class);
    d.LastInstance = address_word(instance);
    // The device fields are cleared on every call, so they describe only this event.
    d.LastDeviceHandle = 0;
    d.LastDeviceState = 0;
    d.LastDeviceAddress = 0;
    d.LastDeviceSpeed = 0;
    // Events without a class are counted and return at once.
    if (host_class == nullptr) {
        if (event == UX_DEVICE_CONNECTION) {
            d.NullClassConnectionCount = d.NullClassConnectionCount + 1u;
        } else if (event == UX_DEVICE_DISCONNECTION) {
            d.NullClassDisconnectionCount = d.NullClassDisconnectionCount + 1u;
        }
        if ((event == UX_DEVICE_CONNECTION || event == UX_DEVICE_DISCONNECTION) && instance != nullptr) {
            noteDevice(instance);
        }
        return UX_SUCCESS;
    }
    d.ClassNotificationCount = d.ClassNotificationCount + 1u;
    // Notifications for other classes are counted and otherwise ignored.
    if (!isStorageClass(host_class)) {
        return UX_SUCCESS;
    }
    auto* storage = static_cast<UX_HOST_CLASS_STORAGE*>(instance);
    if (event == UX_DEVICE_INSERTION) {
        driveInserted(storage);
    } else if (event == UX_DEVICE_REMOVAL) {
        driveRemoved(storage);
    }
    return UX_SUCCESS;
}

void ux_v2_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    // The stack's status is only looked at; the service reacts to what its own calls return.
    if (p_data != nullptr) {
        volatile UINT status = *static_cast<UINT*>(p_data);
        (void)status;
    }
}

void serviceUsbMediaHandoff(void) {
    UX_HOST_CLASS_STORAGE* instance = gUsbPendingStorageInstance;
    // Returns at once when nothing is pending or a drive is already mounted.
    if (instance == nullptr || gIsUsbStickMounted != 0) {
        return;
    }
    if (DriveBotSession::isQuarantined(instance)) {
        InterruptLock lock;
        // A quarantined drive is cleared only while it is still the pending one, so a newer drive
        // announced meanwhile is kept.
        if (gUsbPendingStorageInstance == instance) {
            gUsbPendingStorageInstance = nullptr;
        }
        return;
    }
    const MediaCandidate c = lookUpMedia(instance);
    if (c.mask != USB_MEDIA_ACCEPT_ALL) {
        return; // still pending: the volume may open later
    }
    InterruptLock lock;
    // The drive may have left since the look-up: commit only what is still announced and live.
    if (gUsbPendingStorageInstance != instance || !usbIsLiveStorageInstance(instance) ||
        c.fx_media->fx_media_id != FX_MEDIA_ID) {
        return;
    }
    g_fx_media0_ptr = c.fx_media;
    g_ux_host_class_storage0_media = c.storage_media;
    g_ux_host_class_storage0 = instance;
    // The generation skips 0 on wrap, so 0xFFFFFFFF becomes 1 and a committed session never
    // carries generation 0.
    uint32_t generation = gUsbMediaSessionGeneration + 1u;
    if (generation == 0) {
        generation = 1;
    }
    gUsbMediaSessionGeneration = generation;
    usbSessionRecord(USB_APPLICATION_SESSION_MEDIA_READY, 0, c.fx_media);
    gUsbApplicationSessionDiagnostic.FileListStatus = 0;
    // Setting the mounted flag and clearing the pending drive happen in the same locked step as
    // storing the committed pointers.
    gIsUsbStickMounted = 1;
    gPlugEventCount = gPlugEventCount + 1u;
    gUsbPendingStorageInstance = nullptr;
}

uint32_t usbSessionRevalidate(const FX_MEDIA* session_media) {
    // An open media returns 1 without writing any record.
    if (session_media != nullptr && session_media->fx_media_id == FX_MEDIA_ID) {
        return 1;
    }
    usbSessionRecord(USB_APPLICATION_SESSION_REVALIDATING,
                     session_media == nullptr ? USB_SESSION_STATUS_NO_MEDIA : FX_MEDIA_NOT_OPEN,
                     session_media);
    InterruptLock lock;
    gIsUsbStickMounted = 0;
    // Only the media pointer is cleared. The instance pointer stays, so a still-live instance can
    // be handed back to the hand-off.
    g_fx_media0_ptr = nullptr;
    UX_HOST_CLASS_STORAGE* instance = g_ux_host_class_storage0;
    if (usbIsLiveStorageInstance(instance)) {
        gUsbPendingStorageInstance = instance;
    }
    return 0;
}

void usbSessionClearMounted(void) {
    gIsUsbStickMounted = 0;
}
