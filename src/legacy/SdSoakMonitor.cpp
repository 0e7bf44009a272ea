// The soak monitor of normal logging (service 474): its state survives reboots in the
// configuration's spare words. In this release nothing starts it; a soak state restored from the
// spare words turns into a pending start, which the first soak pass without a ready FAT card
// fails and records.
#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"

// Tracks a soak run of normal logging by comparing the SD card service's failure counters against
// baselines taken at the start, and watches that minute records keep arriving. State moves through
// pending, running, stopped or failed; the per-pass call serviceSdSoak drives it, and
// recordSdSoakLogCompletion feeds it from the log queue. Every change of state is mirrored into
// eight spare configuration words by persistSdSoakState. restoreSdSoakState reads those words at
// boot and turns an interrupted run back into a pending start. On a ready card, checkpoint and
// final result files record the figures as one JSON line.
S_SdSoakStatus gSdSoakStatus;
volatile bool gSdSoakStopRequested;
uint32_t gSdSoakDroppedBaseline;
uint32_t gSdSoakMirrorABaseline;
uint32_t gSdSoakMirrorBBaseline;
uint32_t gSdSoakIoBaseline;

namespace {

// Returned by SdCardStartSoakMonitor on every call.
constexpr uint32_t kRefused = 0x1Du;
constexpr uint32_t kSecondsPerMinute = 60;

// Words of the soak record.
enum SoakWord : uint32_t {
    kWordMagic = 0,
    kWordState = 1,
    kWordRunId = 2,
    kWordStart = 3,
    // One word serves both times: the end time once the soak is stopped or failed, otherwise the
    // last checkpoint time.
    kWordCheckpointOrEnd = 4,
    kWordMinuteRecords = 5,
    kWordFirstFailure = 6,
    kWordResetCount = 7,
};

FX_FILE mSoakFile;
// Shared by every status file write; 512 bytes holds the at most 511 characters that
// sdSoakStatusLine allows, plus its terminating zero.
char mSoakLine[512];

bool cardIsReadyFatVolume(void) {
    return gSdCardState == SD_CARD_STATE_READY;
}

bool stoppedOrFailed(uint32_t state) {
    return state == SD_SOAK_STOPPED || state == SD_SOAK_FAILED;
}

// The status file "\SKnnnnn.CHK" (a checkpoint) or "\SKnnnnn.RES" (the final result), whole.
uint32_t writeSoakFile(const char* result, bool final) {
    // Room for "\SK", five or more digits of the run number, the dot, a three-letter extension and
    // the zero; run 42 gives "\SK00042.CHK".
    char path[24];
    (void)snprintf(path, sizeof(path), "\\SK%05lu.%s", static_cast<unsigned long>(gSdSoakStatus.RunId),
                   final ? "RES" : "CHK");
    const size_t length = sdSoakStatusLine(result, mSoakLine, sizeof(mSoakLine));
    // A line that does not fit is refused before the card is touched.
    if (length == 0) {
        return FX_BUFFER_ERROR;
    }
    UINT status = fx_file_create(sdCard_ptr, path);
    if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
        return status;
    }
    status = fx_file_open(sdCard_ptr, &mSoakFile, path, FX_OPEN_FOR_WRITE);
    if (status != FX_SUCCESS) {
        return status;
    }
    status = fx_file_truncate(&mSoakFile, 0);
    if (status == FX_SUCCESS) {
        status = fx_file_write(&mSoakFile, mSoakLine, static_cast<ULONG>(length));
    }
    // The file is closed even after a failed truncate or write; the close status only replaces a
    // success, so the first failure is what is returned.
    const UINT close = fx_file_close(&mSoakFile);
    if (status == FX_SUCCESS) {
        status = close;
    }
    // The media is flushed only when the whole write and close succeeded.
    return status == FX_SUCCESS ? fx_media_flush(sdCard_ptr) : status;
}

void failSdSoak(uint32_t status) {
    // Refreshes the counters first, so the persisted and written figures are those at the moment
    // of failure.
    updateSdSoakStatus();
    if (gSdSoakStatus.FirstFailureStatus == 0) {
        gSdSoakStatus.FirstFailureStatus = status;
    }
    gSdSoakStatus.LastStatus = status;
    gSdSoakStatus.EndTimestamp = gSeconds2017;
    gSdSoakStatus.State = SD_SOAK_FAILED;
    // The failure is persisted even without a card; only the result file needs a ready FAT volume.
    persistSdSoakState();
    if (cardIsReadyFatVolume()) {
        (void)writeSoakFile("FAIL", true);
    }
}

void startSoak(void) {
    if (!cardIsReadyFatVolume()) {
        failSdSoak(SD_SOAK_FAIL_MEDIA_UNAVAILABLE);
        return;
    }
    // Baselines make every failure count start at zero for this run, since updateSdSoakStatus
    // reports differences from them.
    gSdSoakDroppedBaseline = gSdLogRecordsDropped;
    gSdSoakMirrorABaseline = gSdLogMirrorAFailures;
    gSdSoakMirrorBBaseline = gSdLogMirrorBFailures;
    gSdSoakIoBaseline = gSdCardIoFailures;
    // Starting both timestamps now makes the log timeout and the hourly checkpoint count from the
    // start.
    gSdSoakStatus.LastCheckpointTimestamp = gSeconds2017;
    gSdSoakStatus.LastMinuteRecordTimestamp = gSeconds2017;
    gSdSoakStatus.State = SD_SOAK_RUNNING;
    updateSdSoakStatus();
    const uint32_t status = writeSoakFile("RUNNING", false);
    // The running state is persisted whatever the file write returned; on a write failure
    // failSdSoak then persists again as failed.
    persistSdSoakState();
    if (status != FX_SUCCESS) {
        failSdSoak(status);
    }
}

void stopSoak(void) {
    // Cleared first, so the request is consumed even when the stop itself ends as a failure.
    gSdSoakStopRequested = false;
    gSdSoakStatus.EndTimestamp = gSeconds2017;
    gSdSoakStatus.State = SD_SOAK_STOPPED;
    if (!cardIsReadyFatVolume()) {
        // Without a ready card the stop is recorded as a failure with SD_SOAK_STOP_MEDIA_NOT_READY
        // instead of the stopped state set just above.
        failSdSoak(SD_SOAK_STOP_MEDIA_NOT_READY);
        return;
    }
    const uint32_t status = writeSoakFile("STOPPED", true);
    if (status != FX_SUCCESS) {
        failSdSoak(status);
        return;
    }
    persistSdSoakState();
}

void serviceRunningSoak(void) {
    updateSdSoakStatus();
    S_SdSoakStatus& s = gSdSoakStatus;
    const uint32_t now = gSeconds2017;
    // The checks run in this order and at most one acts per pass: a stop request wins over every
    // failure, and a checkpoint is written only when nothing failed.
    if (gSdSoakStopRequested) {
        stopSoak();
    } else if (!cardIsReadyFatVolume()) {
        failSdSoak(SD_SOAK_FAIL_MEDIA_UNAVAILABLE);
    } else if (s.RecordsDropped != 0) {
        failSdSoak(SD_SOAK_FAIL_RECORD_DROPPED);
    } else if (s.MirrorAFailures != 0) {
        failSdSoak(SD_SOAK_FAIL_MIRROR_A);
    } else if (s.MirrorBFailures != 0) {
        failSdSoak(SD_SOAK_FAIL_MIRROR_B);
    } else if (s.IoFailures != 0) {
        failSdSoak(SD_SOAK_FAIL_IO);
    } else if (now - s.LastMinuteRecordTimestamp > SD_SOAK_LOG_TIMEOUT_SECONDS) {
        failSdSoak(SD_SOAK_FAIL_LOG_TIMEOUT);
    } else if (now - s.LastCheckpointTimestamp >= SD_SOAK_CHECKPOINT_SECONDS) {
        s.LastCheckpointTimestamp = now;
        const uint32_t status = writeSoakFile("RUNNING", false);
        persistSdSoakState();
        if (status != FX_SUCCESS) {
            failSdSoak(status);
        }
    }
}

} // namespace

const char* sdSoakStateName(uint32_t state) {
    static const char* const kNames[] = {"Idle", "Start pending", "Running", "Stopped", "Failed"};
    // The names follow E_SdSoakState's values 0 to 4 in order.
    return state < sizeof(kNames) / sizeof(kNames[0]) ? kNames[state] : "Unknown";
}

void persistSdSoakState(void) {
    uint32_t* words = gRamConfig.Log_Spares;
    // The words are shared: a record of another owner stays as it is.
    if (words[kWordMagic] != SD_SOAK_PERSIST_MAGIC && words[kWordMagic] != 0) {
        return;
    }
    const S_SdSoakStatus& s = gSdSoakStatus;
    words[kWordMagic] = SD_SOAK_PERSIST_MAGIC;
    words[kWordState] = s.State;
    words[kWordRunId] = s.RunId;
    words[kWordStart] = s.StartTimestamp;
    words[kWordCheckpointOrEnd] = stoppedOrFailed(s.State) ? s.EndTimestamp : s.LastCheckpointTimestamp;
    words[kWordMinuteRecords] = s.MinuteRecordsCompleted;
    words[kWordFirstFailure] = s.FirstFailureStatus;
    words[kWordResetCount] = s.ResetCount;
    // Only flags the configuration for saving; the save itself happens elsewhere.
    gIsSaveConfigToEeprom = 1;
}

void updateSdSoakStatus(void) {
    S_SdSoakStatus& s = gSdSoakStatus;
    // Once a stopped or failed soak has an end time, elapsed minutes freeze at that time instead
    // of following the clock.
    const uint32_t now = stoppedOrFailed(s.State) && s.EndTimestamp != 0 ? s.EndTimestamp : gSeconds2017;
    // Whole minutes, rounded down: a start at 1000 and now at 1150 give 2; a clock before the
    // start gives 0.
    s.MinutesElapsed = now >= s.StartTimestamp ? (now - s.StartTimestamp) / kSecondsPerMinute : 0;
    // Unsigned differences still count correctly when a service counter has wrapped past its
    // baseline.
    s.RecordsDropped = gSdLogRecordsDropped - gSdSoakDroppedBaseline;
    s.MirrorAFailures = gSdLogMirrorAFailures - gSdSoakMirrorABaseline;
    s.MirrorBFailures = gSdLogMirrorBFailures - gSdSoakMirrorBBaseline;
    s.IoFailures = gSdCardIoFailures - gSdSoakIoBaseline;
    s.LastStatus = gSdCardLastStatus;
}

void restoreSdSoakState(void) {
    memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
    // The continuous run's block is cleared here too, before anything is restored.
    memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    const uint32_t* words = gRamConfig.Log_Spares;
    // A missing magic or a state beyond SD_SOAK_FAILED leaves the soak idle with both blocks
    // cleared.
    if (words[kWordMagic] != SD_SOAK_PERSIST_MAGIC || words[kWordState] > SD_SOAK_FAILED) {
        return;
    }
    S_SdSoakStatus& s = gSdSoakStatus;
    s.State = static_cast<uint8_t>(words[kWordState] & 0xFFu);
    s.RunId = words[kWordRunId];
    s.StartTimestamp = words[kWordStart];
    s.MinuteRecordsCompleted = words[kWordMinuteRecords];
    s.FirstFailureStatus = words[kWordFirstFailure];
    s.ResetCount = words[kWordResetCount];
    // An interrupted soak counts one more reset and comes back as a pending start, which the next
    // serviceSdSoak pass tries to start again.
    if (s.State == SD_SOAK_START_PENDING || s.State == SD_SOAK_RUNNING) {
        s.LastCheckpointTimestamp = words[kWordCheckpointOrEnd];
        s.ResetCount = s.ResetCount + 1u;
        s.State = SD_SOAK_START_PENDING;
        persistSdSoakState();
    } else {
        s.EndTimestamp = words[kWordCheckpointOrEnd];
        // The baselines are not kept in the words, so these figures are differences from whatever
        // the baselines hold at boot.
        updateSdSoakStatus();
    }
}

void serviceSdSoak(void) {
    if (gSdSoakStatus.State == SD_SOAK_START_PENDING) {
        // A pending soak goes to startSoak, which does not look at the stop flag; a stop request
        // is only acted on once the soak is running.
        startSoak();
    } else if (gSdSoakStatus.State == SD_SOAK_RUNNING) {
        serviceRunningSoak();
    }
}

void recordSdSoakLogCompletion(const S_LogRecord* record, uint32_t outcome) {
    // Only a running soak counts records, and only records whose start code is STRT.
    if (gSdSoakStatus.State != SD_SOAK_RUNNING || record == nullptr || record->Start != STRT) {
        return;
    }
    if (outcome != 0) {
        // A non-zero storing outcome becomes the soak's failure status as it is.
        failSdSoak(outcome);
        return;
    }
    gSdSoakStatus.MinuteRecordsCompleted = gSdSoakStatus.MinuteRecordsCompleted + 1u;
    // The record's own time, not the clock, feeds the log timeout check in serviceRunningSoak.
    gSdSoakStatus.LastMinuteRecordTimestamp = record->JrwTimeStamp;
}

uint32_t SdCardStartSoakMonitor(void) {
    return kRefused;
}

void SdCardStopSoakMonitor(void) {
    const uint8_t state = gSdSoakStatus.State;
    // Sets only the flag; serviceRunningSoak does the stop on its next pass.
    if (state == SD_SOAK_START_PENDING || state == SD_SOAK_RUNNING) {
        gSdSoakStopRequested = true;
    }
}

void SdCardGetSoakMonitorStatus(S_SdSoakStatus* out) {
    if (out != nullptr) {
        *out = gSdSoakStatus;
    }
}

size_t sdSoakStatusLine(const char* result, char* out, size_t size) {
    const S_SdSoakStatus& s = gSdSoakStatus;
    const int n = snprintf(
        out, size,
        "{\"result\":\"%s\",\"run\":%lu,\"state\":%lu,\"start_timestamp\":%lu,\"last_checkpoint_timestamp\":%"
        "lu,"
        "\"end_timestamp\":%lu,\"minutes_elapsed\":%lu,\"minute_records_completed\":%lu,\"records_dropped\":%"
        "lu,"
        "\"mirror_a_failures\":%lu,\"mirror_b_failures\":%lu,\"io_failures\":%lu,\"first_failure_status\":%"
        "lu,"
        "\"last_status\":%lu,\"reset_count\":%lu,\"last_minute_record_timestamp\":%lu}\r\n",
        result, static_cast<unsigned long>(s.RunId), static_cast<unsigned long>(s.State),
        static_cast<unsigned long>(s.StartTimestamp), static_cast<unsigned long>(s.LastCheckpointTimestamp),
        static_cast<unsigned long>(s.EndTimestamp), static_cast<unsigned long>(s.MinutesElapsed),
        static_cast<unsigned long>(s.MinuteRecordsCompleted), static_cast<unsigned long>(s.RecordsDropped),
        static_cast<unsigned long>(s.MirrorAFailures), static_cast<unsigned long>(s.MirrorBFailures),
        static_cast<unsigned long>(s.IoFailures), static_cast<unsigned long>(s.FirstFailureStatus),
        static_cast<unsigned long>(s.LastStatus), static_cast<unsigned long>(s.ResetCount),
        static_cast<unsigned long>(s.LastMinuteRecordTimestamp));
    // A formatting error or a line cut short by `size` gives 0, which writeSoakFile treats as a
    // buffer error.
    return n > 0 && static_cast<size_t>(n) < size ? static_cast<size_t>(n) : 0;
}
