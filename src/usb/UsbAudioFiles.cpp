/*
 * Loads the listed sound clips into the QSPI sound area in passes. A check pass opens every clip,
 * validates its header, sums page-rounded sizes and reads every sample, recording offsets and
 * lengths in mClipTables. Only then is the area rewritten: non-blank sectors are erased, clips are
 * programmed page by page from START_ADDR_AUDIO_FILES, and the two index pages are written and
 * read back. mQspiOpen tracks whether the flash is in command mode. Blank checks and read-back go
 * through the memory window, so the code switches back before them.
 */
#include "usb/UsbAudioFiles.h"

#include <string.h>

#include "Board/Jrw_Qspi.h"
#include "bsp_memory_windows.h"
#include "usb/UsbFileList.h"
#include "usb/UsbService.h"

// Holds the first 1024 header bytes that isValidWaveFileHeader inspects, and later one page of
// sample data at a time.
uint8_t imageBuf[AUDIO_IMAGE_BUF_BYTES];

namespace {

uint32_t le16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Rounds up to a whole 256-byte page, so 1000 becomes 1024 and 256 stays 256.
uint32_t roundUpToPage(uint32_t bytes) {
    return (bytes + AUDIO_QSPI_PAGE_BYTES - 1u) / AUDIO_QSPI_PAGE_BYTES * AUDIO_QSPI_PAGE_BYTES;
}

// The job's tables, zeroed at its start: the index as it will be written, and where each clip's
// samples start in its file.
struct ClipTables {
    // Flash start address per clip number; it is written as one index page and unused entries stay
    // 0.
    uint32_t addresses[AUDIO_QSPI_TABLE_WORDS];
    uint32_t lengths[AUDIO_QSPI_TABLE_WORDS];
    // Offset of the first sample in each file, found in the check pass and used by the write pass
    // to seek.
    uint32_t dataOffsets[AUDIO_CLIP_NUMBERS];
};
ClipTables mClipTables;
FX_FILE mClipFile;
// 1 while the flash is in command mode for this job.
bool mQspiOpen;

// The failure values equal progress codes, so a result can be stored directly as
// gGenericProgressPercent.
enum JobResult : uint32_t {
    JOB_OK = 0,
    JOB_FAILED_FLASH = GENERIC_PROGRESS_FAILED_STORAGE,
    JOB_FAILED_FILE = GENERIC_PROGRESS_FAILED_CHECK,
};

// A file-system failure of the job: counted, and the job fails as a refused clip.
JobResult fileFailure(void) {
    usbx_app_error_count = usbx_app_error_count + 1u;
    return JOB_FAILED_FILE;
}

// Idempotent: the flash is opened only when not already in command mode.
void qspiCommandMode(void) {
    if (!mQspiOpen) {
        (void)JrwQspiOpen();
        mQspiOpen = true;
    }
}

void qspiMemoryWindow(void) {
    if (mQspiOpen) {
        (void)JrwQspiClose();
        mQspiOpen = false;
    }
}

// busy is reset to true on each poll, so a status call that leaves it untouched counts as still
// busy; the wait gives up after AUDIO_QSPI_READY_POLLS polls.
bool waitQspiReady(void) {
    for (uint32_t poll = 0; poll < AUDIO_QSPI_READY_POLLS; ++poll) {
        bool busy = true;
        (void)JrwQspiGetStatus(&busy);
        if (!busy) {
            return true;
        }
    }
    return false;
}

// Always programs a full page and succeeds only when the program call returns 0 and the flash goes
// idle.
bool programPage(uint32_t address, const uint8_t* page) {
    qspiCommandMode();
    return JrwQspiPageProgram(address, page, AUDIO_QSPI_PAGE_BYTES) == 0 && waitQspiReady();
}

// The listed name carrying clip number `number`, or NULL when none or more than one does.
const CHAR* clipName(uint32_t number) {
    const CHAR* found = nullptr;
    uint32_t matches = 0;
    const uint32_t listed = gNumberOfWaveFileNames;
    // Bounded by both the listed count and the slot count, and each name is measured only up to
    // its slot size.
    for (uint32_t i = 0; i < listed && i < USB_WAVE_FILE_SLOTS; ++i) {
        const uint8_t* name = gWaveFileNameList[i];
        uint32_t length = 0;
        while (length < USB_WAVE_FILE_NAME_BYTES && name[length] != 0) {
            ++length;
        }
        uint32_t n = 0;
        if (getUsbWaveFileNumber(name, length, &n) != 0 && n == number) {
            found = reinterpret_cast<const CHAR*>(name);
            ++matches;
        }
    }
    // A clip number claimed by two listed names is refused just like a missing one.
    return matches == 1u ? found : nullptr;
}

// Opens the one file listed for clip `number` into mClipFile.
JobResult openClip(uint32_t number) {
    const CHAR* name = clipName(number);
    if (name == nullptr) {
        return JOB_FAILED_FILE;
    }
    return fx_file_open(media, &mClipFile, name, FX_OPEN_FOR_READ) == FX_SUCCESS ? JOB_OK : fileFailure();
}

// A close failure replaces only an OK result, so the first failure of the clip is the one
// reported.
void closeClipFile(bool& open, JobResult& result) {
    if (open) {
        open = false;
        if (fx_file_close(&mClipFile) != FX_SUCCESS && result == JOB_OK) {
            result = fileFailure();
        }
    }
}

// Check of clip `number`: header, data inside the file, room in the area, every sample readable.
JobResult checkClip(uint32_t number, uint32_t& total) {
    JobResult result = openClip(number);
    if (result != JOB_OK) {
        return result;
    }
    bool open = true;
    ULONG actual = 0;
    uint32_t byteCount = 0;
    uint32_t offset = 0;
    // isValidWaveFileHeader reads imageBuf, so the header must be read there first.
    if (fx_file_read(&mClipFile, imageBuf, AUDIO_WAVE_HEADER_READ_BYTES, &actual) != FX_SUCCESS) {
        result = fileFailure();
    } else if ((offset = isValidWaveFileHeader(actual, &byteCount)) == 0 ||
               static_cast<uint64_t>(offset) + byteCount > mClipFile.fx_file_current_file_size) {
        result = JOB_FAILED_FILE;
    } else if ((total += roundUpToPage(byteCount)) > AUDIO_QSPI_CAPACITY_BYTES) {
        result = JOB_FAILED_FILE;
    } else if (fx_file_seek(&mClipFile, offset) != FX_SUCCESS) {
        result = fileFailure();
    } else {
        // Recorded only for a clip that passed its checks; the write pass relies on these values.
        mClipTables.dataOffsets[number] = offset;
        mClipTables.lengths[number] = byteCount;
        // Every sample is read once so that an unreadable clip fails before anything is erased.
        // actual equals piece whenever the loop continues.
        for (uint32_t done = 0; done < byteCount && result == JOB_OK; done += actual) {
            const uint32_t piece = byteCount - done < AUDIO_WAVE_HEADER_READ_BYTES
                                       ? byteCount - done
                                       : AUDIO_WAVE_HEADER_READ_BYTES;
            if (fx_file_read(&mClipFile, imageBuf, piece, &actual) != FX_SUCCESS || actual != piece) {
                result = fileFailure();
            }
        }
    }
    closeClipFile(open, result);
    return result;
}

JobResult checkPass(uint32_t clips) {
    gGenericProgressPercent = 0;
    uint32_t total = 0;
    for (uint32_t n = 0; n < clips; ++n) {
        const JobResult r = checkClip(n, total);
        if (r != JOB_OK) {
            return r;
        }
        // Integer division: with three clips the progress reads 33, 66 and 99.
        gGenericProgressPercent = gGenericProgressPercent + 100u / clips;
    }
    return JOB_OK;
}

// Reads through the memory window, so the flash must not be in command mode.
bool sectorErased(uint32_t address) {
    const uint8_t* p = tlq_qspi_window(address);
    for (uint32_t i = 0; i < AUDIO_QSPI_SECTOR_BYTES; ++i) {
        if (p[i] != 0xFFu) {
            return false;
        }
    }
    return true;
}

JobResult erasePass(void) {
    for (uint32_t sector = 0; sector < AUDIO_QSPI_SECTOR_COUNT; ++sector) {
        const uint32_t address = START_ADDR_AUDIO_INDEX + sector * AUDIO_QSPI_SECTOR_BYTES;
        // Sectors already reading all 0xFF are not erased again.
        if (!sectorErased(address)) {
            qspiCommandMode();
            if (JrwQspiSectorErase(address) != 0 || !waitQspiReady()) {
                return JOB_FAILED_FLASH;
            }
            qspiMemoryWindow(); // the next sector is read through the window
        }
        // For example, with 56 sectors the progress is 1 after the first sector and 100 after the
        // last.
        gGenericProgressPercent = (sector + 1u) * 100u / AUDIO_QSPI_SECTOR_COUNT;
    }
    return JOB_OK;
}

JobResult writeClip(uint32_t number, uint32_t& address) {
    JobResult result = openClip(number);
    if (result != JOB_OK) {
        return result;
    }
    bool open = true;
    // A failed seek leaves result non-OK, so the page loop does not run.
    if (fx_file_seek(&mClipFile, mClipTables.dataOffsets[number]) != FX_SUCCESS) {
        result = fileFailure();
    }
    mClipTables.addresses[number] = address;
    const uint32_t byteCount = mClipTables.lengths[number];
    for (uint32_t done = 0; done < byteCount && result == JOB_OK; done += AUDIO_QSPI_PAGE_BYTES) {
        // Zeroes the page first so a short last page is padded. A 300-byte clip's second page
        // holds 44 data bytes and 212 zeros.
        memset(imageBuf, 0, AUDIO_QSPI_PAGE_BYTES);
        const uint32_t piece =
            byteCount - done < AUDIO_QSPI_PAGE_BYTES ? byteCount - done : AUDIO_QSPI_PAGE_BYTES;
        ULONG actual = 0;
        if (fx_file_read(&mClipFile, imageBuf, piece, &actual) != FX_SUCCESS || actual != piece) {
            result = fileFailure();
        } else if (static_cast<uint64_t>(address) + AUDIO_QSPI_PAGE_BYTES > AUDIO_QSPI_AREA_END ||
                   !programPage(address, imageBuf)) {
            result = JOB_FAILED_FLASH;
        } else {
            // Advanced only after a page is programmed; the caller's address then becomes the next
            // clip's start.
            address += AUDIO_QSPI_PAGE_BYTES;
        }
    }
    closeClipFile(open, result);
    return result;
}

JobResult writePass(uint32_t clips) {
    gGenericProgressPercent = 0;
    uint32_t address = START_ADDR_AUDIO_FILES;
    for (uint32_t n = 0; n < clips; ++n) {
        const JobResult r = writeClip(n, address);
        if (r != JOB_OK) {
            return r;
        }
        gGenericProgressPercent = gGenericProgressPercent + 100u / clips;
    }
    static_assert(sizeof(mClipTables.addresses) == AUDIO_QSPI_PAGE_BYTES, "one page per table");
    static_assert(sizeof(mClipTables.lengths) == AUDIO_QSPI_PAGE_BYTES, "one page per table");
    // The index is programmed only after every clip is written, and each table fills exactly one
    // page (64 words of 4 bytes).
    if (!programPage(START_ADDR_AUDIO_INDEX, reinterpret_cast<const uint8_t*>(mClipTables.addresses)) ||
        !programPage(START_ADDR_AUDIO_LENGTHS, reinterpret_cast<const uint8_t*>(mClipTables.lengths))) {
        return JOB_FAILED_FLASH;
    }
    return JOB_OK;
}

JobResult verifyIndex(uint32_t clips) {
    // Switches to window mode first, because the read-back goes through the memory window.
    qspiMemoryWindow();
    for (uint32_t n = 0; n < clips; ++n) {
        const uint32_t address = tlq_qspi_window_read32(START_ADDR_AUDIO_INDEX + 4u * n);
        const uint32_t length = tlq_qspi_window_read32(START_ADDR_AUDIO_LENGTHS + 4u * n);
        if (address != mClipTables.addresses[n] || length != mClipTables.lengths[n] ||
            address < START_ADDR_AUDIO_FILES || address > END_ADDR_AUDIO_FILES ||
            static_cast<uint64_t>(address) + length > AUDIO_QSPI_AREA_END) {
            return JOB_FAILED_FLASH;
        }
    }
    return JOB_OK;
}

// The passes that change the sound area, with the player held throughout.
JobResult rewriteSoundArea(uint32_t clips) {
    if (MiscAudioHoldForQspiJob() == 0) {
        MiscAudioReleaseQspiJob();
        return JOB_FAILED_FLASH; // the player may still read the area: nothing is erased
    }
    // Stays 1 on any failure after this point; it is cleared only when the index verifies.
    gUsbSoundClipsLost = 1; // from the first erase on, until the new index reads back whole
    JobResult result = erasePass();
    if (result == JOB_OK) {
        result = writePass(clips);
    }
    if (result == JOB_OK) {
        result = verifyIndex(clips);
    }
    if (result == JOB_OK) {
        gUsbSoundClipsLost = 0;
    }
    // Returns the flash to window mode and releases the player on every exit of the passes.
    qspiMemoryWindow();
    MiscAudioReleaseQspiJob();
    return result;
}

} // namespace

// Checks the format (offset 20), channels (22), sample rate (24) and bits per sample (34). It then
// scans byte by byte from offset 34 for "data", whose 8-byte header must end within
// min(bytes_read, 900). A canonical 44-byte header has "data" at 36 and returns 44. An odd or zero
// count returns 0 but still leaves *byte_count set.
uint32_t isValidWaveFileHeader(uint32_t bytes_read, uint32_t* byte_count) {
    *byte_count = 0;
    const uint8_t* h = imageBuf;
    if (bytes_read > AUDIO_WAVE_HEADER_READ_BYTES || bytes_read < 36u || memcmp(h, "RIFF", 4) != 0 ||
        memcmp(h + 8, "WAVE", 4) != 0 || le16(h + 20) != 1u || le16(h + 22) != 1u || le32(h + 24) != 44100u ||
        le16(h + 34) != 16u) {
        return 0;
    }
    const uint32_t limit =
        bytes_read < AUDIO_WAVE_DATA_CHUNK_LIMIT ? bytes_read : AUDIO_WAVE_DATA_CHUNK_LIMIT;
    for (uint32_t at = 34; at + 8u <= limit; ++at) {
        if (memcmp(h + at, "data", 4) == 0) {
            const uint32_t count = le32(h + at + 4);
            *byte_count = count;
            return count != 0 && (count & 1u) == 0 ? at + 8u : 0u;
        }
    }
    return 0;
}

void readAndSaveAudioFiles(void) {
    // Tables and mode flag are reset per job, so stale entries from an earlier job never reach the
    // index.
    memset(&mClipTables, 0, sizeof(mClipTables));
    mQspiOpen = false;
    const uint32_t clips = gNumberOfWaveFileNames;
    if (gIsUsbStickMounted != 1u || media == nullptr || clips == 0 || clips > AUDIO_CLIP_NUMBERS) {
        gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
        return;
    }
    JobResult result = checkPass(clips);
    if (result == JOB_OK) {
        result = rewriteSoundArea(clips);
    }
    // JOB_OK becomes the success code; otherwise the failure's own progress code is stored.
    gGenericProgressPercent = result == JOB_OK ? GENERIC_PROGRESS_SUCCESS : static_cast<uint32_t>(result);
}
