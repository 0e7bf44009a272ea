// The drive's file names as the USB Thread lists them at the start of a session: the root
// directory of a drive holding update images, sound clips and names that are neither (long ones,
// near misses, too many of each), with the input's bytes XORed onto the root directory's sectors.
//
// Checked: the listing ends with 0 or the file system's status; the lists hold, in the
// directory's order, exactly the names the file system gives that the listing's rules take (no
// character FAT does not allow in a name; an ".imx" name longer than 4 characters that fits a
// 50-byte slot, at most 9; a name W, two digits, ".WAV" in any case with a number below 25, at
// most USB_WAVE_FILE_LISTED_MAX), each whole and terminated, every other slot zero; and every
// listed name opens what the directory holds under it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/usb/drive_volume.h"
#include "usb/UsbFileList.h"
#include "usb/UsbService.h"

namespace {

const char* const kNames[] = {
    "UPDATE.IMX",
    "update2.imx",
    "Update3.iMx",
    "fw 00.05.00 for the incubator controller.imx", // 44 characters
    "a name of exactly forty-nine characters long .imx",
    "a name of fifty characters, one too long for it.imx",
    "a.imx",
    "image.imx.txt",
    "x.imxx",
    "second update image.imx",
    "third.IMX",
    "fourth.imx",
    "fifth.imx",
    "sixth.imx",
    "W00.WAV",
    "w01.wav",
    "W02.WAV",
    "W03.wav",
    "W04.WAV",
    "W05.WAV",
    "W06.WAV",
    "W07.WAV",
    "W08.WAV",
    "W09.WAV",
    "W10.WAV",
    "W11.WAV",
    "W12.WAV",
    "W13.WAV",
    "W14.WAV",
    "W15.WAV",
    "W16.WAV",
    "W17.WAV",
    "W18.WAV",
    "W19.WAV",
    "W20.WAV",
    "W21.WAV",
    "W22.WAV",
    "W23.WAV",
    "W24.WAV",
    "W25.WAV",
    "W99.WAV",
    "W3.WAV",
    "W003.WAV",
    "WA0.WAV",
    "W05.WAVE",
    "clip W00.WAV",
    "README.TXT",
};

tlq::fuzz::DriveVolume& drive() {
    static tlq::fuzz::DriveVolume volume(32768, 4, [](FX_MEDIA* media) {
        for (const char* name : kNames) {
            FX_FILE file{};
            if (fx_file_create(media, name) != FX_SUCCESS ||
                fx_file_open(media, &file, name, FX_OPEN_FOR_WRITE) != FX_SUCCESS ||
                fx_file_write(&file, name, static_cast<ULONG>(std::strlen(name))) != FX_SUCCESS ||
                fx_file_close(&file) != FX_SUCCESS) {
                std::abort();
            }
        }
        if (fx_directory_create(media, "directory.imx") != FX_SUCCESS) {
            std::abort();
        }
    });
    return volume;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ends_imx(const std::string& n) {
    const size_t l = n.size();
    return l > 4 && n[l - 4] == '.' && lower(n[l - 3]) == 'i' && lower(n[l - 2]) == 'm' &&
           lower(n[l - 1]) == 'x';
}

// A character FAT does not allow in a name: a damaged entry's name is not a file's name.
bool fat_refuses(const std::string& n) {
    return n.find_first_of("\"*/:<>?\\|") != std::string::npos ||
           std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool clip_name(const std::string& n) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return n.size() == 7 && lower(n[0]) == 'w' && digit(n[1]) && digit(n[2]) && n[3] == '.' &&
           lower(n[4]) == 'w' && lower(n[5]) == 'a' && lower(n[6]) == 'v' &&
           (n[1] - '0') * 10 + (n[2] - '0') < 25;
}

// Every name of the root as the file system gives it, in order (until a failed read).
std::vector<std::string> walk(FX_MEDIA* m) {
    std::vector<std::string> names;
    static CHAR name[1024];
    UINT attributes = 0;
    ULONG64 size = 0;
    UINT status = fx_directory_first_full_entry_find(m, name, sizeof(name), &attributes, &size, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
    while (status == FX_SUCCESS) {
        names.emplace_back(name);
        status = fx_directory_next_full_entry_find(m, name, sizeof(name), &attributes, &size, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return names;
}

bool zero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlq::fuzz::DriveVolume& volume = drive();
    volume.reset();
    const uint32_t root_bytes = volume.root_sectors() * 512u;
    for (size_t i = 0; i < size && i < root_bytes; ++i) {
        volume.sector(volume.root_first() + static_cast<uint32_t>(i / 512))[i % 512] ^= data[i];
    }
    tlq::fuzz::kernel_reset();
    static FX_MEDIA drive_media;
    if (volume.open(&drive_media) != FX_SUCCESS) {
        return 0;
    }
    media = &drive_media;
    gIsUsbStickMounted = 1;
    usbx_app_error_count = 0;
    std::memset(gUpdateFileNameList, 0xEE, sizeof(gUpdateFileNameList)); // the last session's lists
    std::memset(gWaveFileNameList, 0xEE, sizeof(gWaveFileNameList));
    gNumberOfUpdateFileNames = 3;
    gNumberOfWaveFileNames = 7;

    const UINT status = makeFileList();
    FUZZ_CHECK(status != FX_NO_MORE_ENTRIES);
    FUZZ_CHECK((status == FX_SUCCESS) == (usbx_app_error_count == 0));
    const uint32_t updates = gNumberOfUpdateFileNames;
    const uint32_t clips = gNumberOfWaveFileNames;
    FUZZ_CHECK(updates <= USB_UPDATE_FILE_LISTED_MAX && clips <= USB_WAVE_FILE_LISTED_MAX);
    for (uint32_t i = updates; i < USB_UPDATE_FILE_SLOTS; ++i) {
        FUZZ_CHECK(zero(gUpdateFileNameList[i], USB_FILE_NAME_BYTES));
    }
    for (uint32_t i = clips; i < USB_WAVE_FILE_SLOTS; ++i) {
        FUZZ_CHECK(zero(gWaveFileNameList[i], USB_WAVE_FILE_NAME_BYTES));
    }

    // The lists against the names the file system gives, by the listing's rules.
    std::vector<std::string> want_updates;
    std::vector<std::string> want_clips;
    if (status == FX_SUCCESS) {
        for (const std::string& n : walk(&drive_media)) {
            if (fat_refuses(n)) {
                continue;
            }
            if (n.size() < USB_FILE_NAME_BYTES && ends_imx(n)) {
                if (want_updates.size() < USB_UPDATE_FILE_LISTED_MAX) {
                    want_updates.push_back(n);
                }
            } else if (clip_name(n) && want_clips.size() < USB_WAVE_FILE_LISTED_MAX) {
                want_clips.push_back(n);
            }
        }
        FUZZ_CHECK(want_updates.size() == updates && want_clips.size() == clips);
    }
    for (uint32_t i = 0; i < updates; ++i) {
        const char* name = reinterpret_cast<const char*>(gUpdateFileNameList[i]);
        FUZZ_CHECK(memchr(name, 0, USB_FILE_NAME_BYTES) != nullptr);
        FUZZ_CHECK(ends_imx(name) && isUsbUpdateImageName(gUpdateFileNameList[i], std::strlen(name)) == 1);
        FUZZ_CHECK(status != FX_SUCCESS || want_updates[i] == name);
        static FX_FILE file;
        const UINT opened = fx_file_open(&drive_media, &file, name, FX_OPEN_FOR_READ);
        FUZZ_CHECK(opened == FX_SUCCESS || opened == FX_NOT_A_FILE || opened == FX_FILE_CORRUPT);
        if (opened == FX_SUCCESS) {
            (void)fx_file_close(&file);
        }
    }
    for (uint32_t i = 0; i < clips; ++i) {
        const char* name = reinterpret_cast<const char*>(gWaveFileNameList[i]);
        FUZZ_CHECK(memchr(name, 0, USB_WAVE_FILE_NAME_BYTES) != nullptr && clip_name(name));
        FUZZ_CHECK(status != FX_SUCCESS || want_clips[i] == name);
        uint32_t number = 99;
        FUZZ_CHECK(getUsbWaveFileNumber(gWaveFileNameList[i], 7, &number) == 1 && number < 25);
    }
    (void)fx_media_close(&drive_media);
    return 0;
}
