// The USB Thread's side of the host stack's troubles: a drive whose Bulk-Only session the stack
// quarantined (its status phase timed out) is dropped and not taken again until it was unplugged;
// the host port's state is captured for a debugger; and a device that was connected but whose
// enumeration failed (host stack error 0x44) gets one restart of its enumeration per attachment.
//
// All three run on the USB Thread. The records are plain words for a debugger; the recovery
// disables interrupts only around the root-hub signal it raises, which the controller's interrupt
// also changes.
#pragma once

#include <stdint.h>

// ----- host-port record -----
#define USB_HOST_PORT_DIAGNOSTIC_MAGIC 0x55504844u
#define USB_HOST_PORT_DIAGNOSTIC_VERSION 3u

typedef struct S_UsbHostPortDiagnostic {
    uint32_t Magic;
    uint32_t Version;
    uint32_t DeviceAttached;
    uint32_t PortStatus;
    uint32_t RootHubSignal;
    uint32_t HcdThreadSignal;
    uint32_t Syscfg;
    uint32_t Syssts0;
    uint32_t Dvstctr0;
    uint32_t Intenb1;
    uint32_t Intsts1;
    uint32_t Reserved;
    uint32_t HcdStatus;
    uint32_t RhDeviceConnection;
    uint32_t HcdDeviceCount;
    uint32_t EnumSemaphoreCount;
    uint32_t UxSystemErrorCount;
    uint32_t UxSystemLastError;
    uint32_t DeviceHandle;
    uint32_t DeviceState;
    uint32_t DeviceAddress;
    uint32_t DeviceSpeed;
    uint32_t Intenb0;
    uint32_t Intsts0;
    uint32_t Brdyenb;
    uint32_t Nrdyenb;
    uint32_t Bempenb;
    uint32_t Brdysts;
    uint32_t Nrdysts;
    uint32_t Bempsts;
    uint32_t BulkInPipeIndex;
    uint32_t BulkInPipeControl;
    uint32_t BulkInEdIrq;
    uint32_t BulkOutPipeIndex;
    uint32_t BulkOutPipeControl;
    uint32_t BulkOutEdIrq;
} S_UsbHostPortDiagnostic;
static_assert(sizeof(S_UsbHostPortDiagnostic) == 36 * 4, "host-port record layout");

extern S_UsbHostPortDiagnostic gUsbHostPortDiagnostic;
// The Bulk-Only failure count at the last capture.
extern uint32_t gUsbHostPortDiagnosticCapturedBotFailureCount;

// ----- enumeration recovery record -----
#define USB_ENUMERATION_RECOVERY_DIAGNOSTIC_MAGIC 0x55455244u
#define USB_ENUMERATION_RECOVERY_DIAGNOSTIC_VERSION 1u
#define USB_ENUMERATION_RECOVERY_SETTLE_TICKS 100u
#define USB_ENUMERATION_RECOVERY_MOUNT_TICKS 4500u
#define USB_ENUMERATION_RECOVERY_STATUS_UNSET 255u

typedef enum E_UsbEnumerationRecoveryState {
    USB_ENUMERATION_RECOVERY_IDLE = 0,
    USB_ENUMERATION_RECOVERY_SETTLING = 1,
    USB_ENUMERATION_RECOVERY_SIGNALLED = 2,
    USB_ENUMERATION_RECOVERY_COMPLETE = 3,
    USB_ENUMERATION_RECOVERY_FAILED = 4,
    USB_ENUMERATION_RECOVERY_ABORTED = 5,
} E_UsbEnumerationRecoveryState;

typedef struct S_UsbEnumerationRecoveryDiagnostic {
    uint32_t Magic;
    uint32_t Version;
    uint32_t State;
    uint32_t AttemptCount;
    uint32_t TriggerTick;
    uint32_t RecoverySignalTick;
    uint32_t CompletionTick;
    uint32_t TriggerNotificationCount;
    uint32_t TriggerNullConnectionCount;
    uint32_t TriggerDeviceState;
    uint32_t TriggerUxErrorCount;
    uint32_t TriggerUxLastError;
    uint32_t RootExtractionStatus;
    uint32_t SemaphoreStatus;
    uint32_t MountedAfter;
    uint32_t Reserved;
} S_UsbEnumerationRecoveryDiagnostic;
static_assert(sizeof(S_UsbEnumerationRecoveryDiagnostic) == 16 * 4, "recovery record layout");

extern S_UsbEnumerationRecoveryDiagnostic gUsbEnumerationRecoveryDiagnostic;
// One attempt per attachment of a device.
extern bool gUsbEnumerationRecoveryAttemptedForAttachment;
// The class-less connection count already handled by a recovery.
extern uint32_t gUsbEnumerationRecoveryHandledConnectionCount;

// Fills the host-port record from the controller, the host stack and the committed drive's pipes.
void captureUsbHostPortDiagnostic(void);
// Twice per session pass: 1 when the committed drive's session is quarantined and the drive has
// just been dropped (session record state 6 with status 92; the instance stays recorded so that
// its removal is still recognised).
uint32_t serviceUsbBotSessionQuarantine(void);
// One step of the enumeration recovery, in every waiting-loop pass while no drive is committed.
void serviceUsbEnumerationRecovery(void);
