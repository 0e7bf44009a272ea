// The Bulk-Only transport of the mass-storage class: the command block on the bulk-out endpoint,
// the data phase in pieces of at most 1024 bytes, the status wrapper on the bulk-in endpoint.
// Every phase waits at most 1000 ticks for its transfer; every failure exit leaves a record in the
// Bulk-Only diagnostic, and a status phase that times out quarantines the drive's session.
#include "ux_api.h"

namespace {

// Returned, and recorded as the status, when the status wrapper fails the checks below; it is not
// a host stack status code.
constexpr UINT kInvalidStatusWrapper = 255;

uint32_t le32(const UCHAR* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Starts a transfer and waits for it. `timed_out` tells a time-out apart from a start failure.
UINT run(UX_ENDPOINT* endpoint, UCHAR* data, ULONG length, bool& timed_out, UINT& wait_status) {
    // The request is the one embedded in the endpoint. Each endpoint therefore carries one
    // transfer at a time, and the diagnostic can read the last one after the call.
    UX_TRANSFER* t = &endpoint->ux_endpoint_transfer_request;
    t->ux_transfer_request_endpoint = endpoint;
    t->ux_transfer_request_data_pointer = data;
    t->ux_transfer_request_requested_length = length;
    t->ux_transfer_request_timeout_value = UX_HOST_CLASS_STORAGE_TRANSFER_TIMEOUT;
    timed_out = false;
    wait_status = 0;
    const UINT status = ux_host_stack_transfer_request(t);
    if (status != UX_SUCCESS) {
        return status;
    }
    // The same tick limit bounds the wait on the request's completion semaphore.
    wait_status = tx_semaphore_get(&t->ux_transfer_request_semaphore, UX_HOST_CLASS_STORAGE_TRANSFER_TIMEOUT);
    if (wait_status != TX_SUCCESS) {
        timed_out = true;
        // Aborts first and writes the time-out code afterwards, so the request shows a time-out
        // whatever the abort left in it.
        ux_host_stack_transfer_request_abort(t);
        t->ux_transfer_request_completion_code = UX_TRANSFER_TIMEOUT;
        return UX_TRANSFER_TIMEOUT;
    }
    return UX_SUCCESS;
}

UX_TRANSFER* request_of(UX_ENDPOINT* endpoint) {
    return &endpoint->ux_endpoint_transfer_request;
}

} // namespace

extern "C" UINT _ux_host_class_storage_transport_bo(UX_HOST_CLASS_STORAGE* storage, UCHAR* data_pointer) {
    UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& d = g_ux_host_class_storage_bot_diagnostic;
    // A quarantined drive gets no bus traffic: every command fails at once as a time-out until a
    // detach and a new activation free the session.
    if (_ux_host_class_storage_bot_session_is_quarantined(storage) != 0) {
        ++d.ux_host_class_storage_bot_session_blocked_cbw_count;
        return UX_TRANSFER_TIMEOUT;
    }
    d.ux_host_class_storage_bot_diagnostic_magic = UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_MAGIC;
    d.ux_host_class_storage_bot_diagnostic_version = UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_VERSION;
    ++d.ux_host_class_storage_bot_diagnostic_transaction_count;
    // The quarantine check comes before this one, so a quarantined instance is counted as blocked
    // but never as a transaction.
    if (storage->ux_host_class_storage_state != UX_HOST_CLASS_INSTANCE_LIVE) {
        return UX_HOST_CLASS_INSTANCE_NOT_LIVE;
    }
    UX_ENDPOINT* in = storage->ux_host_class_storage_bulk_in_endpoint;
    UX_ENDPOINT* out = storage->ux_host_class_storage_bulk_out_endpoint;
    UCHAR* cbw = storage->ux_host_class_storage_cbw;
    UCHAR* csw = storage->ux_host_class_storage_csw;
    // Length and direction are read back from the wrapper build_cbw filled, so the caller must
    // have built it before calling.
    const ULONG requested = le32(cbw + 8);
    const UCHAR flags = cbw[12];
    bool timed_out = false;
    UINT wait_status = 0;
    // Cleared first so that any failure leaves a zero length rather than an earlier command's.
    storage->ux_host_class_storage_data_phase_length = 0;

    // Command phase: one device reset and retry after a completion error.
    for (ULONG retry = 0;; ++retry) {
        const UINT status = run(out, cbw, UX_HOST_CLASS_STORAGE_CBW_LENGTH, timed_out, wait_status);
        if (timed_out) {
            _ux_system_error_handler(UX_SYSTEM_LEVEL_THREAD, UX_SYSTEM_CONTEXT_CLASS, UX_TRANSFER_TIMEOUT);
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(out),
                                                        UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_TIMEOUT,
                                                        wait_status, requested, retry);
            return UX_TRANSFER_TIMEOUT;
        }
        if (status != UX_SUCCESS) {
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(out),
                                                        UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_START, status,
                                                        requested, retry);
            return status;
        }
        const UINT completion = request_of(out)->ux_transfer_request_completion_code;
        if (completion == UX_SUCCESS) {
            break;
        }
        // Only the first completion error gets a device reset and a resend. A second one is
        // recorded with retry 1 and returned.
        if (retry == 0) {
            ux_host_class_storage_device_reset(storage);
            continue;
        }
        ux_host_class_storage_bot_diagnostic_record(storage, request_of(out),
                                                    UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_COMPLETION,
                                                    completion, requested, retry);
        return completion;
    }

    // Data phase: pieces of at most 1024 bytes; an error ends it early, as does a short piece.
    UX_ENDPOINT* data_endpoint = (flags & UX_HOST_CLASS_STORAGE_DATA_IN) != 0 ? in : out;
    ULONG remaining = requested;
    UCHAR* position = data_pointer;
    // A null data pointer skips the data phase even when the wrapper announces a length; the
    // drive's residue then reports the shortfall.
    while (remaining > 0 && position != nullptr) {
        // Example: 4096 bytes go as four 1024-byte transfers, and 1500 bytes go as 1024 and 476.
        const ULONG piece = remaining < UX_HOST_CLASS_STORAGE_MAX_TRANSFER_SIZE
                                ? remaining
                                : UX_HOST_CLASS_STORAGE_MAX_TRANSFER_SIZE;
        const UINT status = run(data_endpoint, position, piece, timed_out, wait_status);
        if (timed_out || status != UX_SUCCESS) {
            if (!timed_out) {
                ux_host_stack_transfer_request_abort(request_of(data_endpoint));
            }
            request_of(data_endpoint)->ux_transfer_request_completion_code = UX_TRANSFER_TIMEOUT;
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(data_endpoint),
                                                        timed_out
                                                            ? UX_HOST_CLASS_STORAGE_BOT_PHASE_DATA_TIMEOUT
                                                            : UX_HOST_CLASS_STORAGE_BOT_PHASE_DATA_START,
                                                        timed_out ? wait_status : status, remaining, 0);
            return UX_TRANSFER_TIMEOUT;
        }
        const UX_TRANSFER* t = request_of(data_endpoint);
        // A completion error, such as a stalled endpoint, resets the endpoint and moves on to the
        // status phase, where the drive still reports the command's outcome.
        if (t->ux_transfer_request_completion_code != UX_SUCCESS) {
            ux_host_stack_endpoint_reset(data_endpoint);
            break;
        }
        position += t->ux_transfer_request_actual_length;
        remaining -= t->ux_transfer_request_actual_length;
        // A short piece means the drive has no more data. remaining keeps the shortfall, which is
        // recorded if a later phase fails.
        if (t->ux_transfer_request_actual_length < piece) {
            break;
        }
    }

    // Status phase: at most two attempts.
    for (ULONG attempt = 0;; ++attempt) {
        const UINT status = run(in, csw, UX_HOST_CLASS_STORAGE_CSW_LENGTH, timed_out, wait_status);
        if (timed_out) {
            ux_host_class_storage_bot_session_quarantine(storage);
            _ux_system_error_handler(UX_SYSTEM_LEVEL_THREAD, UX_SYSTEM_CONTEXT_CLASS, UX_TRANSFER_TIMEOUT);
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(in),
                                                        UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_TIMEOUT,
                                                        wait_status, remaining, attempt);
            return UX_TRANSFER_TIMEOUT;
        }
        if (status != UX_SUCCESS) {
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(in),
                                                        UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_START, status,
                                                        remaining, attempt);
            return status;
        }
        const UINT completion = request_of(in)->ux_transfer_request_completion_code;
        if (completion == UX_SUCCESS) {
            break;
        }
        // The endpoint is reset before the second attempt; after a second failure the whole drive
        // is reset as well.
        ux_host_stack_endpoint_reset(in);
        if (attempt == 1) {
            ux_host_class_storage_device_reset(storage);
            ux_host_class_storage_bot_diagnostic_record(storage, request_of(in),
                                                        UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_COMPLETION,
                                                        completion, remaining, attempt);
            return completion;
        }
    }

    // The wrapper must be whole and belong to this command.
    const ULONG residue = le32(csw + 8);
    const UCHAR csw_status = csw[12];
    // The wrapper must have its full length, the signature, the command's tag, a residue no larger
    // than the request and a status from 0 to 2. Any mismatch resets the drive.
    if (request_of(in)->ux_transfer_request_actual_length != UX_HOST_CLASS_STORAGE_CSW_LENGTH ||
        le32(csw) != UX_HOST_CLASS_STORAGE_CSW_SIGNATURE || le32(csw + 4) != le32(cbw + 4) ||
        residue > requested || csw_status > 2) {
        ux_host_class_storage_device_reset(storage);
        ux_host_class_storage_bot_diagnostic_record(storage, request_of(in),
                                                    UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_INVALID,
                                                    kInvalidStatusWrapper, remaining, 0);
        return kInvalidStatusWrapper;
    }
    // A phase error resets the drive but returns success. The caller reads status 2 from the
    // wrapper and reports the phase error itself.
    if (csw_status == 2) {
        ux_host_class_storage_device_reset(storage);
        return UX_SUCCESS;
    }
    // Runs only for data-out commands that failed or left a residue, after which the drive may
    // have halted bulk-out.
    if ((flags & UX_HOST_CLASS_STORAGE_DATA_IN) == 0 && (csw_status != 0 || residue != 0)) {
        // The bulk-out endpoint may have been halted by the drive: look, and clear it.
        static UCHAR endpoint_status[2];
        ULONG actual = 0;
        const UINT status = ux_host_stack_control_request(
            storage->ux_host_class_storage_device,
            UX_REQUEST_IN | UX_REQUEST_TYPE_STANDARD | UX_REQUEST_TARGET_ENDPOINT, UX_GET_STATUS, 0,
            out->ux_endpoint_address, endpoint_status, 2, &actual);
        if (status != UX_SUCCESS) {
            ux_host_class_storage_bot_diagnostic_record(
                storage, nullptr, UX_HOST_CLASS_STORAGE_BOT_PHASE_GET_STATUS, status, remaining, 0);
            ux_host_class_storage_bot_diagnostic_record(
                storage, nullptr, UX_HOST_CLASS_STORAGE_BOT_PHASE_ENDPOINT_RESET, status, remaining, 0);
            return status;
        }
        // Bit 0 of the endpoint's GET_STATUS answer is its halt flag; the endpoint is reset only
        // when it is set.
        if ((endpoint_status[0] & 0x01u) != 0) {
            const UINT reset = ux_host_stack_endpoint_reset(out);
            if (reset != UX_SUCCESS) {
                ux_host_class_storage_bot_diagnostic_record(
                    storage, nullptr, UX_HOST_CLASS_STORAGE_BOT_PHASE_ENDPOINT_RESET, reset, remaining, 0);
                return reset;
            }
        }
    }
    // Bytes moved as the drive reports them, requested minus residue. The caller compares this
    // with its request and judges a nonzero wrapper status itself.
    storage->ux_host_class_storage_data_phase_length = requested - residue;
    return UX_SUCCESS;
}

extern "C" UINT ux_host_class_storage_device_reset(UX_HOST_CLASS_STORAGE* storage) {
    if (storage == nullptr || storage->ux_host_class_storage_device == nullptr) {
        return UX_HOST_CLASS_INSTANCE_UNKNOWN;
    }
    // Class request 0xFF to the interface is the Bulk-Only Mass Storage Reset. Both bulk endpoints
    // are reset afterwards whether or not it succeeded.
    UINT status = ux_host_stack_control_request(
        storage->ux_host_class_storage_device,
        UX_REQUEST_OUT | UX_REQUEST_TYPE_CLASS | UX_REQUEST_TARGET_INTERFACE, 0xFF, 0,
        storage->ux_host_class_storage_interface_number, nullptr, 0, nullptr);
    const UINT in = ux_host_stack_endpoint_reset(storage->ux_host_class_storage_bulk_in_endpoint);
    const UINT out = ux_host_stack_endpoint_reset(storage->ux_host_class_storage_bulk_out_endpoint);
    // Returns the first failure in the order reset request, bulk-in, bulk-out, or success when all
    // three succeeded.
    status = status != UX_SUCCESS ? status : in != UX_SUCCESS ? in : out;
    return status;
}
