// The VBUS power-cycle and write-size diagnostics: driven through their RAM command words from
// tlq-sim as a test host does, with the status records read back and the files checked on the
// drive image; and, on the running firmware, the refusals, a run without a drive, the write-call
// sizes of 7 MiB files and a drive pulled during the write-size test.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "core/AppVariables.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_job_fixture.h"
#include "usb/UsbDiagnostics.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;
using tlq::test::run_output;

// Each row the write-size test writes is these 64 bytes, so 0x100000 / 64 = 16384 rows fill a 1
// MiB file exactly, and the content check at the end rebuilds the expected file from it.
const char kRow[] = "1,2026-07-28T00:00:00Z,20.0,20.0,,,USB TEST                   \r\n";

// NAME=value lines of tlq-sim's --print.
std::map<std::string, long long> printed(const std::string& output) {
    std::map<std::string, long long> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        // Splits at the first '=' and skips lines that start with tlq-sim, which the merged stderr
        // also carries. Base 0 lets stoll read both decimal and 0x-prefixed values, and a name
        // printed twice keeps its last value.
        if (eq != std::string::npos && line.rfind("tlq-sim", 0) != 0) {
            values[line.substr(0, eq)] = std::stoll(line.substr(eq + 1), nullptr, 0);
        }
    }
    return values;
}

// "gRecord+OFFSET:u32" for the words of a status record.
std::string fields(const std::string& record, unsigned words, unsigned first = 0) {
    std::string spec;
    for (unsigned i = first; i < first + words; ++i) {
        // Offsets are in bytes, four per word. For example, fields("R", 2, 1) gives
        // "R+4:u32,R+8:u32", the same key text that word() looks up later.
        spec += (spec.empty() ? "" : ",") + record + "+" + std::to_string(4 * i) + ":u32";
    }
    return spec;
}

long long word(const std::map<std::string, long long>& v, const std::string& record, unsigned index) {
    const auto it = v.find(record + "+" + std::to_string(4 * index) + ":u32");
    // A word missing from the output reads as -1, so an EXPECT_EQ against it fails instead of
    // throwing as map::at does.
    return it == v.end() ? -1 : it->second;
}

// Both counts come from the firmware's struct layouts, so file f's result starts at word kFilesAt
// + f * kFileWords and the printed span follows the structs.
constexpr unsigned kFileWords = sizeof(S_UsbWriteSizeDiagnosticFileResult) / 4;
constexpr unsigned kFilesAt = offsetof(S_UsbWriteSizeDiagnosticStatus, Files) / 4;

TEST(UsbDiagnosticsFromTlqSim, BothDiagnosticsDrivenThroughTheirRamWords) {
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 32, 16));
    // The older file has the name the 32768-byte run writes, so the content check at the end shows
    // whether it was replaced.
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/U32K1M.CSV", "an older file of that name"));
    const std::string vbus = "gUsbVbusDiagnosticStatus";
    const std::string size = "gUsbWriteSizeDiagnosticStatus";
    // One 60 s run: the VBUS word is written at 20 s and the write-size word at 40 s. Then the
    // whole VBUS record, the write-size header with four file results, both command words, the
    // plug counters and a few control and session words are printed.
    const std::string command =
        std::string(TLQ_SIM) + " --quiet --data " + dir.file("unit") + " --run-for 60s --usb-drive " + drive +
        " --write gUsbVbusDiagnosticCommand=0x56425453@20s --write "
        "gUsbWriteSizeDiagnosticCommand=0x5557314D@40s" +
        " --print " + fields(vbus, sizeof(S_UsbVbusDiagnosticStatus) / 4) + "," +
        fields(size, kFilesAt + 4 * kFileWords) +
        ",gUsbVbusDiagnosticCommand,gUsbWriteSizeDiagnosticCommand,gPlugEventCount,gUnPlugEventCount,"
        "gUsbVbusControlStatus+0:u32,gUsbVbusControlStatus+20:u32,gUsbApplicationSessionDiagnostic+8:u32,"
        "gUsbApplicationSessionDiagnostic+24:u32 2>&1";
    const auto v = printed(run_output(command));
    // VBUS: the drive stopped, powered off until it left, on again and committed again.
    EXPECT_EQ(USB_VBUS_DIAGNOSTIC_MAGIC, word(v, vbus, 0));
    EXPECT_EQ(USB_VBUS_DIAGNOSTIC_VERSION, word(v, vbus, 1));
    EXPECT_EQ(USB_DIAGNOSTIC_STATE_PASSED, word(v, vbus, 2));
    EXPECT_EQ(USB_VBUS_DIAGNOSTIC_RUN, word(v, vbus, 3));
    EXPECT_EQ(0, word(v, vbus, 4)); // stop command
    EXPECT_EQ(0, word(v, vbus, 5)); // power down
    EXPECT_EQ(0, word(v, vbus, 6)); // power on
    EXPECT_EQ(1, word(v, vbus, 7)); // power cycles
    // The removal was seen before the disconnect timeout ran out; the run without a drive shows
    // this value pinned at the timeout instead.
    EXPECT_LT(word(v, vbus, 8), static_cast<long long>(USB_DURABILITY_DISCONNECT_TIMEOUT_TICKS));
    EXPECT_EQ(USB_VBUS_DIAGNOSTIC_OFF_TICKS, word(v, vbus, 9));
    // A positive remount time below its timeout means the drive came back after power returned.
    EXPECT_GT(word(v, vbus, 10), 0);
    EXPECT_LT(word(v, vbus, 10), static_cast<long long>(USB_DURABILITY_REMOUNT_TIMEOUT_TICKS));
    EXPECT_EQ(1, word(v, vbus, 11)); // mounted after
    // One plug at start and one after the power cycle, with the single unplug between them.
    EXPECT_EQ(2, v.at("gPlugEventCount"));
    EXPECT_EQ(1, v.at("gUnPlugEventCount"));
    // Two control requests, one for VBUS off and one for VBUS on.
    EXPECT_EQ(2, v.at("gUsbVbusControlStatus+0:u32")); // off and on
    EXPECT_EQ(0, v.at("gUsbVbusControlStatus+20:u32"));
    EXPECT_EQ(0, v.at("gUsbVbusDiagnosticCommand"));
    // The drive committed again by the diagnostic got a session of its own.
    EXPECT_EQ(USB_APPLICATION_SESSION_ACTIVE, v.at("gUsbApplicationSessionDiagnostic+8:u32"));
    EXPECT_EQ(2, v.at("gUsbApplicationSessionDiagnostic+24:u32"));
    // Write size: four files of 1 MiB, each with its own write-call size.
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_MAGIC, word(v, size, 0));
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_VERSION, word(v, size, 1));
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_COMPLETE, word(v, size, 2));
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M, word(v, size, 3));
    EXPECT_EQ(0x100000, word(v, size, 4));
    EXPECT_EQ(4, word(v, size, 5));
    EXPECT_EQ(0, word(v, size, 6));
    // Word 9 is checked as word 8 minus word 7, not against a fixed value.
    EXPECT_EQ(word(v, size, 8) - word(v, size, 7), word(v, size, 9));
    EXPECT_EQ(0, v.at("gUsbWriteSizeDiagnosticCommand"));
    const long long limits[] = {16384, 32768, 65536, 98304};
    // Calls per file are 1048576 bytes over the limit: 64, 32 and 16 for the powers of two. For
    // 98304, ten full calls cover 983040 bytes and leave 65536 for an eleventh.
    const long long calls[] = {64, 32, 16, 11};
    // The largest call equals the limit in every file, because each file has at least one
    // full-sized call.
    const long long max_bytes[] = {16384, 32768, 65536, 98304};
    for (unsigned f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const unsigned at = kFilesAt + f * kFileWords;
        EXPECT_EQ(limits[f], word(v, size, at + 0));
        EXPECT_EQ(0x100000, word(v, size, at + 1));
        EXPECT_EQ(0x100000, word(v, size, at + 2));
        EXPECT_EQ(0x100000 / 64, word(v, size, at + 3));
        EXPECT_EQ(calls[f], word(v, size, at + 5));
        EXPECT_EQ(max_bytes[f], word(v, size, at + 6));
        EXPECT_EQ(0, word(v, size, at + 11)); // first status
        EXPECT_EQ(0, word(v, size, at + 12)); // final status
        EXPECT_EQ(1, word(v, size, at + 13)); // complete
    }
    // The files as a host reads them: 16384 rows each, the older file replaced, no temporary.
    const std::string listing = run_output("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + drive + "' ::/ 2>&1");
    // No name containing UWSTEST may remain in the root after the run.
    EXPECT_EQ(std::string::npos, listing.find("UWSTEST"));
    std::string want;
    for (int i = 0; i < 0x100000 / 64; ++i) {
        want += kRow;
    }
    for (const char* name : {"U16K1M.CSV", "U32K1M.CSV", "U64K1M.CSV", "U96K1M.CSV"}) {
        SCOPED_TRACE(name);
        // Each file read back through mtype must be exactly the 16384 rows; stderr is dropped so
        // that only the file text is compared.
        EXPECT_TRUE(want == run_output("MTOOLS_SKIP_CHECK=1 mtype -i '" + drive + "' ::/" +
                                       std::string(name) + " 2>/dev/null"));
    }
}

// Boots the firmware in-process through UsbJobTest, so the tests below set RAM words and read the
// status structs directly.
class UsbDiagnostics : public tlq::test::UsbJobTest {};

// Without a drive: no stop command, the removal never seen, the port powered again, state 3.
// Other command words: taken and refused.
TEST_F(UsbDiagnostics, RefusalsAndARunWithoutADrive) {
    FirmwareScenario s;
    s.run_for = 30 * kSecond;
    // No drive is planned in this scenario, so the power cycle runs against an empty port.
    s.at.push_back({3 * kSecond, [] { gUsbVbusDiagnosticCommand = USB_VBUS_DIAGNOSTIC_RUN; }});
    s.at.push_back({25 * kSecond, [] {
                        const S_UsbVbusDiagnosticStatus& d = gUsbVbusDiagnosticStatus;
                        report_value("state", d.State);
                        report_value("stop", d.StopStatus);
                        report_value("cycles", d.PowerCycles);
                        report_value("disconnect", d.DisconnectTicks);
                        report_value("off", d.OffTicks);
                        report_value("remount", d.RemountTicks);
                        report_value("mounted", d.MountedAfter);
                        // VBUSEN still set in DVSTCTR0 shows the port was powered again after the
                        // failed cycle.
                        report_value("vbus_on", (R_USBHS->DVSTCTR0 & R_USB_DVSTCTR0_VBUSEN) != 0);
                        // An unknown command word, written only after the first run's results were
                        // captured.
                        gUsbVbusDiagnosticCommand = 0x1234;
                    }});
    s.at.push_back({27 * kSecond, [] {
                        report_value("other_state", gUsbVbusDiagnosticStatus.State);
                        report_value("other_command", gUsbVbusDiagnosticStatus.Command);
                        report_value("other_cycles", gUsbVbusDiagnosticStatus.PowerCycles);
                        report_value("other_taken", gUsbVbusDiagnosticCommand == 0);
                        report_value("control_requests", gUsbVbusControlStatus.RequestCount);
                    }});
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(USB_DIAGNOSTIC_STATE_FAILED, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "stop"));
    EXPECT_EQ(1, reported(r, "cycles"));
    // With no drive, the disconnect and remount times both reach their full timeouts, and the
    // state ends FAILED after one power cycle.
    EXPECT_EQ(USB_DURABILITY_DISCONNECT_TIMEOUT_TICKS, reported(r, "disconnect"));
    EXPECT_EQ(USB_VBUS_DIAGNOSTIC_OFF_TICKS, reported(r, "off"));
    EXPECT_EQ(USB_DURABILITY_REMOUNT_TIMEOUT_TICKS, reported(r, "remount"));
    EXPECT_EQ(0, reported(r, "mounted"));
    EXPECT_EQ(1, reported(r, "vbus_on"));
    EXPECT_EQ(USB_DIAGNOSTIC_STATE_FAILED, reported(r, "other_state"));
    // The refused word is recorded in Command with state FAILED and the cycle count back at 0, yet
    // the command word is still cleared.
    EXPECT_EQ(0x1234, reported(r, "other_command"));
    EXPECT_EQ(0, reported(r, "other_cycles"));
    EXPECT_EQ(1, reported(r, "other_taken"));
    // Only the first run's off and on reached the VBUS control; the refused word added no request.
    EXPECT_EQ(2, reported(r, "control_requests"));
}

// 7 MiB files: the 98304-byte write size ends with a call of 65536 bytes. An unknown write-size
// word fails with 0x18. A drive pulled during the second file ends the test after that file.
TEST_F(UsbDiagnostics, WriteSizeCallsUnknownWordAndAPulledDrive) {
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 64, 32));
    sim::board().config().usb_plan = {{0, drive}};
    FirmwareScenario s;
    s.run_for = 60 * kSecond;
    // An unrecognised write-size word. One second later its FAILED state, status 0x18 and
    // CurrentFile 0 are read, and then the 7 MiB run starts.
    s.at.push_back({4 * kSecond, [] { gUsbWriteSizeDiagnosticCommand = 0x55570000u; }});
    s.at.push_back({5 * kSecond, [] {
                        report_value("unknown_state", gUsbWriteSizeDiagnosticStatus.State);
                        report_value("unknown_status", gUsbWriteSizeDiagnosticStatus.OverallStatus);
                        report_value("unknown_file", gUsbWriteSizeDiagnosticStatus.CurrentFile);
                        gUsbWriteSizeDiagnosticCommand = USB_WRITE_SIZE_DIAGNOSTIC_RUN_7M;
                    }});
    // By 30 s the 7 MiB run is expected to have finished; its results are reported before the hook
    // is set and the 1 MiB run begins.
    s.at.push_back({30 * kSecond, [] {
                        const S_UsbWriteSizeDiagnosticStatus& d = gUsbWriteSizeDiagnosticStatus;
                        report_value("state", d.State);
                        report_value("status", d.OverallStatus);
                        for (unsigned f = 0; f < 4; ++f) {
                            report_value("calls" + std::to_string(f), d.Files[f].FileWriteCalls);
                            report_value("actual" + std::to_string(f), d.Files[f].ActualBytes);
                            report_value("complete" + std::to_string(f), d.Files[f].Complete);
                        }
                        // Again, and the drive pulled when the second file starts writing.
                        sim::board().usb().drive().on_command() = [](std::uint8_t opcode) {
                            static bool pulled = false;
                            // CurrentFile counts from 1, so 2 is the second file, whose result is
                            // Files[1]. The static flag limits the pull to the first opcode 0x2A
                            // command seen during that file.
                            if (!pulled && opcode == 0x2A && gUsbWriteSizeDiagnosticStatus.CurrentFile == 2) {
                                pulled = true;
                                // The removal is scheduled as a clock event at the current tick
                                // rather than run inside the command hook.
                                sim::clock().schedule_hardware(
                                    sim::clock().now(), 0, [](void*) { sim::board().usb().remove(); },
                                    nullptr, "pull");
                            }
                        };
                        gUsbWriteSizeDiagnosticCommand = USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M;
                    }});
    s.at_end = [] {
        sim::board().usb().drive().on_command() = nullptr;
        const S_UsbWriteSizeDiagnosticStatus& d = gUsbWriteSizeDiagnosticStatus;
        report_value("pulled_state", d.State);
        report_value("pulled_file", d.CurrentFile);
        report_value("pulled_complete0", d.Files[0].Complete);
        report_value("pulled_complete1", d.Files[1].Complete);
        // Reports 1 only when the overall status is nonzero and equals the second file's final
        // status, tying the failure to the file being written.
        report_value("pulled_status_nonzero",
                     d.OverallStatus != 0 && d.OverallStatus == d.Files[1].FinalFileXStatus);
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_FAILED, reported(r, "unknown_state"));
    EXPECT_EQ(0x18, reported(r, "unknown_status"));
    EXPECT_EQ(0, reported(r, "unknown_file"));
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_COMPLETE, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "status"));
    // Seven times the 1 MiB counts for the powers of two. For 98304, 7340032 bytes give 74 full
    // calls (7274496 bytes) and one last call of 65536, so 75.
    const long long calls[] = {448, 224, 112, 75};
    for (unsigned f = 0; f < 4; ++f) {
        EXPECT_EQ(calls[f], reported(r, "calls" + std::to_string(f)));
        EXPECT_EQ(7 << 20, reported(r, "actual" + std::to_string(f)));
        EXPECT_EQ(1, reported(r, "complete" + std::to_string(f)));
    }
    EXPECT_EQ(USB_WRITE_SIZE_DIAGNOSTIC_FAILED, reported(r, "pulled_state"));
    // The run stops on the second file: the first file stays complete and the second does not.
    EXPECT_EQ(2, reported(r, "pulled_file"));
    EXPECT_EQ(1, reported(r, "pulled_complete0"));
    EXPECT_EQ(0, reported(r, "pulled_complete1"));
    EXPECT_EQ(1, reported(r, "pulled_status_nonzero"));
}

} // namespace
