// Files of the retired test services on a ready FAT card: their synthetic records, whole files
// written anew, the check of a mirror pair of record files, deletions, free space, the media check
// and the decimal text of 64-bit counts.
#include <string.h>

#include "bsp_sdram_section.h"
#include "chamber/ChamberTemperature.h"
#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"

namespace {

// Scratch memory handed to fx_media_check together with its size.
TLQ_SDRAM_ARRAY(UCHAR, gSdMediaCheckBuffer, SD_MEDIA_CHECK_BUFFER_SIZE, ".tlq_media_check");

FX_FILE mWholeFile;
// One handle per mirror; both stay open together during a pair check.
FX_FILE mPairFile[2];

// The Start and End markers, magic, sequence and its complement must match; the time is checked
// only when minute_times is set, as sequence * 60 seconds.
bool signatureHolds(const S_LogRecord& r, uint32_t magic, uint32_t sequence, bool minute_times) {
    return r.Start == STRT && r.End == ENDR && r.Spares[0] == magic && r.Spares[1] == sequence &&
           r.Spares[2] == ~sequence && (!minute_times || r.JrwTimeStamp == sequence * 60u);
}

} // namespace

// Fills an ordinary log record from the live chamber reading, set point, event flags and
// configuration, then stamps the signature into the first three spares.
void sdRetiredTestRecord(S_LogRecord* record, uint32_t magic, uint32_t sequence, uint32_t seconds2017) {
    const S_ChamberTemperature chamber = ChamberTemperatureGet();
    AppLogRecordFill(record, STRT, seconds2017, gRamConfig.MainTemp_SetPoint, AppLogRecordTempFor(&chamber),
                     gCurrentEventFlags, gCurrentSystemConfig);
    record->Spares[0] = magic;
    record->Spares[1] = sequence;
    record->Spares[2] = ~sequence;
}

// Replaces the file's contents: an existing file is reopened and truncated to zero, so a shorter
// write leaves no old tail.
uint32_t sdRetiredWriteWholeFile(const char* path, const void* bytes, uint32_t length) {
    UINT status = fx_file_create(sdCard_ptr, path);
    if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
        return status;
    }
    status = fx_file_open(sdCard_ptr, &mWholeFile, path, FX_OPEN_FOR_WRITE);
    if (status != FX_SUCCESS) {
        return status;
    }
    status = fx_file_truncate(&mWholeFile, 0);
    if (status == FX_SUCCESS) {
        status = fx_file_write(&mWholeFile, bytes, length);
    }
    // The file is closed even after a failed truncate or write; the close status counts only when
    // the earlier steps succeeded.
    const UINT close = fx_file_close(&mWholeFile);
    if (status == FX_SUCCESS) {
        status = close;
    }
    // The media is flushed only on success.
    return status == FX_SUCCESS ? fx_media_flush(sdCard_ptr) : status;
}

// Compares two mirror files record by record; on failure failing_sequence names the record being
// checked, or the first record when opening or the size check fails.
uint32_t sdRetiredVerifyMirrorPair(const char* path_a, const char* path_b, uint32_t records, uint32_t magic,
                                   uint32_t first_sequence, bool minute_times, uint32_t* failing_sequence) {
    *failing_sequence = first_sequence;
    UINT status = fx_file_open(sdCard_ptr, &mPairFile[0], path_a, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        return status;
    }
    status = fx_file_open(sdCard_ptr, &mPairFile[1], path_b, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        (void)fx_file_close(&mPairFile[0]);
        return status;
    }
    // Computed in 64 bits so the product cannot wrap; both files must be exactly this size.
    const ULONG64 bytes = ULONG64{records} * sizeof(S_LogRecord);
    if (mPairFile[0].fx_file_current_file_size != bytes || mPairFile[1].fx_file_current_file_size != bytes) {
        status = FX_FILE_CORRUPT;
    }
    // The loop stops at the first failure, since it runs only while the status is success.
    for (uint32_t i = 0; i < records && status == FX_SUCCESS; ++i) {
        S_LogRecord a;
        S_LogRecord b;
        ULONG got_a = 0;
        ULONG got_b = 0;
        *failing_sequence = first_sequence + i;
        status = fx_file_read(&mPairFile[0], &a, sizeof(a), &got_a);
        if (status == FX_SUCCESS) {
            status = fx_file_read(&mPairFile[1], &b, sizeof(b), &got_b);
        }
        // An end of file or a short read inside a file of the right size is treated as corruption.
        if (status == FX_END_OF_FILE ||
            (status == FX_SUCCESS && (got_a != sizeof(a) || got_b != sizeof(b)))) {
            status = FX_FILE_CORRUPT;
        }
        // The pair must be byte-identical and carry the expected signature for its sequence.
        if (status == FX_SUCCESS &&
            (memcmp(&a, &b, sizeof(a)) != 0 || !signatureHolds(a, magic, first_sequence + i, minute_times))) {
            status = FX_FILE_CORRUPT;
        }
    }
    (void)fx_file_close(&mPairFile[1]);
    (void)fx_file_close(&mPairFile[0]);
    return status;
}

uint32_t sdRetiredDeleteFile(const char* path) {
    // Treating these as success makes deleting an already removed file succeed.
    const UINT status = fx_file_delete(sdCard_ptr, path);
    // No such file, or not even its directory.
    return status == FX_NOT_FOUND || status == FX_INVALID_PATH ? FX_SUCCESS : status;
}

// On failure *bytes is left unchanged.
uint32_t sdRetiredFreeBytes(uint64_t* bytes) {
    ULONG64 free_bytes = 0;
    const UINT status = fx_media_extended_space_available(sdCard_ptr, &free_bytes);
    if (status == FX_SUCCESS) {
        *bytes = free_bytes;
    }
    return status;
}

// The error-correction flag is 0, so FileX reports errors without repairing them; *errors is
// written whatever the status.
uint32_t sdRetiredMediaCheck(uint32_t* errors) {
    ULONG found = 0;
    const UINT status =
        fx_media_check(sdCard_ptr, gSdMediaCheckBuffer, SD_MEDIA_CHECK_BUFFER_SIZE, 0, &found);
    *errors = static_cast<uint32_t>(found);
    return status;
}

// Digits are produced least significant first and then reversed; e.g. 305 gives 5, 0, 3 and writes
// "305" with n = 3, needing a size of at least 4; the do-while makes 0 print as "0", and a null or
// too small out returns 0.
size_t evaluatorUint64ToDecimal(uint64_t value, char* out, size_t size) {
    // Twenty digits hold the largest 64-bit value.
    char digits[20];
    size_t n = 0;
    do {
        digits[n] = static_cast<char>('0' + value % 10u);
        n = n + 1u;
        value = value / 10u;
    } while (value != 0);
    if (out == nullptr || n + 1u > size) {
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i] = digits[n - 1u - i];
    }
    out[n] = '\0';
    return n;
}
