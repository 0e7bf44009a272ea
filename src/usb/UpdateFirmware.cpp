/*
 * Carries out a firmware update from a file that checkUpdateImageFile has accepted. The code image
 * and then the sound image are programmed block by block from the file into the QSPI flash and
 * checked against the header CRCs; only then does control pass to the RAM routine that rewrites
 * the code flash. updateFirmware runs the whole job, and stageImage holds the sound player off the
 * flash around stageCodeAndSound, which erases, programs and verifies in that order. mUpdateFile
 * is shared by the check, the staging reads and the close. The staging reads take the code image
 * and then the sound image in sequence from the position the check leaves.
 */
#include "usb/UpdateFirmware.h"

#include "Board/Jrw_Qspi.h"
#include "bsp_memory_windows.h"
#include "core/AppVariables.h"
#include "misc/MiscAudioPlayer.h"
#include "r_wdt.h"
#include "synergy_gen/hal_data.h"
#include "usb/CodeFlashUpdate.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateImage.h"
#include "usb/UpdateImageCheck.h"
#include "usb/UsbCommStop.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

// Set as soon as a non-blank sound sector is about to be erased, and cleared only when a sound
// image has been staged and verified.
volatile uint32_t gUsbSoundClipsLost;

namespace {

constexpr ULONG kHandOverSettleTicks = 10;
// The number of page programs that programUpdateQspiBlock issues per update block.
constexpr uint32_t kPagesPerBlock = TLQ_UPDATE_BLOCK_SIZE / JRW_QSPI_PAGE_BYTES;
constexpr uint32_t kOk = 0;

FX_FILE mUpdateFile;

// Sector 72, the first of the sound area, maps to 0x60480000.
uint32_t sectorAddress(uint32_t sector) {
    return JRW_QSPI_DEVICE_PHYSICAL_ADDRESS + sector * JRW_QSPI_SECTOR_BYTES;
}

// Reads through the memory window, so the caller closes the flash first.
bool sectorBlank(uint32_t address) {
    const uint8_t* bytes = tlq_qspi_window(address);
    for (uint32_t i = 0; i < JRW_QSPI_SECTOR_BYTES; ++i) {
        if (bytes[i] != 0xFFu) {
            return false;
        }
    }
    return true;
}

// Erases the sectors [first, end) that are not blank; the progress word counts sectors over the
// whole update area. A failure code, or kOk.
uint32_t eraseSectors(uint32_t first, uint32_t end) {
    // Blank sectors are skipped, so a flash that is already clear costs only the reads.
    for (uint32_t sector = first; sector < end; ++sector) {
        const uint32_t address = sectorAddress(sector);
        (void)JrwQspiClose();
        if (!sectorBlank(address)) {
            if (sector >= TLQ_UPDATE_QSPI_SOUND_FIRST_SECTOR) {
                // Set before the erase starts, so a failure during the erase still reports the
                // clips as lost.
                gUsbSoundClipsLost = 1; // from here on the clips are gone until written again
            }
            (void)JrwQspiOpen();
            (void)JrwQspiSectorErase(address);
            if (waitForUpdateQspiReady() == 0) {
                return GENERIC_PROGRESS_FAILED_CHECK;
            }
        }
        if (gGenericProgressPercent < GENERIC_PROGRESS_FAILED_STORAGE) {
            // The percent is over every sector of the update area: sector 72 gives 72 x 100 / 144
            // = 50. A failure code already in the word (900 and up) is left in place.
            gGenericProgressPercent = sector * 100u / TLQ_UPDATE_QSPI_SECTORS;
        }
        tx_thread_sleep(1);
    }
    return kOk;
}

// CRC of a staged region read through the memory window, under the stop handshake.
uint32_t verifyStaged(uint32_t address, uint32_t length, uint32_t expected) {
    if (waitForUpdateCommunicationsStop() == 0) {
        return GENERIC_PROGRESS_FAILED_CHECK;
    }
    (void)JrwQspiClose();
    uint32_t crc = 0;
    const uint32_t ok = updateImageCrc(tlq_qspi_window(address), length, CRC_SEED_FOR_UPDATE, &crc);
    resumeUpdateCommunications();
    return ok != 0 && crc == expected ? kOk : GENERIC_PROGRESS_FAILED_CHECK;
}

uint32_t stageRegion(uint32_t destination, uint32_t length) {
    gGenericProgressPercent = 0;
    // Every piece is programmed as a full block, so a length that is not a whole number of blocks
    // is refused before anything is written.
    if (length % TLQ_UPDATE_BLOCK_SIZE != 0) {
        return GENERIC_PROGRESS_FAILED_STORAGE;
    }
    return programUpdateRegionFromFile(&mUpdateFile, destination, length) != 0
               ? kOk
               : GENERIC_PROGRESS_FAILED_CHECK;
}

// Steps 4 to 6: the code image first, staged and verified; only then the sound area.
uint32_t stageCodeAndSound(void) {
    const S_UpdateHeaderStructure& header = gUpdateHeader;
    gGenericProgressStep = 4;
    gGenericProgressPercent = 0;
    // Only staging sectors 0 to 63 here; the sound area is untouched until the code image checks
    // out.
    uint32_t failure = eraseSectors(0, TLQ_UPDATE_QSPI_STAGING_SECTORS);
    if (failure == kOk) {
        gGenericProgressStep = 5;
        failure = stageRegion(TLQ_UPDATE_QSPI_STAGING_ADDRESS, header.MainCodeLength);
    }
    if (failure == kOk) {
        gGenericProgressStep = 6;
        failure = verifyStaged(TLQ_UPDATE_QSPI_STAGING_ADDRESS, header.MainCodeLength, header.MainCodeCrc);
    }
    if (failure == kOk) {
        // Sectors 64 to 143, which hold the sound area, are erased only after the code image is
        // verified.
        failure = eraseSectors(TLQ_UPDATE_QSPI_STAGING_SECTORS, TLQ_UPDATE_QSPI_SECTORS);
    }
    if (failure == kOk) {
        failure = stageRegion(TLQ_UPDATE_QSPI_SOUND_ADDRESS, header.AudioLength);
    }
    if (failure == kOk) {
        // An image without sound must carry a zero audio CRC; its empty region stages as kOk and
        // nothing is read or programmed for it.
        if (header.AudioLength != 0) {
            failure = verifyStaged(TLQ_UPDATE_QSPI_SOUND_ADDRESS, header.AudioLength, header.AudioCrc);
        } else if (header.AudioCrc != 0) {
            failure = GENERIC_PROGRESS_FAILED_CHECK;
        }
    }
    // With no sound image the flag keeps whatever the erase set.
    if (failure == kOk && header.AudioLength != 0) {
        gUsbSoundClipsLost = 0; // the image's clips are in place
    }
    return failure;
}

// The QSPI work, with the sound player held off the flash and the flash back in memory-window
// mode on every way out.
uint32_t stageImage(void) {
    // Stays the check failure when the player cannot be held off the flash.
    uint32_t failure = GENERIC_PROGRESS_FAILED_CHECK;
    if (MiscAudioHoldForQspiJob() != 0) {
        failure = stageCodeAndSound();
    }
    (void)JrwQspiClose();
    MiscAudioReleaseQspiJob();
    return failure;
}

void refreshWatchdog(void) {
    if (gIsWatchdogTimerEnabled == 1u) {
        // Interrupts are off so that nothing comes between the two writes of the refresh sequence.
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        R_WDT->WDTRR = WDT_REFRESH_FIRST;
        R_WDT->WDTRR = WDT_REFRESH_SECOND;
        tx_interrupt_control(posture);
    }
}

} // namespace

uint32_t waitForUpdateQspiReady(void) {
    for (uint32_t poll = 0; poll < TLQ_UPDATE_QSPI_READY_POLLS; ++poll) {
        // Starts busy, so a status read that does not set it counts as still busy.
        bool busy = true;
        (void)JrwQspiGetStatus(&busy);
        if (!busy) {
            return 1;
        }
    }
    return 0;
}

uint32_t programUpdateQspiBlock(uint32_t destination, const uint8_t* source) {
    (void)JrwQspiOpen();
    for (uint32_t page = 0; page < kPagesPerBlock; ++page) {
        const uint32_t offset = page * JRW_QSPI_PAGE_BYTES;
        // A nonzero result from the page program counts as failure; each page waits for ready
        // before the next one.
        if (JrwQspiPageProgram(destination + offset, source + offset, JRW_QSPI_PAGE_BYTES) != 0 ||
            waitForUpdateQspiReady() == 0) {
            return 0;
        }
    }
    return 1;
}

uint32_t programUpdateRegionFromFile(FX_FILE* file, uint32_t destination, uint32_t length) {
    uint8_t* buffer = usbSequentialBuffer();
    uint32_t done = 0;
    while (done < length) {
        // programUpdateQspiBlock always programs a full block from the buffer, so the length check
        // in stageRegion is what keeps every piece whole.
        const uint32_t piece = length - done < TLQ_UPDATE_BLOCK_SIZE ? length - done : TLQ_UPDATE_BLOCK_SIZE;
        ULONG actual = 0;
        const UINT status = imxFileRead(file, buffer, piece, &actual, IMX_USB_READ_STAGING);
        if (status != FX_SUCCESS) {
            usbx_app_error_count = usbx_app_error_count + 1u;
            return 0;
        }
        // A short read fails the region; nothing from it is programmed.
        if (actual != piece) {
            return 0;
        }
        const ULONG start = tx_time_get();
        const uint32_t programmed = programUpdateQspiBlock(destination + done, buffer);
        gImxUsbMetrics.QspiProgramTicks += tx_time_get() - start;
        if (programmed == 0) {
            return 0;
        }
        done += piece;
        const uint32_t percent = static_cast<uint32_t>(uint64_t{done} * 100u / length);
        // Yields only when the percent changes: a 4 MiB region of 4096 blocks sleeps about 100
        // times.
        if (percent != gGenericProgressPercent) {
            gGenericProgressPercent = percent;
            tx_thread_sleep(1);
        }
    }
    return 1;
}

void updateFirmwareHandOver(uint32_t validation_key) {
    gGenericProgressStep = 10;
    (void)g_flash_hp.p_api->close(g_flash_hp.p_ctrl);
    (void)g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);
    (void)g_flash_hp.p_api->updateFlashClockFreq(g_flash_hp.p_ctrl);
    tx_thread_sleep(kHandOverSettleTicks);
    refreshWatchdog();
    // Finished as successful before the call, because a routine that accepts the key resets the
    // unit and never comes back; the record survives the reset.
    imxUsbMetricsFinish(1);
    finalUpdateCode(validation_key);
    // The routine refused the key: nothing was installed.
    imxUsbMetricsFinish(0);
    gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
}

void updateFirmware(void) {
    imxUsbMetricsStart(IMX_USB_OPERATION_UPDATE, 0);
    gGenericProgressPercent = 0;
    const uint32_t index = gUpdateFileNameIndex;
    const char* name =
        index < USB_UPDATE_FILE_SLOTS ? reinterpret_cast<const char*>(gUpdateFileNameList[index]) : "";
    const E_UpdateImageVerdict verdict = checkUpdateImageFile(media, name, &mUpdateFile);
    uint32_t failure = verdict == UPDATE_IMAGE_ACCEPTED ? stageImage() : GENERIC_PROGRESS_FAILED_CHECK;
    // The file is open unless the check reports UPDATE_IMAGE_OPEN_FAILED; a close failure replaces
    // only kOk.
    if (verdict != UPDATE_IMAGE_OPEN_FAILED && imxFileClose(&mUpdateFile) != FX_SUCCESS) {
        usbx_app_error_count = usbx_app_error_count + 1u;
        failure = failure != kOk ? failure : GENERIC_PROGRESS_FAILED_CHECK;
    }
    // Flushed whatever the outcome; a failed flush is only counted.
    if (imxMediaFlush() != FX_SUCCESS) {
        usbx_app_error_count = usbx_app_error_count + 1u;
    }
    if (failure != kOk) {
        gGenericProgressPercent = failure;
        imxUsbMetricsFinish(0);
        return;
    }
    // Reached only after staging succeeded, and returns only if the routine refuses the key.
    updateFirmwareHandOver(TLQ_UPDATE_VALIDATION_KEY);
}
