// A USB drive's answers as the USB host stack meets them: the drive is plugged in, enumerated
// (device and configuration descriptors, address, configuration), taken by the mass-storage class
// (its Bulk-Only interface and endpoints, Get Max LUN), its medium mounted (TEST UNIT READY, the
// sense data of a failure, READ CAPACITY, then the FAT volume opened over READ(10)), a file listed,
// read and written, and the drive pulled out. The drive answers as a well-behaved one would, and
// the input changes its answers one transfer at a time (answering_hcd.h): stalls, silences, short
// and changed answers, a pull in the middle.
//
// Input: the plan, one byte per transfer (and the bytes some kinds take).
//
// Checked: the stack's change reports pair up (an insertion of the class's instance, then its
// removal); after the pull no instance, media or device is left and no transfer is pending; every
// failure the transport recorded has a phase of its table; a drive whose answers were not changed
// is mounted and its file reads back as written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fs/fuzz_volume.h"
#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/usb/answering_hcd.h"
#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

namespace {

constexpr uint32_t kSectors = 4096; // a 2 MiB drive
const char kReadme[] = "A drive for the fuzz target of the USB host stack.\n";

struct Image {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The drive's medium: a FAT volume with one file, in a file of the temporary folder.
const Image& image() {
    static const Image made = [] {
        fxfuzz::Device device;
        device.sectors = kSectors;
        static uint8_t memory[8 * 512] __attribute__((aligned(4)));
        static FX_MEDIA m;
        static FX_FILE f;
        if (fx_media_format(&m, fxfuzz::driver, &device, memory, sizeof(memory), "DRIVE", 2, 224, 0, kSectors,
                            512, 4, 1, 1) != FX_SUCCESS ||
            fx_media_open(&m, "making", fxfuzz::driver, &device, memory, sizeof(memory)) != FX_SUCCESS ||
            fx_file_create(&m, "README.TXT") != FX_SUCCESS ||
            fx_file_open(&m, &f, "README.TXT", FX_OPEN_FOR_WRITE) != FX_SUCCESS ||
            fx_file_write(&f, kReadme, sizeof(kReadme) - 1) != FX_SUCCESS ||
            fx_file_close(&f) != FX_SUCCESS || fx_media_close(&m) != FX_SUCCESS) {
            std::abort();
        }
        Image i;
        i.bytes.assign(size_t{kSectors} * 512, 0);
        for (const auto& [n, sector] : device.data) {
            std::memcpy(i.bytes.data() + size_t{n} * 512, sector.data(), 512);
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/usb-drive-fuzz.XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0 || write(fd, i.bytes.data(), i.bytes.size()) != static_cast<ssize_t>(i.bytes.size())) {
            std::abort();
        }
        close(fd);
        i.path = path;
        std::atexit([] { unlink(image().path.c_str()); });
        return i;
    }();
    return made;
}

// The image as made, again (the last run may have written to it).
void restore_image() {
    const Image& i = image();
    const int fd = open(i.path.c_str(), O_WRONLY);
    if (fd < 0 || pwrite(fd, i.bytes.data(), i.bytes.size(), 0) != static_cast<ssize_t>(i.bytes.size())) {
        std::abort();
    }
    close(fd);
}

struct Report {
    ULONG event;
    VOID* instance;
};
std::vector<Report> g_reports;

UINT change(ULONG event, UX_HOST_CLASS*, VOID* instance) {
    g_reports.push_back(Report{event, instance});
    return UX_SUCCESS;
}

void check_reports() {
    VOID* inserted = nullptr;
    for (const Report& r : g_reports) {
        if (r.event == UX_DEVICE_INSERTION) {
            FUZZ_CHECK(inserted == nullptr && r.instance == tlq::host::ux_host_storage_instance());
            inserted = r.instance;
        } else if (r.event == UX_DEVICE_REMOVAL) {
            FUZZ_CHECK(inserted != nullptr && r.instance == inserted);
            inserted = nullptr;
        } else {
            FUZZ_CHECK(r.event == UX_DEVICE_CONNECTION || r.event == UX_DEVICE_DISCONNECTION);
        }
    }
    FUZZ_CHECK(inserted == nullptr);
}

// What an application does with a mounted drive: the root listed, the file read, one written.
bool use_the_drive(FX_MEDIA* m) {
    static CHAR name[64];
    UINT status = fx_directory_first_entry_find(m, name, sizeof(name));
    while (status == FX_SUCCESS) {
        status = fx_directory_next_entry_find(m, name, sizeof(name));
    }
    static FX_FILE file;
    static char text[sizeof(kReadme)];
    ULONG got = 0;
    bool read_back = false;
    if (fx_file_open(m, &file, "README.TXT", FX_OPEN_FOR_READ) == FX_SUCCESS) {
        read_back = fx_file_read(&file, text, sizeof(text), &got) == FX_SUCCESS &&
                    got == sizeof(kReadme) - 1 && std::memcmp(text, kReadme, got) == 0;
        (void)fx_file_close(&file);
    }
    static char block[3000];
    std::memset(block, 'w', sizeof(block));
    bool written = false;
    if (fx_file_create(m, "NEW.TXT") == FX_SUCCESS &&
        fx_file_open(m, &file, "NEW.TXT", FX_OPEN_FOR_WRITE) == FX_SUCCESS) {
        written = fx_file_write(&file, block, sizeof(block)) == FX_SUCCESS;
        written = fx_file_close(&file) == FX_SUCCESS && written;
    }
    written = fx_media_flush(m) == FX_SUCCESS && written;
    return read_back && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)image();
    restore_image();
    static bool opened = false;
    sim::UsbDrive& drive = tlq::fuzz::answering_drive();
    if (!opened) {
        FUZZ_CHECK(drive.open(image().path));
        opened = true;
    }

    // The stack started as the common start does.
    tlq::fuzz::kernel_reset();
    tlq::host::ux_host_reset();
    tlq::fuzz::answering_reset(data, size);
    g_reports.clear();
    static unsigned char pool[63488];
    FUZZ_CHECK(ux_system_initialize(pool, sizeof(pool), nullptr, 0) == UX_SUCCESS);
    FUZZ_CHECK(ux_host_stack_initialize(change) == UX_SUCCESS);
    FUZZ_CHECK(ux_host_stack_class_register("ux_host_class_storage", ux_host_class_storage_entry) ==
               UX_SUCCESS);
    FUZZ_CHECK(ux_host_stack_hcd_register("g_sf_el_ux_hcd_hs_0", ux_hcd_synergy_initialize, 0, 0) ==
               UX_SUCCESS);

    // Plugged in: the stack's thread runs its passes (each after its 10-tick poll wait) until the
    // medium is mounted or it has tried long enough.
    tlq::fuzz::answering_plug(true);
    UX_HOST_CLASS_STORAGE_MEDIA* slot = tlq::host::ux_host_storage_media_slot();
    for (int pass = 0; pass < 40; ++pass) {
        const bool waiting = tlq::usb::enumeration_pass();
        if (slot->ux_host_class_storage_media_status == UX_HOST_CLASS_STORAGE_MEDIA_MOUNTED || !waiting) {
            break;
        }
        tlq::fuzz::advance(10);
    }
    bool used = false;
    if (slot->ux_host_class_storage_media_status == UX_HOST_CLASS_STORAGE_MEDIA_MOUNTED) {
        used = use_the_drive(&slot->ux_host_class_storage_media);
    }
    if (!tlq::fuzz::answering_changed()) {
        FUZZ_CHECK(used);
    }

    // Pulled out.
    tlq::fuzz::answering_plug(false);
    (void)tlq::usb::enumeration_pass();
    check_reports();
    UX_HOST_CLASS_STORAGE* storage = tlq::host::ux_host_storage_instance();
    FUZZ_CHECK(storage->ux_host_class_storage_state == UX_HOST_CLASS_INSTANCE_FREE);
    FUZZ_CHECK(slot->ux_host_class_storage_media_status == UX_HOST_CLASS_STORAGE_MEDIA_FREE);
    FUZZ_CHECK(slot->ux_host_class_storage_media.fx_media_id != FX_MEDIA_ID);
    for (const UX_DEVICE& device : _ux_system_host->ux_system_host_device_array) {
        FUZZ_CHECK(device.ux_device_handle == 0);
        FUZZ_CHECK(
            device.ux_device_control_endpoint.ux_endpoint_transfer_request.ux_transfer_request_status !=
            UX_TRANSFER_STATUS_PENDING);
        for (const UX_ENDPOINT& e : device.ux_device_endpoints) {
            FUZZ_CHECK(e.ux_endpoint_transfer_request.ux_transfer_request_status !=
                       UX_TRANSFER_STATUS_PENDING);
        }
    }
    const UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& bot = g_ux_host_class_storage_bot_diagnostic;
    if (bot.ux_host_class_storage_bot_diagnostic_failure_count > 0) {
        FUZZ_CHECK(
            bot.ux_host_class_storage_bot_diagnostic_phase >= UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_START &&
            bot.ux_host_class_storage_bot_diagnostic_phase <= UX_HOST_CLASS_STORAGE_BOT_PHASE_ENDPOINT_RESET);
    }
    return 0;
}
