// The USB evidence of a full qualification run: a folder on the USB drive with the run's plan,
// its event log and, when the run completes, its results, a plain-language summary, a manifest of
// SHA-256 digests and the completion marker; in the root a run index and a pointer to the latest
// run. The USB Thread owns all of it: the qualification service asks for a recording through
// gJrwSdQualificationUsbEvidenceCommand (the run identifier) and reads the state of the recording
// from gJrwSdQualificationUsbEvidenceStatus (qualification/JrwSdQualification.h).
//
// States: IDLE or a finished state -> PREFLIGHT (command taken) -> READY (folder prepared) ->
// RECORDING (first event line written) -> COMPLETE (finalised) or INCOMPLETE (a failure, the
// drive removed or exchanged, the run blocked, or another run started).
//
// Publication: every change of the status block (by the USB Thread or by the host stack's removal
// notification) is written whole under an interrupt lock, with PublishSequence odd inside it, so
// two writers never mix their fields and a reader sees one publication or the other.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fx_api.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/evidence/JrwSdqSha256.h"

// Statuses of the recording besides the file system's own.
#define JRW_SDQ_USB_STATUS_NO_MEDIA FX_MEDIA_NOT_OPEN // 0x11: no drive, another drive, not open
#define JRW_SDQ_USB_STATUS_NO_SPACE FX_NO_MORE_SPACE  // 10: under the minimum free, or a 4 GiB file
#define JRW_SDQ_USB_STATUS_EXISTS FX_ALREADY_CREATED  // 11: DONE.OK already there
#define JRW_SDQ_USB_STATUS_DOES_NOT_FIT 24u           // a path or a text longer than its room
#define JRW_SDQ_USB_STATUS_MISMATCH 0x90u             // read-back differs, plan differs, run blocked

#define JRW_SDQ_USB_SNAPSHOT_INTERVAL_TICKS 500u
// Longest wait of the finalisation for the SD card service's verdict on the card, counted from
// the last event line.
#define JRW_SDQ_USB_CARD_SETTLE_TICKS 3000u
#define JRW_SDQ_USB_PATH_MAX_CHARS 39u
#define JRW_SDQ_CODE_FLASH_BYTES 0x400000u
#define JRW_SDQ_USB_HASH_READ_BYTES 512u

// Longest texts (characters, without the end).
#define JRW_SDQ_USB_PLAN_MAX_CHARS 383u
#define JRW_SDQ_USB_EVENT_MAX_CHARS 319u
#define JRW_SDQ_USB_RUN_ROW_MAX_CHARS 255u
#define JRW_SDQ_USB_LATEST_MAX_CHARS 511u
#define JRW_SDQ_USB_RESULTS_MAX_CHARS 1535u
#define JRW_SDQ_USB_MANIFEST_MAX_CHARS 511u
#define JRW_SDQ_USB_SUMMARY_BYTES 2048u
#define JRW_SDQ_USB_UTC_TEXT_BYTES 24u

#define JRW_SDQ_USB_RUNS_HEADER                                                                              \
    "start_utc,controller_model,controller_serial,mode,run_id,folder,summary,completion_marker\r\n"

// ----- the USB Thread -----
// First in every pass of a drive session.
void serviceJrwSdqUsbEvidence(void);
// The host stack's removal notification: a recording in READY or RECORDING ends INCOMPLETE with
// 0x11.
void jrwSdqUsbEvidenceDriveRemoved(void);
// Publishes `state` and `status` with the current tick (and the recording's counters).
void jrwSdqUsbPublish(uint32_t state, uint32_t status);

// The steps, each 0 or a status.
uint32_t jrwSdqUsbPreflight(uint32_t runId);
uint32_t jrwSdqUsbResumeFiles(uint32_t runId, const S_JrwSdQualificationStatus* status);
uint32_t jrwSdqUsbAppendSnapshot(const S_JrwSdQualificationStatus* status);
uint32_t jrwSdqUsbWriteRunLookup(const S_JrwSdQualificationStatus* status);
uint32_t jrwSdqUsbAppendRunIndex(const char* line, uint32_t length);
uint32_t jrwSdqUsbReplaceRootFile(const char* finalName, const char* temporaryName, const void* bytes,
                                  uint32_t length);
uint32_t jrwSdqUsbWriteFile(const char* path, const void* bytes, uint32_t length);
// "<folder>\<name>" into `out`; 24 when it is longer than 39 characters or than `size`.
uint32_t jrwSdqUsbPath(char* out, uint32_t size, const char* fileName);
uint32_t jrwSdqUsbHashFile(const char* path, uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES]);

// ----- finalisation -----
uint32_t jrwSdqUsbFinalize(const S_JrwSdQualificationStatus* status);
uint32_t jrwSdqUsbWriteSummary(const S_JrwSdQualificationStatus* status);
// SHA-256 of the 4 MiB of code flash from address 0, as lower-case hexadecimal text.
void jrwSdqFirmwareImageSha256(char text[JRW_SDQ_SHA256_TEXT_BYTES]);

// ----- texts (pure; each returns its length, 0 when it does not fit) -----
// "YYYY-MM-DDTHH:MM:SSZ" of 2017-epoch seconds: 0 or 24.
uint32_t jrwSdqUsbUtcText(uint32_t seconds2017, char* out, uint32_t size);
// The result word of a step: BYPASSED, PASS, FAIL, BLOCKED, INCONCLUSIVE or NOT RUN.
const char* jrwSdqUsbStepResult(const S_JrwSdQualificationLeafResult* result);
extern const char* const gJrwSdqUsbStepNames[JRW_SDQ_FULL_STEP_COUNT];

// What the files tell of the unit.
typedef struct S_JrwSdqUsbUnit {
    char Model[16];
    uint32_t SerialNumber;
} S_JrwSdqUsbUnit;

uint32_t jrwSdqUsbPlanText(const S_JrwSdQualificationStatus* status, uint32_t seconds2017, const char* digest,
                           char* out, uint32_t size);
uint32_t jrwSdqUsbEventText(uint32_t tick, uint32_t seconds2017, const S_JrwSdQualificationStatus* status,
                            char* out, uint32_t size);
uint32_t jrwSdqUsbRunRowText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                             const char* folder, char* out, uint32_t size);
uint32_t jrwSdqUsbLatestText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                             const char* folder, char* out, uint32_t size);
uint32_t jrwSdqUsbResultsText(const S_JrwSdQualificationStatus* status, const char* digest, char* out,
                              uint32_t size);
uint32_t jrwSdqUsbManifestText(uint32_t runId, const char* const digests[4], char* out, uint32_t size);
uint32_t jrwSdqUsbDoneText(const char* manifestDigest, char* out, uint32_t size);

// The card as the summary tells it.
typedef struct S_JrwSdqUsbCard {
    uint32_t CardState; // gSdCardState
    uint32_t IdentityValid;
    uint32_t SectorReadValid;
    uint8_t ManufacturerId;
    char OemApplicationId[3];
    char ProductName[6];
    uint8_t RevisionMajor;
    uint8_t RevisionMinor;
    uint32_t SerialNumber;
    uint16_t ManufacturingYear;
    uint8_t ManufacturingMonth;
    uint8_t ManufacturingDateValid;
    uint8_t Cid[16]; // the card's CID now
} S_JrwSdqUsbCard;

uint32_t jrwSdqUsbSummaryText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                              const S_JrwSdqUsbCard* card, uint32_t nowSeconds2017, const char* digest,
                              const char* folder, char* out, uint32_t size);
