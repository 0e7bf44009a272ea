// The finalisation of a completed run's evidence: RESULTS.JSON, SUMMARY.TXT, MANIFEST.JSON with
// the SHA-256 of the four evidence files as read back from the drive, and last DONE.OK with the
// digest of the manifest as read back. Stops at the first failure, leaving no DONE.OK.
#include <string.h>

#include "bsp_memory_windows.h"
#include "core/AppVariables.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "sdcard/SdCardStatus.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "usb/UsbService.h"

namespace {

// Static buffer, so the 2048-byte summary text never sits on the USB Thread's stack.
char mJrwSdqSummary[JRW_SDQ_USB_SUMMARY_BYTES];
// Holds RESULTS.JSON, then MANIFEST.JSON, then DONE.OK in turn; each text is written to the drive
// before the next one overwrites it.
char mResults[JRW_SDQ_USB_RESULTS_MAX_CHARS + 1u];
uint8_t mHashBuffer[JRW_SDQ_USB_HASH_READ_BYTES];
FX_FILE mHashFile;
// Shared by the firmware hash and the file hash; each use starts with jrwSdqShaInit, so the two
// must run one after the other.
S_JrwSdqSha256 mSha;

// The 4 MiB of code flash in 4096-byte pieces: 0x400000 / 4096 = 1024 updates.
constexpr uint32_t kFirmwareHashPiece = 4096u;

// The order of these names is the order of the digests handed to jrwSdqUsbManifestText.
const char* const kEvidenceFiles[4] = {"PLAN.JSON", "EVENTS.NDJ", "RESULTS.JSON", "SUMMARY.TXT"};

uint32_t writeInFolder(const char* name, const void* bytes, uint32_t length) {
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    const uint32_t result = jrwSdqUsbPath(path, sizeof(path), name);
    return result != 0 ? result : jrwSdqUsbWriteFile(path, bytes, length);
}

// `text` is written only when the path fits and the file hashes without error.
uint32_t hashInFolder(const char* name, char text[JRW_SDQ_SHA256_TEXT_BYTES]) {
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    uint32_t result = jrwSdqUsbPath(path, sizeof(path), name);
    uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES];
    if (result == 0) {
        result = jrwSdqUsbHashFile(path, digest);
    }
    if (result == 0) {
        jrwSdqUsbHex(digest, text);
    }
    return result;
}

// The OEM id keeps 2 characters and the product name 5, because the last byte of each is forced to
// the end mark.
void cardOf(S_JrwSdqUsbCard* card) {
    S_SdCardStatusSnapshot snapshot;
    SdCardGetStatusSnapshot(&snapshot);
    const S_SdCardIdentity& id = snapshot.Identity;
    memset(card, 0, sizeof(*card));
    card->CardState = gSdCardState;
    card->IdentityValid = snapshot.Detection.IdentityValid;
    card->SectorReadValid = snapshot.Detection.SectorReadValid;
    card->ManufacturerId = id.ManufacturerId;
    memcpy(card->OemApplicationId, id.OemApplicationId, sizeof(card->OemApplicationId));
    card->OemApplicationId[sizeof(card->OemApplicationId) - 1u] = '\0';
    memcpy(card->ProductName, id.ProductName, sizeof(card->ProductName));
    card->ProductName[sizeof(card->ProductName) - 1u] = '\0';
    card->RevisionMajor = id.ProductRevisionMajor;
    card->RevisionMinor = id.ProductRevisionMinor;
    card->SerialNumber = id.SerialNumber;
    card->ManufacturingYear = id.ManufacturingYear;
    card->ManufacturingMonth = id.ManufacturingMonth;
    card->ManufacturingDateValid = id.ManufacturingDateValid;
    memcpy(card->Cid, id.Raw, sizeof(card->Cid));
}

// SUMMARY.TXT with the firmware digest the finalisation computed once.
uint32_t writeSummary(const S_JrwSdQualificationStatus* status, const char* digest) {
    S_JrwSdqUsbUnit unit;
    memset(&unit, 0, sizeof(unit));
    PutModelIntoString(unit.Model);
    unit.SerialNumber = gRamConfig.Sys_SerialNumber;
    S_JrwSdqUsbCard card;
    cardOf(&card);
    // The folder is read from the published status, skipping its leading backslash; that block
    // holds the recording's Directory after the preflight's publications.
    const char* folder = gJrwSdQualificationUsbEvidenceStatus.Directory + 1;
    const uint32_t length = jrwSdqUsbSummaryText(status, &unit, &card, gSeconds2017, digest, folder,
                                                 mJrwSdqSummary, sizeof(mJrwSdqSummary));
    return length == 0 ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT
                       : writeInFolder("SUMMARY.TXT", mJrwSdqSummary, length);
}

} // namespace

// Maps each 4096-byte piece of code flash through tlq_code_flash and feeds it to one SHA-256, then
// turns the digest into lower-case hexadecimal text.
void jrwSdqFirmwareImageSha256(char text[JRW_SDQ_SHA256_TEXT_BYTES]) {
    jrwSdqShaInit(&mSha);
    for (uint32_t address = 0; address < JRW_SDQ_CODE_FLASH_BYTES; address += kFirmwareHashPiece) {
        jrwSdqShaUpdate(&mSha, tlq_code_flash(TLQ_CODE_FLASH_ADDRESS + address), kFirmwareHashPiece);
    }
    uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES];
    jrwSdqShaFinal(&mSha, digest);
    jrwSdqUsbHex(digest, text);
}

uint32_t jrwSdqUsbHashFile(const char* path, uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES]) {
    uint32_t result = fx_file_open(media, &mHashFile, path, FX_OPEN_FOR_READ);
    if (result != 0) {
        return result;
    }
    jrwSdqShaInit(&mSha);
    // The loop ends on a read error other than end of file, or on a read that returns no bytes.
    for (;;) {
        ULONG actual = 0;
        const UINT read = fx_file_read(&mHashFile, mHashBuffer, sizeof(mHashBuffer), &actual);
        if (read != 0 && read != FX_END_OF_FILE) {
            result = read;
            break;
        }
        if (actual == 0) {
            break;
        }
        jrwSdqShaUpdate(&mSha, mHashBuffer, actual);
    }
    // The file is closed on every path once it was opened; a read error wins over a close error.
    const UINT close = fx_file_close(&mHashFile);
    if (result == 0) {
        result = close;
    }
    // The digest is written only when both the reads and the close succeeded.
    if (result == 0) {
        jrwSdqShaFinal(&mSha, digest);
    }
    return result;
}

uint32_t jrwSdqUsbWriteSummary(const S_JrwSdQualificationStatus* status) {
    char digest[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqFirmwareImageSha256(digest);
    return writeSummary(status, digest);
}

// The firmware digest is computed once and used for both RESULTS.JSON and SUMMARY.TXT. The
// manifest hashes the four files as read back from the drive, not the texts in memory. Any failure
// returns before DONE.OK is written.
uint32_t jrwSdqUsbFinalize(const S_JrwSdQualificationStatus* status) {
    char digest[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqFirmwareImageSha256(digest);
    uint32_t length = jrwSdqUsbResultsText(status, digest, mResults, sizeof(mResults));
    uint32_t result =
        length == 0 ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT : writeInFolder("RESULTS.JSON", mResults, length);
    if (result == 0) {
        result = writeSummary(status, digest);
    }
    char digests[4][JRW_SDQ_SHA256_TEXT_BYTES];
    for (uint32_t i = 0; i < 4 && result == 0; ++i) {
        result = hashInFolder(kEvidenceFiles[i], digests[i]);
    }
    if (result != 0) {
        return result;
    }
    const char* const texts[4] = {digests[0], digests[1], digests[2], digests[3]};
    length = jrwSdqUsbManifestText(status->RunId, texts, mResults, sizeof(mResults));
    // The manifest text reuses mResults; RESULTS.JSON is already on the drive and hashed by this
    // point.
    result = length == 0 ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT : writeInFolder("MANIFEST.JSON", mResults, length);
    char manifest[JRW_SDQ_SHA256_TEXT_BYTES];
    if (result == 0) {
        result = hashInFolder("MANIFEST.JSON", manifest);
    }
    if (result == 0) {
        // DONE.OK carries the digest of MANIFEST.JSON as read back, so it is written only after
        // the manifest has been hashed from the drive.
        length = jrwSdqUsbDoneText(manifest, mResults, sizeof(mResults));
        result = length == 0 ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT : writeInFolder("DONE.OK", mResults, length);
    }
    return result;
}
