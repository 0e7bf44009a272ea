/*
 * Builds the texts of the SD card identity, the media commissioning dashboard and the
 * configuration status from status copies the caller passes in, each with one bounded snprintf
 * into the caller's buffer of `size` bytes. Two name tables turn state numbers into words through
 * nameOf, which falls back to "Unknown" for any value past a table's end, so a state value with no
 * entry here shows as Unknown. The identity text first hex-encodes the raw CID and formats the
 * manufacturing date into stack buffers, then puts them into the final text. The chart cache's
 * tick counts are split into seconds and hundredths by seconds() before the dashboard text is
 * composed.
 */
#include "ui/service/SdCardStatusTexts.h"

#include <stdio.h>

namespace {

// Indexed by the media state value, so each name's position must match its state's number; eleven
// entries, 0 to 10.
const char* const kMediaStateNames[] = {
    "Unchecked",
    "FAT32 - initialization required",
    "JRW media 1.0 - upgrade required",
    "JRW media 2.0 prototype - reinitialize",
    "Probing",
    "JRW triple media 2.0 ready",
    "Initialization pending",
    "Initializing and verifying",
    "Unsupported JRW media",
    "Corrupt or unknown media",
    "Media I/O error",
};

// Indexed by the detection state value in the same way; six entries, 0 to 5.
const char* const kDetectionNames[] = {
    "Not checked",
    "Checking",
    "No readable response",
    "Installed - read error",
    "Installed - JRW 2.0 initialization required",
    "Installed - JRW 2.0 ready",
};

// N comes from the array's type, so the bound follows the table's length; e.g. with the eleven
// media names, value 10 gives "Media I/O error" and 11 gives "Unknown".
template <size_t N> const char* nameOf(const char* const (&names)[N], uint32_t value) {
    return value < N ? names[value] : "Unknown";
}

// Any nonzero flag reads as Yes, not only 1.
const char* yesNo(uint32_t value) {
    return value != 0u ? "Yes" : "No";
}

// Ticks (100 a second) as seconds with two decimals, into `text`.
void seconds(uint32_t ticks, char* text, size_t size) {
    // Worked: 1234 ticks give 12 and 34, printed "12.34"; 5 ticks give "0.05", because the
    // hundredths are zero-padded to two digits.
    snprintf(text, size, "%lu.%02lu", static_cast<unsigned long>(ticks / 100u),
             static_cast<unsigned long>(ticks % 100u));
}

} // namespace

const char* jrwMediaStateName(uint32_t state) {
    return nameOf(kMediaStateNames, state);
}

const char* appSdCardDetectionName(uint32_t state) {
    return nameOf(kDetectionNames, state);
}

void sdCardIdentityText(const S_SdCardStatusSnapshot* status, char* text, size_t size) {
    const S_SdCardIdentity& id = status->Identity;
    const char* detection = appSdCardDetectionName(status->Detection.State);
    // Without a CID the text still shows the detection state, the driver status and the JRW
    // status, so the card's condition can be read.
    if (id.Available == 0u) {
        snprintf(text, size,
                 "SD card status and identity (CID)\r\rStatus: %s\rCID: unavailable\rDriver: 0x%08lX  JRW: "
                 "%lu\r\rCard identity is unavailable; use the status above.",
                 detection, static_cast<unsigned long>(id.DriverStatus),
                 static_cast<unsigned long>(status->Media.JrwStatus));
        return;
    }
    // Two hex digits per CID byte plus the terminator.
    char raw[2 * SD_CARD_CID_RAW_LENGTH + 1];
    static const char kHex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < SD_CARD_CID_RAW_LENGTH; ++i) {
        // High nibble first, so a byte 0x3A becomes '3' then 'A'.
        raw[2 * i] = kHex[id.Raw[i] >> 4];
        raw[2 * i + 1] = kHex[id.Raw[i] & 0x0Fu];
    }
    raw[2 * SD_CARD_CID_RAW_LENGTH] = '\0';
    char date[16];
    if (id.ManufacturingDateValid != 0u) {
        snprintf(date, sizeof(date), "%04u-%02u", static_cast<unsigned>(id.ManufacturingYear),
                 static_cast<unsigned>(id.ManufacturingMonth));
    } else {
        snprintf(date, sizeof(date), "Invalid");
    }
    // %.2s and %.5s print at most two and five characters, so the OEM ID and product name need no
    // terminator of their own.
    snprintf(
        text, size,
        "SD card status and identity (CID)\rStatus: %s\rCID: valid  Sector reads: %s\rManufacturer: %s (MID "
        "0x%02X)\rOEM/Application ID: %.2s\rProduct name: %.5s\rRevision: %u.%u\rSerial number: "
        "0x%08lX\rManufactured: %s\rRaw CID: %s",
        detection, status->Detection.SectorReadValid != 0u ? "valid" : "failed",
        SdCardManufacturerName(id.ManufacturerId), static_cast<unsigned>(id.ManufacturerId),
        id.OemApplicationId, id.ProductName, static_cast<unsigned>(id.ProductRevisionMajor),
        static_cast<unsigned>(id.ProductRevisionMinor), static_cast<unsigned long>(id.SerialNumber), date,
        raw);
}

void jrwMediaDashboardText(const S_JrwMediaStatus* media, const S_JrwChartCacheStatus* chart, bool eligible,
                           char* text, size_t size) {
    char total[16];
    char traverse[16];
    // Both durations are formatted first because the dashboard's snprintf takes them as strings.
    seconds(chart->ElapsedTicks, total, sizeof(total));
    seconds(chart->TraversalTicks, traverse, sizeof(traverse));
    // The record counters are masked to their low 32 bits before the cast, so a count wider than
    // 32 bits shows modulo 2^32.
    snprintf(
        text, size,
        "JRW media commissioning 468\rState: %s\rJRW status: %lu  SSP: 0x%08lX  Init phase: %lu\rSectors: "
        "%lu  "
        "First error: %lu\rAcknowledged/iterated: %lu / %lu\rLane mask: 0x%lX  Retired A/B/C: "
        "%lu/%lu/%lu\rMismatch/lost: %lu/%lu  Replace: %lu\rChart cache: %lu  total/traverse: %s/%s "
        "s\rScanned/selected: %lu/%lu\rRead cmd/blocks/max: %lu/%lu/%lu  bulk/fallback: %lu/%lu\r\r%s",
        jrwMediaStateName(media->State), static_cast<unsigned long>(media->JrwStatus),
        static_cast<unsigned long>(media->SspStatus), static_cast<unsigned long>(media->InitializationPhase),
        static_cast<unsigned long>(media->SectorCount), static_cast<unsigned long>(media->FirstErrorSector),
        static_cast<unsigned long>(media->AcknowledgedRecords & 0xFFFFFFFFu),
        static_cast<unsigned long>(media->IteratedRecords & 0xFFFFFFFFu),
        static_cast<unsigned long>(media->LastLaneMask),
        static_cast<unsigned long>(media->RetiredSegments[0]),
        static_cast<unsigned long>(media->RetiredSegments[1]),
        static_cast<unsigned long>(media->RetiredSegments[2]),
        static_cast<unsigned long>(media->MismatchCount), static_cast<unsigned long>(media->LostCount),
        static_cast<unsigned long>(media->ReplaceMedia), static_cast<unsigned long>(chart->State), total,
        traverse, static_cast<unsigned long>(chart->RecordsScanned),
        static_cast<unsigned long>(chart->RecordsSelected), static_cast<unsigned long>(chart->ReadCommands),
        static_cast<unsigned long>(chart->ReadBlocks), static_cast<unsigned long>(chart->MaxReadBlocks),
        static_cast<unsigned long>(chart->BulkRefills), static_cast<unsigned long>(chart->BulkFallbacks),
        eligible ? "Press Forward for guarded whole-card initialization/reinitialization."
                 : "No destructive action is available.");
}

void configSemanticStatusText(const S_ConfigSemanticStatus* semantic, const S_ConfigPersistenceStatus* saving,
                              char* text, size_t size) {
    // Flags pass through yesNo and numbers through unsigned long casts matching %lu and %lX; the
    // failure stage prints as at least four hex digits and the error as eight.
    snprintf(
        text, size,
        "Configuration semantic status\r\rFindings: 0x%08lX\rStartup: 0x%08lX\rChanged: %s\rControls "
        "inhibited: %lu\rCommissioning required: %s\rSave: state %lu reason %lu, transaction %lu, attempt "
        "%lu/%lu\rFirst failure: stage 0x%04lX error 0x%08lX\rRecovered after retry: %s\r\rA nonzero "
        "finding is fail-safe: invalid controls remain off.",
        static_cast<unsigned long>(semantic->Findings), static_cast<unsigned long>(semantic->StartupEvents),
        yesNo(semantic->Changed), static_cast<unsigned long>(semantic->ControlsInhibited),
        yesNo(semantic->CommissioningRequired), static_cast<unsigned long>(saving->State),
        static_cast<unsigned long>(saving->Reason), static_cast<unsigned long>(saving->Transaction),
        static_cast<unsigned long>(saving->Attempt), static_cast<unsigned long>(saving->MaxAttempts),
        static_cast<unsigned long>(saving->FirstFailureStage),
        static_cast<unsigned long>(saving->FirstFailureError), yesNo(saving->RecoveredAfterRetry));
}
