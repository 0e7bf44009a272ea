// The retired endurance evaluator: a month of synthetic minute records (44,640) written one per
// pass to two mirror trees of hour files, and at the checkpoints (1, 2 and 7 days of records and
// the end) every pair not verified yet read back and compared, then the volume checked. Its steps
// run only while the card is a ready FAT volume, which this release never keeps, and nothing
// starts it (a pending start is refused).
#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"

namespace {

// Records after which the written part is verified (besides the target).
constexpr uint32_t kCheckpoints[] = {1440u, 2880u, 10080u};
// Sizes the single result line that sdEvaluatorResultLine fills; a line that would need more is
// reported as length 0, and writeEvaluatorResult then refuses to write it.
constexpr size_t kResultChars = 384; // 383 characters and the terminating zero
constexpr size_t kDirectoryChars = 16;
constexpr size_t kPathChars = 32;

// Shared output buffer of writeEvaluatorResult, rebuilt on every call, so each result file holds
// only the line of that call.
char mResultLine[kResultChars];
// Reused by every writeEvaluatorRecord call and refilled before both mirror appends, so the two
// mirrors receive identical bytes.
S_LogRecord mEvaluatorRecord;

// Every step of the evaluator, including writing the FAIL result, is gated on this state.
bool cardIsReadyFatVolume(void) {
    return gSdCardState == SD_CARD_STATE_READY;
}

// True at each fixed checkpoint and at or beyond the target, so reaching the target also triggers
// a final verification; e.g. with a target of 5000, the counts 1440, 2880 and 5000 switch to
// verifying and 3000 does not.
bool atCheckpoint(uint32_t records) {
    for (const uint32_t checkpoint : kCheckpoints) {
        if (records == checkpoint) {
            return true;
        }
    }
    return records >= gSdEvaluatorStatus.RecordsTarget;
}

// Appends the record to one mirror's file; the status.
uint32_t appendToMirror(const S_LogRecord* record, char mirror, uint32_t file_index) {
    char directory[kDirectoryChars];
    char path[kPathChars];
    if (!evaluatorFileName(gSdEvaluatorStatus.RunId, mirror, file_index, directory, sizeof(directory), path,
                           sizeof(path))) {
        // A name that does not fit is reported as an invalid name instead of writing to a
        // shortened path.
        return FX_INVALID_NAME;
    }
    return appendLogAtPath(record, directory, path);
}

// Records the end free space and tick, then writes the PASS result; the state becomes passed only
// after that file is written, otherwise the run ends failed at the current record count.
void passEvaluator(void) {
    S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    (void)sdRetiredFreeBytes(&s.EndFreeBytes);
    s.EndTick = static_cast<uint32_t>(tx_time_get());
    const uint32_t status = writeEvaluatorResult("PASS");
    if (status != FX_SUCCESS) {
        // A pass nobody can read on the card is no pass.
        failEvaluator(s.RecordsWritten, status);
        return;
    }
    s.State = SD_EVALUATOR_PASSED;
}

} // namespace

// Builds the mirror directory and hour-file path of one file index; with run 7 and index 25 the
// directory is \EV00007 plus the mirror character, and the path adds \D01H01.KVG, from the
// quotient and remainder of 25 by 24.
bool evaluatorFileName(uint32_t run, char mirror, uint32_t file_index, char* directory, size_t directory_size,
                       char* path, size_t path_size) {
    const int d = snprintf(directory, directory_size, "\\EV%05lu%c", static_cast<unsigned long>(run), mirror);
    // snprintf returns the length it wanted, so a value at or above the buffer size means the name
    // was cut; that case and an encoding error return false.
    if (d <= 0 || static_cast<size_t>(d) >= directory_size) {
        return false;
    }
    const int p =
        snprintf(path, path_size, "%s\\D%02luH%02lu.KVG", directory,
                 static_cast<unsigned long>(file_index / 24u), static_cast<unsigned long>(file_index % 24u));
    // The same truncation test for the full path, which must hold the directory and the file name.
    return p > 0 && static_cast<size_t>(p) < path_size;
}

// Writes record number RecordsWritten to both mirrors in one pass; the count advances only when
// both appends succeed, so a failed record is the one reported as failing.
void writeEvaluatorRecord(void) {
    S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    const uint32_t sequence = s.RecordsWritten;
    // Consecutive records share one file index, so each file is filled in order before the next is
    // started.
    const uint32_t file_index = sequence / SD_EVALUATOR_RECORDS_PER_FILE;
    // The record time is the sequence in minutes, e.g. record 90 carries 5400 seconds; the
    // verifier checks exactly this when minute_times is set.
    sdRetiredTestRecord(&mEvaluatorRecord, SD_EVALUATOR_TEST_MAGIC, sequence, sequence * 60u);
    const ULONG start = tx_time_get();
    const uint32_t a = appendToMirror(&mEvaluatorRecord, LEGACY_LOG_MIRROR_A, file_index);
    const uint32_t b = appendToMirror(&mEvaluatorRecord, LEGACY_LOG_MIRROR_B, file_index);
    // Times both appends together; unsigned subtraction keeps the span right across a wrap of the
    // tick counter.
    const uint32_t ticks = static_cast<uint32_t>(tx_time_get() - start);
    if (ticks > s.MaxRecordWriteTicks) {
        s.MaxRecordWriteTicks = ticks;
    }
    // Mirror B is still attempted after A fails, so each mirror's failure counter reflects its own
    // append.
    if (a != FX_SUCCESS) {
        gSdLogMirrorAFailures = gSdLogMirrorAFailures + 1u;
    }
    if (b != FX_SUCCESS) {
        gSdLogMirrorBFailures = gSdLogMirrorBFailures + 1u;
    }
    // Mirror A's status is reported when both failed.
    if (a != FX_SUCCESS || b != FX_SUCCESS) {
        failEvaluator(sequence, a != FX_SUCCESS ? a : b);
        return;
    }
    s.RecordsWritten = sequence + 1u;
    s.LastStatus = FX_SUCCESS;
    // Verification starts only after the write that reaches a checkpoint has succeeded.
    if (atCheckpoint(s.RecordsWritten)) {
        s.State = SD_EVALUATOR_VERIFYING;
    }
}

// Compares one written mirror pair against the synthetic records expected in it; failing_sequence
// starts at the file's first record, so a naming or open failure still names a record.
uint32_t verifyEvaluatorMirrorPair(uint32_t file_index, uint32_t* failing_sequence) {
    char directory[kDirectoryChars];
    char path_a[kPathChars];
    char path_b[kPathChars];
    *failing_sequence = file_index * SD_EVALUATOR_RECORDS_PER_FILE;
    const uint32_t run = gSdEvaluatorStatus.RunId;
    if (!evaluatorFileName(run, LEGACY_LOG_MIRROR_A, file_index, directory, sizeof(directory), path_a,
                           sizeof(path_a)) ||
        !evaluatorFileName(run, LEGACY_LOG_MIRROR_B, file_index, directory, sizeof(directory), path_b,
                           sizeof(path_b))) {
        return FX_INVALID_NAME;
    }
    // Passes true, so every record's time must equal its sequence in minutes, as
    // writeEvaluatorRecord wrote it.
    return sdRetiredVerifyMirrorPair(path_a, path_b, SD_EVALUATOR_RECORDS_PER_FILE, SD_EVALUATOR_TEST_MAGIC,
                                     file_index * SD_EVALUATOR_RECORDS_PER_FILE, true, failing_sequence);
}

// Does one unit of verification per pass: one mirror pair, or, once every full pair is checked,
// the media check and then the checkpoint or final result.
void verifyEvaluatorSlice(void) {
    S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    // Integer division leaves out the file still being filled; it is verified at a later
    // checkpoint once complete.
    const uint32_t pairs_written = s.RecordsWritten / SD_EVALUATOR_RECORDS_PER_FILE;
    // FilesVerified counts files, two per pair, so halving it gives the index of the next pair to
    // check.
    const uint32_t pairs_verified = s.FilesVerified / 2u;
    if (pairs_verified < pairs_written) {
        uint32_t failing = 0;
        const uint32_t status = verifyEvaluatorMirrorPair(pairs_verified, &failing);
        if (status != FX_SUCCESS) {
            failEvaluator(failing, status);
            return;
        }
        // Adding two moves the next pass on to the following pair; a failed pair leaves the counts
        // unchanged.
        s.FilesVerified = s.FilesVerified + 2u;
        s.MirrorRecordsVerified = s.MirrorRecordsVerified + 2u * SD_EVALUATOR_RECORDS_PER_FILE;
        return;
    }
    uint32_t errors = 0;
    const uint32_t check = sdRetiredMediaCheck(&errors);
    s.MediaCheckErrors = errors;
    // Either a failing check call or any reported error ends the run, and the call's own status is
    // preferred as the failure status.
    if (check != FX_SUCCESS || errors != 0) {
        failEvaluator(s.RecordsWritten, check != FX_SUCCESS ? check : SD_EVALUATOR_FAIL_MEDIA_CHECK);
        return;
    }
    // At or beyond the target the run ends here; otherwise a CHECKPOINT result is written and
    // writing resumes.
    if (s.RecordsWritten >= s.RecordsTarget) {
        passEvaluator();
        return;
    }
    const uint32_t status = writeEvaluatorResult("CHECKPOINT");
    if (status != FX_SUCCESS) {
        failEvaluator(s.RecordsWritten, status);
        return;
    }
    s.State = SD_EVALUATOR_WRITING;
}

// Formats the status block as one JSON object line ending in CR LF and returns its length, or 0
// when snprintf fails or the line would be cut.
size_t sdEvaluatorResultLine(const char* result, char* out, size_t size) {
    const S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    // The 64-bit free-byte counts are turned into decimal text first because the other fields go
    // through unsigned long conversions; 24 characters hold the 20 digits of the largest value and
    // the terminator.
    char start_free[24];
    char end_free[24];
    (void)evaluatorUint64ToDecimal(s.StartFreeBytes, start_free, sizeof(start_free));
    (void)evaluatorUint64ToDecimal(s.EndFreeBytes, end_free, sizeof(end_free));
    const int n = snprintf(
        out, size,
        "{\"result\":\"%s\",\"run\":%lu,\"records_written\":%lu,\"records_target\":%lu,"
        "\"mirror_records_verified\":%lu,\"files_verified\":%lu,\"first_failure_sequence\":%lu,"
        "\"first_failure_status\":%lu,\"media_check_errors\":%lu,\"start_free_bytes\":%s,\"end_free_bytes\":%"
        "s,"
        "\"max_record_write_ticks\":%lu}\r\n",
        result, static_cast<unsigned long>(s.RunId), static_cast<unsigned long>(s.RecordsWritten),
        static_cast<unsigned long>(s.RecordsTarget), static_cast<unsigned long>(s.MirrorRecordsVerified),
        static_cast<unsigned long>(s.FilesVerified), static_cast<unsigned long>(s.FirstFailureSequence),
        static_cast<unsigned long>(s.FirstFailureStatus), static_cast<unsigned long>(s.MediaCheckErrors),
        start_free, end_free, static_cast<unsigned long>(s.MaxRecordWriteTicks));
    return n > 0 && static_cast<size_t>(n) < size ? static_cast<size_t>(n) : 0;
}

// Rewrites the run's result file, e.g. \EV00007.RESULT for run 7, with the current line, replacing
// the previous result.
uint32_t writeEvaluatorResult(const char* result) {
    char path[kPathChars];
    const int p = snprintf(path, sizeof(path), "\\EV%05lu.RESULT",
                           static_cast<unsigned long>(gSdEvaluatorStatus.RunId));
    const size_t length = sdEvaluatorResultLine(result, mResultLine, sizeof(mResultLine));
    // Returns a buffer error without touching the card when the path or the line does not fit.
    if (p <= 0 || static_cast<size_t>(p) >= sizeof(path) || length == 0) {
        return FX_BUFFER_ERROR;
    }
    return sdRetiredWriteWholeFile(path, mResultLine, static_cast<uint32_t>(length));
}

void failEvaluator(uint32_t sequence, uint32_t status) {
    S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    // The failing sequence and status are recorded only while FirstFailureStatus is still zero;
    // later calls update just LastStatus.
    if (s.FirstFailureStatus == 0) {
        s.FirstFailureSequence = sequence;
        s.FirstFailureStatus = status;
    }
    s.LastStatus = status;
    s.State = SD_EVALUATOR_FAILED;
    // The system error bit is set on every failure, whether or not the FAIL result can be written.
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    // The FAIL write is attempted only on a ready card, and its status is discarded, so a failed
    // write does not lead back into failEvaluator.
    if (cardIsReadyFatVolume()) {
        (void)writeEvaluatorResult("FAIL");
    }
}

// Writing and verifying are the only states in which serviceSdEvaluator does work.
bool sdEvaluatorWorking(void) {
    const uint8_t state = gSdEvaluatorStatus.State;
    return state == SD_EVALUATOR_WRITING || state == SD_EVALUATOR_VERIFYING;
}

// Advances the run by one step per call: one record while writing, one verification slice while
// verifying; other states and a card that is not ready do nothing.
void serviceSdEvaluator(void) {
    if (!cardIsReadyFatVolume()) {
        return;
    }
    if (gSdEvaluatorStatus.State == SD_EVALUATOR_WRITING) {
        writeEvaluatorRecord();
    } else if (gSdEvaluatorStatus.State == SD_EVALUATOR_VERIFYING) {
        verifyEvaluatorSlice();
    }
}
