// The card's identity register (CID), as the SD/MMC driver kept it when it identified the card, or
// read afresh from the identified card.
#include <string.h>

#include "r_sdmmc.h"
#include "sdcard/SdCardDetection.h"

// Turns the card's identity register into gSdCardIdentity. Both capture calls pass the driver's
// answer to one decoder, which clears the block with that status and fills it only when the driver
// succeeded with a valid CID. Each change of the block sits between sdCardStatusWriteBegin and
// sdCardStatusWriteEnd. Text fields keep only printable ASCII and show any other byte as '?'.
char sdCidPrintable(uint8_t byte) {
    return byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?';
}

void clearSdCardIdentity(uint32_t driver_status) {
    sdCardStatusWriteBegin();
    memset(&gSdCardIdentity, 0, sizeof(gSdCardIdentity));
    gSdCardIdentity.DriverStatus = driver_status;
    sdCardStatusWriteEnd();
}

namespace {

// The identity decoded from the driver's answer `err` with `cid`.
void decodeSdCardIdentity(ssp_err_t err, const sdmmc_cid_t& cid) {
    // Clearing first means a failed or invalid answer leaves an empty identity with Available 0
    // that still carries the driver's status.
    clearSdCardIdentity(err);
    if (err != SSP_SUCCESS || cid.valid == 0) {
        return;
    }
    const uint8_t* raw = cid.raw;
    sdCardStatusWriteBegin();
    S_SdCardIdentity& id = gSdCardIdentity;
    memcpy(id.Raw, raw, SD_CARD_CID_RAW_LENGTH);
    id.ManufacturerId = raw[0];
    id.OemApplicationId[0] = sdCidPrintable(raw[1]);
    id.OemApplicationId[1] = sdCidPrintable(raw[2]);
    id.OemApplicationId[2] = '\0';
    for (uint32_t i = 0; i < 5; ++i) {
        id.ProductName[i] = sdCidPrintable(raw[3 + i]);
    }
    id.ProductName[5] = '\0';
    id.ProductRevisionMajor = static_cast<uint8_t>(raw[8] >> 4);
    id.ProductRevisionMinor = static_cast<uint8_t>(raw[8] & 15u);
    id.SerialNumber = static_cast<uint32_t>(raw[9]) << 24 | static_cast<uint32_t>(raw[10]) << 16 |
                      static_cast<uint32_t>(raw[11]) << 8 | raw[12];
    // The year offset is raw[13]'s low nibble above raw[14]'s high nibble: raw[13]=0x01 and
    // raw[14]=0x53 give 2000+0x15=2021, month 3.
    id.ManufacturingYear = static_cast<uint16_t>(2000u + ((raw[13] & 15u) << 4 | raw[14] >> 4));
    id.ManufacturingMonth = static_cast<uint8_t>(raw[14] & 15u);
    id.ManufacturingDateValid = id.ManufacturingMonth >= 1 && id.ManufacturingMonth <= 12 ? 1 : 0;
    id.DriverStatus = 0;
    id.Available = 1;
    sdCardStatusWriteEnd();
}

} // namespace

void captureSdCardIdentity(void) {
    sdmmc_cid_t cid;
    memset(&cid, 0, sizeof(cid));
    decodeSdCardIdentity(R_SDMMC_CidGet(g_sdmmc.p_ctrl, &cid), cid);
}

void captureSdCardIdentityFromCard(void) {
    sdmmc_cid_t cid;
    memset(&cid, 0, sizeof(cid));
    decodeSdCardIdentity(R_SDMMC_CidRead(g_sdmmc.p_ctrl, &cid), cid);
}
