// Drives put in and pulled again and again while the USB Thread writes to them, on the strict
// kernel (a misused kernel object ends the boot): every drive stays a volume fsck.fat finds clean,
// but for clusters no entry names, a free count marked unknown and FAT copies that differ (the first
// intact) when it was pulled in the middle of a write.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "sim/media/usb_drive_image.h"
#include "tests/usb/usb_job_fixture.h"
#include "usb/UsbDiagnostics.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbService.h"

namespace tlq::test {
namespace {

using sim::kSecond;

constexpr unsigned kDrives = 20;

std::vector<std::string> g_drives;

// Waits in the scenario thread until `done()` holds or `budget` ticks passed.
template <typename F> bool wait_for(F done, std::uint32_t budget) {
    while (!done()) {
        if (budget-- == 0) {
            return false;
        }
        tx_thread_sleep(1);
    }
    return true;
}

// Odd drives are pulled during the write-size test's writes, at a WRITE(10) command that moves
// from drive to drive (metadata and data alike); even ones once the test has written its four
// files.
void put_in_and_pull_every_drive() {
    unsigned mounted = 0;
    unsigned completed = 0;
    unsigned pulled_writing = 0;
    for (unsigned k = 0; k < kDrives; ++k) {
        sim::board().usb().insert(g_drives[k]);
        if (!wait_for([] { return gUsbApplicationSessionDiagnostic.State == USB_APPLICATION_SESSION_ACTIVE; },
                      1000)) {
            break;
        }
        ++mounted;
        tx_thread_sleep(150); // the session's start: settle and file lists
        static unsigned writes;
        static unsigned pull_at;
        writes = 0;
        pull_at = k % 2 == 1 ? 5 + 29 * k % 160 : 0; // the test makes 173 (FAT16) or 293 writes
        sim::board().usb().drive().on_command() = [](std::uint8_t opcode) {
            if (opcode == 0x2A && ++writes == pull_at) {
                sim::clock().schedule_hardware(
                    sim::clock().now(), 0, [](void*) { sim::board().usb().remove(); }, nullptr, "pull");
            }
        };
        gUsbWriteSizeDiagnosticCommand = USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M;
        wait_for([] { return gUsbWriteSizeDiagnosticCommand == 0u; }, 500);
        wait_for([] { return gUsbWriteSizeDiagnosticStatus.State != USB_WRITE_SIZE_DIAGNOSTIC_RUNNING; },
                 6000);
        completed += gUsbWriteSizeDiagnosticStatus.State == USB_WRITE_SIZE_DIAGNOSTIC_COMPLETE ? 1u : 0u;
        pulled_writing += pull_at != 0 && writes >= pull_at ? 1u : 0u;
        sim::board().usb().drive().on_command() = nullptr;
        sim::board().usb().remove();
        wait_for([] { return gIsUsbStickMounted == 0u; }, 500);
        tx_thread_sleep(100);
    }
    report_value("mounted", mounted);
    report_value("completed", completed);
    report_value("pulled_writing", pulled_writing);
}

// fsck.fat -n: its exit code and the lines that tell of something to mend.
struct Checked {
    int code;
    std::vector<std::string> findings;
};

Checked check(const std::string& image) {
    const std::string out = run_output("LC_ALL=C PATH=\"$PATH:/usr/sbin:/sbin\" fsck.fat -n '" + image +
                                       "' 2>&1; echo \"exit=$?\"");
    Checked c{-1, {}};
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("exit=", 0) == 0) {
            c.code = std::stoi(line.substr(5));
        } else if (line.rfind("fsck.fat ", 0) == 0 || line.rfind("Checking", 0) == 0 ||
                   line.find(" files, ") != std::string::npos || line.empty()) {
            continue; // banner and summary
        } else {
            c.findings.push_back(line);
        }
    }
    return c;
}

// What a pull in the middle of a write may leave (docs/fat.md, "Power loss"): clusters no entry
// names, a free count marked unknown, and FAT copies that differ with the first one intact (a pull
// between the writes of the two copies).
bool allowed_after_a_pull(const std::string& line) {
    for (const char* ok :
         {"Reclaimed ", "Free cluster summary uninitialized", "FATs differ but appear to be intact",
          "Using first FAT", "Leaving filesystem unchanged"}) {
        if (line.find(ok) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class UsbDriveChanges : public UsbJobTest {};

TEST_F(UsbDriveChanges, TwentyDrivesInAndOutHalfOfThemPulledDuringAWrite) {
    g_drives.clear();
    for (unsigned k = 0; k < kDrives; ++k) {
        g_drives.push_back(dir.file("drive" + std::to_string(k) + ".img"));
        // FAT16 and FAT32 drives in turn.
        ASSERT_TRUE(sim::make_usb_drive_image(g_drives[k], k % 4 < 2 ? 16 : 64, k % 4 < 2 ? 16 : 32));
    }
    FirmwareScenario s;
    s.run_for = 400 * kSecond;
    s.extra_priority = 2;
    s.extra_thread = [] {
        wait_for([] { return (gPowerOnStatus & POWER_ON_USB_OK) != 0u; }, 1000);
        put_in_and_pull_every_drive();
    };
    boot(std::move(s)); // a kernel fault would end the boot early
    const std::string& r = harness.report();
    EXPECT_EQ(kDrives, static_cast<unsigned>(reported(r, "mounted")));
    EXPECT_EQ(kDrives / 2, static_cast<unsigned>(reported(r, "completed")));
    EXPECT_EQ(kDrives / 2, static_cast<unsigned>(reported(r, "pulled_writing")));
    for (unsigned k = 0; k < kDrives; ++k) {
        SCOPED_TRACE("drive " + std::to_string(k));
        const Checked c = check(g_drives[k]);
        for (const std::string& line : c.findings) {
            if (k % 2 == 0) {
                ADD_FAILURE() << line;
            } else {
                EXPECT_TRUE(allowed_after_a_pull(line)) << line;
            }
        }
        if (k % 2 == 0) {
            EXPECT_EQ(0, c.code);
        }
    }
}

} // namespace
} // namespace tlq::test
