// The drive session of the USB service: the host stack's notification of drives coming and going
// (on the host stack's thread), the hand-off that commits an announced drive (on the USB Thread),
// the revalidation of a committed drive, and the debugger records of all three.
//
// Hand-over between the two threads: the notification names a drive in gUsbPendingStorageInstance
// and clears gIsUsbStickMounted; the USB Thread commits the pending drive. Each side changes its
// group of words (pending instance, committed media, instance and storage media, mounted flag)
// with interrupts disabled, so the other side never sees a half-written group and a drive removed
// while the hand-off looked at it is never committed.
#pragma once

#include <stdint.h>

#include "ux_api.h"

// ----- application-session record -----
#define USB_APPLICATION_SESSION_DIAGNOSTIC_MAGIC 0x55415344u
#define USB_APPLICATION_SESSION_DIAGNOSTIC_VERSION 2u

typedef enum E_UsbApplicationSessionState {
    USB_APPLICATION_SESSION_NONE = 0,
    USB_APPLICATION_SESSION_MEDIA_READY = 1,
    USB_APPLICATION_SESSION_ACTIVE = 2,
    USB_APPLICATION_SESSION_FILE_LIST_FAILED = 3,
    USB_APPLICATION_SESSION_REVALIDATING = 4,
    USB_APPLICATION_SESSION_DETACHED = 5,
    USB_APPLICATION_SESSION_BOT_QUARANTINED = 6,
} E_UsbApplicationSessionState;

typedef struct S_UsbApplicationSessionDiagnostic {
    uint32_t Magic;
    uint32_t Version;
    uint32_t State;
    uint32_t Status; // 0, or a file-system or USB status
    uint32_t Media;  // address of the FAT media
    uint32_t MediaId;
    uint32_t Generation;
    uint32_t FileListStatus;
} S_UsbApplicationSessionDiagnostic;
static_assert(sizeof(S_UsbApplicationSessionDiagnostic) == 32, "session record layout");

// Session status of a committed drive whose media is gone.
#define USB_SESSION_STATUS_NO_MEDIA 0x18u

// ----- host-event record -----
#define USB_HOST_EVENT_DIAGNOSTIC_MAGIC 0x55484544u
#define USB_HOST_EVENT_DIAGNOSTIC_VERSION 1u

typedef struct S_UsbHostEventDiagnostic {
    uint32_t Magic;
    uint32_t Version;
    uint32_t NotificationCount;
    uint32_t ClassNotificationCount;
    uint32_t NullClassConnectionCount;
    uint32_t NullClassDisconnectionCount;
    uint32_t LastEvent;
    uint32_t LastHostClass; // addresses as numbers
    uint32_t LastInstance;
    uint32_t LastDeviceHandle;
    uint32_t LastDeviceState;
    uint32_t LastDeviceAddress;
    uint32_t LastDeviceSpeed;
    uint32_t Reserved;
} S_UsbHostEventDiagnostic;
static_assert(sizeof(S_UsbHostEventDiagnostic) == 56, "host-event record layout");

// ----- media hand-off record -----
#define USB_MEDIA_HANDOFF_DIAGNOSTIC_MAGIC 0x554D4844u
// Acceptance mask bits: a drive is committed only with all four.
#define USB_MEDIA_ACCEPT_LOOKUP_OK 0x1u   // the media look-up returned 0
#define USB_MEDIA_ACCEPT_MEDIA 0x2u       // a candidate media exists
#define USB_MEDIA_ACCEPT_OPEN 0x4u        // its identifier word says open
#define USB_MEDIA_ACCEPT_DRIVER_INFO 0x8u // its driver information is the mass-storage instance
#define USB_MEDIA_ACCEPT_ALL 0xFu

typedef struct S_UsbMediaHandoffDiagnostic {
    uint32_t Magic;
    uint32_t Status;
    uint32_t CandidateMedia;
    uint32_t CandidateMediaId;
    uint32_t CandidateDriverInfo;
    uint32_t CallbackInstance;
    uint32_t StorageMedia;
    uint32_t AcceptanceMask;
} S_UsbMediaHandoffDiagnostic;
static_assert(sizeof(S_UsbMediaHandoffDiagnostic) == 32, "hand-off record layout");

extern S_UsbApplicationSessionDiagnostic gUsbApplicationSessionDiagnostic;
extern S_UsbHostEventDiagnostic gUsbHostEventDiagnostic;
extern S_UsbMediaHandoffDiagnostic gUsbMediaHandoffDiagnostic;
// The mass-storage instance announced by the host stack and not yet committed (NULL when none).
extern UX_HOST_CLASS_STORAGE* volatile gUsbPendingStorageInstance;

// Tries to commit the pending drive (USB Thread, every waiting-loop iteration).
void serviceUsbMediaHandoff(void);
// True when `instance` is a live mass-storage instance of the host stack.
bool usbIsLiveStorageInstance(UX_HOST_CLASS_STORAGE* instance);
// Writes the application-session record with the committed media's address and identifier.
void usbSessionRecord(uint32_t state, uint32_t status, const FX_MEDIA* session_media);
// USB Thread, session start: 1 when `session_media` is an open volume. Otherwise records state
// REVALIDATING with 0x18 (no media) or 0x11 (not open), drops the committed drive and makes its
// instance pending again when the host stack still has it.
uint32_t usbSessionRevalidate(const FX_MEDIA* session_media);
// USB Thread, top of its outer loop: no drive counts as mounted until the next commit.
void usbSessionClearMounted(void);
