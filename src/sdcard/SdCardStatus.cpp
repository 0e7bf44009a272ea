// The SD card status blocks, their shared sequence counter and the copies other threads take.
#include "sdcard/SdCardStatus.h"

#include "gx_api.h"
#include "sdcard/SdCardPublication.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_Usb.h"

S_SdCardIdentity gSdCardIdentity;
S_SdCardDetectionStatus gSdCardDetectionStatus;
S_JrwMediaStatus gJrwMediaStatus;
volatile uint32_t gSdCardStatusSequence;

volatile uint32_t gSdCardOpenAttempts;
volatile uint32_t gSdCardIoFailures;
volatile uint32_t gJrwLastOpenTicks;
jrw_log_diagnostic_result gJrwDiagnosticResult;
volatile uint32_t gSdCardFormatStatus;
char sd_volume[256];

const S_SdCardManufacturer gSdCardManufacturers[SD_CARD_MANUFACTURER_COUNT] = {
    {0x00, "Unknown/nonstandard"},
    {0x01, "Panasonic"},
    {0x02, "Toshiba/Kioxia"},
    {0x03, "SanDisk/WD"},
    {0x05, "Unknown"},
    {0x08, "Silicon Power"},
    {0x09, "ATP-associated"},
    {0x12, "Gigastone-associated"},
    {0x18, "Infineon"},
    {0x1B, "Samsung"},
    {0x1C, "Transcend-associated"},
    {0x1D, "ADATA"},
    {0x1E, "Transcend-associated"},
    {0x1F, "Kingston-associated"},
    {0x27, "Phison"},
    {0x28, "Lexar (legacy)"},
    {0x30, "SanDisk-associated"},
    {0x31, "Silicon Power"},
    {0x33, "STMicroelectronics"},
    {0x41, "Kingston"},
    {0x45, "TEAMGROUP-associated"},
    {0x51, "STEC"},
    {0x56, "Unknown/private-label"},
    {0x5D, "Swissbit"},
    {0x6F, "STMicro-associated"},
    {0x74, "Transcend"},
    {0x76, "Patriot-associated"},
    {0x82, "Sony-associated"},
    {0x89, "Unknown"},
    {0x9C, "Angelbird/Hoodman"},
    {0x9F, "Kingston-associated"},
    {0xAD, "Longsys"},
    {0xC9, "Unknown (Kodak label)"},
    {0xDF, "Unknown (Lenovo label)"},
    {0xF2, "Unknown"},
    {0xFE, "Ambiguous (Numonyx legacy)"},
    {0xFF, "Unknown/nonstandard"},
};

namespace {

uint32_t mWriteDepth; // nesting of the SD Card Thread's changes

} // namespace

void sdCardStatusWriteBegin(void) {
    if (mWriteDepth++ == 0) {
        sdCardPublicationBegin(&gSdCardStatusSequence);
    }
}

void sdCardStatusWriteEnd(void) {
    if (--mWriteDepth == 0) {
        sdCardPublicationEnd(&gSdCardStatusSequence);
    }
}

// The readers below keep a copy only when the counter after the copy is the one they saw before it
// (the check in sdCardPublicationCopy and sdCardPublicationTryCopy, and the snapshot's check over its
// three copies): that catches the SD Card Thread changing a block while a reader copies it. Today it
// cannot, and removing those checks goes unnoticed: other threads copy the blocks only on the GUI
// system thread and the USB Thread, both above the SD Card Thread, so it never runs in the middle of
// their copies (a reader that comes in during a change finds the counter odd and waits for its end).
// The checks stay for a reader the SD Card Thread could preempt; this check breaks the build when a
// priority the readers rely on changes, so that they are looked at again.
static_assert(GX_SYSTEM_THREAD_PRIORITY < THREAD_SD_CARD_PRIORITY &&
                  THREAD_USB_PRIORITY < THREAD_SD_CARD_PRIORITY,
              "the SD Card Thread never runs in the middle of a copy of its status blocks");

void SdCardGetJrwMediaStatus(S_JrwMediaStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwMediaStatus, sizeof(*out), &gSdCardStatusSequence);
    }
}

bool SdCardTryGetJrwMediaStatus(S_JrwMediaStatus* out) {
    return out != nullptr &&
           sdCardPublicationTryCopy(out, &gJrwMediaStatus, sizeof(*out), &gSdCardStatusSequence);
}

void SdCardGetIdentity(S_SdCardIdentity* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gSdCardIdentity, sizeof(*out), &gSdCardStatusSequence);
    }
}

void SdCardGetDetectionStatus(S_SdCardDetectionStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gSdCardDetectionStatus, sizeof(*out), &gSdCardStatusSequence);
    }
}

void SdCardGetStatusSnapshot(S_SdCardStatusSnapshot* out) {
    if (out == nullptr) {
        return;
    }
    // The three blocks are separate objects: copy them under one counter value.
    for (;;) {
        const uint32_t before = gSdCardStatusSequence;
        SdCardGetIdentity(&out->Identity);
        SdCardGetDetectionStatus(&out->Detection);
        SdCardGetJrwMediaStatus(&out->Media);
        if (gSdCardStatusSequence == before && (before & 1u) == 0) {
            return;
        }
    }
}

bool SdCardTryGetStatusSnapshot(S_SdCardStatusSnapshot* out) {
    if (out == nullptr) {
        return false;
    }
    for (int attempt = 0; attempt < SD_CARD_PUBLICATION_FEW_TRIES; ++attempt) {
        const uint32_t before = gSdCardStatusSequence;
        if (sdCardPublicationTryCopy(&out->Identity, &gSdCardIdentity, sizeof(out->Identity),
                                     &gSdCardStatusSequence) &&
            sdCardPublicationTryCopy(&out->Detection, &gSdCardDetectionStatus, sizeof(out->Detection),
                                     &gSdCardStatusSequence) &&
            sdCardPublicationTryCopy(&out->Media, &gJrwMediaStatus, sizeof(out->Media),
                                     &gSdCardStatusSequence) &&
            gSdCardStatusSequence == before) {
            return true;
        }
    }
    return false;
}

const char* SdCardManufacturerName(uint8_t manufacturer_id) {
    for (const S_SdCardManufacturer& row : gSdCardManufacturers) {
        if (row.Mid == manufacturer_id) {
            return row.Name;
        }
    }
    return "Unknown";
}

bool SdCardMediaHoldsRecognisedStore(const S_JrwMediaStatus* status) {
    if (status == nullptr) {
        return false;
    }
    switch (status->Content) {
    case JRW_MEDIA_CONTENT_LEGACY_STORE:
    case JRW_MEDIA_CONTENT_PROTOTYPE_STORE:
    case JRW_MEDIA_CONTENT_STORE_NOT_OPENED:
    case JRW_MEDIA_CONTENT_STORE:
    case JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT:
    case JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED:
        return true;
    default:
        return false;
    }
}
