// The retired services' status blocks, their boot reset, the evaluator's refusal and stop, the
// check and choice of the continuous run's manifests, the pass of their work on a ready FAT card
// and the two dormant dashboards. None of their work can run in this release: it needs a ready FAT
// card (see SdRetiredServices.h).
#include "legacy/SdRetiredServices.h"

#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "fx_api.h"
#include "sdcard/SdCardDetection.h"

// Status blocks shared with the service files; clearSdRetiredServiceStatus zeroes only some of
// them.
S_SdContinuousStatus gSdContinuousStatus;
S_SdEvaluatorStatus gSdEvaluatorStatus;
S_SdExportFixtureStatus gSdExportFixtureStatus;
// Read by the fixture service: a value from GENERATE_YEAR to DELETE_ALL starts that action and is
// reset to 0 once taken.
volatile uint32_t gSdExportFixtureCommand;
// The evaluator's stop request (nothing sets it in this release).
volatile bool gSdEvaluatorStopRequested;

namespace {

// Stored as both the first and the last failure status when a pending evaluator start is refused.
constexpr uint32_t kRefused = 0x1Du;
// Offset basis and prime of the FNV hash that continuousChecksum computes.
constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;
// Count of continuous states; it bounds the name table and the state a manifest may carry.
constexpr uint32_t kContinuousStates = 10;
// Divisor for the dashboard's MiB figures; the division truncates.
constexpr uint64_t kMiB = 1024u * 1024u;

bool cardIsReadyFatVolume(void) {
    return gSdCardState == SD_CARD_STATE_READY;
}

// Next-step text by continuous state; any state not listed, including unknown values, asks for a
// controlled stop.
const char* continuousHint(uint32_t state) {
    switch (state) {
    case SD_CONTINUOUS_IDLE:
    case SD_CONTINUOUS_COMPLETE:
        return "Check: start a new run";
    case SD_CONTINUOUS_STOPPED_RETAINED:
    case SD_CONTINUOUS_FAILED:
        return "Check: review guarded cleanup";
    case SD_CONTINUOUS_CLEANUP_PENDING:
    case SD_CONTINUOUS_CLEANING:
        return "Cleanup is running";
    default:
        return "Check: request controlled stop";
    }
}

// The step the fixture dashboard suggests after the last action, or that one is running.
const char* fixtureHint(const S_SdExportFixtureStatus& s) {
    // While an action runs, the hint says so whichever action it is.
    if (s.State == SD_EXPORT_FIXTURE_GENERATING || s.State == SD_EXPORT_FIXTURE_DELETING) {
        return "Operation running; normal logging has priority";
    }
    // Otherwise the suggested step follows the order generate, trim to 90, trim to 89, delete all;
    // after delete all the default suggests generating again.
    switch (s.Action) {
    case SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR:
        return "Check: trim fixture records to exactly 90 days";
    case SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS:
        return "Check: trim fixture records to 89 days";
    case SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS:
        return "Check: delete all remaining fixture records";
    default:
        return "Check: generate/scan a 365-day fixture";
    }
}

// snprintf returns the length it wanted, so 0 is returned for an encoding error or truncated text
// and the written length otherwise.
size_t fitted(int n, size_t size) {
    return n > 0 && static_cast<size_t>(n) < size ? static_cast<size_t>(n) : 0;
}

} // namespace

// Indexes the table by state; values at or above the table size give "Unknown".
const char* sdContinuousStateName(uint32_t state) {
    static const char* const kNames[] = {"Idle",
                                         "Starting",
                                         "Running",
                                         "Recovering",
                                         "Stopping",
                                         "Stopped - data retained",
                                         "Cleanup pending",
                                         "Cleaning",
                                         "Complete - cleaned",
                                         "Failed - evidence retained"};
    return state < kContinuousStates ? kNames[state] : "Unknown";
}

const char* sdExportFixtureStateName(uint32_t state) {
    static const char* const kNames[] = {"Idle", "Generating year", "Complete", "Deleting fixtures",
                                         "Failed"};
    // The bound comes from the table's own size, so adding a name extends the accepted range.
    return state < sizeof(kNames) / sizeof(kNames[0]) ? kNames[state] : "Unknown";
}

const char* sdExportFixtureActionName(uint32_t action) {
    static const char* const kNames[] = {"None", "Generate 365 days", "Trim to 90 days", "Trim to 89 days",
                                         "Delete all fixtures"};
    return action < sizeof(kNames) / sizeof(kNames[0]) ? kNames[action] : "Unknown";
}

// Zeroes only the evaluator and soak blocks; the continuous and fixture blocks and the fixture
// command keep their contents.
void clearSdRetiredServiceStatus(void) {
    memset(&gSdEvaluatorStatus, 0, sizeof(gSdEvaluatorStatus));
    memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
}

// Xors each byte into the hash and then multiplies by the prime, the FNV-1a order; an empty range
// returns the basis.
uint32_t continuousChecksum(const uint8_t* bytes, size_t length) {
    uint32_t hash = kFnvBasis;
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * kFnvPrime;
    }
    return hash;
}

// The size is tested first, so a short read fails before any field is compared; the checksum
// covers the bytes before the Checksum field, and the slot and state fields must be in range.
bool continuousManifestValid(const S_SdContinuousManifest* m, uint32_t bytes_read) {
    return bytes_read == SD_CONTINUOUS_MANIFEST_BYTES && m->Magic == SD_CONTINUOUS_MAGIC &&
           m->Version == SD_CONTINUOUS_VERSION &&
           m->Checksum == continuousChecksum(reinterpret_cast<const uint8_t*>(m),
                                             offsetof(S_SdContinuousManifest, Checksum)) &&
           m->SlotCount != 0 && m->CurrentSlot < m->SlotCount && m->State < kContinuousStates;
}

// Either manifest may be null, and with one null the other is returned, itself possibly null; with
// both present the later generation wins through a signed difference, so a wrapped counter still
// counts as later, e.g. 1 minus 0xFFFFFFFF is 2 and second is chosen; equal generations keep the
// first.
const S_SdContinuousManifest* continuousManifestChosen(const S_SdContinuousManifest* first,
                                                       const S_SdContinuousManifest* second) {
    if (first == nullptr || second == nullptr) {
        return first != nullptr ? first : second;
    }
    return static_cast<int32_t>(second->Generation - first->Generation) > 0 ? second : first;
}

bool sdEvaluatorStartPending(void) {
    return gSdEvaluatorStatus.State == SD_EVALUATOR_FORMAT_PENDING;
}

// Ends a pending start as failed without touching the card; unlike failEvaluator it overwrites
// FirstFailureStatus and sets no system error bit.
void refuseSdEvaluatorStart(void) {
    gSdEvaluatorStatus.FirstFailureStatus = kRefused;
    gSdEvaluatorStatus.LastStatus = kRefused;
    gSdEvaluatorStatus.State = SD_EVALUATOR_FAILED;
}

void serviceSdEvaluatorStop(void) {
    const uint8_t state = gSdEvaluatorStatus.State;
    // Acts only on a requested stop while writing or verifying; the request is then cleared, so it
    // is handled once.
    if (!gSdEvaluatorStopRequested || (state != SD_EVALUATOR_WRITING && state != SD_EVALUATOR_VERIFYING)) {
        return;
    }
    gSdEvaluatorStopRequested = false;
    ULONG64 free_bytes = 0;
    // The free space and the STOPPED result are recorded only on a ready card; the end tick and
    // state change happen either way.
    if (cardIsReadyFatVolume() && fx_media_extended_space_available(sdCard_ptr, &free_bytes) == FX_SUCCESS) {
        gSdEvaluatorStatus.EndFreeBytes = free_bytes;
    }
    gSdEvaluatorStatus.EndTick = static_cast<uint32_t>(tx_time_get());
    gSdEvaluatorStatus.State = SD_EVALUATOR_STOPPED;
    if (cardIsReadyFatVolume()) {
        (void)writeEvaluatorResult("STOPPED");
    }
}

// Gives at most one service a step per pass, in priority order: a working evaluator, then the
// fixture while it runs or has a command, then the continuous service.
void serviceSdRetiredFatCardWork(void) {
    if (!cardIsReadyFatVolume()) {
        return;
    }
    if (sdEvaluatorWorking()) {
        serviceSdEvaluator();
    } else if (sdExportFixtureWantsPass()) {
        serviceSdExportFixture();
    } else {
        serviceSdContinuous();
    }
}

bool sdRetiredServiceActive(void) {
    const uint8_t evaluator = gSdEvaluatorStatus.State;
    const uint8_t soak = gSdSoakStatus.State;
    const uint8_t continuous = gSdContinuousStatus.State;
    // The ranges assume the enum values from FORMAT_PENDING to VERIFYING and from START_PENDING to
    // CLEANING are contiguous; pending states count as active here.
    return (evaluator >= SD_EVALUATOR_FORMAT_PENDING && evaluator <= SD_EVALUATOR_VERIFYING) ||
           soak == SD_SOAK_START_PENDING || soak == SD_SOAK_RUNNING ||
           (continuous >= SD_CONTINUOUS_START_PENDING && continuous <= SD_CONTINUOUS_CLEANING);
}

bool sdRetiredServiceWorking(void) {
    const uint8_t evaluator = gSdEvaluatorStatus.State;
    const uint8_t fixture = gSdExportFixtureStatus.State;
    const uint8_t continuous = gSdContinuousStatus.State;
    // Narrower than sdRetiredServiceActive: only states that do card work count, pending ones do
    // not.
    return evaluator == SD_EVALUATOR_WRITING || evaluator == SD_EVALUATOR_VERIFYING ||
           fixture == SD_EXPORT_FIXTURE_GENERATING || fixture == SD_EXPORT_FIXTURE_DELETING ||
           continuous == SD_CONTINUOUS_RUNNING || continuous == SD_CONTINUOUS_STOP_PENDING ||
           continuous == SD_CONTINUOUS_CLEANING;
}

void SdCardGetContinuousEnduranceStatus(S_SdContinuousStatus* out) {
    // A null out does nothing; otherwise the whole block is copied in one assignment.
    if (out != nullptr) {
        *out = gSdContinuousStatus;
    }
}

void SdCardGetExportFixtureStatus(S_SdExportFixtureStatus* out) {
    if (out != nullptr) {
        *out = gSdExportFixtureStatus;
    }
}

// Builds the continuous and soak dashboard with lines separated by CR and returns its length, or 0
// when it does not fit.
size_t refreshSdContinuousDashboardText(char* out, size_t size) {
    const S_SdContinuousStatus& c = gSdContinuousStatus;
    const S_SdSoakStatus& k = gSdSoakStatus;
    // Elapsed time is 0 before a start or while the clock reads at or before the start; e.g. 7,384
    // seconds shows as 2h 03m.
    const uint32_t elapsed =
        c.StartTimestamp != 0 && gSeconds2017 > c.StartTimestamp ? gSeconds2017 - c.StartTimestamp : 0;
    const int n = snprintf(
        out, size,
        "SD background endurance 470\r%s  Run %05lu  %luh %02lum\rSpace: %lu / %lu MiB  Slots: %lu\r"
        "Written/read: %lu / %lu MiB\rPairs: %lu  Records verified: %lu\rStatus: 0x%04lX  Resumes: %lu\r\r"
        "Normal monitor 474: %s  Run %05lu\rMinutes: %lu  Drops: %lu  A/B: %lu/%lu  IO: %lu\r\r"
        "Back leaves both running. %s.\rPower-cycle any time; recovery is automatic.",
        sdContinuousStateName(c.State), static_cast<unsigned long>(c.RunId),
        static_cast<unsigned long>(elapsed / 3600u), static_cast<unsigned long>(elapsed / 60u % 60u),
        static_cast<unsigned long>(c.CurrentFreeBytes / kMiB),
        static_cast<unsigned long>(c.SpaceBudgetBytes / kMiB), static_cast<unsigned long>(c.SlotCount),
        static_cast<unsigned long>(c.TestBytesWritten / kMiB),
        static_cast<unsigned long>(c.TestBytesRead / kMiB), static_cast<unsigned long>(c.FilePairsVerified),
        static_cast<unsigned long>(c.RecordsVerified), static_cast<unsigned long>(c.LastStatus),
        static_cast<unsigned long>(c.ResetCount), sdSoakStateName(k.State),
        static_cast<unsigned long>(k.RunId), static_cast<unsigned long>(k.MinutesElapsed),
        static_cast<unsigned long>(k.RecordsDropped), static_cast<unsigned long>(k.MirrorAFailures),
        static_cast<unsigned long>(k.MirrorBFailures), static_cast<unsigned long>(k.IoFailures),
        continuousHint(c.State));
    return fitted(n, size);
}

// Builds the fixture dashboard the same way, returning 0 for text that does not fit.
size_t refreshSdExportFixtureDashboardText(char* out, size_t size) {
    const S_SdExportFixtureStatus& s = gSdExportFixtureStatus;
    const int n = snprintf(
        out, size,
        "Export history fixture 469\r%s  Action: %s\rHours scanned: %lu / %lu\r"
        "Hours written/skipped: %lu / %lu\rRecords written: %lu  Files deleted: %lu\r"
        "Status: 0x%04lX  Max hour ticks: %lu\r\r"
        "Only signature-bearing synthetic files are deleted.\r%s.",
        sdExportFixtureStateName(s.State), sdExportFixtureActionName(s.Action),
        static_cast<unsigned long>(s.CurrentHour), static_cast<unsigned long>(SD_EXPORT_FIXTURE_HOURS),
        static_cast<unsigned long>(s.HoursWritten), static_cast<unsigned long>(s.HoursSkipped),
        static_cast<unsigned long>(s.RecordsWritten), static_cast<unsigned long>(s.FilesDeleted),
        static_cast<unsigned long>(s.LastStatus), static_cast<unsigned long>(s.MaxHourTicks), fixtureHint(s));
    return fitted(n, size);
}
