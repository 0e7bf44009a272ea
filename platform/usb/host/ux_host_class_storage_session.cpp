// The Bulk-Only diagnostic record and the session quarantine of the mass-storage class.
//
// Session states: free, quarantined (the instance is recorded and refused), quarantined and armed
// (that instance was detached). Activation while free or armed frees the session and records the
// new instance; activation while quarantined and not armed changes nothing, so a drive that stays
// plugged in is never taken again until it was pulled.
#include <cstring>

#include "ux_api.h"

// One global record shared by every drive. It holds the latest failure, the counters and a single
// session slot, so only one instance at a time is recorded as quarantined.
UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC g_ux_host_class_storage_bot_diagnostic;

namespace {

UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& diag() {
    return g_ux_host_class_storage_bot_diagnostic;
}

// Instances are identified by their address cut to 32 bits. A later instance placed at the same
// address counts as the same session.
uint32_t address_word(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

uint32_t le32(const UCHAR* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Written on each record and activation so that a reader of the record can tell it has been filled
// in.
void stamp() {
    diag().ux_host_class_storage_bot_diagnostic_magic = UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_MAGIC;
    diag().ux_host_class_storage_bot_diagnostic_version = UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_VERSION;
}

bool is_session(const UX_HOST_CLASS_STORAGE* storage) {
    return diag().ux_host_class_storage_bot_session_storage == address_word(storage);
}

} // namespace

extern "C" {

// Overwrites the previous failure's fields and increments the failure counter, so the record holds
// the latest failure and a running count. Without a transfer request the transfer fields are 0;
// without an instance the wrapper fields keep their old values.
VOID ux_host_class_storage_bot_diagnostic_record(UX_HOST_CLASS_STORAGE* storage, VOID* transfer_request,
                                                 UINT phase, UINT status, ULONG data_remaining, ULONG retry) {
    UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& d = diag();
    stamp();
    ++d.ux_host_class_storage_bot_diagnostic_failure_count;
    d.ux_host_class_storage_bot_diagnostic_phase = phase;
    d.ux_host_class_storage_bot_diagnostic_status = status;
    const auto* t = static_cast<const UX_TRANSFER*>(transfer_request);
    d.ux_host_class_storage_bot_diagnostic_completion_code =
        t != nullptr ? t->ux_transfer_request_completion_code : 0;
    d.ux_host_class_storage_bot_diagnostic_requested_length =
        t != nullptr ? t->ux_transfer_request_requested_length : 0;
    d.ux_host_class_storage_bot_diagnostic_actual_length =
        t != nullptr ? t->ux_transfer_request_actual_length : 0;
    if (storage != nullptr) {
        const UCHAR* cbw = storage->ux_host_class_storage_cbw;
        const UCHAR* csw = storage->ux_host_class_storage_csw;
        d.ux_host_class_storage_bot_diagnostic_cbw_data_length = le32(cbw + 8);
        d.ux_host_class_storage_bot_diagnostic_cbw_tag = le32(cbw + 4);
        // Byte 15 is the first byte of the command block, its opcode.
        d.ux_host_class_storage_bot_diagnostic_cbw_command = cbw[15];
        d.ux_host_class_storage_bot_diagnostic_cbw_flags = cbw[12];
        d.ux_host_class_storage_bot_diagnostic_csw_signature = le32(csw);
        d.ux_host_class_storage_bot_diagnostic_csw_tag = le32(csw + 4);
        d.ux_host_class_storage_bot_diagnostic_csw_residue = le32(csw + 8);
        d.ux_host_class_storage_bot_diagnostic_csw_status = csw[12];
    }
    d.ux_host_class_storage_bot_diagnostic_data_remaining = data_remaining;
    d.ux_host_class_storage_bot_diagnostic_retry = retry;
}

UX_HOST_CLASS_STORAGE* _ux_host_class_storage_bot_session_activate(UX_HOST_CLASS_STORAGE* storage) {
    if (storage == nullptr) {
        return nullptr;
    }
    UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& d = diag();
    stamp();
    // Example: quarantine A, detach A (armed), then activate B, and the slot records B as free.
    // Without the detach, activating B leaves A recorded and quarantined, and B is not refused
    // because its address differs.
    if (d.ux_host_class_storage_bot_session_quarantined == 0 ||
        d.ux_host_class_storage_bot_session_reattach_armed != 0) {
        d.ux_host_class_storage_bot_session_storage = address_word(storage);
        d.ux_host_class_storage_bot_session_quarantined = 0;
        d.ux_host_class_storage_bot_session_reattach_armed = 0;
    }
    return storage;
}

VOID _ux_host_class_storage_bot_session_detach(UX_HOST_CLASS_STORAGE* storage) {
    // Only the detach of the recorded instance arms reattachment. Detaching any other instance
    // leaves the quarantine as it was.
    if (storage != nullptr && diag().ux_host_class_storage_bot_session_quarantined != 0 &&
        is_session(storage)) {
        diag().ux_host_class_storage_bot_session_reattach_armed = 1;
    }
}

UINT _ux_host_class_storage_bot_session_is_quarantined(UX_HOST_CLASS_STORAGE* storage) {
    return storage != nullptr && diag().ux_host_class_storage_bot_session_quarantined != 0 &&
                   is_session(storage)
               ? 1u
               : 0u;
}

// Returns 1 if this instance was already quarantined, so the counter counts each entry into
// quarantine once. Any previously recorded instance is replaced and disarmed.
UINT ux_host_class_storage_bot_session_quarantine(UX_HOST_CLASS_STORAGE* storage) {
    UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& d = diag();
    const UINT already = _ux_host_class_storage_bot_session_is_quarantined(storage);
    if (already == 0) {
        ++d.ux_host_class_storage_bot_session_quarantine_count;
    }
    d.ux_host_class_storage_bot_session_storage = address_word(storage);
    d.ux_host_class_storage_bot_session_quarantined = 1;
    d.ux_host_class_storage_bot_session_reattach_armed = 0;
    return already;
}

} // extern "C"
