// The card in the slot as the SD Card Thread's raw probe meets it: the driver identifies the card
// and keeps its CID, the identity is decoded, named and shown as the status screen's text, and the
// card's capacity (from its CSD) sizes the store session: the session begins over the whole card,
// sector 0 is read and the store opened; on request the card is first formatted as commissioning
// does, and a store that opens is given the adapter's self-tests.
//
// Input: a card byte (bits 0-1: 0 no card answers, 1 or 3 an SD memory card, 2 an eMMC device;
// bit 2: sectors never written read 0xFF, else 0; bit 3: format the card first), the CID response
// as the four response registers hold it (16 bytes), the capacity in sectors (4 bytes,
// little-endian), then bytes XORed onto sector 0.
//
// Checked: the identity is available exactly for an SD memory card and holds the CID in card order
// with its CRC-7; its texts are printable and terminated; the screen's text is terminated within
// its room and names what the identity holds; no transfer leaves the card (sd_card_fake.h); the
// session begins exactly on a card with sectors; a card that took the format opens, passes every
// self-test, and closes.
#include <cstdint>
#include <cstring>

#include "fuzz/harness/fuzz_check.h"
#include "fuzz/sdcard/sd_card_fake.h"
#include "r_sdmmc.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardStatus.h"
#include "sf_block_media_sdmmc.h"
#include "store/JrwLogStoreDiagnostics.h"
#include "store/JrwLogStoreQualification.h"
#include "ui/service/SdCardStatusTexts.h"

namespace {

constexpr size_t kHeader = 21;

// CRC-7 of the SD protocol: x^7 + x^3 + 1, initial 0, most significant bit first.
uint8_t crc7(const uint8_t* bytes, size_t length) {
    uint8_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((bytes[i] >> bit) & 1u) != 0;
            const bool top = (crc & 0x40u) != 0;
            crc = static_cast<uint8_t>((crc << 1) & 0x7Fu);
            if (in != top) {
                crc ^= 0x09u;
            }
        }
    }
    return crc;
}

bool printable_text(const char* text, size_t chars) {
    for (size_t i = 0; i < chars; ++i) {
        if (text[i] < 32 || text[i] > 126) {
            return false;
        }
    }
    return text[chars] == '\0';
}

void check_identity(const tlq::fuzz::SdIdentification& card) {
    S_SdCardIdentity id;
    SdCardGetIdentity(&id);
    const bool sd = card.answers && card.kind == SDMMC_CARD_TYPE_SD;
    FUZZ_CHECK(id.Available == (sd ? 1u : 0u));
    if (!sd) {
        S_SdCardIdentity cleared{};
        cleared.DriverStatus = id.DriverStatus;
        FUZZ_CHECK(std::memcmp(&id, &cleared, sizeof(id)) == 0 && id.DriverStatus != 0);
        return;
    }
    // The register in card order: response byte 14 first, then the CRC-7 and the end bit.
    uint8_t raw[16];
    for (int i = 0; i < 15; ++i) {
        const int k = 14 - i;
        raw[i] = static_cast<uint8_t>(card.response[k / 4] >> (8 * (k % 4)));
    }
    raw[15] = static_cast<uint8_t>(crc7(raw, 15) << 1 | 1u);
    FUZZ_CHECK(std::memcmp(id.Raw, raw, sizeof(raw)) == 0);
    FUZZ_CHECK(id.DriverStatus == 0 && id.ManufacturerId == raw[0]);
    FUZZ_CHECK(printable_text(id.OemApplicationId, 2) && printable_text(id.ProductName, 5));
    FUZZ_CHECK(id.ManufacturingYear >= 2000 && id.ManufacturingYear <= 2255 && id.ManufacturingMonth <= 15);
    FUZZ_CHECK(id.ManufacturingDateValid ==
               (id.ManufacturingMonth >= 1 && id.ManufacturingMonth <= 12 ? 1 : 0));
    const char* maker = SdCardManufacturerName(id.ManufacturerId);
    FUZZ_CHECK(maker != nullptr && std::strlen(maker) > 0 && std::strlen(maker) < 40);
}

void check_screen_text() {
    S_SdCardStatusSnapshot snapshot;
    SdCardGetStatusSnapshot(&snapshot);
    char text[SD_STATUS_TEXT_CHARS + 16];
    std::memset(text, 0x5A, sizeof(text));
    sdCardIdentityText(&snapshot, text, SD_STATUS_TEXT_CHARS);
    const size_t length = strnlen(text, SD_STATUS_TEXT_CHARS);
    FUZZ_CHECK(length < SD_STATUS_TEXT_CHARS);
    FUZZ_CHECK(text[SD_STATUS_TEXT_CHARS] == 0x5A); // nothing beyond the room
    if (snapshot.Identity.Available != 0) {
        FUZZ_CHECK(std::strstr(text, SdCardManufacturerName(snapshot.Identity.ManufacturerId)) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) {
        return 0;
    }
    tlq::fuzz::SdIdentification card;
    const uint8_t kind = data[0] & 3u;
    card.answers = kind != 0;
    card.kind = kind == 2 ? SDMMC_CARD_TYPE_MMC : SDMMC_CARD_TYPE_SD;
    card.blank = (data[0] & 4u) != 0 ? 0xFF : 0x00;
    for (int w = 0; w < 4; ++w) {
        std::memcpy(&card.response[w], data + 1 + 4 * w, 4);
    }
    std::memcpy(&card.sector_count, data + 17, 4);
    const bool format = (data[0] & 8u) != 0;
    tlq::fuzz::sd_card_insert(card);
    if (card.sector_count > 0) {
        uint8_t* sector0 = tlq::fuzz::sd_card_sector(0);
        for (size_t i = 0; kHeader + i < size && i < 512; ++i) {
            sector0[i] ^= data[kHeader + i];
        }
    }

    // The probe's session over the whole card, and the identity the driver kept.
    clearSdCardIdentity(7);
    std::memset(&gJrwQualification, 0, sizeof(gJrwQualification));
    jrw_status status = JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc);
    FUZZ_CHECK((status == JRW_STATUS_OK) == (card.answers && card.sector_count > 0));
    captureSdCardIdentity();
    check_identity(card);
    check_screen_text();
    if (status != JRW_STATUS_OK) {
        (void)JrwLogQualificationEnd(&gJrwQualification);
        return 0;
    }
    FUZZ_CHECK(gJrwQualification.result.sector_count == card.sector_count);

    jrw_status formatted = JRW_STATUS_INVALID_ARGUMENT;
    if (format) {
        formatted = JrwLogQualificationFormatWholeCard(&gJrwQualification);
    }
    static uint8_t sector[512] __attribute__((aligned(4)));
    status = gJrwQualification.device.read(gJrwQualification.device.context, 0, 1, sector);
    FUZZ_CHECK(status == JRW_STATUS_OK);
    status = JrwLogQualificationOpen(&gJrwQualification);
    if (formatted == JRW_STATUS_OK) {
        FUZZ_CHECK(status == JRW_STATUS_OK);
    }
    if (status == JRW_STATUS_OK) {
        jrw_log_diagnostic_result result{};
        JrwLogDiagnosticsRun(&gJrwQualification, &result);
        FUZZ_CHECK(result.failed == 0);
        FUZZ_CHECK(result.observed_sector_count == card.sector_count);
    }
    FUZZ_CHECK(JrwLogQualificationEnd(&gJrwQualification) == JRW_STATUS_OK);
    FUZZ_CHECK(!gJrwQualification.block_media_open);
    return 0;
}
