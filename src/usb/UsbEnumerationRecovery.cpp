// One restart of the enumeration of a device that was connected but could not be enumerated: the
// device is extracted from the root hub and the port is signalled to the host stack again, which
// enumerates it afresh. One attempt per attachment; the record tells a debugger how it ended.
#include "synergy_gen/common_data.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbHostRecovery.h"
#include "usb/UsbService.h"
#include "ux_api.h"

// The record of the latest restart attempt. Each new attempt rewrites every field except
// AttemptCount, which only ever grows by one per attempt.
S_UsbEnumerationRecoveryDiagnostic gUsbEnumerationRecoveryDiagnostic;
// Set when an attempt starts. Cleared only when the controller reports no device attached, so a
// device still left unenumerated after its restart is not restarted again until it is unplugged.
bool gUsbEnumerationRecoveryAttemptedForAttachment;
// The NullClassConnectionCount value seen at the last attempt; recoveryWanted asks for a
// connection event newer than this one.
uint32_t gUsbEnumerationRecoveryHandledConnectionCount;

namespace {

S_UsbEnumerationRecoveryDiagnostic& record() {
    return gUsbEnumerationRecoveryDiagnostic;
}

UX_HCD* hostController(void) {
    // Only the first host controller of the host stack is ever looked at.
    return &_ux_system_host->ux_system_host_hcd_array[0];
}

bool deviceAttached(void) {
    const auto* controller = static_cast<const UX_HCD_SYNERGY*>(hostController()->ux_hcd_controller_hardware);
    // Reads the controller's own attach flag rather than the host stack's device list; no hardware
    // structure counts as not attached.
    return controller != nullptr && controller->ux_hcd_synergy_device_attached != 0;
}

// Stamps the tick the attempt ended at; RecoverySignalTick and the statuses keep whatever they
// already held.
void finish(uint32_t state) {
    record().State = state;
    record().CompletionTick = tx_time_get();
}

// The device named by the last class-less connection event, or NULL.
const UX_DEVICE* lastConnectedDevice(void) {
    const uint32_t handle = gUsbHostEventDiagnostic.LastDeviceHandle;
    // Handles run from 1 to UX_MAX_DEVICES and index the device array one lower (handle 1 is slot
    // 0); 0 means no device.
    if (handle == 0 || handle > UX_MAX_DEVICES) {
        return nullptr;
    }
    const UX_DEVICE* device = &_ux_system_host->ux_system_host_device_array[handle - 1u];
    // A slot holding a different handle no longer holds the device of that event, so it does not
    // count.
    return device->ux_device_handle == handle ? device : nullptr;
}

uint32_t enumerationSemaphoreCount(void) {
    ULONG count = 0;
    (void)tx_semaphore_info_get(&_ux_system_host->ux_system_host_enum_semaphore, nullptr, &count, nullptr,
                                nullptr, nullptr);
    // Zero means no enumeration is queued for the host stack's enumeration thread; the query's
    // status is ignored, so a failed query leaves 0.
    return count;
}

// A connected device whose enumeration failed, with the host stack idle: worth one restart.
bool recoveryWanted(void) {
    // Each condition must hold: no attempt yet for this attachment, the last event a connection of
    // a device still not configured, a connection newer than the last one handled, the stack's
    // last error an enumeration failure, root hub port 0 connected with a device counted, and no
    // root hub signal, thread signal or enumeration semaphore count pending, so a restart never
    // overlaps an enumeration already under way.
    const UX_HCD* hcd = hostController();
    const UX_DEVICE* device = lastConnectedDevice();
    return !gUsbEnumerationRecoveryAttemptedForAttachment &&
           gUsbHostEventDiagnostic.LastEvent == UX_DEVICE_CONNECTION && device != nullptr &&
           device->ux_device_state != UX_DEVICE_CONFIGURED &&
           gUsbHostEventDiagnostic.NullClassConnectionCount > gUsbEnumerationRecoveryHandledConnectionCount &&
           _ux_system->ux_system_last_error == UX_DEVICE_ENUMERATION_FAILURE &&
           (hcd->ux_hcd_rh_device_connection & 1u) != 0 && hcd->ux_hcd_nb_devices >= 1u &&
           hcd->ux_hcd_root_hub_signal[0] == 0 && hcd->ux_hcd_thread_signal == 0 &&
           enumerationSemaphoreCount() == 0;
}

void startRecord(const UX_DEVICE* device) {
    S_UsbEnumerationRecoveryDiagnostic& d = record();
    d.Magic = USB_ENUMERATION_RECOVERY_DIAGNOSTIC_MAGIC;
    d.Version = USB_ENUMERATION_RECOVERY_DIAGNOSTIC_VERSION;
    d.State = USB_ENUMERATION_RECOVERY_SETTLING;
    // AttemptCount is the only field carried over from the previous record.
    d.AttemptCount = d.AttemptCount + 1u;
    d.TriggerTick = tx_time_get();
    d.RecoverySignalTick = 0;
    d.CompletionTick = 0;
    d.TriggerNotificationCount = gUsbHostEventDiagnostic.NotificationCount;
    d.TriggerNullConnectionCount = gUsbHostEventDiagnostic.NullClassConnectionCount;
    d.TriggerDeviceState = device->ux_device_state;
    d.TriggerUxErrorCount = _ux_system->ux_system_error_count;
    d.TriggerUxLastError = _ux_system->ux_system_last_error;
    // Both statuses stay UNSET when the attempt is aborted during the settle sleep.
    d.RootExtractionStatus = USB_ENUMERATION_RECOVERY_STATUS_UNSET;
    d.SemaphoreStatus = USB_ENUMERATION_RECOVERY_STATUS_UNSET;
    d.MountedAfter = 0;
}

} // namespace

void serviceUsbEnumerationRecovery(void) {
    S_UsbEnumerationRecoveryDiagnostic& d = record();
    const bool pending =
        d.State == USB_ENUMERATION_RECOVERY_SETTLING || d.State == USB_ENUMERATION_RECOVERY_SIGNALLED;
    // An unplug re-arms the single attempt per attachment and ends any open attempt as ABORTED.
    if (!deviceAttached()) {
        gUsbEnumerationRecoveryAttemptedForAttachment = false;
        if (pending) {
            finish(USB_ENUMERATION_RECOVERY_ABORTED);
        }
        return;
    }
    // A mount after a signalled restart ends it as COMPLETE; a mount without an open attempt
    // leaves the record as it is.
    if (gIsUsbStickMounted == 1u) {
        if (d.State == USB_ENUMERATION_RECOVERY_SIGNALLED) {
            finish(USB_ENUMERATION_RECOVERY_COMPLETE);
            d.MountedAfter = 1;
        }
        return;
    }
    if (d.State == USB_ENUMERATION_RECOVERY_SIGNALLED) {
        // The unsigned difference survives a wrap of the tick counter: signalled at 0xFFFFFF00 and
        // now 0x100 gives 0x200 ticks.
        if (tx_time_get() - d.RecoverySignalTick >= USB_ENUMERATION_RECOVERY_MOUNT_TICKS) {
            finish(USB_ENUMERATION_RECOVERY_FAILED);
        }
        return;
    }
    if (!recoveryWanted()) {
        return;
    }
    // Marked before the sleep, so an attempt aborted while settling still uses up this
    // attachment's one try.
    gUsbEnumerationRecoveryAttemptedForAttachment = true;
    gUsbEnumerationRecoveryHandledConnectionCount = gUsbHostEventDiagnostic.NullClassConnectionCount;
    const uint32_t connections = gUsbEnumerationRecoveryHandledConnectionCount;
    startRecord(lastConnectedDevice());
    // Blocks the calling thread; everything is checked again afterwards because the device may
    // have gone, mounted or connected anew meanwhile.
    tx_thread_sleep(USB_ENUMERATION_RECOVERY_SETTLE_TICKS);

    UX_HCD* hcd = hostController();
    if (!deviceAttached() || gIsUsbStickMounted == 1u ||
        gUsbHostEventDiagnostic.NullClassConnectionCount != connections ||
        (hcd->ux_hcd_rh_device_connection & 1u) == 0) {
        finish(USB_ENUMERATION_RECOVERY_ABORTED);
        return;
    }
    d.RootExtractionStatus = ux_host_stack_rh_device_extraction(hcd, 0);
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    // The root hub signal is incremented with interrupts disabled, so no interrupt that also
    // changes it can fall between its read and its write.
    hcd->ux_hcd_root_hub_signal[0] = hcd->ux_hcd_root_hub_signal[0] + 1u;
    tx_interrupt_control(posture);
    // Posting the enumeration semaphore wakes the enumeration thread, which finds the port signal
    // and enumerates port 0 afresh.
    d.SemaphoreStatus = tx_semaphore_put(&_ux_system_host->ux_system_host_enum_semaphore);
    d.RecoverySignalTick = tx_time_get();
    // Only when both calls succeed does the attempt wait for a mount; otherwise it ends FAILED at
    // once, with both statuses kept.
    if (d.RootExtractionStatus == UX_SUCCESS && d.SemaphoreStatus == TX_SUCCESS) {
        d.State = USB_ENUMERATION_RECOVERY_SIGNALLED;
    } else {
        finish(USB_ENUMERATION_RECOVERY_FAILED);
    }
}
