/*
 * Lists the committed drive's root directory into two fixed lists, update images and sound clips.
 * makeFileList empties both lists and their counts, then reads the directory entry by entry into
 * gCurrentFileName. testAndSaveFilename sorts each name by its length and pattern and copies it
 * into the next free slot of its list, while that list is below its listed maximum. A failed
 * directory read ends the walk and is counted; the lists keep the names found before it.
 */
#include "usb/UsbFileList.h"

#include <string.h>

#include "usb/UsbService.h"

uint8_t gCurrentFileName[USB_FILE_NAME_BYTES];
uint8_t gUpdateFileNameList[USB_UPDATE_FILE_SLOTS][USB_FILE_NAME_BYTES];
volatile uint32_t gNumberOfUpdateFileNames;
uint8_t gWaveFileNameList[USB_WAVE_FILE_SLOTS][USB_WAVE_FILE_NAME_BYTES];
volatile uint32_t gNumberOfWaveFileNames;
volatile uint32_t gUpdateFileNameIndex;

namespace {

// ASCII-only case folding, so ".IMX" and ".imx" compare alike; other bytes pass unchanged.
uint8_t lower(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Returns `size` when no zero byte is found, which the caller takes as an unterminated name.
uint32_t nameLength(const uint8_t* name, uint32_t size) {
    uint32_t n = 0;
    while (n < size && name[n] != 0) {
        ++n;
    }
    return n;
}

// A name a damaged directory may give: a control character or one of " * / : < > ? \ |, which
// FAT does not allow in a name. A path separator would make a job open another path than the
// entry's; the others open nothing.
bool hasCharacterFatRefuses(const uint8_t* name, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t c = name[i];
        if (c < 0x20 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
            c == '\\' || c == '|') {
            return true;
        }
    }
    return false;
}

} // namespace

// Needs more than 4 characters, so a bare ".imx" (length 4) is refused. The extension is read from
// the last 4 bytes of `length`.
uint32_t isUsbUpdateImageName(const uint8_t* name, uint32_t length) {
    if (name == nullptr || length <= 4) {
        return 0;
    }
    const uint8_t* ext = name + length - 4;
    return ext[0] == '.' && lower(ext[1]) == 'i' && lower(ext[2]) == 'm' && lower(ext[3]) == 'x' ? 1u : 0u;
}

uint32_t getUsbWaveFileNumber(const uint8_t* name, uint32_t length, uint32_t* number) {
    if (name == nullptr || number == nullptr || length != 7 || lower(name[0]) != 'w' || !isDigit(name[1]) ||
        !isDigit(name[2]) || name[3] != '.' || lower(name[4]) != 'w' || lower(name[5]) != 'a' ||
        lower(name[6]) != 'v') {
        return 0;
    }
    // Two digits give the number, e.g. "W07.WAV" gives 0 * 10 + 7 = 7.
    const uint32_t n = static_cast<uint32_t>(name[1] - '0') * 10u + static_cast<uint32_t>(name[2] - '0');
    // A well-formed name whose number has no slot, such as "W30.WAV" when the slots stop below 30,
    // is not a clip.
    if (n >= USB_WAVE_FILE_SLOTS) {
        return 0;
    }
    *number = n;
    return 1;
}

void eraseUpdateFileName(uint32_t slot) {
    if (slot < USB_UPDATE_FILE_SLOTS) {
        memset(gUpdateFileNameList[slot], 0, USB_FILE_NAME_BYTES);
    }
}

void testAndSaveFilename(void) {
    const uint32_t length = nameLength(gCurrentFileName, USB_FILE_NAME_BYTES);
    // A length equal to the buffer size means nameLength found no terminator within it.
    if (length == USB_FILE_NAME_BYTES || hasCharacterFatRefuses(gCurrentFileName, length)) {
        return; // not terminated, or not a name of a file: never listed
    }
    uint32_t number = 0;
    if (isUsbUpdateImageName(gCurrentFileName, length) != 0) {
        // Past the listed maximum, further images are dropped without notice.
        if (gNumberOfUpdateFileNames < USB_UPDATE_FILE_LISTED_MAX) {
            memcpy(gUpdateFileNameList[gNumberOfUpdateFileNames], gCurrentFileName, USB_FILE_NAME_BYTES);
            gNumberOfUpdateFileNames = gNumberOfUpdateFileNames + 1u;
        }
    } else if (length < USB_WAVE_FILE_NAME_BYTES &&
               getUsbWaveFileNumber(gCurrentFileName, length, &number) != 0) {
        if (gNumberOfWaveFileNames < USB_WAVE_FILE_LISTED_MAX) {
            memcpy(gWaveFileNameList[gNumberOfWaveFileNames], gCurrentFileName, USB_WAVE_FILE_NAME_BYTES);
            gNumberOfWaveFileNames = gNumberOfWaveFileNames + 1u;
        }
    }
}

UINT makeFileList(void) {
    // Every slot is erased, not only the listed ones, so no name from an earlier session remains.
    for (uint32_t i = 0; i < USB_UPDATE_FILE_SLOTS; ++i) {
        eraseUpdateFileName(i);
    }
    memset(gWaveFileNameList, 0, sizeof(gWaveFileNameList));
    gNumberOfUpdateFileNames = 0;
    gNumberOfWaveFileNames = 0;
    // The buffer starts zeroed so that nothing from the previous entry is left behind.
    memset(gCurrentFileName, 0, sizeof(gCurrentFileName));
    UINT status = fx_directory_first_entry_find(media, reinterpret_cast<CHAR*>(gCurrentFileName),
                                                sizeof(gCurrentFileName));
    while (status == FX_SUCCESS) {
        testAndSaveFilename();
        status = fx_directory_next_entry_find(media, reinterpret_cast<CHAR*>(gCurrentFileName),
                                              sizeof(gCurrentFileName));
    }
    // This status is the normal end of the walk, and also what an empty root gives.
    if (status == FX_NO_MORE_ENTRIES) {
        return FX_SUCCESS;
    }
    usbx_app_error_count = usbx_app_error_count + 1u;
    return status;
}
