/*
 * Writes an export job to a file on the USB drive. usbWriteExportJob opens the working file,
 * writeContent writes the banner, range lines, storage block, column line and rows through
 * usbWriteExportText, and then the file is closed and the media flushed. On the store path the
 * text gathers in the shared sequential buffer and goes out in chunks, the working file is a
 * temporary one, each step is reported as a phase, metrics time the file system calls, and publish
 * renames the file onto the destination and reads it back. On the plain path the destination is
 * written directly, unbuffered, without phases or metrics.
 */
#include "usb/UsbExportWriter.h"

#include <string.h>

#include "clock/RtcClock.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "tx_api.h"
#include "usb/UsbRequests.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

namespace {

// The single file that every write of a job goes to, through usbWriteExportFileTimed.
FX_FILE mExportFile;
// Bytes waiting in usbSequentialBuffer. Reset at the start of each job and after each complete
// flush.
uint32_t mUsbSequentialBufferUsed;
// Also holds the storage block and the too-many notice, each written out before the next text is
// built in it.
char mRowText[USB_EXPORT_ROW_TEXT_BYTES];
char mBannerText[USB_EXPORT_BANNER_TEXT_BYTES];
// Kept after writing so publish can compare it with the file's tail; emptied at job start.
char mMarkerText[USB_EXPORT_MARKER_TEXT_BYTES];

// Progress above this value is set back to it at job start; the rows then raise it one point per
// tenth of the records, up to kProgressRowsCap.
constexpr uint32_t kProgressStart = 90;
constexpr uint32_t kProgressRowsCap = 99;

// The writer's state for one job.
struct Export {
    const S_UsbExportJob* job;
    S_UsbExportWriteMetrics* metrics; // null on the plain path
    UINT status;                      // the last failure, or 0
    // Cleared only for a row count that differs from the summary, so that failure alone does not
    // add to usbx_app_error_count.
    bool count_error;                 // every failure but the rows' count is counted
};

void report(const Export& e, uint32_t phase, UINT status) {
    // Phases are reported only on the store path, and only when the job supplies a callback.
    if (e.job->StorePath && e.job->ReportPhase != nullptr) {
        e.job->ReportPhase(phase, status);
    }
}

// One phase of the store path: reported before and after with its result.
template <typename Step> UINT phase(Export& e, uint32_t number, Step step) {
    report(e, number, 0);
    const UINT status = step();
    report(e, number, status);
    return status;
}

UINT write(Export& e, const char* text, size_t length) {
    if (length == 0) {
        // Length 0 is how a builder says its text did not fit, so an empty text fails the job
        // instead of leaving a line out.
        return FX_BUFFER_ERROR; // a text that did not fit its buffer
    }
    return usbWriteExportText(text, static_cast<uint32_t>(length), e.job->StorePath, e.metrics);
}

UINT timedDelete(const char* name, uint32_t* ticks) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_delete(media, name);
    if (ticks != nullptr) {
        *ticks += tx_time_get() - start;
    }
    // A missing file counts as deleted, so the first export to a new name goes through.
    return status == FX_NOT_FOUND ? FX_SUCCESS : status;
}

UINT timedFlush(uint32_t* ticks) {
    const ULONG start = tx_time_get();
    const UINT status = fx_media_flush(media);
    if (ticks != nullptr) {
        *ticks += tx_time_get() - start;
    }
    return status;
}

UINT openWorkingFile(Export& e, const char* name) {
    if (e.job->StorePath) {
        UINT status = phase(e, USB_EXPORT_PHASE_TEMP_DELETE, [&] { return timedDelete(name, nullptr); });
        if (status == FX_SUCCESS) {
            status = phase(e, USB_EXPORT_PHASE_TEMP_CREATE, [&] { return fx_file_create(media, name); });
        }
        if (status == FX_SUCCESS) {
            status = phase(e, USB_EXPORT_PHASE_TEMP_OPEN,
                           [&] { return fx_file_open(media, &mExportFile, name, FX_OPEN_FOR_WRITE); });
        }
        return status;
    }
    // A file of that name is replaced, not written over: no tail of it stays behind.
    UINT status = timedDelete(name, nullptr);
    if (status == FX_SUCCESS) {
        status = fx_file_create(media, name);
    }
    if (status == FX_SUCCESS) {
        status = fx_file_open(media, &mExportFile, name, FX_OPEN_FOR_WRITE);
    }
    return status;
}

bool recordInRange(const S_UsbExportJob* job, const S_LogRecord* r) {
    // On the store path every staged record was already selected; the plain path keeps records
    // within StartJrw to EndJrw, both bounds included.
    return job->StorePath || (job->StartJrw <= r->JrwTimeStamp && r->JrwTimeStamp <= job->EndJrw);
}

// The rows; returns the number written, or stops at the first failed write (e.status).
uint32_t writeRows(Export& e) {
    const S_UsbExportJob* job = e.job;
    const uint32_t count = job->RecordCount;
    // Progress rises after every step + 1 records: 1000 records rise every 101; with fewer than 10
    // records step is 0 and each record raises it.
    const uint32_t step = count / 10u;
    const ULONG start = tx_time_get();
    const uint32_t write_ticks_before = e.metrics != nullptr ? e.metrics->FileWriteTicks : 0;
    uint32_t written = 0;
    uint32_t walked = 0;
    ULONG tuning_ticks = 0;
    for (uint32_t i = 0; i < count && e.status == FX_SUCCESS; ++i) {
        // A tuning buffer handed over meanwhile is saved between two rows: the control thread's
        // other buffer fills in a minute, an export can take longer. (The earlier release's USB
        // Thread serves its requests in its own way.)
        if constexpr (!kAppEarlierRelease) {
            const ULONG tuning_start = tx_time_get();
            // Only the time of a call that saved something is taken out of the row time.
            if (usbServePidTuningSave() != 0) {
                tuning_ticks += tx_time_get() - tuning_start;
            }
        }
        const S_LogRecord* r = &job->Records[i];
        if (recordInRange(job, r)) {
            e.status = write(e, mRowText, usbExportRow(written + 1u, r, mRowText, sizeof(mRowText)));
            written += e.status == FX_SUCCESS ? 1u : 0u;
        }
        // Values from GENERIC_PROGRESS_FAILED_STORAGE up are result codes, so they are never
        // raised.
        if (gGenericProgressPercent < GENERIC_PROGRESS_FAILED_STORAGE && ++walked > step) {
            walked = 0;
            if (gGenericProgressPercent < kProgressRowsCap) {
                gGenericProgressPercent = gGenericProgressPercent + 1u;
            }
        }
        // The plain walk ends at the first record at or after EndJrw, once that record has been
        // written if it is in range.
        if (!job->StorePath && r->JrwTimeStamp >= job->EndJrw) {
            break;
        }
    }
    if (e.metrics != nullptr) {
        // Row building time is the loop's whole time minus the file write ticks spent inside it
        // and the tuning save time.
        e.metrics->RowBuildTicks +=
            (tx_time_get() - start) - (e.metrics->FileWriteTicks - write_ticks_before) - tuning_ticks;
    }
    return written;
}

// Phase 4: the whole text. A failed write sets 902 and stops the writing.
void writeContent(Export& e) {
    const S_UsbExportJob* job = e.job;
    report(e, USB_EXPORT_PHASE_CONTENT_WRITE, 0);
    e.status = write(e, mBannerText,
                     usbExportBanner(job->Model, job->SerialNumber, mBannerText, sizeof(mBannerText)));
    if (e.status == FX_SUCCESS) {
        e.status = write(e, mBannerText,
                         usbExportRangeLines(job->StartUtc, job->EndUtc, mBannerText, sizeof(mBannerText)));
    }
    if (e.status == FX_SUCCESS && job->StorePath) {
        e.status = write(e, mRowText, usbExportStorageBlock(&job->Summary, mRowText, sizeof(mRowText)));
    }
    if (e.status == FX_SUCCESS) {
        e.status = write(e, USB_EXPORT_COLUMN_LINE, sizeof(USB_EXPORT_COLUMN_LINE) - 1u);
    }
    uint32_t rows = 0;
    if (e.status == FX_SUCCESS) {
        // Zero records give the notice instead of rows; the store path then still checks that
        // count against RecordsSelected.
        if (job->RecordCount == 0) {
            e.status = write(e, USB_EXPORT_ZERO_RECORDS_LINE, sizeof(USB_EXPORT_ZERO_RECORDS_LINE) - 1u);
        } else if (job->RecordCount > MAX_EXPORT_LOG_RECORDS_WRITTEN) {
            e.status =
                write(e, mRowText, usbExportTooManyRecordsLine(job->RecordCount, mRowText, sizeof(mRowText)));
            // The notice is written, yet the job ends as a storage failure, so flush and publish
            // are skipped.
            if (e.status == FX_SUCCESS) {
                gGenericProgressPercent = GENERIC_PROGRESS_FAILED_STORAGE;
                e.status = USB_EXPORT_VERIFY_MISMATCH;
                return;
            }
        } else {
            rows = writeRows(e);
        }
    }
    if (e.status != FX_SUCCESS) {
        gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
        return;
    }
    // The plain path has no count check, no marker and no buffer to flush.
    if (!job->StorePath) {
        return;
    }
    // Every selected record must have become a row: a summary of 500 with 498 written is a
    // mismatch.
    if (rows != job->Summary.RecordsSelected) {
        e.status = USB_EXPORT_VERIFY_MISMATCH;
        e.count_error = false;
        gGenericProgressPercent = GENERIC_PROGRESS_FAILED_STORAGE;
        return;
    }
    e.status = write(e, mMarkerText, usbExportCompletionMarker(rows, mMarkerText, sizeof(mMarkerText)));
    if (e.status == FX_SUCCESS) {
        // The buffer is flushed before the file is closed; without it the buffered tail would
        // never reach the file.
        e.status = usbFlushJrwExportBuffer(e.metrics);
    }
    if (e.status != FX_SUCCESS) {
        gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
    }
}

// Phases 7 to 10: the temporary file becomes the destination, which is then read back.
UINT publish(Export& e, const char* temporary) {
    const S_UsbExportJob* job = e.job;
    S_UsbExportWriteMetrics* m = e.metrics;
    // The old destination is removed first so the temporary file can take its name; a missing
    // destination counts as success.
    UINT status = phase(e, USB_EXPORT_PHASE_DESTINATION_DELETE,
                        [&] { return timedDelete(job->FileName, &m->FileRenameTicks); });
    if (status == FX_SUCCESS) {
        status = phase(e, USB_EXPORT_PHASE_FINAL_RENAME, [&] {
            const ULONG start = tx_time_get();
            const UINT renamed = fx_file_rename(media, temporary, job->FileName);
            m->FileRenameTicks += tx_time_get() - start;
            return renamed;
        });
    }
    if (status == FX_SUCCESS) {
        status = phase(e, USB_EXPORT_PHASE_FINAL_FLUSH, [&] { return timedFlush(&m->MediaFlushTicks); });
    }
    if (status == FX_SUCCESS) {
        status = phase(e, USB_EXPORT_PHASE_FINAL_VERIFY, [&] {
            // FileBytesRequested counts every byte handed to fx_file_write, so it matches the file
            // size only when every write landed.
            return usbVerifyPublishedJrwExport(job->FileName, m->FileBytesRequested, mMarkerText);
        });
    }
    return status;
}

} // namespace

UINT usbWriteExportFileTimed(const void* data, uint32_t length, S_UsbExportWriteMetrics* metrics) {
    const ULONG start = tx_time_get();
    const UINT status = fx_file_write(&mExportFile, const_cast<void*>(data), length);
    if (metrics != nullptr) {
        metrics->FileWriteTicks += tx_time_get() - start;
        metrics->FileWriteCalls += 1u;
        metrics->FileBytesRequested += length;
        // Keeps the largest single write seen.
        metrics->MaxFileWriteBytes =
            length > metrics->MaxFileWriteBytes ? length : metrics->MaxFileWriteBytes;
    }
    return status;
}

UINT usbFlushJrwExportBuffer(S_UsbExportWriteMetrics* metrics) {
    if (mUsbSequentialBufferUsed == 0) {
        return FX_SUCCESS;
    }
    const uint8_t* buffer = usbSequentialBuffer();
    UINT status = FX_SUCCESS;
    // Goes out in pieces of at most JRW_USB_FILE_WRITE_CHUNK_BYTES; with a chunk of 4096, 10000
    // bytes would go as 4096, 4096 and 1808.
    for (uint32_t done = 0; done < mUsbSequentialBufferUsed && status == FX_SUCCESS;) {
        const uint32_t rest = mUsbSequentialBufferUsed - done;
        const uint32_t piece = rest < JRW_USB_FILE_WRITE_CHUNK_BYTES ? rest : JRW_USB_FILE_WRITE_CHUNK_BYTES;
        status = usbWriteExportFileTimed(buffer + done, piece, metrics);
        done += piece;
    }
    if (metrics != nullptr) {
        metrics->BufferedFlushes += 1u;
    }
    // Only a flush in which every piece succeeded empties the buffer.
    if (status == FX_SUCCESS) {
        mUsbSequentialBufferUsed = 0;
    }
    return status;
}

UINT usbWriteExportText(const char* text, uint32_t length, bool buffered, S_UsbExportWriteMetrics* metrics) {
    if (!buffered) {
        return usbWriteExportFileTimed(text, length, metrics);
    }
    // A text that would overflow the buffer flushes it first, keeping the bytes in order.
    if (mUsbSequentialBufferUsed + length > USB_SEQUENTIAL_BUFFER_BYTES) {
        const UINT status = usbFlushJrwExportBuffer(metrics);
        if (status != FX_SUCCESS) {
            return status;
        }
    }
    // A text larger than the whole buffer goes straight to the file after that flush.
    if (length > USB_SEQUENTIAL_BUFFER_BYTES) {
        return usbWriteExportFileTimed(text, length, metrics);
    }
    memcpy(usbSequentialBuffer() + mUsbSequentialBufferUsed, text, length);
    mUsbSequentialBufferUsed += length;
    return FX_SUCCESS;
}

UINT usbVerifyPublishedJrwExport(const char* name, uint32_t expected_bytes, const char* marker) {
    static FX_FILE file;
    UINT status = fx_file_open(media, &file, name, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        return status;
    }
    if (file.fx_file_current_file_size != expected_bytes) {
        status = USB_EXPORT_VERIFY_MISMATCH;
    }
    const uint32_t marker_length = marker != nullptr ? static_cast<uint32_t>(strlen(marker)) : 0u;
    if (status == FX_SUCCESS && marker_length != 0) {
        // The tail is read into the sequential buffer, so the marker must fit in it; by now the
        // buffer has been flushed and holds nothing pending.
        if (marker_length > expected_bytes || marker_length > USB_SEQUENTIAL_BUFFER_BYTES) {
            status = USB_EXPORT_VERIFY_MISMATCH;
        }
        ULONG actual = 0;
        if (status == FX_SUCCESS) {
            // Seeks to the last marker_length bytes: 5000 expected and a marker of 60 give offset
            // 4940.
            status = fx_file_seek(&file, expected_bytes - marker_length);
        }
        if (status == FX_SUCCESS) {
            status = fx_file_read(&file, usbSequentialBuffer(), marker_length, &actual);
        }
        if (status == FX_SUCCESS &&
            (actual != marker_length || memcmp(usbSequentialBuffer(), marker, marker_length) != 0)) {
            status = USB_EXPORT_VERIFY_MISMATCH;
        }
    }
    // The file is closed on every path after a successful open; an earlier failure wins over the
    // close status.
    const UINT closed = fx_file_close(&file);
    return status != FX_SUCCESS ? status : closed;
}

UINT usbWriteExportJob(const S_UsbExportJob* job, S_UsbExportWriteMetrics* metrics) {
    memset(metrics, 0, sizeof(*metrics));
    // Metrics go to the writers only on the store path; they are zeroed on both paths.
    Export e{job, job->StorePath ? metrics : nullptr, FX_SUCCESS, true};
    const char* working = job->StorePath ? USB_EXPORT_TEMPORARY_FILE_NAME : job->FileName;
    mUsbSequentialBufferUsed = 0;
    mMarkerText[0] = 0;
    if (job->StorePath) {
        metrics->BufferCapacity = USB_SEQUENTIAL_BUFFER_BYTES;
        report(e, USB_EXPORT_PHASE_NONE, 0);
    }
    // A value left by an earlier export, such as 99, goes back to 90; failure codes are left
    // alone.
    if (gGenericProgressPercent > kProgressStart &&
        gGenericProgressPercent < GENERIC_PROGRESS_FAILED_STORAGE) {
        gGenericProgressPercent = kProgressStart;
    }
    // A failed clock sync is counted, but the export goes on.
    if (FileXSyncSystemClockFromRtc() != FX_SUCCESS) {
        usbx_app_error_count = usbx_app_error_count + 1u;
    }
    e.status = openWorkingFile(e, working);
    const bool opened = e.status == FX_SUCCESS;
    if (opened) {
        writeContent(e);
        UINT closed = FX_SUCCESS;
        if (job->StorePath) {
            closed = phase(e, USB_EXPORT_PHASE_FILE_CLOSE, [&] {
                const ULONG start = tx_time_get();
                const UINT status = fx_file_close(&mExportFile);
                metrics->FileCloseTicks += tx_time_get() - start;
                return status;
            });
        } else {
            closed = fx_file_close(&mExportFile);
        }
        // The file is closed even after a write failure; the write failure wins over the close
        // status.
        e.status = e.status != FX_SUCCESS ? e.status : closed;
    }
    // The media is flushed only after a successful close.
    if (e.status == FX_SUCCESS) {
        e.status = job->StorePath ? phase(e, USB_EXPORT_PHASE_MEDIA_FLUSH,
                                          [&] { return timedFlush(&metrics->MediaFlushTicks); })
                                  : timedFlush(nullptr);
    }
    if (e.status == FX_SUCCESS && job->StorePath) {
        e.status = publish(e, working);
    }
    if (e.status == FX_SUCCESS) {
        gGenericProgressPercent = GENERIC_PROGRESS_SUCCESS;
        return FX_SUCCESS;
    }
    if (e.count_error) {
        usbx_app_error_count = usbx_app_error_count + 1u;
    }
    // A failure code set along the way is kept; any other value becomes
    // GENERIC_PROGRESS_FAILED_OTHER.
    if (gGenericProgressPercent != GENERIC_PROGRESS_FAILED_STORAGE &&
        gGenericProgressPercent != GENERIC_PROGRESS_FAILED_OTHER) {
        gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
    }
    return e.status;
}
