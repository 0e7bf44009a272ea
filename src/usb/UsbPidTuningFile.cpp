/*
 * Appends the tuning records the control thread hands over to a file of each recording's own, as
 * text lines. On a recording's first save, startFile creates the file under a name no other file
 * has and writes the two header lines. Later saves reopen gPidTuneFileName and seek to its end.
 * mRecordingStart, gPidTuneFileName and gIsFirstTuningSave carry the recording from one save to
 * the next. Every save, even a failed one, closes what it opened, flushes the media, reopens the
 * NV RAM gate and hands the buffer back.
 */
#include "usb/UsbPidTuningFile.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "chamber/HeaterControl.h"
#include "chamber/PidTuneRecording.h"
#include "clock/RtcCalendar.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "usb/UsbService.h"

volatile uint32_t gIsFirstTuningSave;
char gPidTuneFileName[PID_TUNE_FILE_NAME_BYTES];

namespace {

// One handle, reused by each save; it is open only within savePidTuningRecordsToFile.
FX_FILE mTuneFile;
// snprintf cuts a longer line at the buffer size instead of overrunning it.
char mTuneLine[PID_TUNE_LINE_BYTES];
// Start of the recording whose file is written (system time, seconds since 2017).
uint32_t mRecordingStart;

constexpr char kColumnLine[] = "Seconds, Main Actual, Total, P ticks, I accum ticks, D ticks, PID Error, "
                               "Temp Slope, Door Open, I Accum Freeze\r\n";

void countFailure(void) {
    usbx_app_error_count = usbx_app_error_count + 1u;
}

UINT writeText(const char* text) {
    return fx_file_write(&mTuneFile, text, static_cast<ULONG>(strlen(text)));
}

// The file name of a recording that started at `now`; `suffix` 0 gives the plain name.
void buildFileName(const struct tm& now, uint32_t suffix) {
    // tm_year counts from 1900 and tm_mon from 0. The moduli bound each field's digits, so the
    // name stays within the buffer.
    const unsigned year = static_cast<unsigned>(now.tm_year + 1900) % 10000u;
    const unsigned month = static_cast<unsigned>(now.tm_mon + 1) % 100u;
    const unsigned day = static_cast<unsigned>(now.tm_mday) % 100u;
    const unsigned hour = static_cast<unsigned>(now.tm_hour) % 100u;
    const unsigned minute = static_cast<unsigned>(now.tm_min) % 100u;
    if (suffix == 0) {
        snprintf(gPidTuneFileName, sizeof(gPidTuneFileName), "MainPid %02u-%02u-%02u %02u-%02u.txt", year,
                 month, day, hour, minute);
    } else {
        snprintf(gPidTuneFileName, sizeof(gPidTuneFileName), "MainPid %02u-%02u-%02u %02u-%02u-%u.txt", year,
                 month, day, hour, minute, static_cast<unsigned>(suffix % 1000u));
    }
}

// Creates the recording's file under a name no older file has. FX_SUCCESS, or the failing status.
UINT createNewFile(const struct tm& now) {
    // Tries the plain name, then suffixes "-2" through "-100" (suffix + 1), 100 names in all. The
    // first status other than "already created", success or a real failure, ends the search.
    for (uint32_t suffix = 0; suffix <= PID_TUNE_FILE_NAME_SUFFIXES; ++suffix) {
        buildFileName(now, suffix == 0 ? 0u : suffix + 1u);
        const UINT status = fx_file_create(media, gPidTuneFileName);
        if (status != FX_ALREADY_CREATED) {
            return status;
        }
    }
    return FX_ALREADY_CREATED;
}

// First save of a recording: the new file, named after the recording's start, with its two header
// lines, left open. False when the save ends here (counted); `open` tells whether the file must
// still be closed.
bool startFile(bool& open) {
    struct tm start;
    // The recording start is kept as seconds since 2017; adding the offset gives the Unix seconds
    // the calendar conversion takes.
    PopulateTimeDateFromUtc(&start, static_cast<int64_t>(mRecordingStart) + RTC_UNIX_SECONDS_AT_2017);
    // A failed clock sync is counted, but the file is still created.
    if (FileXSyncSystemClockFromRtc() != FX_SUCCESS) {
        countFailure();
    }
    if (createNewFile(start) != FX_SUCCESS ||
        fx_file_open(media, &mTuneFile, gPidTuneFileName, FX_OPEN_FOR_WRITE) != FX_SUCCESS) {
        countFailure();
        return false;
    }
    // Set as soon as the open succeeds, so that the caller closes the file even if the header
    // writes fail.
    open = true;
    snprintf(mTuneLine, sizeof(mTuneLine), "TLQ tuning Main --- I = %7.4f  P = %7.4f, D = %7.4f \r\n",
             static_cast<double>(gRamConfig.MainTemp_K_I), static_cast<double>(gRamConfig.MainTemp_K_P),
             static_cast<double>(gRamConfig.MainTemp_K_D));
    if (fx_file_seek(&mTuneFile, 0) != FX_SUCCESS || writeText(mTuneLine) != FX_SUCCESS ||
        writeText(kColumnLine) != FX_SUCCESS) {
        countFailure();
        return false;
    }
    // This is cleared only after both header lines are written. A failed first save therefore
    // makes the next save create a new file, under a suffixed name if the plain one now exists.
    gIsFirstTuningSave = 0;
    return true;
}

const char* yesNo(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0 ? "Yes" : "No";
}

void writeRecords(const S_PidTuneRecord* records, uint32_t count) {
    // Seeking to the end keeps each save after the header and after earlier saves' lines.
    if (fx_file_relative_seek(&mTuneFile, 0, FX_SEEK_END) != FX_SUCCESS) {
        countFailure();
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const S_PidTuneRecord& r = records[i];
        snprintf(mTuneLine, sizeof(mTuneLine),
                 "%" PRIu32 ", %7.3f, %" PRId32 ", %" PRId32 ", %" PRId32 ", %" PRId32
                 ", %7.3f, %7.3f, %s, %s\r\n",
                 r.Second, static_cast<double>(r.ActualTemp), r.TotalTicks, r.P_Ticks, r.I_Ticks, r.D_Ticks,
                 static_cast<double>(r.PidError), static_cast<double>(r.TempDelta),
                 yesNo(r.StatusFlags, PID_STATUS_DOOR_OPEN), yesNo(r.StatusFlags, PID_STATUS_I_ACCUM_FREEZE));
        // The first failed line ends the save; the rest of the buffer is not written.
        if (writeText(mTuneLine) != FX_SUCCESS) {
            countFailure();
            return;
        }
    }
}

} // namespace

void savePidTuningRecordsToFile(void) {
    // The hand-over marks a buffer that begins a new recording. Its start time is kept for the
    // file name.
    if (gTuneBufferStartsRecording == 1u) {
        gIsFirstTuningSave = 1;
        mRecordingStart = gTuneBufferRecordingStart;
    }
    const S_PidTuneRecord* records = gBufferToSave == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2;
    uint32_t count = gRecordsToSave;
    // The count is capped at the buffer's capacity, so a larger gRecordsToSave never reads past
    // the buffer.
    if (count > PID_TUNE_BUFFER_CAPACITY) {
        count = PID_TUNE_BUFFER_CAPACITY;
    }
    bool open = false;
    bool ready = false;
    // With no media the save is counted as failed, but it still runs the hand-back below.
    if (media == nullptr) {
        countFailure();
    } else if (gIsFirstTuningSave == 1u) {
        ready = startFile(open);
    } else if (fx_file_open(media, &mTuneFile, gPidTuneFileName, FX_OPEN_FOR_WRITE) != FX_SUCCESS) {
        countFailure();
    } else {
        open = true;
        ready = true;
    }
    if (ready) {
        writeRecords(records, count);
    }
    if (open && fx_file_close(&mTuneFile) != FX_SUCCESS) {
        countFailure();
    }
    if (media != nullptr && fx_media_flush(media) != FX_SUCCESS) {
        countFailure();
    }
    // The gate is released and the buffer given back on every path, so the control thread is never
    // left waiting.
    gNvRamUseState = NV_RAM_NORMAL_USE;
    PidTuneSaveFinished();
}
