/*
 * Computes the update-image CRCs on the shared CRC unit. updateImageCrc feeds whole 32-bit words,
 * and updateHeaderCrc covers the stored header bytes. calculateUpdateFileRegionCrc reads a file
 * region in 1024-byte pieces through the sequential USB buffer, chaining each result as the next
 * seed. preflightTlqUpdatePayloads stops update communications and computes the code image, then
 * the sound image, as the file position runs on from one to the other. It then resumes
 * communications, rewinds to offset 256 and compares both results with the header.
 */
#include "usb/UpdateImage.h"

#include "core/AppCrc32.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UsbCommStop.h"
#include "usb/UsbSequentialBuffer.h"

uint32_t updateImageCrc(const void* data, uint32_t length, uint32_t seed, uint32_t* result) {
    if (result == nullptr || (data == nullptr && length != 0)) {
        return 0;
    }
    // Only whole words are fed. A length of 1023 gives 255 words and the last three bytes are
    // ignored; under four bytes the seed comes back unchanged.
    const uint32_t words = length / 4u;
    if (words == 0) {
        *result = seed;
        return 1;
    }
    // The unit is shared with the configuration commit and the System Monitor.
    return AppCrc32WordsOnUnit(data, words, seed, result) ? 1u : 0u;
}

uint32_t updateHeaderCrc(const uint8_t* header_bytes, uint32_t* result) {
    return updateImageCrc(header_bytes, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE, result);
}

uint32_t calculateUpdateFileRegionCrc(FX_FILE* file, uint32_t length, uint32_t* result) {
    if (file == nullptr || result == nullptr) {
        return 0;
    }
    // An empty region yields 0 rather than the seed, which matches the layout rule that an absent
    // sound image carries AudioCrc 0.
    if (length == 0) {
        *result = 0;
        return 1;
    }
    uint8_t* buffer = usbSequentialBuffer();
    uint32_t crc = CRC_SEED_FOR_UPDATE;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t piece =
            length - done < IMX_USB_TRANSFER_BYTES ? length - done : IMX_USB_TRANSFER_BYTES;
        ULONG actual = 0;
        if (imxFileRead(file, buffer, piece, &actual, IMX_USB_READ_PREFLIGHT) != FX_SUCCESS ||
            actual != piece) {
            return 0;
        }
        // The running CRC is both seed and result, so each piece continues the previous one; a
        // 0x400000-byte code image takes 4096 pieces.
        if (updateImageCrc(buffer, piece, crc, &crc) == 0) {
            return 0;
        }
        done += piece;
    }
    *result = crc;
    return 1;
}

uint32_t preflightTlqUpdatePayloads(FX_FILE* file, const S_UpdateHeaderStructure* header) {
    if (file == nullptr || header == nullptr || fx_file_seek(file, TLQ_UPDATE_HEADER_BYTES) != FX_SUCCESS) {
        return 0;
    }
    if (waitForUpdateCommunicationsStop() == 0) {
        return 0;
    }
    uint32_t main_crc = 0;
    uint32_t audio_crc = 0;
    // The sound image is computed only when the code image succeeded; otherwise audio_ok stays 0
    // and the result is 0.
    const uint32_t main_ok = calculateUpdateFileRegionCrc(file, header->MainCodeLength, &main_crc);
    const uint32_t audio_ok =
        main_ok != 0 ? calculateUpdateFileRegionCrc(file, header->AudioLength, &audio_crc) : 0;
    // Resumed on every path after a successful stop, failed reads and CRC errors included.
    resumeUpdateCommunications();
    const uint32_t seek_ok = fx_file_seek(file, TLQ_UPDATE_HEADER_BYTES) == FX_SUCCESS ? 1u : 0u;
    return main_ok != 0 && audio_ok != 0 && seek_ok != 0 && main_crc == header->MainCodeCrc &&
                   audio_crc == header->AudioCrc
               ? 1u
               : 0u;
}
