// The high-speed USB host controller driver on the simulated board: its register block attached
// to the board's USB port model, the port interrupt that signals the stack's thread, the
// transfers that the port moves to the device, and the stop of a transfer that the transfer abort
// (ux_hcd_synergy_transfer_abort.cpp) ends with.
#include <cstring>

#include "platform/hal/host/register_bus.h"
#include "platform/usb/host/ux_host.h"
#include "sim/board/board.h"
#include "ux_api.h"

// The high-speed controller's register block, attached to the board's USB port model below; its
// full-speed counterpart is not attached in this file.
R_USB_Type g_R_USBHS_host;
R_USB_Type g_R_USBFS_host;

namespace {

// Forwards every register read and write, by offset and width, to the board's USB port model,
// which answers the value the firmware sees; `stored` is passed on so the port can base its answer
// on what was last written.
struct UsbHandler : tlq::hal::RegisterHandler {
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().usb().port().read(offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().usb().port().write(offset, bytes, value);
    }
};

UsbHandler g_usb_handler;

// Runs during static initialization, so the register block is routed to the port before any
// firmware code touches it.
const bool g_attached = [] {
    tlq::hal::attach_registers(g_R_USBHS_host, &g_usb_handler);
    return true;
}();

UX_HCD_SYNERGY g_hcd_synergy;

sim::UsbHostPort& port() {
    return sim::board().usb().port();
}

// One pipe per kind: control endpoints use pipe 0, bulk endpoints with the IN direction bit use
// pipe 1 and all others pipe 2, so every bulk IN endpoint shares pipe 1's endpoint record.
ULONG pipe_of(const UX_ENDPOINT* endpoint) {
    if (endpoint->ux_endpoint_type == UX_CONTROL_ENDPOINT) {
        return 0;
    }
    return (endpoint->ux_endpoint_address & UX_ENDPOINT_IN) != 0 ? 1u : 2u;
}

// The port's interrupt: an attach or a detach. The stack's thread handles it.
void port_interrupt(void* context) {
    auto* hcd = static_cast<UX_HCD*>(context);
    const bool attached = port().attached();
    g_hcd_synergy.ux_hcd_synergy_device_attached = attached ? 1u : 0u;
    g_hcd_synergy.ux_hcd_synergy_port_status = attached ? UX_PS_CCS : 0u;
    hcd->ux_hcd_rh_device_connection = attached ? 1u : 0u;
    // Writes zeros only to the attach and detach flags and ones elsewhere, so under the
    // write-zero-to-clear convention used here other pending flags stay set.
    R_USBHS->INTSTS1 = static_cast<uint16_t>(~(R_USB_INTSTS1_ATTCH | R_USB_INTSTS1_DTCH));
    // The signal count is raised before the put, so the woken stack thread finds a change pending
    // on the root hub's port.
    ++hcd->ux_hcd_root_hub_signal[0];
    tx_semaphore_put(&_ux_system_host->ux_system_host_enum_semaphore);
}

void transfer_done(void* context, sim::UsbHostPort::Result result, std::uint32_t actual) {
    auto* t = static_cast<UX_TRANSFER*>(context);
    // A transfer that was stopped (hcd_synergy_pipe_stop leaves it not pending) or whose endpoint
    // was cleared ignores a late completion from the port.
    if (t->ux_transfer_request_status != UX_TRANSFER_STATUS_PENDING ||
        t->ux_transfer_request_endpoint == nullptr) {
        return; // ended already (its device left)
    }
    t->ux_transfer_request_actual_length = actual;
    // Done maps to UX_SUCCESS, Stall to UX_TRANSFER_STALLED, and any other result to
    // UX_TRANSFER_NO_ANSWER.
    t->ux_transfer_request_completion_code = result == sim::UsbHostPort::Result::Done ? UX_SUCCESS
                                             : result == sim::UsbHostPort::Result::Stall
                                                 ? UX_TRANSFER_STALLED
                                                 : UX_TRANSFER_NO_ANSWER;
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_COMPLETED;
    // Clearing the handle keeps a later stop from aborting a port request that has already
    // finished.
    t->ux_transfer_request_hcd_handle = 0;
    auto* ed = static_cast<UX_HCD_SYNERGY_ED*>(t->ux_transfer_request_endpoint->ux_endpoint_ed);
    if (ed != nullptr) {
        ed->ux_synergy_ed_transfer_request = nullptr;
        // Bit 0x1 marks a completion and 0x2 a failure; start_transfer zeroed the word, and the
        // abort record reads it.
        g_hcd_synergy.ux_hcd_synergy_ed_irq[ed->ux_synergy_pipe_index] |=
            result == sim::UsbHostPort::Result::Done ? 0x1u : 0x2u;
    }
    // The waiter is woken last, after every field it reads has been set.
    tx_semaphore_put(&t->ux_transfer_request_semaphore);
}

// Each pipe has one endpoint record; linking it to the endpoint lets transfer_done and the abort
// find the transfer through the endpoint.
UINT start_transfer(UX_TRANSFER* t) {
    UX_ENDPOINT* endpoint = t->ux_transfer_request_endpoint;
    const ULONG pipe = pipe_of(endpoint);
    UX_HCD_SYNERGY_ED* ed = &g_hcd_synergy.ux_hcd_synergy_ed_list[pipe];
    ed->ux_synergy_pipe_index = pipe;
    endpoint->ux_endpoint_ed = ed;
    sim::UsbHostPort::Request request;
    if (endpoint->ux_endpoint_type == UX_CONTROL_ENDPOINT) {
        request.kind = sim::UsbHostPort::Kind::Control;
        request.setup.request_type = static_cast<std::uint8_t>(t->ux_transfer_request_type);
        request.setup.request = static_cast<std::uint8_t>(t->ux_transfer_request_function);
        request.setup.value = static_cast<std::uint16_t>(t->ux_transfer_request_value);
        request.setup.index = static_cast<std::uint16_t>(t->ux_transfer_request_index);
    } else {
        request.kind = (endpoint->ux_endpoint_address & UX_ENDPOINT_IN) != 0
                           ? sim::UsbHostPort::Kind::BulkIn
                           : sim::UsbHostPort::Kind::BulkOut;
        // Only the low four bits of the address, the endpoint number, go to the port.
        request.endpoint = static_cast<std::uint8_t>(endpoint->ux_endpoint_address & 0x0Fu);
    }
    request.data = t->ux_transfer_request_data_pointer;
    request.length = t->ux_transfer_request_requested_length;
    request.done = &transfer_done;
    request.context = t;
    // Marked pending before the submit, because transfer_done accepts only a pending transfer.
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_PENDING;
    ed->ux_synergy_ed_transfer_request = t;
    g_hcd_synergy.ux_hcd_synergy_ed_irq[pipe] = 0;
    const int handle = port().submit(request);
    // A handle of 0 means the port refused the request: the transfer and its pipe are unlinked
    // again and the caller gets UX_MEMORY_INSUFFICIENT.
    if (handle == 0) {
        t->ux_transfer_request_status = UX_TRANSFER_STATUS_NOT_PENDING;
        ed->ux_synergy_ed_transfer_request = nullptr;
        return UX_MEMORY_INSUFFICIENT;
    }
    // The non-zero handle is what hcd_synergy_pipe_stop passes to the port's abort.
    t->ux_transfer_request_hcd_handle = handle;
    return UX_SUCCESS;
}

UINT entry(UX_HCD* hcd, UINT function, VOID* parameter) {
    switch (function) {
    case UX_HCD_TRANSFER_REQUEST:
        return start_transfer(static_cast<UX_TRANSFER*>(parameter));
    case UX_HCD_TRANSFER_ABORT:
        // Goes through the recording abort, which then calls hcd_synergy_pipe_stop.
        return ux_hcd_synergy_transfer_abort(static_cast<UX_HCD_SYNERGY*>(hcd->ux_hcd_controller_hardware),
                                             static_cast<UX_TRANSFER*>(parameter));
    case UX_HCD_RESET_PORT:
        port().port_reset();
        return UX_SUCCESS;
    case UX_HCD_GET_PORT_STATUS:
        *static_cast<ULONG*>(parameter) = port().attached() ? UX_PS_CCS : 0u;
        return UX_SUCCESS;
    case UX_HCD_ENABLE_PORT_POWER:
        // The VBUS enable bit is set by a register write, which the handler passes on to the port
        // model.
        R_USBHS->DVSTCTR0 |= R_USB_DVSTCTR0_VBUSEN;
        return UX_SUCCESS;
    case UX_HCD_DISABLE_PORT_POWER:
        R_USBHS->DVSTCTR0 &= static_cast<uint16_t>(~R_USB_DVSTCTR0_VBUSEN);
        return UX_SUCCESS;
    default:
        return UX_ERROR;
    }
}

} // namespace

namespace tlq::usb {

// Cancels the port request only while a handle is held, then marks the transfer not pending so a
// late transfer_done ignores it; unlike transfer_done it does not put the transfer's semaphore.
void hcd_synergy_pipe_stop(UX_HCD_SYNERGY*, UX_HCD_SYNERGY_ED* ed, UX_TRANSFER* t) {
    if (t->ux_transfer_request_hcd_handle != 0) {
        port().abort(static_cast<int>(t->ux_transfer_request_hcd_handle));
    }
    t->ux_transfer_request_hcd_handle = 0;
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_NOT_PENDING;
    t->ux_transfer_request_completion_code = UX_TRANSFER_STATUS_ABORT;
    ed->ux_synergy_ed_transfer_request = nullptr;
}

} // namespace tlq::usb

extern "C" {

// Zeroing the driver state drops every endpoint record and pending-interrupt word from an earlier
// run before the controller is linked both ways and the port handler installed; the result is that
// of the port power-on, UX_SUCCESS.
UINT ux_hcd_synergy_initialize(UX_HCD* hcd) {
    if (hcd == nullptr) {
        return UX_ERROR;
    }
    std::memset(&g_hcd_synergy, 0, sizeof(g_hcd_synergy));
    g_hcd_synergy.ux_hcd_synergy_hcd = hcd;
    g_hcd_synergy.ux_hcd_synergy_base = R_USBHS;
    hcd->ux_hcd_controller_hardware = &g_hcd_synergy;
    hcd->ux_hcd_entry_function = &entry;
    hcd->ux_hcd_nb_root_hubs = 1;
    hcd->ux_hcd_status = UX_HCD_STATUS_OPERATIONAL;
    port().set_port_handler(&port_interrupt, hcd);
    // Port power on: a drive in the socket attaches after its debounce time.
    return entry(hcd, UX_HCD_ENABLE_PORT_POWER, nullptr);
}

} // extern "C"
