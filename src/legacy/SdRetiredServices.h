// The retired FAT test services of the SD card (docs/legacy-log.md): an endurance evaluator, a
// background (continuous) endurance run (service 470), a soak monitor of normal logging (service
// 474) and an export-history fixture generator (service 469). Their work happens only while the
// SD card service holds the card as a ready FAT volume, which the current release's detection
// never leaves in place, and nothing starts them: the operator's services only show the retired
// message, SdCardStartSoakMonitor refuses, no command word has a writer. Two pieces act on the SD
// Card Thread: the boot reset with the restore of a soak state kept in the configuration's spare
// words, and the per-pass soak calls, which do nothing unless a soak state was restored.
//
// The status blocks are written by the SD Card Thread only; the getters copy them whole (no
// sequence counter protects these copies).
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"

// ----- states and their names -----
typedef enum E_SdSoakState : uint8_t {
    SD_SOAK_IDLE = 0,
    SD_SOAK_START_PENDING = 1,
    SD_SOAK_RUNNING = 2,
    SD_SOAK_STOPPED = 3,
    SD_SOAK_FAILED = 4,
} E_SdSoakState;

typedef enum E_SdContinuousState : uint8_t {
    SD_CONTINUOUS_IDLE = 0,
    SD_CONTINUOUS_START_PENDING = 1,
    SD_CONTINUOUS_RUNNING = 2,
    SD_CONTINUOUS_RECOVERING = 3,
    SD_CONTINUOUS_STOP_PENDING = 4,
    SD_CONTINUOUS_STOPPED_RETAINED = 5,
    SD_CONTINUOUS_CLEANUP_PENDING = 6,
    SD_CONTINUOUS_CLEANING = 7,
    SD_CONTINUOUS_COMPLETE = 8,
    SD_CONTINUOUS_FAILED = 9,
} E_SdContinuousState;

typedef enum E_SdEvaluatorState : uint8_t {
    SD_EVALUATOR_IDLE = 0,
    SD_EVALUATOR_FORMAT_PENDING = 1,
    SD_EVALUATOR_FORMATTING = 2,
    SD_EVALUATOR_WRITING = 3,
    SD_EVALUATOR_VERIFYING = 4,
    SD_EVALUATOR_PASSED = 5,
    SD_EVALUATOR_FAILED = 6,
    SD_EVALUATOR_STOPPED = 7,
} E_SdEvaluatorState;

typedef enum E_SdExportFixtureState : uint8_t {
    SD_EXPORT_FIXTURE_IDLE = 0,
    SD_EXPORT_FIXTURE_GENERATING = 1,
    SD_EXPORT_FIXTURE_COMPLETE = 2,
    SD_EXPORT_FIXTURE_DELETING = 3,
    SD_EXPORT_FIXTURE_FAILED = 4,
} E_SdExportFixtureState;

typedef enum E_SdExportFixtureAction : uint8_t {
    SD_EXPORT_FIXTURE_ACTION_NONE = 0,
    SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR = 1,
    SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS = 2,
    SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS = 3,
    SD_EXPORT_FIXTURE_ACTION_DELETE_ALL = 4,
} E_SdExportFixtureAction;

// "Idle", "Start pending", ...; "Unknown" for any other value.
const char* sdSoakStateName(uint32_t state);
const char* sdContinuousStateName(uint32_t state);
const char* sdExportFixtureStateName(uint32_t state);
const char* sdExportFixtureActionName(uint32_t action);

// ----- status blocks -----
typedef struct S_SdSoakStatus {
    uint8_t State; // E_SdSoakState
    uint32_t RunId;
    uint32_t StartTimestamp; // system seconds since 2017, as every time here
    uint32_t LastCheckpointTimestamp;
    uint32_t EndTimestamp;
    uint32_t MinutesElapsed;
    uint32_t MinuteRecordsCompleted;
    uint32_t RecordsDropped;
    uint32_t MirrorAFailures;
    uint32_t MirrorBFailures;
    uint32_t IoFailures;
    uint32_t FirstFailureStatus;
    uint32_t LastStatus;
    uint32_t ResetCount;
    uint32_t LastMinuteRecordTimestamp;
} S_SdSoakStatus;

typedef struct S_SdContinuousStatus {
    uint8_t State; // E_SdContinuousState
    uint32_t RunId;
    uint32_t StartTimestamp;
    uint32_t RecordsWritten;
    uint32_t RecordsVerified;
    uint32_t FilePairsVerified;
    uint32_t SlotCount;
    uint32_t CurrentSlot;
    uint32_t ResetCount;
    uint32_t FirstFailureStatus;
    uint32_t LastStatus;
    uint32_t MediaCheckErrors;
    uint32_t MaxRecordWriteTicks;
    uint64_t SpaceBudgetBytes;
    uint64_t TestBytesWritten;
    uint64_t TestBytesRead;
    uint64_t StartFreeBytes;
    uint64_t CurrentFreeBytes;
    uint64_t EndFreeBytes;
} S_SdContinuousStatus;

typedef struct S_SdEvaluatorStatus {
    uint8_t State; // E_SdEvaluatorState
    uint32_t RunId;
    uint32_t RecordsTarget;
    uint32_t RecordsWritten;
    uint32_t MirrorRecordsVerified;
    uint32_t FilesVerified;
    uint32_t FirstFailureSequence;
    uint32_t FirstFailureStatus;
    uint32_t LastStatus;
    uint32_t MediaCheckErrors;
    uint32_t MaxRecordWriteTicks;
    uint32_t StartTick;
    uint32_t EndTick;
    uint64_t StartFreeBytes;
    uint64_t EndFreeBytes;
} S_SdEvaluatorStatus;

typedef struct S_SdExportFixtureStatus {
    uint8_t State;  // E_SdExportFixtureState
    uint8_t Action; // E_SdExportFixtureAction
    uint32_t StartTimestamp;
    uint32_t EndTimestamp;
    uint32_t CurrentHour;
    uint32_t HoursWritten;
    uint32_t HoursSkipped;
    uint32_t RecordsWritten;
    uint32_t FilesDeleted;
    uint32_t LastStatus;
    uint32_t MaxHourTicks;
    uint64_t StartFreeBytes;
    uint64_t EndFreeBytes;
} S_SdExportFixtureStatus;

extern S_SdSoakStatus gSdSoakStatus;
extern volatile bool gSdSoakStopRequested;
// The SD card service's counters when the soak started (its own counts are the differences).
extern uint32_t gSdSoakDroppedBaseline;
extern uint32_t gSdSoakMirrorABaseline;
extern uint32_t gSdSoakMirrorBBaseline;
extern uint32_t gSdSoakIoBaseline;
extern S_SdContinuousStatus gSdContinuousStatus;
extern S_SdEvaluatorStatus gSdEvaluatorStatus;
extern S_SdExportFixtureStatus gSdExportFixtureStatus;
// Command word of the export fixtures (1 to 4: the action); nothing in the firmware writes it.
extern volatile uint32_t gSdExportFixtureCommand;
// The message screen's dashboard flags of these services are the screen's own (MsgNavScreen.h).

// ----- the soak record in the configuration's spare words (Log_Spares[0..7]) -----
#define SD_SOAK_PERSIST_MAGIC 0x534F414Bu // "SOAK"
// Failures of the soak.
#define SD_SOAK_FAIL_MEDIA_UNAVAILABLE 0xE100u
#define SD_SOAK_FAIL_RECORD_DROPPED 0xE101u
#define SD_SOAK_FAIL_MIRROR_A 0xE102u
#define SD_SOAK_FAIL_MIRROR_B 0xE103u
#define SD_SOAK_FAIL_IO 0xE104u
#define SD_SOAK_FAIL_LOG_TIMEOUT 0xE105u
#define SD_SOAK_LOG_TIMEOUT_SECONDS 180u
#define SD_SOAK_CHECKPOINT_SECONDS 3600u
// The card is not a ready FAT volume when a stop is to be recorded.
#define SD_SOAK_STOP_MEDIA_NOT_READY 17u
// Writes the soak words from gSdSoakStatus and requests a configuration save, unless the words
// hold something else than a soak record (another owner's record, such as the qualification
// journal, which shares them): then nothing is written.
void persistSdSoakState(void);

// ----- other threads -----
// Always 0x1D: a soak cannot be started in this release.
uint32_t SdCardStartSoakMonitor(void);
// Asks a pending or running soak to stop.
void SdCardStopSoakMonitor(void);
// Whole copies of the blocks; a null destination does nothing.
void SdCardGetSoakMonitorStatus(S_SdSoakStatus* out);
void SdCardGetContinuousEnduranceStatus(S_SdContinuousStatus* out);
void SdCardGetExportFixtureStatus(S_SdExportFixtureStatus* out);

// ----- the SD Card Thread -----
// Start-up: the status blocks cleared, a soak or continuous state restored.
void clearSdRetiredServiceStatus(void);
void restoreSdSoakState(void);
void restoreSdContinuousState(void);
// Per pass: the soak's work, and the hook after each record taken from the log queue with the
// outcome of its storing.
void serviceSdSoak(void);
void recordSdSoakLogCompletion(const S_LogRecord* record, uint32_t outcome);
// The soak's figures from the SD card service's counters.
void updateSdSoakStatus(void);
// The evaluator's stop request.
extern volatile bool gSdEvaluatorStopRequested;
void serviceSdEvaluatorStop(void);
// The working steps of the evaluator, the export fixtures and the continuous run while the card
// is a ready FAT volume (the first of them that has work, one step per pass).
void serviceSdRetiredFatCardWork(void);
// A pending evaluator start (refused in this release) and its refusal.
bool sdEvaluatorStartPending(void);
void refuseSdEvaluatorStart(void);
// An evaluator, running soak or continuous run is in a state that conflicts with an
// initialization.
bool sdRetiredServiceActive(void);
// One of them is in a working state that runs in slices (the SD Card Thread then sleeps 1 tick).
bool sdRetiredServiceWorking(void);

// ----- texts and files -----
// The soak's status line ("{"result":...}\r\n") into `out` (at most 511 characters); its length,
// or 0 when it does not fit.
size_t sdSoakStatusLine(const char* result, char* out, size_t size);
// The dashboards of services 470 and 469 into `out` (the message screen's 512 characters); their
// length, or 0 when they do not fit.
size_t refreshSdContinuousDashboardText(char* out, size_t size);
size_t refreshSdExportFixtureDashboardText(char* out, size_t size);

// The continuous run's manifest "\CEACT0.CHK" / "\CEACT1.CHK": 104 bytes, little-endian.
#define SD_CONTINUOUS_MAGIC 0x43454E44u // "CEND"
#define SD_CONTINUOUS_VERSION 2u
#define SD_CONTINUOUS_MANIFEST_BYTES 104u
typedef struct S_SdContinuousManifest {
    uint32_t Magic;
    uint32_t Version;
    uint32_t Generation;
    uint32_t RunId;
    uint32_t StartTimestamp;
    uint32_t RecordsWritten;
    uint32_t FilePairsVerified;
    uint32_t SlotCount;
    uint32_t CurrentSlot;
    uint32_t ResetCount;
    uint32_t State;
    uint32_t BaseTimestamp;
    uint32_t FirstFailureStatus;
    uint32_t LastStatus;
    uint32_t MediaCheckErrors;
    uint32_t Zero;
    uint64_t SpaceBudgetBytes;
    uint64_t TestBytesWritten;
    uint64_t TestBytesRead;
    uint64_t StartFreeBytes;
    uint32_t OwnsSoak;
    uint32_t Checksum; // continuousChecksum of bytes 0 to 99
} S_SdContinuousManifest;
static_assert(sizeof(S_SdContinuousManifest) == SD_CONTINUOUS_MANIFEST_BYTES, "manifest size");
static_assert(offsetof(S_SdContinuousManifest, MediaCheckErrors) == 56, "manifest layout");
static_assert(offsetof(S_SdContinuousManifest, SpaceBudgetBytes) == 64, "manifest layout");
static_assert(offsetof(S_SdContinuousManifest, StartFreeBytes) == 88, "manifest layout");
static_assert(offsetof(S_SdContinuousManifest, OwnsSoak) == 96, "manifest layout");
static_assert(offsetof(S_SdContinuousManifest, Checksum) == 100, "manifest layout");
// The manifest is the record's memory image: the card holds it little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "manifest byte order");
// 32-bit FNV-1a (basis 0x811C9DC5, prime 16777619) of `length` bytes.
uint32_t continuousChecksum(const uint8_t* bytes, size_t length);
// A manifest read whole is valid: magic, version, checksum, slots and state in range.
bool continuousManifestValid(const S_SdContinuousManifest* manifest, uint32_t bytes_read);
// Of two manifests (either may be null when invalid) the one the run resumes from: the larger
// generation, the first on a tie; null when neither.
const S_SdContinuousManifest* continuousManifestChosen(const S_SdContinuousManifest* first,
                                                       const S_SdContinuousManifest* second);

// ----- files of the services on a ready FAT card (sdCard_ptr) -----
// Synthetic test records: 64-byte S_LogRecords with "Strt" and "EndR", the live set point,
// temperature, event and equipment bits, and a signature in Spares: [0] the service's magic,
// [1] the sequence number, [2] its complement.
void sdRetiredTestRecord(S_LogRecord* record, uint32_t magic, uint32_t sequence, uint32_t seconds2017);
// Writes a whole file anew: created when missing, its old content replaced, closed, the media
// flushed. The first failing status.
uint32_t sdRetiredWriteWholeFile(const char* path, const void* bytes, uint32_t length);
// Checks a mirror pair of record files: both exactly `records` x 64 bytes, record for record
// identical, each with the start and end codes and the signature of sequence first_sequence + i
// under `magic`, and (when `minute_times`) the time sequence x 60. 0, or the open or read status,
// or FX_FILE_CORRUPT for a file of another size or content; the first sequence found wrong in
// `failing_sequence`.
uint32_t sdRetiredVerifyMirrorPair(const char* path_a, const char* path_b, uint32_t records, uint32_t magic,
                                   uint32_t first_sequence, bool minute_times, uint32_t* failing_sequence);
// Deletes a file; a missing one (or one whose directory is missing) is no failure.
uint32_t sdRetiredDeleteFile(const char* path);
// Free bytes of the card's volume into `bytes` (left as it is on a failure); the status.
uint32_t sdRetiredFreeBytes(uint64_t* bytes);
// Decimal text of a 64-bit number (the result files' byte counts); its length, or 0 when it does
// not fit with its terminating zero in `size`.
size_t evaluatorUint64ToDecimal(uint64_t value, char* out, size_t size);

// The FAT media check's scratch memory (SDRAM section .tlq_media_check): one bit per cluster and
// the walk's stack.
#define SD_MEDIA_CHECK_BUFFER_SIZE (512u * 1024u)
// Runs the media check of the card's volume: the status, the findings (FX_..._ERROR bits) in
// `errors`.
uint32_t sdRetiredMediaCheck(uint32_t* errors);

// ----- the evaluator (a month of records to two mirror trees, verified at checkpoints) -----
// Data: directories "\EVnnnnnM" (run, mirror A or B), files "D<day>H<hour>.KVG" of 60 records
// (file index = sequence / 60, day = index / 24, hour = index mod 24); result "\EVnnnnn.RESULT".
#define SD_EVALUATOR_TEST_MAGIC 0x53445453u // "SDTS"
#define SD_EVALUATOR_RECORDS_PER_FILE 60u
#define SD_EVALUATOR_FILES_PER_MIRROR 744u
#define SD_EVALUATOR_TOTAL_RECORDS 44640u
// A verification that found errors in the media check fails the run with this status.
#define SD_EVALUATOR_FAIL_MEDIA_CHECK 0x08u
// The names of a data file of a mirror (false when they do not fit).
bool evaluatorFileName(uint32_t run, char mirror, uint32_t file_index, char* directory, size_t directory_size,
                       char* path, size_t path_size);
// One record (sequence = RecordsWritten) to both mirrors; at a checkpoint (1440, 2880, 10080
// records, the target) the run turns to verifying.
void writeEvaluatorRecord(void);
// One verifying pass: the next mirror pair not verified yet, or when all are, the media check and
// the checkpoint or final result.
void verifyEvaluatorSlice(void);
// Checks the pair of data files `file_index` (both 3840 bytes, the 60 records as written). 0 or
// the status; the first sequence found wrong in `failing_sequence`.
uint32_t verifyEvaluatorMirrorPair(uint32_t file_index, uint32_t* failing_sequence);
// Writes "\EVnnnnn.RESULT" with `result` ("CHECKPOINT", "PASS", "FAIL", "STOPPED").
uint32_t writeEvaluatorResult(const char* result);
// The result line into `out` (at most 383 characters); its length, or 0 when it does not fit.
size_t sdEvaluatorResultLine(const char* result, char* out, size_t size);
// Ends the run as failed at `sequence` with `status` (the first failure is kept) and writes "FAIL".
void failEvaluator(uint32_t sequence, uint32_t status);
// The evaluator's pass on a ready FAT card (writing or verifying); whether it has one.
void serviceSdEvaluator(void);
bool sdEvaluatorWorking(void);

// ----- the continuous (background) endurance run, service 470 -----
// Data: directories "\CEnnnnnM", slot files "F<slot in 7 hex digits>.KVG" of 60 records in both;
// result "\CEnnnnn.RES"; manifests "\CEACT0.CHK" (even generations) and "\CEACT1.CHK" (odd).
#define SD_CONTINUOUS_TEST_MAGIC 0x43455453u // "CETS"
#define SD_CONTINUOUS_FAIL_SOAK 0xE200u
#define SD_CONTINUOUS_RECORDS_PER_SLOT 60u
#define SD_CONTINUOUS_MAX_SLOTS 8192u
#define SD_CONTINUOUS_MAX_BUDGET_BYTES (512ull * 1024u * 1024u)
#define SD_CONTINUOUS_FREE_RESERVE_BYTES (256ull * 1024u * 1024u)
// A start needs more free space than this, and a budget of at least the minimum.
#define SD_CONTINUOUS_START_FREE_BYTES (264ull * 1024u * 1024u)
#define SD_CONTINUOUS_MIN_BUDGET_BYTES (8ull * 1024u * 1024u)
// Free space is read again every this many verified pairs.
#define SD_CONTINUOUS_FREE_READ_PAIRS 16u
// The names of a slot file of a mirror (false when they do not fit).
bool continuousSlotFileName(uint32_t run, char mirror, uint32_t slot, char* directory, size_t directory_size,
                            char* path, size_t path_size);
// The manifest path of a generation.
const char* continuousManifestPath(uint32_t generation);
// The generation of the last manifest written or restored, the base time and whether the run
// started the soak monitor (kept in the manifest beside the status block).
extern uint32_t gSdContinuousGeneration;
extern uint32_t gSdContinuousBaseTimestamp;
extern uint32_t gSdContinuousOwnsSoak;
// Fills the manifest of the next generation from the status block (checksum included).
void continuousManifestFill(S_SdContinuousManifest* manifest, uint32_t generation);
// Writes the next generation's manifest.
uint32_t writeContinuousManifest(void);
// Writes "\CEnnnnn.RES" with `result` ("FAIL", "STOPPED_RETAINED", "CLEANED").
uint32_t writeContinuousResult(const char* result);
// The result line into `out` (at most 479 characters); its length, or 0 when it does not fit.
size_t sdContinuousResultLine(const char* result, char* out, size_t size);
// The start of a pending run: free space, budget, slots, base time; 0 or the refusal (10 when
// the space does not allow a run).
uint32_t prepareContinuousStart(void);
// Ends the run as failed with `status` (the first failure is kept), writes its manifest and "FAIL".
void failContinuous(uint32_t status);
// The run's pass on a ready FAT card: start, a record, recovery, stop or a cleanup step.
void serviceSdContinuous(void);

// ----- the export fixtures -----
// The signature magic of a fixture record (Spares[0]) and the hours of the year a pass handles
// one by one.
#define SD_EXPORT_FIXTURE_MAGIC 0x45585054u // "EXPT"
#define SD_EXPORT_FIXTURE_HOURS 8760u
// The fixture's pass on a ready FAT card (a command taken, or an hour); whether it has one.
void serviceSdExportFixture(void);
bool sdExportFixtureWantsPass(void);
