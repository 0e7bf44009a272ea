// The host-port record and the quarantine check of the USB Thread.
#include "synergy_gen/common_data.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbHostRecovery.h"
#include "usb/UsbService.h"
#include "ux_api.h"

// Snapshot of host controller, registers, device and bulk pipes, filled by
// captureUsbHostPortDiagnostic.
S_UsbHostPortDiagnostic gUsbHostPortDiagnostic;
// The BOT diagnostic failure count as it stood when the snapshot was taken.
uint32_t gUsbHostPortDiagnosticCapturedBotFailureCount;

namespace {

const UX_HCD_SYNERGY_ED* pipeOf(const UX_ENDPOINT* endpoint) {
    return endpoint != nullptr ? static_cast<const UX_HCD_SYNERGY_ED*>(endpoint->ux_endpoint_ed) : nullptr;
}

// Index, PIPEnCTR and pending-interrupt word of a bulk pipe 1..9; all 0 otherwise.
void capturePipe(const UX_HCD_SYNERGY* controller, const UX_ENDPOINT* endpoint, uint32_t& index,
                 uint32_t& control, uint32_t& irq) {
    // Zeroed first, so a missing controller, endpoint or pipe outside 1..9 leaves all three at 0.
    index = 0;
    control = 0;
    irq = 0;
    const UX_HCD_SYNERGY_ED* ed = pipeOf(endpoint);
    if (controller == nullptr || ed == nullptr || ed->ux_synergy_pipe_index < 1u ||
        ed->ux_synergy_pipe_index > 9u) {
        return;
    }
    index = ed->ux_synergy_pipe_index;
    // PIPECTR is indexed from pipe 1, hence index − 1, while the interrupt array is indexed by
    // pipe number directly.
    control = controller->ux_hcd_synergy_base->PIPECTR[index - 1u];
    irq = controller->ux_hcd_synergy_ed_irq[index];
}

} // namespace

// Overwrites every field of gUsbHostPortDiagnostic. Fields taken from the controller read 0 when
// it is null, and the register fields are read from R_USBHS.
void captureUsbHostPortDiagnostic(void) {
    S_UsbHostPortDiagnostic& d = gUsbHostPortDiagnostic;
    UX_HCD* hcd = &_ux_system_host->ux_system_host_hcd_array[0];
    const auto* controller = static_cast<const UX_HCD_SYNERGY*>(hcd->ux_hcd_controller_hardware);
    const R_USB_Type* r = R_USBHS;
    d.Magic = USB_HOST_PORT_DIAGNOSTIC_MAGIC;
    d.Version = USB_HOST_PORT_DIAGNOSTIC_VERSION;
    d.DeviceAttached = controller != nullptr ? controller->ux_hcd_synergy_device_attached : 0u;
    d.PortStatus = controller != nullptr ? controller->ux_hcd_synergy_port_status : 0u;
    d.RootHubSignal = hcd->ux_hcd_root_hub_signal[0];
    d.HcdThreadSignal = hcd->ux_hcd_thread_signal;
    d.Syscfg = r->SYSCFG;
    d.Syssts0 = r->SYSSTS0;
    d.Dvstctr0 = r->DVSTCTR0;
    d.Intenb1 = r->INTENB1;
    d.Intsts1 = r->INTSTS1;
    d.Reserved = 0;
    d.HcdStatus = hcd->ux_hcd_status;
    d.RhDeviceConnection = hcd->ux_hcd_rh_device_connection;
    d.HcdDeviceCount = hcd->ux_hcd_nb_devices;
    // Only the current count of the enumeration semaphore is asked for; the other outputs are
    // passed as null.
    ULONG count = 0;
    (void)tx_semaphore_info_get(&_ux_system_host->ux_system_host_enum_semaphore, nullptr, &count, nullptr,
                                nullptr, nullptr);
    d.EnumSemaphoreCount = count;
    d.UxSystemErrorCount = _ux_system->ux_system_error_count;
    d.UxSystemLastError = _ux_system->ux_system_last_error;
    d.DeviceHandle = 0;
    d.DeviceState = 0;
    d.DeviceAddress = 0;
    d.DeviceSpeed = 0;
    // Takes the first device with a non-zero handle; with none, the four device fields stay 0.
    for (const UX_DEVICE& device : _ux_system_host->ux_system_host_device_array) {
        if (device.ux_device_handle != 0) {
            d.DeviceHandle = device.ux_device_handle;
            d.DeviceState = device.ux_device_state;
            d.DeviceAddress = device.ux_device_address;
            d.DeviceSpeed = device.ux_device_speed;
            break;
        }
    }
    d.Intenb0 = r->INTENB0;
    d.Intsts0 = r->INTSTS0;
    d.Brdyenb = r->BRDYENB;
    d.Nrdyenb = r->NRDYENB;
    d.Bempenb = r->BEMPENB;
    d.Brdysts = r->BRDYSTS;
    d.Nrdysts = r->NRDYSTS;
    d.Bempsts = r->BEMPSTS;
    const UX_HOST_CLASS_STORAGE* drive = g_ux_host_class_storage0;
    // Both bulk pipes read as 0 when no storage instance exists.
    capturePipe(controller, drive != nullptr ? drive->ux_host_class_storage_bulk_in_endpoint : nullptr,
                d.BulkInPipeIndex, d.BulkInPipeControl, d.BulkInEdIrq);
    capturePipe(controller, drive != nullptr ? drive->ux_host_class_storage_bulk_out_endpoint : nullptr,
                d.BulkOutPipeIndex, d.BulkOutPipeControl, d.BulkOutEdIrq);
    gUsbHostPortDiagnosticCapturedBotFailureCount =
        g_ux_host_class_storage_bot_diagnostic.ux_host_class_storage_bot_diagnostic_failure_count;
}

// Returns 1 after detaching a quarantined BOT session; returns 0 when no stick is mounted, there
// is no storage instance or the session is not quarantined.
uint32_t serviceUsbBotSessionQuarantine(void) {
    UX_HOST_CLASS_STORAGE* drive = g_ux_host_class_storage0;
    if (gIsUsbStickMounted != 1u || drive == nullptr ||
        _ux_host_class_storage_bot_session_is_quarantined(drive) == 0) {
        return 0;
    }
    // With interrupts disabled, recording the session and clearing the mount flag and media
    // pointers happen as one step. The media pointer is recorded before it is cleared.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    usbSessionRecord(USB_APPLICATION_SESSION_BOT_QUARANTINED, UX_TRANSFER_TIMEOUT, g_fx_media0_ptr);
    gIsUsbStickMounted = 0;
    g_fx_media0_ptr = nullptr;
    g_ux_host_class_storage0_media = nullptr;
    gUsbPendingStorageInstance = nullptr;
    tx_interrupt_control(posture);
    // The snapshot is taken after interrupts are restored, so it sees the state left by the
    // detach.
    captureUsbHostPortDiagnostic();
    return 1;
}
