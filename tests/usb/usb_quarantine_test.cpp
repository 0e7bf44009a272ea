// Drives that stop answering in each phase of the Bulk-Only transport, on the whole running
// firmware: the failure records of the transport and the controller's abort, the quarantine of a
// drive whose status never comes, that drive dropped until it is unplugged (also when the stack
// announces it again), and the next drive mounted normally. Then drives whose enumeration fails:
// one restart of the enumeration per attachment, and how it ends.
#include <gtest/gtest.h>

#include <string>

#include "chamber/PidTuneRecording.h"
#include "core/AppVariables.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_job_fixture.h"
#include "tests/usb/repeated_action.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbHostRecovery.h"
#include "usb/UsbService.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::UsbDrive;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

// Returns the global Bulk-Only diagnostic record by reference, so each check reads its fields at
// the moment the check runs.
const UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& bot() {
    return g_ux_host_class_storage_bot_diagnostic;
}

// Adds nothing to UsbJobTest; the dir, harness and boot used below all come from that fixture.
class UsbQuarantine : public tlq::test::UsbJobTest {};

// A tuning-file save needs the drive: it is the job that meets the stalled drive.
void request_tuning_save() {
    // Fills the first record of buffer 1 and raises every flag of a tuning-file save, so the
    // firmware has a job that writes to the drive. The checks expect gTuneBufferSaving to read 0
    // at 60 s, after the job has met the stall.
    gTuneRecBuf_1[0] = S_PidTuneRecord{1, 37.0f, 1, 2, 3, 4, 0.5f, 0.1f, 0};
    gTuneBufferSaving = 1;
    gBufferToSave = 1;
    gRecordsToSave = 1;
    gTuneBufferStartsRecording = 1;
    gIsWritePidTuningFile = 1;
}

// Each case boots the firmware with drive A and arms a stall at 5 s, in the case's phase. It
// checks the first failure record and the state at 60 s, then the mount of drive B after A is
// pulled at 80 s.
TEST_F(UsbQuarantine, ADriveStallingInEachPhase) {
    struct Case {
        const char* what;
        UsbDrive::Phase phase;
        // The phase value the Bulk-Only diagnostic must hold for the first recorded failure of
        // this case.
        long long failure_phase;
        // Only the status-phase stall is expected to quarantine the drive; the command and data
        // stalls leave the session active.
        bool quarantined;
    };
    const Case cases[] = {
        {"command", UsbDrive::Phase::Command, UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_TIMEOUT, false},
        {"data", UsbDrive::Phase::Data, UX_HOST_CLASS_STORAGE_BOT_PHASE_DATA_TIMEOUT, false},
        {"status", UsbDrive::Phase::Status, UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_TIMEOUT, true},
    };
    const std::string drive_a = dir.file("a.img");
    const std::string drive_b = dir.file("b.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive_a, 16, 16));
    ASSERT_TRUE(sim::make_usb_drive_image(drive_b, 16, 16));
    // The single update image on drive B is why the final listing count is expected to be 1.
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive_b, "/UPDATE.IMX", "x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plan is set again in every case: A at power-on, removed at 80 s, B at 82 s. The 95 s
        // run leaves B 13 s to mount and be listed.
        sim::board().config().usb_plan = {{0, drive_a}, {80 * kSecond, ""}, {82 * kSecond, drive_b}};
        // The scheduled lambdas capture nothing, so the phase of the current case reaches them
        // through this static. It is overwritten before each boot.
        static UsbDrive::Phase phase;
        phase = c.phase;
        FirmwareScenario s;
        s.run_for = 95 * kSecond;
        // At 5 s the failure count must still be 0, which shows that nothing failed before the
        // stall. The stall is then armed from the next command, and the tuning save gives the
        // drive a command to stall on.
        s.at.push_back({5 * kSecond, [] {
                            report_value("failures_before",
                                         bot().ux_host_class_storage_bot_diagnostic_failure_count);
                            sim::board().usb().drive().stop_answering_from_next_command(phase);
                            request_tuning_save();
                        }});
        // The first failure, as soon as it is recorded (each phase waits 1000 ticks).
        {
            // Polls every 50 ms from 5 s. The done latch makes only the first recorded failure
            // report its fields, at the first poll after the count leaves 0.
            tlq::test::repeat_every(s, 5 * kSecond, 50 * kMillisecond, [] {
                static bool done = false;
                if (done || bot().ux_host_class_storage_bot_diagnostic_failure_count == 0) {
                    return;
                }
                done = true;
                const auto& d = bot();
                report_value("first_phase", d.ux_host_class_storage_bot_diagnostic_phase);
                report_value("first_status", d.ux_host_class_storage_bot_diagnostic_status);
                report_value("first_completion", d.ux_host_class_storage_bot_diagnostic_completion_code);
                report_value("magic", d.ux_host_class_storage_bot_diagnostic_magic);
                // Time of that poll in milliseconds. The stall armed at 5000 ms plus the 1000-tick
                // wait gives the lower bound of 15000 checked below.
                report_value("first_ms", sim::clock().now() / kMillisecond);
                // The controller's abort record is read at the same poll; exactly one abort is
                // expected with the first failure.
                report_value("aborts",
                             g_ux_hcd_synergy_abort_diagnostic.ux_hcd_synergy_abort_diagnostic_count);
                report_value("abort_magic",
                             g_ux_hcd_synergy_abort_diagnostic.ux_hcd_synergy_abort_diagnostic_magic);
            });
        }
        // At 60 s the outcome of the stall is captured. For a quarantined drive, the stack then
        // announces the same instance again without a removal.
        s.at.push_back(
            {60 * kSecond, [] {
                 const auto& d = bot();
                 report_value("quarantine_count", d.ux_host_class_storage_bot_session_quarantine_count);
                 report_value("quarantined", d.ux_host_class_storage_bot_session_quarantined);
                 report_value("blocked", d.ux_host_class_storage_bot_session_blocked_cbw_count);
                 report_value("state", gUsbApplicationSessionDiagnostic.State);
                 report_value("status", gUsbApplicationSessionDiagnostic.Status);
                 report_value("mounted", gIsUsbStickMounted);
                 // A quarantined drive has lost its FileX media pointer but keeps its storage
                 // class instance, and that instance is what the re-announcement below passes in.
                 report_value("media_cleared", g_fx_media0_ptr == nullptr);
                 report_value("instance_kept", g_ux_host_class_storage0 != nullptr);
                 report_value("port_magic", gUsbHostPortDiagnostic.Magic);
                 report_value("port_captured_failures",
                              gUsbHostPortDiagnosticCapturedBotFailureCount ==
                                  d.ux_host_class_storage_bot_diagnostic_failure_count);
                 report_value("port_vbus", (gUsbHostPortDiagnostic.Dvstctr0 & 0x200u) != 0);
                 report_value("saving", gTuneBufferSaving);
                 // The host stack announces the same drive again, without a removal.
                 UX_HOST_CLASS* storage_class = nullptr;
                 // The insertion carries the registered storage class and the current instance. It
                 // is sent only in the quarantined state, so the command and data cases get no
                 // second insertion.
                 ux_host_stack_class_get(UX_HOST_CLASS_STORAGE_NAME, &storage_class);
                 if (gUsbApplicationSessionDiagnostic.State == USB_APPLICATION_SESSION_BOT_QUARANTINED) {
                     usb_host_plug_event_notification(UX_DEVICE_INSERTION, storage_class,
                                                      g_ux_host_class_storage0);
                 }
             }});
        // Ten seconds after the re-announcement the plug count must still be 1 and nothing
        // mounted: the quarantined drive stays dropped until it is unplugged.
        s.at.push_back({70 * kSecond, [] {
                            report_value("plugs_after_reannounce", gPlugEventCount);
                            report_value("mounted_after_reannounce", gIsUsbStickMounted);
                        }});
        // At 95 s drive B has replaced A, so these values describe B's session.
        s.at_end = [] {
            report_value("plugs", gPlugEventCount);
            report_value("final_mounted", gIsUsbStickMounted);
            report_value("final_state", gUsbApplicationSessionDiagnostic.State);
            report_value("final_quarantined", bot().ux_host_class_storage_bot_session_quarantined);
            report_value("final_listed", gNumberOfUpdateFileNames);
        };
        boot(std::move(s));
        const std::string& r = harness.report();
        EXPECT_EQ(0, reported(r, "failures_before"));
        EXPECT_EQ(c.failure_phase, reported(r, "first_phase"));
        EXPECT_EQ(TX_NO_INSTANCE, reported(r, "first_status")); // the wait's time-out
        EXPECT_EQ(UX_TRANSFER_TIMEOUT, reported(r, "first_completion"));
        EXPECT_EQ(UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_MAGIC, reported(r, "magic"));
        EXPECT_GE(reported(r, "first_ms"), 15000); // 1000 ticks after the stall
        EXPECT_EQ(1, reported(r, "aborts"));
        EXPECT_EQ(UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_MAGIC, reported(r, "abort_magic"));
        EXPECT_EQ(USB_HOST_PORT_DIAGNOSTIC_MAGIC, reported(r, "port_magic"));
        EXPECT_EQ(1, reported(r, "port_captured_failures"));
        EXPECT_EQ(1, reported(r, "port_vbus"));
        EXPECT_EQ(0, reported(r, "saving"));
        // The quarantine count and flag are 1 only in the status case, and 0 in the other two.
        EXPECT_EQ(c.quarantined ? 1 : 0, reported(r, "quarantine_count"));
        EXPECT_EQ(c.quarantined ? 1 : 0, reported(r, "quarantined"));
        if (c.quarantined) {
            // Once quarantined, commands for the drive are counted as blocked instead of reaching
            // it, so at least one is expected by 60 s.
            EXPECT_GT(reported(r, "blocked"), 0);
            EXPECT_EQ(USB_APPLICATION_SESSION_BOT_QUARANTINED, reported(r, "state"));
            EXPECT_EQ(UX_TRANSFER_TIMEOUT, reported(r, "status"));
            EXPECT_EQ(0, reported(r, "mounted"));
            EXPECT_EQ(1, reported(r, "media_cleared"));
            EXPECT_EQ(1, reported(r, "instance_kept"));
            EXPECT_EQ(1, reported(r, "plugs_after_reannounce"));
            EXPECT_EQ(0, reported(r, "mounted_after_reannounce"));
        } else {
            // The session goes on with a drive that fails every command slowly.
            EXPECT_EQ(0, reported(r, "blocked"));
            EXPECT_EQ(USB_APPLICATION_SESSION_ACTIVE, reported(r, "state"));
            EXPECT_EQ(1, reported(r, "mounted"));
        }
        // Unplugged, then another drive: mounted and listed as usual.
        EXPECT_EQ(2, reported(r, "plugs"));
        EXPECT_EQ(1, reported(r, "final_mounted"));
        EXPECT_EQ(USB_APPLICATION_SESSION_ACTIVE, reported(r, "final_state"));
        EXPECT_EQ(0, reported(r, "final_quarantined"));
        EXPECT_EQ(1, reported(r, "final_listed"));
    }
}

// Drives whose enumeration fails with error 0x44: one restart of the enumeration; complete when
// the drive is mounted within 4500 ticks of it, failed when the drive fails again (and no second
// restart for the same attachment), aborted when the drive is pulled while the port settles.
TEST_F(UsbQuarantine, EnumerationRecoveryAfterAFailedEnumeration) {
    // failed_enumerations is how many enumerations the simulated drive fails; state is the
    // recovery state expected at the end.
    struct Case {
        const char* what;
        std::uint32_t failed_enumerations;
        bool pull_while_settling;
        long long state;
        long long mounted;
    };
    const Case cases[] = {
        {"fails once", 1, false, USB_ENUMERATION_RECOVERY_COMPLETE, 1},
        {"fails twice", 2, false, USB_ENUMERATION_RECOVERY_FAILED, 0},
        {"pulled while settling", 1, true, USB_ENUMERATION_RECOVERY_ABORTED, 0},
    };
    const std::string drive = dir.file("a.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One attachment, 2 s after power-on, so every case has a single attachment and at most
        // one restart.
        sim::board().config().usb_plan = {{2 * kSecond, drive}};
        // The captureless lambdas read the current case through this static, which is overwritten
        // before each boot.
        static Case current;
        current = c;
        FirmwareScenario s;
        s.run_for = 80 * kSecond;
        // The fault count is set before the firmware starts, so the very first enumeration of the
        // drive already fails.
        s.before_start = [] {
            sim::board().usb().drive().faults().failed_enumerations = current.failed_enumerations;
        };
        {
            // Polls every 10 ms from the attachment. In the pull case it removes the drive once,
            // at the first poll that sees the recovery in its SETTLING state.
            tlq::test::repeat_every(s, 2 * kSecond, 10 * kMillisecond, [] {
                static bool pulled = false;
                if (current.pull_while_settling && !pulled &&
                    gUsbEnumerationRecoveryDiagnostic.State == USB_ENUMERATION_RECOVERY_SETTLING) {
                    pulled = true;
                    sim::board().usb().remove();
                }
            });
        }
        s.at_end = [] {
            const S_UsbEnumerationRecoveryDiagnostic& d = gUsbEnumerationRecoveryDiagnostic;
            report_value("magic", d.Magic);
            report_value("state", d.State);
            report_value("attempts", d.AttemptCount);
            report_value("trigger_error", d.TriggerUxLastError);
            report_value("trigger_connections", d.TriggerNullConnectionCount);
            report_value("trigger_device_state", d.TriggerDeviceState);
            report_value("extraction", d.RootExtractionStatus);
            report_value("semaphore", d.SemaphoreStatus);
            report_value("mounted_after", d.MountedAfter);
            // Both intervals are differences of recorded ticks, taken in long long after the cast.
            report_value("settle", static_cast<long long>(d.RecoverySignalTick) - d.TriggerTick);
            report_value("to_completion", static_cast<long long>(d.CompletionTick) - d.RecoverySignalTick);
            report_value("mounted", gIsUsbStickMounted);
            report_value("enumerations",
                         static_cast<long long>(sim::board().usb().drive().counters().enumerations));
            report_value("connections", gUsbHostEventDiagnostic.NullClassConnectionCount);
        };
        boot(std::move(s));
        const std::string& r = harness.report();
        EXPECT_EQ(USB_ENUMERATION_RECOVERY_DIAGNOSTIC_MAGIC, reported(r, "magic"));
        EXPECT_EQ(c.state, reported(r, "state"));
        // Every case expects exactly one recovery attempt, including the case whose drive fails
        // twice.
        EXPECT_EQ(1, reported(r, "attempts"));
        EXPECT_EQ(UX_DEVICE_ENUMERATION_FAILURE, reported(r, "trigger_error"));
        EXPECT_EQ(1, reported(r, "trigger_connections"));
        EXPECT_NE(UX_DEVICE_CONFIGURED, reported(r, "trigger_device_state"));
        EXPECT_EQ(c.mounted, reported(r, "mounted"));
        EXPECT_EQ(c.mounted, reported(r, "mounted_after"));
        // The pulled case expects 255 in both the extraction and the semaphore status. The other
        // cases expect 0 in both, exactly SETTLE_TICKS from trigger to signal, and two
        // enumerations: the failed one and the restart.
        if (c.pull_while_settling) {
            EXPECT_EQ(255, reported(r, "extraction"));
            EXPECT_EQ(255, reported(r, "semaphore"));
        } else {
            EXPECT_EQ(0, reported(r, "extraction"));
            EXPECT_EQ(0, reported(r, "semaphore"));
            EXPECT_EQ(USB_ENUMERATION_RECOVERY_SETTLE_TICKS, reported(r, "settle"));
            EXPECT_EQ(2, reported(r, "enumerations"));
        }
        if (c.state == USB_ENUMERATION_RECOVERY_FAILED) {
            // When the restarted enumeration fails too, completion comes MOUNT_TICKS after the
            // recovery signal. The second null-class connection starts no new attempt.
            EXPECT_EQ(USB_ENUMERATION_RECOVERY_MOUNT_TICKS, reported(r, "to_completion"));
            EXPECT_EQ(2, reported(r, "connections")); // the second failure: no second restart
        }
    }
}

} // namespace
