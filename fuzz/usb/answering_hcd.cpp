/*
 * Stands in for the high-speed USB host controller so that the stack's transfers reach the
 * simulated drive and its answers are changed by an input plan. The entry function routes each
 * transfer request to start_transfer, which gets the drive's answer into g_scratch, reads one plan
 * byte to decide what the host sees, and finishes the transfer through complete. A pulled drive or
 * a withheld answer leaves the transfer pending. The port state in g_attached is mirrored into the
 * stack's records by signal_port. ux_hcd_synergy_initialize must run before any transfer or plug,
 * since it sets g_hcd.
 */
#include "fuzz/usb/answering_hcd.h"

#include <cstring>

#include "fuzz/harness/fuzz_check.h"
#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

R_USB_Type g_R_USBHS_host;
R_USB_Type g_R_USBFS_host;

namespace tlq::fuzz {
namespace {

// Plan kinds 0 to 2 have no name and pass the drive's answer through unchanged.
enum Kind : uint8_t { kStall = 3, kNoAnswer = 4, kShort = 5, kChanged = 6, kPulled = 7 };

sim::UsbDrive g_drive;
UX_HCD_SYNERGY g_controller;
UX_HCD* g_hcd;
bool g_attached;
bool g_changed;
const uint8_t* g_plan;
size_t g_plan_bytes;
size_t g_at;
uint8_t g_scratch[64 * 1024];
int g_next_handle = 1;

// Past the plan's end this gives 0, so later transfers read as kind 0, a missing kShort bound
// gives 0 bytes, and a missing XOR byte changes nothing.
uint8_t next_byte() {
    return g_at < g_plan_bytes ? g_plan[g_at++] : 0;
}

// Writes the connection state into the stack's and the controller's records, then increments the
// first root hub's signal count.
void signal_port() {
    g_hcd->ux_hcd_rh_device_connection = g_attached ? 1u : 0u;
    g_controller.ux_hcd_synergy_device_attached = g_attached ? 1u : 0u;
    g_controller.ux_hcd_synergy_port_status = g_attached ? UX_PS_CCS : 0u;
    ++g_hcd->ux_hcd_root_hub_signal[0];
}

// Every field is set and the endpoint record is released before the semaphore is put, so the
// waiter sees the final state; bit 0x1 of the pipe's irq marks success and 0x2 any other code.
void complete(UX_TRANSFER* t, UX_HCD_SYNERGY_ED* ed, UINT code, ULONG actual) {
    t->ux_transfer_request_actual_length = actual;
    t->ux_transfer_request_completion_code = code;
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_COMPLETED;
    t->ux_transfer_request_hcd_handle = 0;
    ed->ux_synergy_ed_transfer_request = nullptr;
    g_controller.ux_hcd_synergy_ed_irq[ed->ux_synergy_pipe_index] |= code == UX_SUCCESS ? 0x1u : 0x2u;
    tx_semaphore_put(&t->ux_transfer_request_semaphore);
}

UINT start_transfer(UX_TRANSFER* t) {
    UX_ENDPOINT* endpoint = t->ux_transfer_request_endpoint;
    const bool control = endpoint->ux_endpoint_type == UX_CONTROL_ENDPOINT;
    const bool in = control ? (t->ux_transfer_request_type & UX_REQUEST_IN) != 0
                            : (endpoint->ux_endpoint_address & UX_ENDPOINT_IN) != 0;
    // Control transfers use pipe 0, bulk IN pipe 1 and bulk OUT pipe 2; endpoint 0x81 gives pipe
    // 1.
    const ULONG pipe = control ? 0u : (in ? 1u : 2u);
    UX_HCD_SYNERGY_ED* ed = &g_controller.ux_hcd_synergy_ed_list[pipe];
    ed->ux_synergy_pipe_index = pipe;
    endpoint->ux_endpoint_ed = ed;
    const ULONG length = t->ux_transfer_request_requested_length;
    // The answer is staged in g_scratch, so no request may be longer than it.
    FUZZ_CHECK(length <= sizeof(g_scratch));
    FUZZ_CHECK(length == 0 || t->ux_transfer_request_data_pointer != nullptr);
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_PENDING;
    // The handle is non-zero only while pending; complete and hcd_synergy_pipe_stop set it back to
    // 0.
    t->ux_transfer_request_hcd_handle = static_cast<ULONG>(g_next_handle++);
    ed->ux_synergy_ed_transfer_request = t;
    g_controller.ux_hcd_synergy_ed_irq[pipe] = 0;
    // The transfer stays pending with the pipe holding it, until an abort releases it.
    if (!g_attached) {
        return UX_SUCCESS; // nobody answers on an empty port
    }

    // The drive's answer.
    sim::UsbReply reply;
    // Bytes the drive does not write reach the host as zeros.
    std::memset(g_scratch, 0, length);
    if (control) {
        sim::UsbSetup setup;
        setup.request_type = static_cast<uint8_t>(t->ux_transfer_request_type);
        setup.request = static_cast<uint8_t>(t->ux_transfer_request_function);
        setup.value = static_cast<uint16_t>(t->ux_transfer_request_value);
        setup.index = static_cast<uint16_t>(t->ux_transfer_request_index);
        setup.length = static_cast<uint16_t>(length);
        // The drive's control call takes one buffer both ways, so OUT data is staged first.
        if (!in && length > 0) {
            std::memcpy(g_scratch, t->ux_transfer_request_data_pointer, length);
        }
        reply = g_drive.control(setup, g_scratch);
    } else if (in) {
        reply =
            g_drive.bulk_in(static_cast<uint8_t>(endpoint->ux_endpoint_address & 0x0Fu), g_scratch, length);
    } else {
        reply = g_drive.bulk_out(static_cast<uint8_t>(endpoint->ux_endpoint_address & 0x0Fu),
                                 t->ux_transfer_request_data_pointer, length);
    }
    // A drive reporting 36 bytes for a 13-byte request gives 13.
    ULONG actual = reply.actual < length ? reply.actual : length;

    // What reaches the host.
    const uint8_t plan = next_byte();
    // Plan 0x1E gives kind 6 with count 3 in bits 3-7.
    const uint8_t kind = plan & 7u;
    // Kinds 3 to 7 mark the run changed, even when kind 6 hits an OUT transfer and changes
    // nothing.
    if (kind >= kStall) {
        g_changed = true;
    }
    // The transfer is left pending, and the port reports the removal.
    if (kind == kPulled) {
        g_attached = false;
        signal_port();
        return UX_SUCCESS;
    }
    if (kind == kNoAnswer || reply.handshake == sim::UsbHandshake::NoAnswer) {
        return UX_SUCCESS;
    }
    if (kind == kShort) {
        // One byte bounds the count, so at most 255: 512 bytes with a bound of 13 give 13.
        const ULONG most = next_byte();
        actual = actual < most ? actual : most;
    } else if (kind == kChanged && in) {
        const ULONG count = plan >> 3;
        // The XOR never runs past the bytes actually answered.
        for (ULONG i = 0; i < count && i < actual; ++i) {
            g_scratch[i] ^= next_byte();
        }
    }
    // Only IN data is copied back, and only the bytes answered.
    if (in && actual > 0) {
        std::memcpy(t->ux_transfer_request_data_pointer, g_scratch, actual);
    }
    const bool stall = kind == kStall || reply.handshake == sim::UsbHandshake::Stall;
    // A stall reports no bytes.
    complete(t, ed, stall ? UX_TRANSFER_STALLED : UX_SUCCESS, stall ? 0 : actual);
    return UX_SUCCESS;
}

// Unknown functions get UX_ERROR; port power requests succeed and do nothing.
UINT entry(UX_HCD* hcd, UINT function, VOID* parameter) {
    switch (function) {
    case UX_HCD_TRANSFER_REQUEST:
        return start_transfer(static_cast<UX_TRANSFER*>(parameter));
    case UX_HCD_TRANSFER_ABORT:
        return ux_hcd_synergy_transfer_abort(static_cast<UX_HCD_SYNERGY*>(hcd->ux_hcd_controller_hardware),
                                             static_cast<UX_TRANSFER*>(parameter));
    case UX_HCD_RESET_PORT:
        // Resetting an empty port does not reach the drive.
        if (g_attached) {
            g_drive.bus_reset();
        }
        return UX_SUCCESS;
    case UX_HCD_GET_PORT_STATUS:
        *static_cast<ULONG*>(parameter) = g_attached ? UX_PS_CCS : 0u;
        return UX_SUCCESS;
    case UX_HCD_ENABLE_PORT_POWER:
    case UX_HCD_DISABLE_PORT_POWER:
        return UX_SUCCESS;
    default:
        return UX_ERROR;
    }
}

} // namespace

sim::UsbDrive& answering_drive() {
    return g_drive;
}

// The stack is not signalled here, and the handle counter and the drive keep their state; the port
// stays empty until answering_plug.
void answering_reset(const uint8_t* plan, size_t plan_bytes) {
    g_plan = plan;
    g_plan_bytes = plan_bytes;
    g_at = 0;
    g_attached = false;
    g_changed = false;
}

void answering_plug(bool attached) {
    g_attached = attached;
    if (attached) {
        // Only plugging in powers up the drive; the port signals either way.
        g_drive.power_up();
    }
    signal_port();
}

bool answering_attached() {
    return g_attached;
}

bool answering_changed() {
    return g_changed;
}

} // namespace tlq::fuzz

namespace tlq::usb {

// The controller's own stop of a transfer, after the abort record.
void hcd_synergy_pipe_stop(UX_HCD_SYNERGY*, UX_HCD_SYNERGY_ED* ed, UX_TRANSFER* t) {
    // Undoes what start_transfer set, without putting the transfer's semaphore.
    t->ux_transfer_request_hcd_handle = 0;
    t->ux_transfer_request_status = UX_TRANSFER_STATUS_NOT_PENDING;
    t->ux_transfer_request_completion_code = UX_TRANSFER_STATUS_ABORT;
    ed->ux_synergy_ed_transfer_request = nullptr;
}

} // namespace tlq::usb

extern "C" UINT ux_hcd_synergy_initialize(UX_HCD* hcd) {
    // With no record, nothing is set up and g_hcd stays as it was.
    if (hcd == nullptr) {
        return UX_ERROR;
    }
    // Zeroing the controller record clears every pipe's transfer and irq state.
    std::memset(&tlq::fuzz::g_controller, 0, sizeof(tlq::fuzz::g_controller));
    tlq::fuzz::g_controller.ux_hcd_synergy_hcd = hcd;
    tlq::fuzz::g_controller.ux_hcd_synergy_base = R_USBHS;
    tlq::fuzz::g_hcd = hcd;
    hcd->ux_hcd_controller_hardware = &tlq::fuzz::g_controller;
    hcd->ux_hcd_entry_function = &tlq::fuzz::entry;
    hcd->ux_hcd_nb_root_hubs = 1;
    hcd->ux_hcd_status = UX_HCD_STATUS_OPERATIONAL;
    return UX_SUCCESS;
}
