// The export-history fixtures (service 469): a year of synthetic hour files in the hour-file
// layout (both mirrors, 60 records each), generated or deleted one hour per pass while the card is
// a ready FAT volume; only files whose first record carries the fixture's signature with its
// hour's time are deleted. Nothing writes the command word in this release.
#include <string.h>

#include "clock/RtcCalendar.h"
#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"

namespace {

// One record per minute, so each hour file holds 60 records and each generated hour writes 120
// across both mirrors.
constexpr uint32_t kRecordsPerHour = 60;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kHoursPerFlush = 24;
// Spans the fixture hours in seconds; StartTimestamp lies this far before the hour-aligned end
// time.
constexpr uint32_t kYearSeconds = SD_EXPORT_FIXTURE_HOURS * kSecondsPerHour; // 365 days

// Shared by writing and deleting; each use opens and closes it within one call.
FX_FILE mFixtureFile;
// One hour of records, rebuilt on each generating pass and written whole to both mirrors.
S_LogRecord mHour[kRecordsPerHour];

bool cardIsReadyFatVolume(void) {
    return gSdCardState == SD_CARD_STATE_READY;
}

bool running(uint8_t state) {
    return state == SD_EXPORT_FIXTURE_GENERATING || state == SD_EXPORT_FIXTURE_DELETING;
}

// s is the global minute index, e.g. hour 1 minute 5 gives 65; the actual temperature is 20 + (s %
// 21 - 10) / 10, here 65 % 21 = 2 giving 19.2, so values stay between 19.0 and 21.0.
void fixtureRecord(S_LogRecord* r, uint32_t hour_index, uint32_t hour_start, uint32_t minute) {
    const uint32_t s = hour_index * kRecordsPerHour + minute;
    AppLogRecordFill(r, STRT, hour_start + minute * 60u, 20.0f,
                     20.0f + static_cast<float>(static_cast<int32_t>(s % 21u) - 10) / 10.0f, 0,
                     gCurrentSystemConfig);
    r->TargetRh = 50.0f;
    // Humidity follows the same pattern with 11, staying between 49.5 and 50.5; for s = 65, 65 %
    // 11 = 10 gives 50.5.
    r->ActualRh = 50.0f + static_cast<float>(static_cast<int32_t>(s % 11u) - 5) / 10.0f;
    // The signature deleteFixtureFile checks: the magic, the minute index and its bitwise
    // complement.
    r->Spares[0] = SD_EXPORT_FIXTURE_MAGIC;
    r->Spares[1] = s;
    r->Spares[2] = ~s;
}

// Any error reading the attributes, including a missing file, counts as absent.
bool fileExists(const char* path) {
    UINT attributes = 0;
    return fx_file_attributes_read(sdCard_ptr, path, &attributes) == FX_SUCCESS;
}

// Creates the mirror directory when needed and then a new file; fx_file_create fails on an
// existing file, so this call does not overwrite one.
uint32_t writeHourFile(const char* directory, const char* path) {
    UINT status = fx_directory_create(sdCard_ptr, directory);
    if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
        return status;
    }
    status = fx_file_create(sdCard_ptr, path);
    if (status == FX_SUCCESS) {
        status = fx_file_open(sdCard_ptr, &mFixtureFile, path, FX_OPEN_FOR_WRITE);
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    status = fx_file_write(&mFixtureFile, mHour, sizeof(mHour));
    const UINT close = fx_file_close(&mFixtureFile);
    // A write error takes precedence; otherwise the close status is returned.
    return status == FX_SUCCESS ? close : status;
}

// Deletes the hour file when its first record is the fixture's record of that hour.
uint32_t deleteFixtureFile(const char* path, uint32_t hour_start, uint32_t hour_index) {
    // A file that cannot be opened counts as nothing to delete and is not an error.
    if (fx_file_open(sdCard_ptr, &mFixtureFile, path, FX_OPEN_FOR_READ) != FX_SUCCESS) {
        return FX_SUCCESS; // no file
    }
    S_LogRecord first;
    ULONG actual = 0;
    const UINT read = fx_file_read(&mFixtureFile, &first, sizeof(first), &actual);
    (void)fx_file_close(&mFixtureFile);
    // The first record of hour n carries minute index n * 60, e.g. 600 for hour 10, and must also
    // carry the hour's start time; any mismatch leaves the file in place.
    const uint32_t s = hour_index * kRecordsPerHour;
    if (read != FX_SUCCESS || actual != sizeof(first) || first.Spares[0] != SD_EXPORT_FIXTURE_MAGIC ||
        first.Spares[1] != s || first.Spares[2] != ~s || first.JrwTimeStamp != hour_start) {
        return FX_SUCCESS; // not a fixture file: kept
    }
    const UINT status = fx_file_delete(sdCard_ptr, path);
    if (status == FX_SUCCESS) {
        gSdExportFixtureStatus.FilesDeleted = gSdExportFixtureStatus.FilesDeleted + 1u;
    }
    return status;
}

// Hours kept by the trim actions; every other action gets 0, which deletes every fixture hour it
// reaches.
uint32_t keptDays(uint8_t action) {
    return action == SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS   ? 90u
           : action == SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS ? 89u
                                                             : 0u;
}

// Handles hour CurrentHour: computes its start, converts it to calendar time to get both mirrors'
// hour-file paths, then generates or deletes there.
uint32_t serviceHour(S_SdExportFixtureStatus& s) {
    const uint32_t hour_start = s.StartTimestamp + s.CurrentHour * kSecondsPerHour;
    struct tm t;
    // The status times count seconds from 2017, so the offset turns them into Unix time for the
    // calendar conversion.
    PopulateTimeDateFromUtc(&t, static_cast<int64_t>(hour_start) + RTC_UNIX_SECONDS_AT_2017);
    char dir_a[LEGACY_LOG_DIRECTORY_CHARS], dir_b[LEGACY_LOG_DIRECTORY_CHARS];
    char path_a[LEGACY_LOG_PATH_CHARS], path_b[LEGACY_LOG_PATH_CHARS];
    if (!buildLogFileName(dir_a, LEGACY_LOG_MIRROR_A, path_a, &t) ||
        !buildLogFileName(dir_b, LEGACY_LOG_MIRROR_B, path_b, &t)) {
        return FX_INVALID_NAME;
    }
    if (s.State == SD_EXPORT_FIXTURE_GENERATING) {
        // An hour with either mirror already present is skipped entirely, leaving the existing
        // files untouched and HoursWritten unchanged.
        if (fileExists(path_a) || fileExists(path_b)) {
            s.HoursSkipped = s.HoursSkipped + 1u;
            return FX_SUCCESS;
        }
        for (uint32_t m = 0; m < kRecordsPerHour; ++m) {
            fixtureRecord(&mHour[m], s.CurrentHour, hour_start, m);
        }
        // Mirror B is written only after A succeeds.
        uint32_t status = writeHourFile(dir_a, path_a);
        if (status == FX_SUCCESS) {
            status = writeHourFile(dir_b, path_b);
        }
        if (status == FX_SUCCESS) {
            s.HoursWritten = s.HoursWritten + 1u;
            s.RecordsWritten = s.RecordsWritten + 2u * kRecordsPerHour;
        }
        return status;
    }
    const uint32_t keep = keptDays(s.Action);
    // Trims keep hours starting within the last keep days before EndTimestamp; with 90 days that
    // is 7,776,000 seconds, so an hour starting at EndTimestamp - 7,776,000 or later is kept.
    if (keep != 0 && hour_start >= s.EndTimestamp - keep * kSecondsPerDay) {
        return FX_SUCCESS;
    }
    const uint32_t status = deleteFixtureFile(path_a, hour_start, s.CurrentHour);
    // B is tried only when A did not fail; a file kept as not a fixture still counts as success.
    return status == FX_SUCCESS ? deleteFixtureFile(path_b, hour_start, s.CurrentHour) : status;
}

// The end free space is updated only when it can be read; any non-success status ends the action
// as failed.
void finish(S_SdExportFixtureStatus& s, uint32_t status) {
    ULONG64 free_bytes = 0;
    if (fx_media_extended_space_available(sdCard_ptr, &free_bytes) == FX_SUCCESS) {
        s.EndFreeBytes = free_bytes;
    }
    s.LastStatus = status;
    s.State = status == FX_SUCCESS ? SD_EXPORT_FIXTURE_COMPLETE : SD_EXPORT_FIXTURE_FAILED;
}

} // namespace

bool sdExportFixtureWantsPass(void) {
    const uint32_t command = gSdExportFixtureCommand;
    return running(gSdExportFixtureStatus.State) || (command >= SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR &&
                                                     command <= SD_EXPORT_FIXTURE_ACTION_DELETE_ALL);
}

// One call either starts an action from a pending command or services one hour of a running
// action, never both.
void serviceSdExportFixture(void) {
    if (!cardIsReadyFatVolume()) {
        return;
    }
    S_SdExportFixtureStatus& s = gSdExportFixtureStatus;
    const uint32_t command = gSdExportFixtureCommand;
    if (!running(s.State) && command >= SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR &&
        command <= SD_EXPORT_FIXTURE_ACTION_DELETE_ALL) {
        // The command is consumed and the whole status block zeroed, so the counters start fresh
        // for each action.
        gSdExportFixtureCommand = 0;
        memset(&s, 0, sizeof(s));
        s.Action = static_cast<uint8_t>(command);
        // The end is aligned down to the hour, e.g. 7,205 seconds becomes 7,200.
        s.EndTimestamp = gSeconds2017 - gSeconds2017 % kSecondsPerHour;
        s.StartTimestamp = s.EndTimestamp - kYearSeconds;
        ULONG64 free_bytes = 0;
        if (fx_media_extended_space_available(sdCard_ptr, &free_bytes) == FX_SUCCESS) {
            s.StartFreeBytes = free_bytes;
        }
        // Only GENERATE_YEAR generates; every other accepted command deletes, limited by keptDays.
        s.State = command == SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR ? SD_EXPORT_FIXTURE_GENERATING
                                                                    : SD_EXPORT_FIXTURE_DELETING;
        return;
    }
    if (!running(s.State)) {
        return;
    }
    const ULONG start = tx_time_get();
    const uint32_t status = serviceHour(s);
    const uint32_t ticks = static_cast<uint32_t>(tx_time_get() - start);
    if (ticks > s.MaxHourTicks) {
        s.MaxHourTicks = ticks;
    }
    // The hour advances even when it failed, so CurrentHour counts the hours attempted.
    s.CurrentHour = s.CurrentHour + 1u;
    // Flushes once per 24 hours processed.
    if (s.CurrentHour % kHoursPerFlush == 0) {
        (void)fx_media_flush(sdCard_ptr);
    }
    // The first failing hour ends the action; otherwise it ends after the last hour.
    if (status != FX_SUCCESS || s.CurrentHour >= SD_EXPORT_FIXTURE_HOURS) {
        finish(s, status);
    }
}
