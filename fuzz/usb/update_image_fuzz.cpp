// A firmware update image as the USB Thread's update job meets it on a drive: the file is checked
// whole (header and its CRC, layout against the file size, machine, payload CRCs), its code image
// staged in the QSPI flash and verified, then its sound image, and the code-flash rewrite is
// handed the staged copy. The drive holds an image without and one with a sound image (4 MiB +
// 256 and + 64 KiB); the input changes the chosen file's header, its size in the directory and its
// payload, and the sensor thread, the CRC unit and the QSPI flash may fail the job.
//
// Input: flags (bit 0 the image with sound, bit 1 the sensor thread never stops, bit 2 the unit
// is of machine type VUNE, bit 3 the CRC unit fails, bit 4 the header gets a good CRC after the
// changes, bit 5 the QSPI areas are blank, else they hold the last update's images), the number of the
// failing QSPI erase or program (0 none), QSPI busy status reads after each, 4 bytes XORed onto the file size
// in its directory entry, 256 bytes XORed onto the header, then bytes XORed onto the payload from its first
// byte.
//
// Checked: the code flash is rewritten exactly when the file is a valid image for this unit (every
// rule of the format, checked here from the file's bytes) and nothing failed; the copy it is
// handed is the file's code image, and the file's sound image is in the sound area.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Board/Jrw_Qspi.h"
#include "core/AppVariables.h"
#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_crc.h"
#include "fuzz/harness/fuzz_data_flash.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/harness/fuzz_qspi.h"
#include "fuzz/usb/drive_volume.h"
#include "misc/MiscAudioPlayer.h"
#include "synergy_gen/hal_data.h"
#include "usb/CodeFlashUpdate.h"
#include "usb/UpdateFirmware.h"
#include "usb/UpdateImage.h"
#include "usb/UsbFileList.h"
#include "usb/UsbService.h"

namespace {

constexpr size_t kHeader = 1 + 2 + 4 + TLQ_UPDATE_HEADER_BYTES;
constexpr uint32_t kAudioBytes = 64 * 1024;
const char* const kNames[2] = {"UPDATE.IMX", "SOUND.IMX"};

bool g_sensor_hung;
bool g_installed;
const char* g_name; // the chosen file

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// An image as the backup writes it: title, version 1, the machine mask, the code image (a
// pattern) and its CRC, the sound image and its CRC, the header CRC.
std::vector<uint8_t> make_image(uint32_t audio_bytes) {
    std::vector<uint8_t> image(TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES + audio_bytes);
    uint8_t* h = image.data();
    std::memcpy(h, "TLQ 00.05.00 fuzz image", 23);
    for (size_t i = TLQ_UPDATE_HEADER_BYTES; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    uint8_t* code = h + TLQ_UPDATE_HEADER_BYTES;
    put_le32(h + 128, TLQ_UPDATE_FORMAT_VERSION);
    put_le32(h + 132, UPDATE_FOR_TLQ_BIT);
    put_le32(h + 136, TLQ_UPDATE_MAIN_MAX_BYTES);
    put_le32(h + 140, tlq::fuzz::crc32_words(code, TLQ_UPDATE_MAIN_MAX_BYTES, CRC_SEED_FOR_UPDATE));
    put_le32(h + 152, audio_bytes);
    put_le32(h + 156, audio_bytes != 0 ? tlq::fuzz::crc32_words(code + TLQ_UPDATE_MAIN_MAX_BYTES, audio_bytes,
                                                                CRC_SEED_FOR_UPDATE)
                                       : 0);
    put_le32(h + 252, tlq::fuzz::crc32_words(h, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE));
    return image;
}

const std::vector<uint8_t>& image(int which) {
    static const std::vector<uint8_t> images[2] = {make_image(0), make_image(kAudioBytes)};
    return images[which];
}

void put_file(FX_MEDIA* media, const char* name, const std::vector<uint8_t>& bytes) {
    FX_FILE file{};
    if (fx_file_create(media, name) != FX_SUCCESS ||
        fx_file_open(media, &file, name, FX_OPEN_FOR_WRITE) != FX_SUCCESS ||
        fx_file_write(&file, bytes.data(), static_cast<ULONG>(bytes.size())) != FX_SUCCESS ||
        fx_file_close(&file) != FX_SUCCESS) {
        std::abort();
    }
}

tlq::fuzz::DriveVolume& drive() {
    static tlq::fuzz::DriveVolume volume(40960, 8, [](FX_MEDIA* media) {
        put_file(media, kNames[0], image(0));
        put_file(media, kNames[1], image(1));
    });
    return volume;
}

// The largest image: header, code image and the largest sound image.
constexpr size_t kLargestImage =
    TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES + TLQ_UPDATE_AUDIO_MAX_BYTES;
uint8_t g_file[kLargestImage];

// The file as the drive now holds it, read through the file system into g_file: its size, and how
// many of its first `bytes` bytes (at most kLargestImage) could be read.
size_t read_file(const char* name, size_t bytes, uint64_t* size) {
    static FX_FILE file;
    *size = 0;
    if (fx_file_open(media, &file, name, FX_OPEN_FOR_READ) != FX_SUCCESS) {
        return 0;
    }
    *size = file.fx_file_current_file_size;
    const size_t want = bytes < *size ? bytes : static_cast<size_t>(*size);
    ULONG got = 0;
    if (want > kLargestImage || fx_file_read(&file, g_file, static_cast<ULONG>(want), &got) != FX_SUCCESS) {
        got = 0;
    }
    (void)fx_file_close(&file);
    return got;
}

// Every rule an image must meet on this unit, from the file's bytes: the header's first, then the
// payload CRCs over the whole file.
bool valid_for_unit(const char* name, uint32_t machine_type) {
    uint64_t size = 0;
    if (read_file(name, TLQ_UPDATE_HEADER_BYTES, &size) < TLQ_UPDATE_HEADER_BYTES) {
        return false;
    }
    uint8_t h[TLQ_UPDATE_HEADER_BYTES];
    std::memcpy(h, g_file, sizeof(h));
    const uint32_t main = le32(h + 136);
    const uint32_t audio = le32(h + 152);
    const uint32_t mask = le32(h + 132);
    const bool machine = machine_type == MACHINE_TYPE_TLQ ? (mask & UPDATE_FOR_TLQ_BIT) != 0
                                                          : (mask & UPDATE_FOR_VUNE_BIT) != 0;
    if (tlq::fuzz::crc32_words(h, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE) != le32(h + 252) ||
        le32(h + 128) != TLQ_UPDATE_FORMAT_VERSION || main != TLQ_UPDATE_MAIN_MAX_BYTES ||
        le32(h + 144) != 0 || audio > TLQ_UPDATE_AUDIO_MAX_BYTES || audio % TLQ_UPDATE_BLOCK_SIZE != 0 ||
        (audio == 0 && le32(h + 156) != 0) || size != uint64_t{TLQ_UPDATE_HEADER_BYTES} + main + audio ||
        !machine) {
        return false;
    }
    if (read_file(name, static_cast<size_t>(size), &size) != size) {
        return false;
    }
    const uint8_t* code = g_file + TLQ_UPDATE_HEADER_BYTES;
    return tlq::fuzz::crc32_words(code, main, CRC_SEED_FOR_UPDATE) == le32(h + 140) &&
           (audio == 0 || tlq::fuzz::crc32_words(code + main, audio, CRC_SEED_FOR_UPDATE) == le32(h + 156));
}

// The sensor thread, while the USB Thread sleeps: it stops when asked, unless it hangs.
void world(TX_SEMAPHORE*, ULONG) {
    if (gIsStopCommunications == 1u && !g_sensor_hung) {
        gIsCommunicationsStopped = 1;
    }
}

} // namespace

// The Misc thread's player lets go of the QSPI flash.
uint32_t MiscAudioHoldForQspiJob(void) {
    return 1;
}
void MiscAudioReleaseQspiJob(void) {}

// The code-flash rewrite, which resets the unit when it is handed the key: here it takes note and
// checks what it is handed, and returns as for a refused key.
void finalUpdateCode(uint32_t validation_key) {
    if (validation_key != TLQ_UPDATE_VALIDATION_KEY) {
        return;
    }
    g_installed = true;
    FUZZ_CHECK(!tlq::fuzz::qspi_command_mode());
    uint64_t size = 0;
    const size_t got = read_file(g_name, kLargestImage, &size);
    FUZZ_CHECK(got == size && size >= TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES);
    const uint8_t* code = g_file + TLQ_UPDATE_HEADER_BYTES;
    FUZZ_CHECK(std::memcmp(tlq::fuzz::qspi_cells(TLQ_UPDATE_QSPI_STAGING_ADDRESS), code,
                           TLQ_UPDATE_MAIN_MAX_BYTES) == 0);
    const size_t audio = got - TLQ_UPDATE_HEADER_BYTES - TLQ_UPDATE_MAIN_MAX_BYTES;
    FUZZ_CHECK(std::memcmp(tlq::fuzz::qspi_cells(TLQ_UPDATE_QSPI_SOUND_ADDRESS),
                           code + TLQ_UPDATE_MAIN_MAX_BYTES, audio) == 0);
    FUZZ_CHECK(audio == 0 || gUsbSoundClipsLost == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) {
        return 0;
    }
    const uint8_t flags = data[0];
    const int which = flags & 1;
    tlq::fuzz::DriveVolume& volume = drive();
    static const tlq::fuzz::DriveVolume::Place places[2] = {volume.place(kNames[0]), volume.place(kNames[1])};
    const tlq::fuzz::DriveVolume::Place& place = places[which];
    volume.reset();

    // The input's changes: the file size in the directory entry, the header, the payload.
    uint8_t* entry = volume.sector(place.entry_sector) + place.entry_offset;
    for (int i = 0; i < 4; ++i) {
        entry[28 + i] ^= data[3 + i];
    }
    uint8_t* first = volume.sector(place.first_sector);
    for (size_t i = 0; i < TLQ_UPDATE_HEADER_BYTES; ++i) {
        first[i] ^= data[7 + i];
    }
    if ((flags & 16u) != 0) {
        put_le32(first + 252,
                 tlq::fuzz::crc32_words(first, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE));
    }
    for (size_t i = 0; kHeader + i < size; ++i) {
        const size_t at = TLQ_UPDATE_HEADER_BYTES + i;
        volume.sector(place.first_sector + static_cast<uint32_t>(at / 512))[at % 512] ^= data[kHeader + i];
    }

    // The unit: the drive committed, the image chosen from the list.
    static FX_MEDIA drive_media;
    FUZZ_CHECK(volume.open(&drive_media) == FX_SUCCESS);
    media = &drive_media;
    gIsUsbStickMounted = 1;
    std::memset(gUpdateFileNameList, 0, sizeof(gUpdateFileNameList));
    std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[0]), kNames[which]);
    gNumberOfUpdateFileNames = 1;
    gUpdateFileNameIndex = 0;
    gRamConfig.Sys_MachineType = (flags & 4u) != 0 ? MACHINE_TYPE_VUNE : MACHINE_TYPE_TLQ;
    gIsStopCommunications = 0;
    gIsCommunicationsStopped = 0;
    gUsbSoundClipsLost = 0;
    g_sensor_hung = (flags & 2u) != 0;
    g_installed = false;
    g_name = kNames[which];
    tlq::fuzz::kernel_reset(world);
    tlq::fuzz::crc_reset();
    tlq::fuzz::crc_unit_fails((flags & 8u) != 0);
    tlq::fuzz::qspi_reset();
    if ((flags & 32u) == 0) {
        // The staging and sound areas hold the last update's images.
        for (uint32_t sector = 0; sector < TLQ_UPDATE_QSPI_SECTORS; ++sector) {
            tlq::fuzz::qspi_fill(TLQ_UPDATE_QSPI_STAGING_ADDRESS + sector * JRW_QSPI_SECTOR_BYTES, 16, 0x5A);
        }
    }
    tlq::fuzz::qspi_faults(data[1], data[2] % 8u);
    tlq::fuzz::data_flash_reset();
    (void)g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);

    updateFirmware();

    FUZZ_CHECK(!tlq::fuzz::qspi_command_mode());
    const bool unit_works =
        !g_sensor_hung && (flags & 8u) == 0 && (data[1] == 0 || tlq::fuzz::qspi_operations() < data[1]);
    const bool valid = valid_for_unit(g_name, gRamConfig.Sys_MachineType);
    FUZZ_CHECK(!g_installed || valid);
    if (valid && unit_works) {
        FUZZ_CHECK(g_installed);
    }
    if (!g_installed) {
        FUZZ_CHECK(gGenericProgressPercent == GENERIC_PROGRESS_FAILED_CHECK ||
                   gGenericProgressPercent == GENERIC_PROGRESS_FAILED_STORAGE);
    }
    (void)fx_media_close(&drive_media);
    return 0;
}
