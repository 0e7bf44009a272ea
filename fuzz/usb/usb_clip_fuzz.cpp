// Sound clip files as the USB Thread's clip job meets them on a drive: up to four files W00.WAV to
// W03.WAV whose bytes the input gives are listed from the root, checked whole (RIFF header, format,
// the walk to the "data" chunk, the data inside the file), and written into the QSPI flash's sound
// area with the index last; the drive, the player's hold and the QSPI flash may fail the job.
//
// Input: flags (bits 0-1 the number of files less one; bit 2 the player does not let go of the
// flash; bit 3 the names in lower case; bit 4 no drive committed; bit 5 the numbers skip 1), the
// number of the failing QSPI erase or program
// (0 none), QSPI busy status reads after each, then per file its length (2 bytes, little-endian)
// and its bytes.
//
// Checked against the clip rules, applied here to the files' bytes: the job succeeds exactly when
// the drive is committed, the clips are numbered 0 up without a gap or a double, every file is an
// accepted clip, they fit, and nothing failed; then the index names each clip's samples in number
// order on page boundaries, each followed by zeros to its page's end, and the entries of clips not
// loaded are 0; a refused clip leaves the sound area as it was; a failure reports 900, 901 or 902.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/harness/fuzz_qspi.h"
#include "fuzz/usb/drive_volume.h"
#include "misc/MiscAudioPlayer.h"
#include "usb/UsbAudioFiles.h"
#include "usb/UsbFileList.h"
#include "usb/UsbService.h"

volatile uint32_t gUsbSoundClipsLost;

namespace {

constexpr size_t kHeader = 3;
constexpr uint32_t kAreaBytes = AUDIO_QSPI_SECTOR_COUNT * AUDIO_QSPI_SECTOR_BYTES;

bool g_hold_refused;

uint32_t le16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

struct Clip {
    std::vector<uint8_t> bytes;
    uint32_t number = 0;
    bool accepted = false;
    uint32_t offset = 0; // of the first sample
    uint32_t length = 0; // sample bytes
};

// The clip rules on a file's bytes: the header checked on the first 1024 bytes, the first "data"
// from byte 34 on whose 8-byte header ends within the first 900 bytes read, an even non-zero
// length, the data inside the file.
void judge(Clip& c) {
    const uint8_t* b = c.bytes.data();
    const size_t read = c.bytes.size() < 1024 ? c.bytes.size() : 1024;
    c.accepted = false;
    if (read < 36 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0 ||
        le16(b + 20) != 1 || le16(b + 22) != 1 || le32(b + 24) != 44100 || le16(b + 34) != 16) {
        return;
    }
    const size_t limit = read < 900 ? read : 900;
    for (size_t at = 34; at + 8 <= limit; ++at) {
        if (std::memcmp(b + at, "data", 4) == 0) {
            c.length = le32(b + at + 4);
            c.offset = static_cast<uint32_t>(at + 8);
            c.accepted =
                c.length != 0 && c.length % 2 == 0 && uint64_t{c.offset} + c.length <= c.bytes.size();
            return;
        }
    }
}

tlq::fuzz::DriveVolume& drive() {
    static tlq::fuzz::DriveVolume volume(32768, 4, [](FX_MEDIA* media) {
        if (fx_file_create(media, "README.TXT") != FX_SUCCESS) {
            std::abort();
        }
    });
    return volume;
}

void put_file(FX_MEDIA* m, const char* name, const std::vector<uint8_t>& bytes) {
    static FX_FILE file;
    FUZZ_CHECK(fx_file_create(m, name) == FX_SUCCESS);
    FUZZ_CHECK(fx_file_open(m, &file, name, FX_OPEN_FOR_WRITE) == FX_SUCCESS);
    FUZZ_CHECK(bytes.empty() ||
               fx_file_write(&file, bytes.data(), static_cast<ULONG>(bytes.size())) == FX_SUCCESS);
    FUZZ_CHECK(fx_file_close(&file) == FX_SUCCESS);
}

// The sound area as a unit with clips loaded before holds it: an index and clip data in every
// sector.
void old_sound_area() {
    for (uint32_t s = 0; s < AUDIO_QSPI_SECTOR_COUNT; ++s) {
        tlq::fuzz::qspi_fill(START_ADDR_AUDIO_INDEX + s * AUDIO_QSPI_SECTOR_BYTES, 32, 0x11);
    }
}

void check_loaded(const std::vector<Clip>& clips) {
    const uint8_t* index = tlq::fuzz::qspi_cells(START_ADDR_AUDIO_INDEX);
    const uint8_t* lengths = tlq::fuzz::qspi_cells(START_ADDR_AUDIO_LENGTHS);
    uint32_t next = START_ADDR_AUDIO_FILES;
    for (uint32_t n = 0; n < AUDIO_QSPI_TABLE_WORDS; ++n) {
        const uint32_t address = le32(index + 4 * n);
        const uint32_t length = le32(lengths + 4 * n);
        if (n >= clips.size()) {
            FUZZ_CHECK(address == 0 && length == 0);
            continue;
        }
        const Clip* c = nullptr;
        for (const Clip& candidate : clips) {
            c = candidate.number == n ? &candidate : c;
        }
        FUZZ_CHECK(c != nullptr && address == next && length == c->length);
        const uint8_t* cells = tlq::fuzz::qspi_cells(address);
        FUZZ_CHECK(std::memcmp(cells, c->bytes.data() + c->offset, length) == 0);
        const uint32_t padded =
            (length + AUDIO_QSPI_PAGE_BYTES - 1) / AUDIO_QSPI_PAGE_BYTES * AUDIO_QSPI_PAGE_BYTES;
        for (uint32_t i = length; i < padded; ++i) {
            FUZZ_CHECK(cells[i] == 0);
        }
        next += padded;
    }
    for (uint32_t gap : {START_ADDR_AUDIO_INDEX + 0x100u, START_ADDR_AUDIO_LENGTHS + 0x100u}) {
        const uint8_t* cells = tlq::fuzz::qspi_cells(gap);
        for (uint32_t i = 0; i < 0x300; ++i) {
            FUZZ_CHECK(cells[i] == 0xFF);
        }
    }
}

} // namespace

// The Misc thread's player: it lets go of the flash, unless the input says it does not answer.
uint32_t MiscAudioHoldForQspiJob(void) {
    return g_hold_refused ? 0u : 1u;
}
void MiscAudioReleaseQspiJob(void) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) {
        return 0;
    }
    const uint8_t flags = data[0];
    std::vector<Clip> clips((flags & 3u) + 1u);
    size_t at = kHeader;
    for (size_t i = 0; i < clips.size(); ++i) {
        uint32_t length = 0;
        if (at + 2 <= size) {
            length = le16(data + at);
            at += 2;
        }
        const size_t n = length < size - at ? length : size - at;
        clips[i].bytes.assign(data + at, data + at + n);
        at += n;
        clips[i].number = static_cast<uint32_t>(i) + ((flags & 32u) != 0 && i >= 1 ? 1u : 0u);
        judge(clips[i]);
    }

    tlq::fuzz::DriveVolume& volume = drive();
    volume.reset();
    tlq::fuzz::kernel_reset();
    static FX_MEDIA drive_media;
    FUZZ_CHECK(volume.open(&drive_media) == FX_SUCCESS);
    for (const Clip& c : clips) {
        char name[16];
        std::snprintf(name, sizeof(name), (flags & 8u) != 0 ? "w%02u.wav" : "W%02u.WAV",
                      static_cast<unsigned>(c.number));
        put_file(&drive_media, name, c.bytes);
    }
    (void)fx_media_flush(&drive_media);
    media = &drive_media;
    gIsUsbStickMounted = (flags & 16u) != 0 ? 0u : 1u;
    FUZZ_CHECK(makeFileList() == FX_SUCCESS);

    tlq::fuzz::qspi_reset();
    old_sound_area();
    tlq::fuzz::qspi_faults(data[1], data[2] % 8u);
    static uint8_t before[kAreaBytes];
    std::memcpy(before, tlq::fuzz::qspi_cells(START_ADDR_AUDIO_INDEX), kAreaBytes);
    g_hold_refused = (flags & 4u) != 0;
    gUsbSoundClipsLost = 0;
    gGenericProgressPercent = 0;

    readAndSaveAudioFiles();

    // What the rules make of the files.
    bool numbered = true;
    uint32_t total = 0;
    bool all_accepted = true;
    for (uint32_t n = 0; n < clips.size(); ++n) {
        uint32_t carrying = 0;
        for (const Clip& c : clips) {
            carrying += c.number == n ? 1u : 0u;
        }
        numbered = numbered && carrying == 1;
    }
    for (const Clip& c : clips) {
        all_accepted = all_accepted && c.accepted;
        total += c.accepted ? (c.length + 255u) / 256u * 256u : 0u;
    }
    const uint32_t progress = gGenericProgressPercent;
    FUZZ_CHECK(!tlq::fuzz::qspi_command_mode());
    FUZZ_CHECK(progress == GENERIC_PROGRESS_SUCCESS || progress == GENERIC_PROGRESS_FAILED_STORAGE ||
               progress == GENERIC_PROGRESS_FAILED_CHECK || progress == GENERIC_PROGRESS_FAILED_OTHER);
    FUZZ_CHECK((progress == GENERIC_PROGRESS_FAILED_OTHER) == ((flags & 16u) != 0));
    const bool loadable =
        (flags & 16u) == 0 && numbered && all_accepted && total <= AUDIO_QSPI_CAPACITY_BYTES;
    const bool flash_works = !g_hold_refused && (data[1] == 0 || tlq::fuzz::qspi_operations() < data[1]);
    FUZZ_CHECK((progress == GENERIC_PROGRESS_SUCCESS) == (loadable && flash_works));
    if (progress == GENERIC_PROGRESS_SUCCESS) {
        check_loaded(clips);
        FUZZ_CHECK(gUsbSoundClipsLost == 0);
    } else if (progress != GENERIC_PROGRESS_FAILED_STORAGE) {
        FUZZ_CHECK(std::memcmp(before, tlq::fuzz::qspi_cells(START_ADDR_AUDIO_INDEX), kAreaBytes) == 0);
    }
    (void)fx_media_close(&drive_media);
    return 0;
}
