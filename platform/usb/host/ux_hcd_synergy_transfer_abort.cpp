// Our change to the high-speed controller driver's transfer abort: what is aborted is recorded in
// the abort diagnostic record first (the transfer request, its endpoint and pipe, the pipe's
// pending-interrupt word and the controller's interrupt registers), then the controller driver
// stops the transfer as it always did.
#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

// One record shared by every abort: each abort overwrites its fields, while the count keeps
// growing.
UX_HCD_SYNERGY_ABORT_DIAGNOSTIC g_ux_hcd_synergy_abort_diagnostic;

// Endpoints without an endpoint record, which start_transfer sets when a transfer first starts,
// answer UX_ENDPOINT_HANDLE_UNKNOWN and record nothing. Everything is read before the stop, so the
// record shows the transfer, its semaphore and the registers as they stood when the abort came.
extern "C" UINT ux_hcd_synergy_transfer_abort(UX_HCD_SYNERGY* hcd_synergy, UX_TRANSFER* t) {
    if (hcd_synergy == nullptr || t == nullptr || t->ux_transfer_request_endpoint == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    auto* ed = static_cast<UX_HCD_SYNERGY_ED*>(t->ux_transfer_request_endpoint->ux_endpoint_ed);
    if (ed == nullptr) {
        return UX_ENDPOINT_HANDLE_UNKNOWN;
    }
    UX_HCD_SYNERGY_ABORT_DIAGNOSTIC& d = g_ux_hcd_synergy_abort_diagnostic;
    R_USB_Type* r = hcd_synergy->ux_hcd_synergy_base;
    const ULONG pipe = ed->ux_synergy_pipe_index;
    ULONG semaphore_count = 0;
    // The status is not checked; the count starts at 0 in case the call does not set it.
    tx_semaphore_info_get(&t->ux_transfer_request_semaphore, nullptr, &semaphore_count, nullptr, nullptr,
                          nullptr);
    d.ux_hcd_synergy_abort_diagnostic_magic = UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_MAGIC;
    d.ux_hcd_synergy_abort_diagnostic_version = UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_VERSION;
    ++d.ux_hcd_synergy_abort_diagnostic_count;
    d.ux_hcd_synergy_abort_diagnostic_transfer_status = t->ux_transfer_request_status;
    d.ux_hcd_synergy_abort_diagnostic_completion_code = t->ux_transfer_request_completion_code;
    d.ux_hcd_synergy_abort_diagnostic_requested_length = t->ux_transfer_request_requested_length;
    d.ux_hcd_synergy_abort_diagnostic_actual_length = t->ux_transfer_request_actual_length;
    d.ux_hcd_synergy_abort_diagnostic_semaphore_count = semaphore_count;
    d.ux_hcd_synergy_abort_diagnostic_endpoint_address = t->ux_transfer_request_endpoint->ux_endpoint_address;
    d.ux_hcd_synergy_abort_diagnostic_pipe_index = pipe;
    d.ux_hcd_synergy_abort_diagnostic_ed_status = ed->ux_synergy_ed_status;
    d.ux_hcd_synergy_abort_diagnostic_ed_irq =
        pipe < UX_HCD_SYNERGY_MAX_PIPES ? hcd_synergy->ux_hcd_synergy_ed_irq[pipe] : 0;
    // Pipes 1 to 9 have a control register at pipe - 1 (pipe 2 reads PIPECTR[1]); pipe 0 and
    // higher pipes record 0.
    d.ux_hcd_synergy_abort_diagnostic_pipe_control = pipe >= 1 && pipe <= 9 ? r->PIPECTR[pipe - 1] : 0u;
    // These registers are read through the register block, which the host side routes to the
    // board's port model.
    d.ux_hcd_synergy_abort_diagnostic_intenb0 = r->INTENB0;
    d.ux_hcd_synergy_abort_diagnostic_intenb1 = r->INTENB1;
    d.ux_hcd_synergy_abort_diagnostic_intsts0 = r->INTSTS0;
    d.ux_hcd_synergy_abort_diagnostic_intsts1 = r->INTSTS1;
    d.ux_hcd_synergy_abort_diagnostic_brdyenb = r->BRDYENB;
    d.ux_hcd_synergy_abort_diagnostic_nrdyenb = r->NRDYENB;
    d.ux_hcd_synergy_abort_diagnostic_bempenb = r->BEMPENB;
    d.ux_hcd_synergy_abort_diagnostic_brdysts = r->BRDYSTS;
    d.ux_hcd_synergy_abort_diagnostic_nrdysts = r->NRDYSTS;
    d.ux_hcd_synergy_abort_diagnostic_bempsts = r->BEMPSTS;
    // The stop comes after the record so that it cannot change the values recorded; the abort
    // answers UX_SUCCESS once the record is written.
    tlq::usb::hcd_synergy_pipe_stop(hcd_synergy, ed, t);
    return UX_SUCCESS;
}
