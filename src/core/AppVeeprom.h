// The configuration store: validation, factory defaults and the two redundant copies of the
// configuration record in data flash, with the status of the last save.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/KorvConfig.h"

// ----- validation -----

// Findings of a validation (S_ConfigSemanticStatus.Findings).
#define CONFIG_FINDING_MODEL_IDENTITY 0x01u
#define CONFIG_FINDING_INVALID_BOOLEAN 0x02u
#define CONFIG_FINDING_MAIN_TEMP_PROFILE 0x04u
#define CONFIG_FINDING_OPTIONAL_PROFILE 0x08u
#define CONFIG_FINDING_CALIBRATION 0x10u
#define CONFIG_FINDING_UI_VALUE 0x20u

// What happened to the stored configuration (S_ConfigSemanticStatus.StartupEvents).
#define CONFIG_EVENT_FACTORY_DEFAULTS 0x1u
#define CONFIG_EVENT_REDUNDANCY_REPAIRED 0x2u
#define CONFIG_EVENT_STORAGE_FAILURE 0x4u

typedef struct S_ConfigSemanticStatus {
    uint32_t Findings;
    uint32_t Changed;               // the validation rewrote a field of the record it checked
    uint32_t ControlsInhibited;     // control-enable flags it switched off
    uint32_t CommissioningRequired; // no valid model identity, or still "Not Configured"
    uint32_t StartupEvents;
} S_ConfigSemanticStatus;
static_assert(sizeof(S_ConfigSemanticStatus) == 20);

// The first 72 bytes shared by the four optional channel blocks of the record.
typedef struct S_ConfigChannelProfile {
    uint32_t IsEnabled;
    uint32_t IsControlEnabled;
    float SetPoint;
    uint32_t IsAlarmEnabled;
    float AlarmSetPoint;
    uint32_t AlarmDelayMin;
    float Gain;
    float Offset;
    float ProbeCalType;
    float LowRefValue;
    float LowA2d;
    float HighRefValue;
    float HighA2d;
    float UserEnteredOffset;
    uint32_t LoopSeconds;
    float K_P;
    float K_I;
    float K_D;
} S_ConfigChannelProfile;
static_assert(sizeof(S_ConfigChannelProfile) == 72);
static_assert(offsetof(S_Config, CO2_K_D) - CONFIG_CO2_BLOCK_OFFSET == offsetof(S_ConfigChannelProfile, K_D));
static_assert(offsetof(S_Config, Rh_LoopSeconds) - CONFIG_RH_BLOCK_OFFSET ==
              offsetof(S_ConfigChannelProfile, LoopSeconds));

// Request values of gIsRestoreFactoryDefaults.
#define CONFIG_RESTORE_FULL_FACTORY_DEFAULTS 0x46554C4Cu // "FULL"
#define CONFIG_RESTORE_SOFT_FACTORY_DEFAULTS 0x534F4654u // "SOFT"

// Validates and repairs `record` in place; the result goes to gConfigSemanticStatus and, when
// given, to `status_out`. A missing record yields a model-identity finding in `status_out` only.
void AppConfigValidateSemantics(S_Config* record, S_ConfigSemanticStatus* status_out);
// The same validation of `record` (repaired in place) without publishing its result: for a
// candidate record that is not the configuration (an entry checked before it is stored).
S_ConfigSemanticStatus AppConfigCheckSemantics(S_Config* record);
// The semantic status of the live configuration, gConfigSemanticStatus, is published with the
// sequence counter gConfigSemanticStatusSequence by its one writer (start-up, then the Misc thread:
// saves and factory defaults). The writer reads it in place (AppConfigGetSemanticStatus); any
// other thread copies it (AppConfigCopySemanticStatus: a few tries, never waiting; false when the
// writer stayed in the middle of a change, and `out` then holds no consistent copy).
const S_ConfigSemanticStatus* AppConfigGetSemanticStatus(void);
void AppConfigPublishSemanticStatus(const S_ConfigSemanticStatus* status);
bool AppConfigCopySemanticStatus(S_ConfigSemanticStatus* out);
extern volatile uint32_t gConfigSemanticStatusSequence;
bool AppConfigIsMainTempOffsetValid(float offset);
// Clears `destination` and fills it with the factory defaults; returns it.
S_Config* AppConfigBuildFactoryDefaults(S_Config* destination, uint32_t serial_number);
bool AppConfigHasCurrentFingerprint(const S_Config* record);
void applyCurrentFingerprint(S_Config* record);
// Full factory reset: defaults (keeping the clock trim and last-format words of a current
// record) committed to both copies.
void InitConfigToFactoryDefaults(uint32_t serial_number);
// Soft factory reset: defaults with the unit's identity, calibrations and operating settings
// kept, committed to both copies in one commit.
void InitConfigToSoftFactoryDefaults(uint32_t serial_number);

// Small checks of the validation.
bool finiteRange(float value, float minimum, float maximum);
void normalizeBoolean(uint32_t* word, S_ConfigSemanticStatus* status);
void inhibitControl(uint32_t* flag, S_ConfigSemanticStatus* status);
void inhibitAllControls(S_Config* record, S_ConfigSemanticStatus* status);
bool validCalibration(float probe_cal_type, float low_ref, float low_a2d, float high_ref, float high_a2d);
bool validOptionalProfile(const S_ConfigChannelProfile* profile);

// ----- the copies in data flash -----

#define VEEPROM_SIZEOF_STRUCTURE 2048u
#define VEEPROM_SIZEOF_CONFIG_DATA 2044u // bytes covered by the CRC
#define VEEPROM_BLOCK_0 0x40100000u
#define VEEPROM_BLOCK_1 0x40100800u
#define CONFIG_FLASH_CHUNK_BYTES 64u
#define VEEPROM_BLOCKS_PER_STRUCTURE (VEEPROM_SIZEOF_STRUCTURE / CONFIG_FLASH_CHUNK_BYTES)
#define CRC_INITIAL_SEED 0u

// One copy: the record, zeros, and the CRC of everything before it.
typedef union U_Config {
    struct {
        S_Config Record;
        uint8_t Padding[VEEPROM_SIZEOF_CONFIG_DATA - sizeof(S_Config)];
        uint32_t Crc;
    } Copy;
    uint32_t Words[VEEPROM_SIZEOF_STRUCTURE / 4];
    uint8_t Bytes[VEEPROM_SIZEOF_STRUCTURE];
} U_Config;
static_assert(sizeof(U_Config) == VEEPROM_SIZEOF_STRUCTURE &&
              offsetof(U_Config, Copy.Crc) == VEEPROM_SIZEOF_CONFIG_DATA);

// ----- status of the last save, published with a sequence counter -----

typedef enum E_ConfigPersistenceState {
    CONFIG_PERSISTENCE_IDLE = 0,
    CONFIG_PERSISTENCE_SAVING = 1,
    CONFIG_PERSISTENCE_RETRY_PENDING = 2,
    CONFIG_PERSISTENCE_COMMITTED = 3,
    CONFIG_PERSISTENCE_FAILED_INVALID = 4,
    CONFIG_PERSISTENCE_FAILED_STORAGE = 5,
} E_ConfigPersistenceState;

typedef enum E_ConfigPersistenceReason {
    CONFIG_PERSISTENCE_REASON_NONE = 0,
    CONFIG_PERSISTENCE_REASON_SEMANTIC = 1,
    CONFIG_PERSISTENCE_REASON_STORAGE = 2,
} E_ConfigPersistenceReason;

#define CONFIG_SAVE_MAX_ATTEMPTS 3u

typedef struct S_ConfigPersistenceStatus {
    uint32_t Sequence; // odd while the block is being written
    uint32_t Transaction;
    uint32_t State;  // E_ConfigPersistenceState
    uint32_t Reason; // E_ConfigPersistenceReason
    uint32_t Attempt;
    uint32_t MaxAttempts;
    uint32_t Terminal;
    uint32_t HeatingInhibited;
    uint32_t RequestedGeneration;
    uint32_t CommittedGeneration;
    uint32_t Findings;
    uint32_t FirstFailureStage;
    uint32_t FirstFailureError;
    uint32_t LastStage;
    uint32_t LastError;
    uint32_t RecoveredAfterRetry;
} S_ConfigPersistenceStatus;
static_assert(sizeof(S_ConfigPersistenceStatus) == 64);

// ----- progress of a commit, kept through a warm reset for a debugger -----

#define CONFIG_COMMIT_DIAGNOSTIC_MAGIC 0x43464744u // "CFGD"

#define CONFIG_COMMIT_STAGE_SAVE_STARTED 0x0100u
#define CONFIG_COMMIT_STAGE_ACCEPTED 0x0200u
#define CONFIG_COMMIT_STAGE_REJECTED 0x0E00u
#define CONFIG_COMMIT_STAGE_FAILED 0x0F00u
#define CONFIG_COMMIT_STAGE_ERASING 0x1000u // + block
#define CONFIG_COMMIT_STAGE_ERASED 0x1100u  // + block
#define CONFIG_COMMIT_STAGE_WRITING 0x2000u // + block
#define CONFIG_COMMIT_STAGE_WRITTEN 0x2100u // + block
#define CONFIG_COMMIT_STAGE_COMPARING 0x3000u
#define CONFIG_COMMIT_STAGE_VERIFIED 0x3FFFu
#define CONFIG_COMMIT_STAGE_COMPLETE 0xFFFFu

typedef struct S_ConfigCommitDiagnostic {
    uint32_t Magic;
    uint32_t Attempt; // save attempts since the record was created
    uint32_t Stage;
    uint32_t FlashAddress; // copy being written
    uint32_t Offset;       // byte offset of the current block
    uint32_t Error;        // status of the last erase or write
    uint32_t WatchdogStatusBefore;
    uint32_t WatchdogStatusAfter;
    uint32_t WatchdogRefreshCount; // refreshes in this save
} S_ConfigCommitDiagnostic;
static_assert(sizeof(S_ConfigCommitDiagnostic) == 36);

// Loads the configuration at power-on, before the scheduler runs: chooses, repairs or rebuilds
// the copies and sets POWER_ON_EEPROM_OK.
void PowerOnGetConfig(void);
// One save transaction of gRamConfig (Misc thread only); true when both copies were written
// and verified.
bool SaveConfigToEeprom(void);
// Writes `record` to both copies, the one not holding the last good configuration first.
bool commitConfigSnapshot(const S_Config* record);
// Erases, writes and verifies the copy at `copy_address`.
bool saveSnapshotToDataFlash(uint32_t copy_address, const S_Config* record);
// Fingerprint and CRC test of copy 0 or 1.
bool configBlockIsValid(uint32_t copy);
const U_Config* configBlock(uint32_t copy);
// Data-flash address of copy 0 or 1.
uint32_t configCopyAddress(uint32_t copy);
// CRC of the first VEEPROM_SIZEOF_CONFIG_DATA bytes of a copy image.
uint32_t configCopyCrc(const U_Config* copy);
// Generation `a` is newer than `b` (wrap-around safe).
bool generationIsNewer(uint32_t a, uint32_t b);
void refreshWatchdogForConfigCommit(void);

// True when the live configuration came from valid storage and has no findings: the heater may
// be driven.
bool AppConfigIsOperational(void);
// Consistent copy of the persistence status (all zero when no consistent copy could be taken).
void AppConfigGetPersistenceStatus(S_ConfigPersistenceStatus* out);
void AppConfigMarkSaveRetryPending(void);
void AppConfigMarkSaveStorageFailureTerminal(void);
void publishConfigStartupStatus(bool storage_valid, const S_ConfigSemanticStatus* status);
// Opens a save attempt; true when it retries the transaction of a failed attempt.
bool beginConfigSaveAttempt(bool operational);
// A retry whose record changed since the first attempt writes it under this new generation.
void renumberConfigSaveAttempt(uint32_t generation);
void finishConfigSaveAttempt(bool success, const S_ConfigSemanticStatus* status);

extern S_ConfigSemanticStatus gConfigSemanticStatus;
extern S_ConfigPersistenceStatus gConfigPersistenceStatus;
extern S_ConfigCommitDiagnostic gConfigCommitDiagnostic;
extern bool gConfigOperational;
extern bool gLastConfigCommitSucceeded;
extern const U_Config* gConfigBlock_0;
extern const U_Config* gConfigBlock_1;
// Working records of the store: defaults and records being committed are built in A,
// validation runs on B; mSaveBlock is the image of one copy being written.
extern S_Config mConfigWorkA;
extern S_Config mConfigWorkB;
extern U_Config mSaveBlock;
