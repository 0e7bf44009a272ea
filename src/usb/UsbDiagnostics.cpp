/*
 * Runs two diagnostics that are commanded through RAM on the USB Thread, and provides the port
 * power switch they use. The VBUS test stops the committed drive and switches port power off
 * through UsbVbusControl_Set. It waits for the unplug count to move, powers the port on again and
 * pumps serviceUsbMediaHandoff until a drive is committed. The write-size test calls
 * usbWriteSizeRunFile once per file. That call tiles the sequential buffer with a 64-byte row,
 * writes the target into a temporary file in chunks no larger than the file's limit, and then
 * publishFile renames the file and usbWriteSizeVerifyFile checks its size and its first and last
 * rows. Both tests take their command through takeCommand, which resets the status record first,
 * and both share one FX_FILE, so verification opens it only after the write handle is closed.
 */
#include "usb/UsbDiagnostics.h"

#include <string.h>

#include "synergy_gen/common_data.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

// Every UsbVbusControl_Set call writes this record, including rejected calls, so a debugger sees
// the last request and the register value before and after it.
S_UsbVbusControlStatus gUsbVbusControlStatus;

namespace {

constexpr uint32_t kVbusEnable = R_USB_DVSTCTR0_VBUSEN;

// The only row pattern: the buffer is tiled with it, and verification compares the first and last
// 64 bytes of each file against it.
const char mUsbWriteSizeRow[] = "1,2026-07-28T00:00:00Z,20.0,20.0,,,USB TEST                   \r\n";
static_assert(sizeof(mUsbWriteSizeRow) - 1u == USB_WRITE_SIZE_ROW_BYTES, "one row is 64 bytes");
// Per-file limits on a single write call, indexed in step with the name tables: file 0 writes at
// most 16384 bytes per fx_file_write and file 3 at most 98304. A limit above
// USB_SEQUENTIAL_BUFFER_BYTES makes usbWriteSizeRunFile reject that file with FX_PTR_ERROR.
const uint32_t mUsbWriteSizeLimits[USB_WRITE_SIZE_DIAGNOSTIC_FILES] = {16384u, 32768u, 65536u, 98304u};
const char* const mUsbWriteSizeNames1M[USB_WRITE_SIZE_DIAGNOSTIC_FILES] = {"U16K1M.CSV", "U32K1M.CSV",
                                                                           "U64K1M.CSV", "U96K1M.CSV"};
const char* const mUsbWriteSizeNames7M[USB_WRITE_SIZE_DIAGNOSTIC_FILES] = {"U16K7M.CSV", "U32K7M.CSV",
                                                                           "U64K7M.CSV", "U96K7M.CSV"};
// Each file is written under this name and renamed only after its close and flush succeeded, so a
// failed write never leaves a partial file under a final name.
const char mUsbWriteSizeTemporaryName[] = "UWSTEST.TMP";

// Shared by writing and verification; usbWriteSizeRunFile closes it before publishFile reopens it
// for reading through usbWriteSizeVerifyFile.
FX_FILE mWriteSizeFile;
uint8_t mVerifyRow[USB_WRITE_SIZE_ROW_BYTES];

// Takes and clears a diagnostic's command word and starts its status record afresh (running).
template <typename Record>
uint32_t takeCommand(volatile uint32_t& word, Record& d, uint32_t magic, uint32_t version) {
    // The word is cleared before any work, so each command runs once, and the whole record is
    // zeroed so no field from an earlier run survives.
    const uint32_t command = word;
    word = 0;
    memset(&d, 0, sizeof(d));
    d.Magic = magic;
    d.Version = version;
    d.Command = command;
    d.State = USB_DIAGNOSTIC_STATE_RUNNING;
    return command;
}

uint32_t ticksSince(uint32_t start) {
    // Unsigned subtraction stays right across one wrap of the tick counter; for example, a start
    // of 0xFFFFFFF0 and a current tick of 0x10 give 0x20.
    return static_cast<uint32_t>(tx_time_get()) - start;
}

// A status that may be "not found" where that is fine.
uint32_t unlessNotFound(UINT status) {
    // Used for deletes of names that may not exist yet, such as the first run on a fresh drive.
    return status == FX_NOT_FOUND ? FX_SUCCESS : status;
}

// Writes the whole target from the sequential buffer; the first failed call stops.
uint32_t writeTarget(S_UsbWriteSizeDiagnosticFileResult* r, const uint8_t* buffer) {
    // Each call writes min(rest, limit) bytes from the start of the buffer. For example, 1 MiB
    // with a 98304-byte limit takes ten calls of 98304 bytes and one of 65536. Every limit is a
    // multiple of 64, so each call ends on a row boundary.
    while (r->ActualBytes < r->TargetBytes) {
        const uint32_t rest = r->TargetBytes - r->ActualBytes;
        const uint32_t bytes = rest < r->WriteLimitBytes ? rest : r->WriteLimitBytes;
        const uint32_t start = tx_time_get();
        const UINT status = fx_file_write(&mWriteSizeFile, buffer, bytes);
        // Ticks and the call count are recorded even for a failed call, so the record shows how
        // far the write got.
        r->FileWriteTicks += ticksSince(start);
        r->FileWriteCalls += 1u;
        if (bytes > r->MaxFileWriteBytes) {
            r->MaxFileWriteBytes = bytes;
        }
        usbWriteSizeRecordStatus(r, status);
        if (status != FX_SUCCESS) {
            return status;
        }
        // Advanced only after a successful call, so ActualBytes counts only the bytes the file
        // system accepted.
        r->ActualBytes += bytes;
    }
    return FX_SUCCESS;
}

// After the file was closed: flush, the final name replaced, flush, verification. Each step only
// while everything before it succeeded.
uint32_t publishFile(S_UsbWriteSizeDiagnosticFileResult* r, const char* final_name) {
    uint32_t start = tx_time_get();
    uint32_t status = fx_media_flush(media);
    r->MediaFlushTicks += ticksSince(start);
    usbWriteSizeRecordStatus(r, status);
    if (status == FX_SUCCESS) {
        // Removes a file left under the final name by an earlier run so the rename does not
        // collide with it; a missing file is not an error.
        status = unlessNotFound(fx_file_delete(media, final_name));
        usbWriteSizeRecordStatus(r, status);
    }
    if (status == FX_SUCCESS) {
        start = tx_time_get();
        status = fx_file_rename(media, mUsbWriteSizeTemporaryName, final_name);
        // Rename and verify times are assigned, while flush time adds up over both flushes.
        r->FileRenameTicks = ticksSince(start);
        usbWriteSizeRecordStatus(r, status);
    }
    if (status == FX_SUCCESS) {
        start = tx_time_get();
        // The second flush puts the rename on the drive before verification opens the file by its
        // final name.
        status = fx_media_flush(media);
        r->MediaFlushTicks += ticksSince(start);
        usbWriteSizeRecordStatus(r, status);
    }
    if (status == FX_SUCCESS) {
        start = tx_time_get();
        status = usbWriteSizeVerifyFile(final_name, r->TargetBytes);
        r->VerifyTicks = ticksSince(start);
        usbWriteSizeRecordStatus(r, status);
    }
    return status;
}

// Reads 64 bytes at offset. A short read or any differing byte gives
// USB_WRITE_SIZE_VERIFY_MISMATCH; a seek or read failure returns the file-system status instead.
uint32_t readRowAt(uint32_t offset) {
    ULONG actual = 0;
    UINT status = fx_file_seek(&mWriteSizeFile, offset);
    if (status == FX_SUCCESS) {
        status = fx_file_read(&mWriteSizeFile, mVerifyRow, USB_WRITE_SIZE_ROW_BYTES, &actual);
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    return actual == USB_WRITE_SIZE_ROW_BYTES &&
                   memcmp(mVerifyRow, mUsbWriteSizeRow, USB_WRITE_SIZE_ROW_BYTES) == 0
               ? FX_SUCCESS
               : USB_WRITE_SIZE_VERIFY_MISMATCH;
}

// The port's power off until the drive's removal is seen and for the off time, then on again until
// a drive is committed. Fills the record's power and tick fields; true when the removal was seen.
bool powerCycle(S_UsbVbusDiagnosticStatus& d) {
    // Snapshot of the unplug count. driveRemoved raises it, so any change means the host stack saw
    // a drive leave.
    const uint32_t unplugs = gUnPlugEventCount;
    bool removal_seen = false;
    // If power-down fails, the disconnect wait and the off time are skipped, but power-on is still
    // requested and the remount is still awaited.
    d.PowerDownStatus = UsbVbusControl_Disable(R_USBHS, 0);
    if (d.PowerDownStatus == USB_VBUS_CONTROL_OK) {
        d.PowerCycles = 1;
        // Polls once per tick for at most 200 ticks, so DisconnectTicks ends as the number of
        // ticks waited.
        while (gUnPlugEventCount == unplugs && d.DisconnectTicks < USB_DURABILITY_DISCONNECT_TIMEOUT_TICKS) {
            tx_thread_sleep(1);
            d.DisconnectTicks += 1u;
        }
        removal_seen = gUnPlugEventCount != unplugs;
        // The off time runs whether or not the removal was seen.
        tx_thread_sleep(USB_VBUS_DIAGNOSTIC_OFF_TICKS);
        d.OffTicks = USB_VBUS_DIAGNOSTIC_OFF_TICKS;
    }
    d.PowerOnStatus = UsbVbusControl_Enable(R_USBHS, 0);
    // This runs on the USB Thread, whose waiting loop would normally commit the new drive, so the
    // loop pumps the hand-off itself.
    while (gIsUsbStickMounted != 1u && d.RemountTicks < USB_DURABILITY_REMOUNT_TIMEOUT_TICKS) {
        tx_thread_sleep(1);
        d.RemountTicks += 1u;
        serviceUsbMediaHandoff();
    }
    d.MountedAfter = gIsUsbStickMounted == 1u ? 1u : 0u;
    return removal_seen;
}

} // namespace

uint32_t usbVbusControlPolarityGet(const R_USB_Type* controller, uint32_t* active_low) {
    // Rejects anything but the two known controllers; both report active high, so a valid call
    // always yields 0.
    if (active_low == nullptr || (controller != R_USBHS && controller != R_USBFS)) {
        return USB_VBUS_CONTROL_BAD_ARGUMENT;
    }
    *active_low = 0; // both controllers switch VBUS on with the bit set
    return USB_VBUS_CONTROL_OK;
}

uint32_t UsbVbusControl_Set(R_USB_Type* controller, uint32_t port, uint32_t enabled) {
    S_UsbVbusControlStatus& s = gUsbVbusControlStatus;
    // The request is counted and recorded before it is validated, so a rejected call shows Result
    // BAD_ARGUMENT while the register fields keep their earlier values.
    s.RequestCount += 1u;
    s.RequestedEnabled = enabled != 0 ? 1u : 0u;
    s.Result = USB_VBUS_CONTROL_BAD_ARGUMENT;
    uint32_t active_low = 0;
    if (port != 0 || usbVbusControlPolarityGet(controller, &active_low) != USB_VBUS_CONTROL_OK) {
        return s.Result;
    }
    s.ActiveLow = active_low;
    s.RegisterBefore = controller->DVSTCTR0;
    // The bit is set when the requested state differs from active_low: enabled 1 with active_low 0
    // sets it, and enabled 0 clears it.
    const bool bit_set = s.RequestedEnabled != active_low;
    if (bit_set) {
        // The read-modify-write changes only the VBUS enable bit of DVSTCTR0.
        controller->DVSTCTR0 = static_cast<uint16_t>(controller->DVSTCTR0 | kVbusEnable);
    } else {
        controller->DVSTCTR0 = static_cast<uint16_t>(controller->DVSTCTR0 & ~kVbusEnable);
    }
    s.RegisterAfter = controller->DVSTCTR0;
    // The register is read back; a bit that does not match the request gives NOT_TAKEN.
    s.Result =
        ((s.RegisterAfter & kVbusEnable) != 0) == bit_set ? USB_VBUS_CONTROL_OK : USB_VBUS_CONTROL_NOT_TAKEN;
    return s.Result;
}

uint32_t UsbVbusControl_Enable(R_USB_Type* controller, uint32_t port) {
    return UsbVbusControl_Set(controller, port, 1);
}

uint32_t UsbVbusControl_Disable(R_USB_Type* controller, uint32_t port) {
    return UsbVbusControl_Set(controller, port, 0);
}

void serviceUsbVbusDiagnostic(void) {
    S_UsbVbusDiagnosticStatus& d = gUsbVbusDiagnosticStatus;
    const uint32_t command =
        takeCommand(gUsbVbusDiagnosticCommand, d, USB_VBUS_DIAGNOSTIC_MAGIC, USB_VBUS_DIAGNOSTIC_VERSION);
    // Any word other than RUN fails at once and records only the current mount state.
    if (command != USB_VBUS_DIAGNOSTIC_RUN) {
        d.MountedAfter = gIsUsbStickMounted;
        d.State = USB_DIAGNOSTIC_STATE_FAILED;
        return;
    }
    UX_HOST_CLASS_STORAGE* drive = g_ux_host_class_storage0;
    if (gIsUsbStickMounted == 1u && drive != nullptr) {
        // Stops the committed drive before power goes off; StopStatus is only recorded and has no
        // effect on the outcome.
        d.StopStatus = ux_host_class_storage_start_stop(drive, 0);
    }
    const bool removal_seen = powerCycle(d);
    // Passes only when the removal was seen, both switches succeeded and a drive was committed
    // again; a drive that did not leave within 200 ticks fails even if it remounted.
    d.State = removal_seen && d.PowerDownStatus == USB_VBUS_CONTROL_OK &&
                      d.PowerOnStatus == USB_VBUS_CONTROL_OK && d.MountedAfter == 1u
                  ? USB_DIAGNOSTIC_STATE_PASSED
                  : USB_DIAGNOSTIC_STATE_FAILED;
}

void usbWriteSizeRecordStatus(S_UsbWriteSizeDiagnosticFileResult* result, uint32_t status) {
    // A FirstFileXStatus of 0 means no failure yet, so a zero status never fills it.
    if (status != 0 && result->FirstFileXStatus == 0) {
        result->FirstFileXStatus = status;
    }
    result->FinalFileXStatus = status;
}

uint32_t usbWriteSizeVerifyFile(const char* name, uint32_t target_bytes) {
    UINT status = fx_file_open(media, &mWriteSizeFile, name, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        return status;
    }
    uint32_t result = USB_WRITE_SIZE_VERIFY_MISMATCH;
    // The size is checked from the open file before any read, and only the first and last rows are
    // compared. A target below one row counts as a mismatch; a 1048576-byte target reads rows at 0
    // and 1048512.
    if (target_bytes >= USB_WRITE_SIZE_ROW_BYTES &&
        mWriteSizeFile.fx_file_current_file_size == target_bytes) {
        result = readRowAt(0);
        if (result == FX_SUCCESS) {
            result = readRowAt(target_bytes - USB_WRITE_SIZE_ROW_BYTES);
        }
    }
    status = fx_file_close(&mWriteSizeFile);
    // A mismatch or read failure wins over the close status, which is returned only when the
    // content checked out.
    return result != FX_SUCCESS ? result : status;
}

uint32_t usbWriteSizeRunFile(const char* final_name, uint32_t target_bytes, uint32_t write_bytes,
                             S_UsbWriteSizeDiagnosticFileResult* result) {
    S_UsbWriteSizeDiagnosticFileResult* r = result;
    memset(r, 0, sizeof(*r));
    r->WriteLimitBytes = write_bytes;
    r->TargetBytes = target_bytes;
    // The record is zeroed for each file; RowCount is the target divided by 64, for example 16384
    // rows for 1 MiB.
    r->RowCount = target_bytes / USB_WRITE_SIZE_ROW_BYTES;
    uint8_t* buffer = usbSequentialBuffer();
    // Rejected before the drive is touched, because the buffer could not hold one write call.
    if (write_bytes == 0 || write_bytes > USB_SEQUENTIAL_BUFFER_BYTES) {
        usbWriteSizeRecordStatus(r, FX_PTR_ERROR);
        return FX_PTR_ERROR;
    }
    // Tiles the first write_bytes of the buffer with the row; the last copy is cut short only when
    // the limit is not a multiple of 64.
    for (uint32_t at = 0; at < write_bytes; at += USB_WRITE_SIZE_ROW_BYTES) {
        const uint32_t n =
            write_bytes - at < USB_WRITE_SIZE_ROW_BYTES ? write_bytes - at : USB_WRITE_SIZE_ROW_BYTES;
        memcpy(buffer + at, mUsbWriteSizeRow, n);
    }
    // Removes a temporary file left by an earlier failed run; its absence is not an error.
    uint32_t status = unlessNotFound(fx_file_delete(media, mUsbWriteSizeTemporaryName));
    usbWriteSizeRecordStatus(r, status);
    if (status == FX_SUCCESS) {
        status = fx_file_create(media, mUsbWriteSizeTemporaryName);
        usbWriteSizeRecordStatus(r, status);
    }
    // Tracks the open handle so it is closed after a failed seek or write as well, and never
    // closed when the open failed.
    bool open = false;
    if (status == FX_SUCCESS) {
        status = fx_file_open(media, &mWriteSizeFile, mUsbWriteSizeTemporaryName, FX_OPEN_FOR_WRITE);
        usbWriteSizeRecordStatus(r, status);
        open = status == FX_SUCCESS;
    }
    if (status == FX_SUCCESS) {
        status = fx_file_seek(&mWriteSizeFile, 0);
        usbWriteSizeRecordStatus(r, status);
    }
    if (status == FX_SUCCESS) {
        status = writeTarget(r, buffer);
    }
    if (open) {
        const uint32_t start = tx_time_get();
        const uint32_t closed = fx_file_close(&mWriteSizeFile);
        r->FileCloseTicks = ticksSince(start);
        usbWriteSizeRecordStatus(r, closed);
        // An earlier failure keeps its status; a close failure counts only when every step before
        // it succeeded.
        status = status != FX_SUCCESS ? status : closed;
    }
    if (status == FX_SUCCESS) {
        status = publishFile(r, final_name);
    }
    // On failure the temporary file is removed without checking that delete, and FinalFileXStatus
    // is set to the returned status, overriding a later success recorded by the close.
    if (status != FX_SUCCESS) {
        (void)fx_file_delete(media, mUsbWriteSizeTemporaryName);
        r->FinalFileXStatus = status;
    }
    r->Complete = status == FX_SUCCESS ? 1u : 0u;
    return status;
}

void serviceUsbWriteSizeDiagnostic(void) {
    S_UsbWriteSizeDiagnosticStatus& d = gUsbWriteSizeDiagnosticStatus;
    const uint32_t command = takeCommand(gUsbWriteSizeDiagnosticCommand, d, USB_WRITE_SIZE_DIAGNOSTIC_MAGIC,
                                         USB_WRITE_SIZE_DIAGNOSTIC_VERSION);
    d.StartTick = tx_time_get();
    // Selects the name table from the command; any other command leaves names null.
    const char* const* names = command == USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M   ? mUsbWriteSizeNames1M
                               : command == USB_WRITE_SIZE_DIAGNOSTIC_RUN_7M ? mUsbWriteSizeNames7M
                                                                             : nullptr;
    if (names == nullptr) {
        d.OverallStatus = USB_WRITE_SIZE_NO_DRIVE; // 0x18: an unknown command
    } else {
        d.TargetBytes =
            command == USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M ? USB_WRITE_SIZE_TARGET_1M : USB_WRITE_SIZE_TARGET_7M;
        uint32_t file = 0;
        // Stops before the next file once the drive is no longer mounted. A failed file does not
        // stop the others, but only the first failure is kept in OverallStatus.
        for (; file < USB_WRITE_SIZE_DIAGNOSTIC_FILES && gIsUsbStickMounted == 1u; ++file) {
            d.CurrentFile = file + 1u;
            const uint32_t status =
                usbWriteSizeRunFile(names[file], d.TargetBytes, mUsbWriteSizeLimits[file], &d.Files[file]);
            if (status != FX_SUCCESS && d.OverallStatus == 0) {
                d.OverallStatus = status;
            }
        }
        if (file < USB_WRITE_SIZE_DIAGNOSTIC_FILES && d.OverallStatus == 0) {
            d.OverallStatus = USB_WRITE_SIZE_NO_DRIVE; // the drive left between two files
        }
    }
    d.EndTick = tx_time_get();
    // An unsigned difference, so it stays right across one wrap of the tick counter.
    d.TotalTicks = d.EndTick - d.StartTick;
    d.State = d.OverallStatus == 0 ? USB_WRITE_SIZE_DIAGNOSTIC_COMPLETE : USB_WRITE_SIZE_DIAGNOSTIC_FAILED;
}
