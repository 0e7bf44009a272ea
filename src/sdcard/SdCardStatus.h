// What the SD card service knows about the card in the slot: its identity (CID), how the last
// detection went and what the media holds. The SD Card Thread writes these blocks; other threads
// copy them with the SdCardGet functions, which take a consistent copy (the three blocks share
// one sequence counter, gSdCardStatusSequence). gSdCardState (core/AppVariables.h) is one word
// and is read directly.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "store/JrwLogStoreDiagnostics.h"

// ----- card identity -----
#define SD_CARD_CID_RAW_LENGTH 16u

// The decoded CID of the card, as the SD/MMC driver kept it at the card's identification.
typedef struct S_SdCardIdentity {
    uint32_t Available;    // 1 when decoded
    uint32_t DriverStatus; // driver status of the last CID request (7 while the card is being opened)
    uint8_t Raw[SD_CARD_CID_RAW_LENGTH]; // card order, most significant byte first
    uint8_t ManufacturerId;
    char OemApplicationId[3]; // 2 characters and a NUL
    char ProductName[6];      // 5 characters and a NUL
    uint8_t ProductRevisionMajor;
    uint8_t ProductRevisionMinor;
    uint32_t SerialNumber;
    uint16_t ManufacturingYear;
    uint8_t ManufacturingMonth;
    uint8_t ManufacturingDateValid; // 1 when the month is 1 to 12
} S_SdCardIdentity;

typedef struct S_SdCardManufacturer {
    uint8_t Mid;
    const char* Name;
} S_SdCardManufacturer;

#define SD_CARD_MANUFACTURER_COUNT 37u
extern const S_SdCardManufacturer gSdCardManufacturers[SD_CARD_MANUFACTURER_COUNT];

// ----- detection -----
typedef enum E_SdCardDetectionState : uint8_t {
    SD_CARD_DETECTION_UNCHECKED = 0,
    SD_CARD_DETECTION_CHECKING = 1,
    SD_CARD_DETECTION_NO_RESPONSE = 2, // no CID and no access
    SD_CARD_DETECTION_READ_ERROR = 3,  // CID read but access failed
    SD_CARD_DETECTION_NEEDS_INITIALIZATION = 4,
    SD_CARD_DETECTION_READY = 5,
} E_SdCardDetectionState;

typedef struct S_SdCardDetectionStatus {
    E_SdCardDetectionState State;
    uint32_t IdentityValid;   // 1 when the CID was read
    uint32_t SectorReadValid; // 1 when sector 0 was read
} S_SdCardDetectionStatus;

// ----- media -----
typedef enum E_JrwMediaState : uint8_t {
    JRW_MEDIA_STATE_UNCHECKED = 0,
    JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION = 1,
    JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION = 2,
    JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION = 3,
    JRW_MEDIA_STATE_PROBING = 4,
    JRW_MEDIA_STATE_JRW_READY = 5,
    JRW_MEDIA_STATE_INITIALIZE_PENDING = 6,
    JRW_MEDIA_STATE_INITIALIZING = 7,
    JRW_MEDIA_STATE_UNSUPPORTED = 8,
    JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN = 9,
    JRW_MEDIA_STATE_IO_ERROR = 10,
} E_JrwMediaState;

// Phases of a commissioning run (kept in the media status after the run, also after a failure).
typedef enum E_JrwInitializationPhase : uint32_t {
    JRW_INIT_PHASE_IDLE = 0,
    JRW_INIT_PHASE_BEGIN = 1,
    JRW_INIT_PHASE_CLASSIFY_EXISTING = 2,
    JRW_INIT_PHASE_CLOSE_EXISTING = 3,
    JRW_INIT_PHASE_REOPEN_RAW = 4,
    JRW_INIT_PHASE_FORMAT = 5,
    JRW_INIT_PHASE_REOPEN_FORMATTED = 6,
    JRW_INIT_PHASE_APPEND_COMMISSIONING = 7,
    JRW_INIT_PHASE_REOPEN_COMMISSIONED = 8,
    JRW_INIT_PHASE_READ_COMMISSIONING = 9,
    JRW_INIT_PHASE_VERIFY_END = 10,
    JRW_INIT_PHASE_COMPLETE = 11,
} E_JrwInitializationPhase;

// What the last look at the media found on it, beside the media state: a card holding a store of
// any kind (one that opened, one whose superblock is valid but which did not open or was never
// proven, older or prototype media) is told apart from a card where nothing was recognised, so
// that erasing it can ask for more than erasing an empty card.
typedef enum E_JrwMediaContent : uint32_t {
    JRW_MEDIA_CONTENT_UNCHECKED = 0,
    JRW_MEDIA_CONTENT_NOTHING_RECOGNISED = 1, // blank or unknown data
    JRW_MEDIA_CONTENT_FAT_VOLUME = 2,
    JRW_MEDIA_CONTENT_LEGACY_STORE = 3,     // the older single-copy record log
    JRW_MEDIA_CONTENT_PROTOTYPE_STORE = 4,  // triple-circular prototype media
    JRW_MEDIA_CONTENT_STORE_NOT_OPENED = 5, // valid superblock, but the store did not open or is unproven
    JRW_MEDIA_CONTENT_STORE = 6,            // a commissioned, open store
    JRW_MEDIA_CONTENT_UNREADABLE = 7,       // the card could not be read
    // A store in the small layout the wrap diagnostic leaves (2 x 8 records per lane), held by no
    // qualification run: not used for logging until the card is initialized again.
    JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT = 8,
    JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED = 9, // a commissioned store on a card that takes no writes
} E_JrwMediaContent;

typedef struct S_JrwMediaStatus {
    E_JrwMediaState State;
    uint32_t JrwStatus; // last jrw_status
    uint32_t SspStatus; // last driver status of the block-device adapter
    uint32_t FirstErrorSector;
    uint32_t SectorCount;
    uint64_t AcknowledgedRecords;
    uint64_t IteratedRecords;
    uint32_t DiagnosticsPassed; // adapter self-test bit masks
    uint32_t DiagnosticsFailed;
    uint32_t LastLaneMask;
    uint32_t RetiredSegments[3];
    uint32_t MismatchCount;
    uint32_t LostCount;
    uint32_t ReplaceMedia;
    E_JrwInitializationPhase InitializationPhase;
    E_JrwMediaContent Content;
} S_JrwMediaStatus;

// ----- the blocks and their protection (written by the SD Card Thread only) -----
extern S_SdCardIdentity gSdCardIdentity;
extern S_SdCardDetectionStatus gSdCardDetectionStatus;
extern S_JrwMediaStatus gJrwMediaStatus;
// Odd while the SD Card Thread changes any of the three blocks.
extern volatile uint32_t gSdCardStatusSequence;

// ----- other state of detection -----
extern volatile uint32_t gSdCardOpenAttempts;
extern volatile uint32_t gSdCardIoFailures;
extern volatile uint32_t gJrwLastOpenTicks; // ticks the last store open took
extern jrw_log_diagnostic_result gJrwDiagnosticResult;
extern volatile uint32_t gSdCardFormatStatus; // status of the FAT marker-file check; nothing reads it
extern char sd_volume[256];                   // name of the last FAT media; nothing reads it

// ----- copies for other threads (any thread; a null pointer does nothing) -----
void SdCardGetJrwMediaStatus(S_JrwMediaStatus* out);
// The media block in one try, for the GUI system thread, which never waits: false (and `out` not
// to be used) while the blocks are being changed.
bool SdCardTryGetJrwMediaStatus(S_JrwMediaStatus* out);
void SdCardGetIdentity(S_SdCardIdentity* out);
void SdCardGetDetectionStatus(S_SdCardDetectionStatus* out);

// All three blocks of one publication, for decisions that need them together.
typedef struct S_SdCardStatusSnapshot {
    S_SdCardIdentity Identity;
    S_SdCardDetectionStatus Detection;
    S_JrwMediaStatus Media;
} S_SdCardStatusSnapshot;
void SdCardGetStatusSnapshot(S_SdCardStatusSnapshot* out);
// The same within the caller's event, for the GUI system thread: a few tries without waiting
// (SD_CARD_PUBLICATION_FEW_TRIES); false (and `out` not to be used) while the blocks stay in the
// middle of a change: the caller keeps its last whole copy.
bool SdCardTryGetStatusSnapshot(S_SdCardStatusSnapshot* out);

// Name of a card manufacturer by CID manufacturer id; "Unknown" for ids not in the table.
const char* SdCardManufacturerName(uint8_t manufacturer_id);

// True when the media holds a store of some kind (see E_JrwMediaContent): initializing such a
// card erases log data.
bool SdCardMediaHoldsRecognisedStore(const S_JrwMediaStatus* status);

// ----- writer side (SD Card Thread) -----
// Brackets a change of the identity, detection or media block; may nest.
void sdCardStatusWriteBegin(void);
void sdCardStatusWriteEnd(void);
